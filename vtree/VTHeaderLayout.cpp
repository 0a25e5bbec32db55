// Where a column button's image, caption and sort glyph go, from their sizes alone, so the
// arithmetic is tested without a device context.
#include "vtree/VTHeader.h"

#include <algorithm>

namespace {

// A rectangle relative to the client area's top-left corner. All sizes default to 0, so an item
// that is not used adds no width to the centring sums.
struct Box {
    int32_t X = 0, Y = 0, W = 0, H = 0;
    int32_t Right() const { return X + W; }
};

} // namespace

TVTHeaderLayout ComputeHeaderLayout(const TVTHeaderLayoutInput& In) {
    using L = TVTHeaderColumnLayout;
    TVTHeaderLayout out;
    bool useImage = In.UseImage;
    bool useGlyph = In.UseSortGlyph;
    // When there is no caption, image or glyph, the default result comes back and nothing is
    // positioned.
    if (!In.HasText && !useImage && !useGlyph) return out;

    const int32_t w = In.Client.Right - In.Client.Left;
    const int32_t h = In.Client.Bottom - In.Client.Top;
    const int32_t m = In.Margin;
    const int32_t s = In.Spacing;
    const bool rtl = In.RightToLeft;
    // In right-to-left mode the alignment goes through MirroredAlignment, and the rtl flag
    // separately decides which side the sort glyph sits on.
    const TVTAlignment alignment = rtl ? MirroredAlignment(In.Alignment) : In.Alignment;

    Box image, glyph, text;
    if (useImage) image = {0, 0, In.ImageSize.X, In.ImageSize.Y};
    if (useGlyph) glyph = {0, (h - In.SortGlyphSize.Y) / 2, In.SortGlyphSize.X, In.SortGlyphSize.Y};
    // The caption's box is 2 pixels wider than the measured text.
    if (In.HasText) text = {0, 0, In.TextSize.X + 2, In.TextSize.Y};
    // The spacing next to the caption counts only when there is a caption, so an image or glyph
    // with no text has no gap on that side.
    const int32_t ts = In.HasText ? s : 0;
    // An image above or below the caption; without one the caption stands alone.
    const bool stacked = useImage && (In.Layout == L::blGlyphTop || In.Layout == L::blGlyphBottom);
    const bool imageLeft = useImage && In.Layout == L::blGlyphLeft;
    const bool imageRight = useImage && In.Layout == L::blGlyphRight;

    // A glyph standing alone is centred horizontally, at the Y already set for it.
    if (useGlyph && !useImage && !In.HasText) {
        glyph.X = (w - glyph.W) / 2;
    } else {
        if (!stacked) {
            image.Y = (h - image.H) / 2;
            text.Y = (h - text.H) / 2;
        } else if (In.Layout == L::blGlyphTop) {
            // The image, the spacing and the text are centred vertically as one block. For
            // example, with h=40, an image 16 high, text 14 high and ts=4,
            // image.Y=(40-16-14-4)/2=3 and text.Y=3+16+4=23.
            image.Y = (h - image.H - text.H - ts) / 2;
            text.Y = image.Y + image.H + ts;
        } else {
            text.Y = (h - image.H - text.H - ts) / 2;
            image.Y = text.Y + text.H + ts;
        }

        int32_t x;
        switch (alignment) {
        case TVTAlignment::taLeftJustify:
            // Items are laid out from the left margin. For example, with m=4, s=4, imageLeft, an
            // image 16 wide, text 50 wide and left-to-right order: the image goes at 4, the text
            // at 24, and then x=24+4+50=78 becomes glyph.X.
            x = m;
            if (rtl && useGlyph) {
                glyph.X = x;
                x += glyph.W + s;
            }
            if (!stacked) {
                if (imageLeft) {
                    image.X = x;
                    x += image.W + s;
                }
                text.X = x;
                x += ts + text.W;
                if (imageRight) {
                    image.X = x;
                    x += image.W + s;
                }
            } else {
                text.X = x;
                // A stacked image is centred, but never starts to the left of the caption. The
                // glyph then follows whichever of the two ends furthest right.
                image.X = std::max((w - image.W) / 2, x);
                x = std::max(text.Right() + ts, image.Right() + s);
            }
            if (!rtl && useGlyph) glyph.X = x;
            break;
        case TVTAlignment::taCenter:
            if (!stacked) {
                // image.W is 0 when there is no image, so this centres the caption alone. For
                // example, with w=200, an image 16 wide, ts=4 and text 50 wide, x=65, which puts
                // the image at 65 and the text at 85.
                x = (w - image.W - ts - text.W) / 2;
                if (imageLeft) {
                    image.X = x;
                    x += image.W + ts;
                }
                text.X = x;
                if (imageRight) image.X = text.X + ts + text.W;
            } else {
                image.X = (w - image.W) / 2;
                text.X = (w - text.W) / 2;
                // Shifting the caption left by half the glyph's width keeps the caption and the
                // glyph together near the centre.
                if (useGlyph) text.X -= glyph.W / 2;
            }
            if (useGlyph) {
                if (rtl) {
                    int32_t leftmost = useImage ? std::min(image.X, text.X) : text.X;
                    glyph.X = leftmost - s - glyph.W;
                } else {
                    int32_t rightmost =
                        useImage ? std::max(image.Right(), text.Right()) : text.Right();
                    glyph.X = rightmost + s;
                }
            }
            break;
        case TVTAlignment::taRightJustify:
            // Items are laid out leftwards from the right margin. For example, with w=200, m=4 and
            // a glyph 8 wide in left-to-right order, glyph.X=188 and x becomes 184.
            x = w - m;
            if (!rtl && useGlyph) {
                glyph.X = x - glyph.W;
                x = glyph.X - s;
            }
            if (!stacked) {
                if (imageRight) {
                    image.X = x - image.W;
                    x = image.X - s;
                }
                text.X = x - text.W;
                x = text.X - ts;
                if (imageLeft) image.X = x - image.W;
            } else {
                text.X = x - text.W;
                image.X = std::min((w - image.W) / 2, x - s - image.W);
                x = std::min(text.X - ts, image.X - s);
            }
            if (rtl && useGlyph) glyph.X = x - glyph.W;
            break;
        }
    }

    // Nothing may pass the margins; the caption gives way last and is cut.
    int32_t leftLimit = m, rightLimit = w - m;
    if (useGlyph) {
        if (!rtl) {
            // In left-to-right order the glyph is pulled in from the right margin first, and
            // everything else must stop s before it. The later max with m wins when the width is
            // too small for both.
            glyph.X = std::min(glyph.X, rightLimit - glyph.W);
            rightLimit = glyph.X - s;
        }
        glyph.X = std::max(glyph.X, m);
        if (rtl) leftLimit = glyph.Right() + s;
    }
    if (useImage) {
        // The image is kept between the limits. A right-hand image then moves the caption's right
        // limit, and a left-hand image moves the caption's left limit.
        image.X = std::min(image.X, rightLimit - image.W);
        if (imageRight) rightLimit = image.X - s;
        image.X = std::max(image.X, leftLimit);
        if (imageLeft) leftLimit = image.Right() + s;
    }
    // For example, with w=100, m=4 and an 8-wide glyph in left-to-right order, the glyph is capped
    // at 88 and the caption ends at 84.
    int32_t textLeft = std::max(text.X, leftLimit);
    int32_t textRight = std::min(text.Right(), rightLimit);

    // All positions are shifted by the client rectangle's origin so that they come out in the
    // caller's coordinates.
    const int32_t ox = In.Client.Left, oy = In.Client.Top;
    if (useImage) out.ImagePos = {image.X + ox, image.Y + oy};
    if (useGlyph) out.SortGlyphPos = {glyph.X + ox, glyph.Y + oy};
    if (In.HasText)
        out.TextBounds = {textLeft + ox, text.Y + oy, textRight + ox, text.Y + text.H + oy};
    return out;
}
