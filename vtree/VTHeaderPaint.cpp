/*
 * Paints a header strip off-screen and copies it to the target DC in one BitBlt. PaintHeader walks
 * the visible columns from HOffset, skipping those wholly left of R and stopping past its right
 * edge, and fills a Button record with each column's hot, pressed, drop-mark and sort state.
 * PaintButton then either hands the button to the owner-draw callback or draws a background
 * through PaintBackground (theme, XP colours or DrawEdge), followed by the image, caption, sort
 * glyph and drop mark placed by ComputeHeaderLayout. Space right of the last column becomes an
 * empty band. bitmap_ is reused and resized on every call.
 */
#include "vtree/VTHeaderPaint.h"

#include "vtree/VTGdi.h"
#include "vtree/VTText.h"

#include <algorithm>

namespace {

// The XP look's colours (0x00BBGGRR).
constexpr COLORREF XPFace = 0xDBEAEB, XPHotFace = 0xF3F8FA, XPPressedFace = 0xD8DFDE;
constexpr COLORREF XPDivider = 0xB2C5C7;
// Pressed-frame colours indexed by distance from the edge: 0 for the outer L, 1 and 2 for the two
// inner lines.
constexpr COLORREF XPPressedFrame[] = {0x97A5A5, 0xB8C2C1, 0xC9D1D0};
// Colours of a plain XP button's bottom three rows, top row first.
constexpr COLORREF XPBottomLines[] = {0xCFDEE0, 0xC3D2D5, 0xB8C7CB};

// Uses the stock DC brush with its colour set, so no brush object has to be created or deleted.
void Fill(HDC DC, const RECT& R, COLORREF Color) {
    SetDCBrushColor(DC, Color);
    ::FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Selects the stock DC pen only for this line and puts the previous pen back. As with any LineTo,
// the end point itself is not drawn.
void Line(HDC DC, int X1, int Y1, int X2, int Y2, COLORREF Color) {
    HGDIOBJ old = SelectObject(DC, GetStockObject(DC_PEN));
    SetDCPenColor(DC, Color);
    MoveToEx(DC, X1, Y1, nullptr);
    LineTo(DC, X2, Y2);
    SelectObject(DC, old);
}

} // namespace

// Clips to a tile-wide box Height rows tall, so a Height below UtilityTileSize shows only the
// tile's top rows. The clip is intersected with any clip already set (for example PaintButton's),
// and RestoreDC removes it again.
void DrawUtilityTile(TCanvas& Canvas, TImageList& Utilities, int Tile, int X, int Y, int Height) {
    HDC dc = Canvas.Handle();
    int saved = SaveDC(dc);
    IntersectClipRect(dc, X, Y, X + UtilityTileSize, Y + Height);
    Utilities.Draw(Canvas, X, Y, Tile);
    RestoreDC(dc, saved);
}

// One column's paint state, computed in PaintHeader and read by PaintButton and PaintBackground.
struct TVTHeaderPainter::Button {
    const TVirtualTreeColumn* Column;
    RECT Rect; // in the bitmap
    // RightEdge false means the button's right edge is not drawn and is left to the tree's bevel.
    bool Hot, Pressed, DropMark, DropLeft, Enabled, SortGlyph, RightEdge;
};

void TVTHeaderPainter::PaintHeader(HDC DC, const RECT& R, int HOffset,
                                   const TVTHeaderPaintContext& Context) {
    // The bitmap is as wide as R but as tall as the header; R's height is not used.
    const int width = R.right - R.left;
    const int height = static_cast<int>(header_.Height());
    if (width <= 0 || height <= 0) return;
    bitmap_.SetSize(width, height);
    TCanvas& canvas = bitmap_.Canvas();
    // Without a context font the canvas keeps whatever font it last had.
    if (Context.Font) canvas.Font().Assign(*Context.Font);
    HDC dc = canvas.Handle();

    const TVirtualTreeColumns& columns = header_.Columns();
    const TVTColumnMarks& marks = columns.Marks;
    using C = TVTColumnOption;
    // x is the running right edge in header coordinates; a scrolled header passes a negative
    // HOffset.
    int x = HOffset;
    for (const TVirtualTreeColumn* c : columns.GetVisibleColumns()) {
        const int left = x;
        x += c->Width();
        // Example with R spanning 100 to 300 and columns 80 wide from 0: the column ending at 80
        // is skipped, the one from 80 to 160 is painted, and the column starting at 320 ends the
        // loop.
        if (x <= R.left) continue;
        if (left > R.right) break;
        const TColumnIndex i = c->Index();
        const TVTColumnOptions o = c->Options();
        Button b{};
        b.Column = c;
        // Shifted by R.left into bitmap coordinates, so a partly visible first column gets a
        // negative left edge.
        b.Rect = {left - R.left, 0, x - R.left, height};
        // Hot tracking needs hoHotTrack and an enabled column as well as the hot mark.
        b.Hot = i == marks.HotColumn && header_.Has(TVTHeaderOption::hoHotTrack) &&
                o.Contains(C::coEnabled);
        b.Pressed = i == marks.PressedColumn;
        // The column being dragged never shows a drop mark on itself.
        b.DropMark =
            o.Contains(C::coShowDropMark) && i == marks.DropColumn && i != marks.DraggedColumn;
        b.DropLeft = marks.DropLeftSide;
        b.Enabled = o.Contains(C::coEnabled) && Context.Enabled;
        b.SortGlyph = i == header_.SortColumn() && header_.Has(TVTHeaderOption::hoShowSortGlyphs);
        // A flat last button that fills the header to a bevel leaves the edge to the bevel.
        b.RightEdge = !(c->Position() == columns.Count() - 1 &&
                        header_.Style() != TVTHeaderStyle::hsThickButtons &&
                        header_.Has(TVTHeaderOption::hoAutoResize) && Context.Bevel);
        PaintButton(canvas, b, Context);
    }

    // Right of the last column: an empty header band.
    if (x < R.right) {
        // The max handles an x still left of R: with x 50 and R.left 100, the band starts at
        // bitmap x 0 instead of -50.
        RECT rest{std::max(x, static_cast<int>(R.left)) - R.left, 0, width, height};
        if (Context.Theme) {
            ThemeServices().DrawThemeBackground(Context.Theme, dc, HP_HEADERITEMRIGHT, HIS_NORMAL,
                                                rest, nullptr);
        } else if (header_.Style() == TVTHeaderStyle::hsXPStyle) {
            DrawXPStyleButton(canvas, rest, false, false, false, Context.Utilities);
        } else {
            Fill(dc, rest, ColorToRGB(header_.Background()));
        }
    }
    // Only the header's height is copied, starting at R's top-left corner.
    BitBlt(DC, R.left, R.top, width, height, dc, 0, 0, SRCCOPY);
}

void TVTHeaderPainter::PaintBackground(TCanvas& Canvas, const Button& B,
                                       const TVTHeaderPaintContext& Context) {
    HDC dc = Canvas.Handle();
    RECT r = B.Rect;
    if (Context.Theme) {
        // Pressed wins over hot, and hot wins over normal.
        int state = B.Pressed ? HIS_PRESSED : B.Hot ? HIS_HOT : HIS_NORMAL;
        ThemeServices().DrawThemeBackground(
            Context.Theme, dc, B.RightEdge ? HP_HEADERITEM : HP_HEADERITEMLEFT, state, r, nullptr);
        return;
    }
    TVTHeaderStyle style = header_.Style();
    if (style == TVTHeaderStyle::hsXPStyle) {
        DrawXPStyleButton(Canvas, r, B.RightEdge, B.Pressed, B.Hot, Context.Utilities);
        return;
    }
    // BF_RIGHT is added to the unpressed styles only when the button owns its right edge.
    const UINT right = B.RightEdge ? BF_RIGHT : 0;
    const TVTColumnOptions o = B.Column->Options();
    // Only the hot hsPlates case checks whether the column is clickable.
    const bool clickable =
        o.Contains(TVTColumnOption::coAllowClick) && o.Contains(TVTColumnOption::coEnabled);
    UINT edge, flags;
    switch (style) {
    case TVTHeaderStyle::hsThickButtons:
        edge = EDGE_RAISED;
        // A pressed thick button is drawn as a flat full rectangle; an unpressed one is raised and
        // soft.
        flags = B.Pressed ? BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST | BF_FLAT
                          : BF_LEFT | BF_TOP | BF_BOTTOM | BF_MIDDLE | BF_SOFT | BF_ADJUST | right;
        break;
    case TVTHeaderStyle::hsFlatButtons:
        edge = B.Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
        flags = B.Pressed ? BF_RECT | BF_MIDDLE | BF_ADJUST
                          : BF_LEFT | BF_TOP | BF_BOTTOM | BF_MIDDLE | BF_ADJUST | right;
        break;
    // Catches every style not matched above; XP style has already returned.
    default: // hsPlates
        if (B.Pressed) {
            edge = BDR_SUNKENOUTER;
            flags = BF_RECT | BF_MIDDLE | BF_ADJUST;
        } else if (B.Hot && clickable) {
            edge = BDR_RAISEDINNER;
            flags = BF_LEFT | BF_TOP | BF_BOTTOM | BF_MIDDLE | BF_ADJUST | right;
        } else {
            edge = BDR_RAISEDINNER;
            flags = BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST;
        }
        break;
    }
    // r is a copy, so BF_ADJUST shrinks only the copy and never B.Rect.
    DrawEdge(dc, &r, edge, flags);
}

void TVTHeaderPainter::PaintButton(TCanvas& Canvas, const Button& B,
                                   const TVTHeaderPaintContext& Context) {
    HDC dc = Canvas.Handle();
    const TVirtualTreeColumn& c = *B.Column;
    // Owner drawing needs both a callback in the context and an owner-draw column.
    const bool ownerDrawn = Context.OwnerDraw && c.Style() == TVirtualTreeColumnStyle::vsOwnerDraw;
    // An owner-drawn button gets no background here, so the callback paints the whole rectangle.
    if (!ownerDrawn) PaintBackground(Canvas, B, Context);
    int saved = SaveDC(dc);
    // Keeps a narrow column's content out of its neighbours. Both return paths restore the DC.
    IntersectClipRect(dc, B.Rect.left, B.Rect.top, B.Rect.right, B.Rect.bottom);
    if (ownerDrawn) {
        const TVTDropMarkMode mark = !B.DropMark  ? TVTDropMarkMode::dmmNone
                                     : B.DropLeft ? TVTDropMarkMode::dmmLeft
                                                  : TVTDropMarkMode::dmmRight;
        Context.OwnerDraw(Canvas, c, B.Rect, B.Hot, B.Pressed, mark);
        RestoreDC(dc, saved);
        return;
    }

    RECT inner = B.Rect;
    // Content is laid out 2 pixels inside the button on every side.
    InflateRect(&inner, -2, -2);
    const bool rtl = c.UseRightToLeftReading();
    const UINT format = rtl ? DT_RTLREADING : 0;
    // The sort glyph is drawn only when utility tiles are available.
    const bool glyph = B.SortGlyph && Context.Utilities;
    TVTHeaderLayoutInput in;
    in.Client = {inner.left, inner.top, inner.right, inner.bottom};
    // Text is measured with the canvas font set in PaintHeader, and only when there is text.
    in.HasText = !c.Text().empty();
    if (in.HasText) {
        SIZE s = Canvas.TextExtent(c.Text());
        in.TextSize = {s.cx, s.cy};
    }
    in.UseSortGlyph = glyph;
    in.SortGlyphSize = {UtilityTileSize, UtilityTileSize};
    // An image is used only when the column has an index of 0 or more and the context supplies an
    // image list.
    TImageList* images = c.ImageIndex() > -1 ? Context.Images : nullptr;
    in.UseImage = images != nullptr;
    if (images) in.ImageSize = {images->Width(), images->Height()};
    in.Alignment = c.Alignment();
    in.Layout = c.Layout();
    in.RightToLeft = rtl;
    in.Margin = c.Margin();
    in.Spacing = c.Spacing();
    TVTHeaderLayout layout = ComputeHeaderLayout(in);
    // A held button's content sinks by one pixel.
    const int shift = B.Pressed ? 1 : 0;
    // In a left-to-right button the image gives way to the sort glyph it would run into.
    if (images && (rtl || !glyph || layout.ImagePos.X + images->Width() <= layout.SortGlyphPos.X))
        images->Draw(Canvas, layout.ImagePos.X + shift, layout.ImagePos.Y + shift, c.ImageIndex(),
                     B.Enabled);
    if (in.HasText) {
        RECT t{layout.TextBounds.Left + shift, layout.TextBounds.Top + shift,
               layout.TextBounds.Right + shift, layout.TextBounds.Bottom + shift};
        // The hot text colour applies only under hoHotTrack and only without a theme.
        DrawButtonText(Canvas, c.Text(), t, B.Enabled,
                       B.Hot && header_.Has(TVTHeaderOption::hoHotTrack) && !Context.Theme, format);
    }
    if (glyph) {
        bool ascending = header_.SortDirection() == TSortDirection::sdAscending;
        int tile = ascending ? utSortAscending : utSortDescending;
        // Moves to the themed tile of the same direction: the offset is 2, so 2 becomes 4 and 3
        // becomes 5.
        if (Context.Theme) tile += utThemedSortDescending - utSortDescending;
        DrawUtilityTile(Canvas, *Context.Utilities, tile, layout.SortGlyphPos.X + shift,
                        layout.SortGlyphPos.Y + shift);
    }
    if (B.DropMark && Context.Utilities) {
        // Centres the tile vertically: with inner running from 2 to 22, y is (2 + 22 - 16) / 2 =
        // 4.
        int y = (inner.top + inner.bottom - UtilityTileSize) / 2;
        // The left mark sits at the inner left edge; the right mark sits flush with the inner
        // right edge.
        if (B.DropLeft)
            DrawUtilityTile(Canvas, *Context.Utilities, utDropMarkLeft, inner.left, y);
        else
            DrawUtilityTile(Canvas, *Context.Utilities, utDropMarkRight,
                            inner.right - UtilityTileSize, y);
    }
    RestoreDC(dc, saved);
}

void TVTHeaderPainter::DrawButtonText(TCanvas& Canvas, const std::wstring& Caption, RECT Bounds,
                                      bool Enabled, bool Hot, UINT Format) {
    HDC dc = Canvas.Handle();
    std::wstring text = Caption;
    const int room = Bounds.right - Bounds.left;
    // Only a caption wider than the room is shortened; ShortenString measures candidates with the
    // canvas font through the callback.
    if (Canvas.TextWidth(text) > room)
        text = ShortenString(Caption, room, (Format & DT_RTLREADING) != 0, 0,
                             [&Canvas](const wchar_t* T, std::size_t N) {
                                 return Canvas.TextWidth(std::wstring(T, N));
                             });
    // Transparent so the background painted under the text shows through.
    SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX shows an ampersand literally rather than as an underline marker.
    const UINT format = Format | DT_SINGLELINE | DT_NOPREFIX;
    if (Enabled) {
        // Hot captions are drawn in the button shadow colour; otherwise the font's own colour is
        // used.
        SetTextColor(dc, ColorToRGB(Hot ? clBtnShadow : Canvas.Font().Color()));
        DrawUnicodeText(dc, text.c_str(), static_cast<int>(text.size()), Bounds, format, false);
        return;
    }
    // Disabled: embossed, a highlight one pixel down and right under the shadow.
    RECT shadow = Bounds;
    // The highlight copy is drawn first so the shadow-coloured text lies on top of it.
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawUnicodeText(dc, text.c_str(), static_cast<int>(text.size()), shadow, format, false);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawUnicodeText(dc, text.c_str(), static_cast<int>(text.size()), Bounds, format, false);
}

void TVTHeaderPainter::DrawXPStyleButton(TCanvas& Canvas, const RECT& R, bool DrawDivider,
                                         bool Pressed, bool Hot, TImageList* Utilities) {
    HDC dc = Canvas.Handle();
    // Face colour: pressed wins over hot, and hot wins over plain.
    Fill(dc, R, Pressed ? XPPressedFace : Hot ? XPHotFace : XPFace);
    if (Pressed) {
        // Three nested L-shaped lines: the outer one around left, bottom and right.
        Line(dc, R.left, R.top, R.left, R.bottom - 1, XPPressedFrame[0]);
        Line(dc, R.left, R.bottom - 1, R.right - 1, R.bottom - 1, XPPressedFrame[0]);
        // Ends at top - 1 because LineTo leaves out its end point, so the right line still covers
        // the top row.
        Line(dc, R.right - 1, R.bottom - 1, R.right - 1, R.top - 1, XPPressedFrame[0]);
        // The two inner lines cover only the left and top, each inset by i; the top line runs at
        // row i - 1.
        for (int i = 1; i <= 2; ++i) {
            Line(dc, R.left + i, R.bottom - 1 - i, R.left + i, R.top + i - 1, XPPressedFrame[i]);
            Line(dc, R.left + i, R.top + i - 1, R.right - i, R.top + i - 1, XPPressedFrame[i]);
        }
    } else if (Hot) {
        // Without utility tiles a hot XP button shows only its hot face.
        if (!Utilities) return;
        // The underline fills the bottom three rows using the top three rows of each tile.
        const int y = R.bottom - 3;
        const int w = R.right - R.left;
        // Wide buttons get a left cap, middle tiles stepping by UtilityTileSize, and a right cap
        // placed flush with R.right.
        if (w > 32) {
            DrawUtilityTile(Canvas, *Utilities, utHotUnderlineLeft, R.left, y, 3);
            int x = R.left + UtilityTileSize;
            for (; x + 2 * UtilityTileSize <= R.right; x += UtilityTileSize)
                DrawUtilityTile(Canvas, *Utilities, utHotUnderlineMiddle, x, y, 3);
            DrawUtilityTile(Canvas, *Utilities, utHotUnderlineRight, R.right - UtilityTileSize, y,
                            3);
        } else {
            int saved = SaveDC(dc);
            IntersectClipRect(dc, R.left, y, R.left + w / 2, R.bottom);
            DrawUtilityTile(Canvas, *Utilities, utHotUnderlineLeft, R.left, y, 3);
            RestoreDC(dc, saved);
            saved = SaveDC(dc);
            IntersectClipRect(dc, R.left + w / 2, y, R.right, R.bottom);
            DrawUtilityTile(Canvas, *Utilities, utHotUnderlineRight, R.right - UtilityTileSize, y,
                            3);
            RestoreDC(dc, saved);
        }
    } else {
        // A two-pixel divider, dark then white, 3 pixels below the top and ending 5 above the
        // bottom. The empty band right of the columns passes false and gets none.
        if (DrawDivider) {
            Line(dc, R.right - 2, R.top + 3, R.right - 2, R.bottom - 5, XPDivider);
            Line(dc, R.right - 1, R.top + 3, R.right - 1, R.bottom - 5, RGB(255, 255, 255));
        }
        // Draws the three bottom rows; row bottom - 3 + i uses colour i.
        for (int i = 0; i < 3; ++i)
            Line(dc, R.left, R.bottom - 3 + i, R.right, R.bottom - 3 + i, XPBottomLines[i]);
    }
}
