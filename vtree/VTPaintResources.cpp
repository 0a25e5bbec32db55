// The drawing resources the paint cycle prepares once and rebuilds when a setting changes:
// the expand button bitmaps and the dotted line brush.
#include "vtree/VirtualDrawTree.h"

#include <algorithm>
#include <array>

namespace {

// The bitmap's width and height, and also the drawing coordinates below. The bars cross at 9 / 2 =
// 4.
constexpr int ButtonSize = 9;
constexpr TColor ButtonTransparent = 0xFF00FF; // magenta

// A 9 x 9 button of the classic looks; Plus adds the vertical bar.
void DrawButton(TBitmap& Bitmap, bool Plus, TVTButtonStyle Style, TVTButtonFillMode Fill,
                TColor TreeColor, TColor LineColor) {
    TCanvas& canvas = Bitmap.Canvas();
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    // Filling with the transparent colour first means that any pixel the button does not paint is
    // not drawn.
    canvas.Brush().SetColor(ButtonTransparent);
    canvas.FillRect({0, 0, ButtonSize, ButtonSize});
    // The triangle style is solid black. For Plus it points right, (2,0) to (6,4) to (2,8);
    // otherwise it points down, (0,2) to (8,2) to (4,6). It returns before the box is drawn.
    if (Style == TVTButtonStyle::bsTriangle) {
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetColor(clBlack);
        if (Plus)
            canvas.Polygon({{2, 0}, {6, 4}, {2, 8}});
        else
            canvas.Polygon({{0, 2}, {8, 2}, {4, 6}});
        return;
    }
    canvas.Pen().SetColor(LineColor);
    if (Fill == TVTButtonFillMode::fmTransparent) {
        // A clear brush leaves the magenta fill inside the box, so the row shows through.
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
    } else {
        canvas.Brush().SetColor(Fill == TVTButtonFillMode::fmTreeColor ? TreeColor : clWindow);
    }
    canvas.Rectangle(0, 0, ButtonSize, ButtonSize);
    canvas.Pen().SetColor(clWindowText);
    // LineTo leaves out its end point, so the bar covers pixels 2 to 6 on row 4, leaving two
    // pixels of space on each side inside the box.
    canvas.MoveTo(2, ButtonSize / 2);
    canvas.LineTo(ButtonSize - 2, ButtonSize / 2);
    if (Plus) {
        canvas.MoveTo(ButtonSize / 2, 2);
        canvas.LineTo(ButtonSize / 2, ButtonSize - 2);
    }
    // The brush style is set back to solid for later fills on this canvas.
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

HBRUSH MakePatternBrush(const std::array<uint16_t, 8>& Rows) {
    // One plane, one bit per pixel, rows padded to 16 bits.
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, Rows.data());
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return brush;
}

} // namespace

void TCustomVirtualDrawTree::PrepareBitmaps(bool Buttons, bool Lines) {
    // Buttons and Lines each rebuild only their own resource, so a caller can refresh one without
    // the other.
    if (Buttons) {
        for (TBitmap* bitmap : {&minusBM_, &plusBM_}) {
            const bool plus = bitmap == &plusBM_;
            bitmap->SetSize(ButtonSize, ButtonSize);
            bitmap->SetTransparentColor(ButtonTransparent);
            bitmap->SetTransparent(true);
            // With the shaded fill mode, the bitmaps are loaded from the executable's resources.
            // If that mode is not set, or the load fails, the classic button is drawn instead.
            if (ButtonFillMode() != TVTButtonFillMode::fmShaded ||
                !bitmap->LoadFromResourceName(GetModuleHandleA(nullptr),
                                              plus ? "VT_XPBUTTONPLUS" : "VT_XPBUTTONMINUS"))
                DrawButton(*bitmap, plus, ButtonStyle(), ButtonFillMode(), Color(),
                           colors_->TreeLineColor());
            // The theme's glyph is drawn on top of whatever the bitmap already holds.
            if (treeTheme_)
                treeTheme_.DrawBackground(bitmap->Canvas().Handle(), TVP_GLYPH,
                                          plus ? GLPS_CLOSED : GLPS_OPENED,
                                          {0, 0, ButtonSize, ButtonSize});
        }
    }
    if (Lines) {
        // The previous brush is released before it is replaced.
        if (dottedBrush_) DeleteObject(dottedBrush_);
        // All-zero rows give a solid line, since every 0 bit takes the text colour that
        // DrawDottedLine sets to the line colour.
        std::array<uint16_t, 8> rows{};
        if (LineStyle() != TVTLineStyle::lsSolid) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i] = i % 2 == 0 ? 0x0055 : 0x00AA;
            // A custom style starts from the checkerboard, and the handler may change any row.
            if (LineStyle() == TVTLineStyle::lsCustomStyle) DoGetLineStyle(rows);
        }
        dottedBrush_ = MakePatternBrush(rows);
    }
}

void TCustomVirtualDrawTree::DoGetLineStyle(std::array<uint16_t, 8>& Bits) {
    // Without a handler the rows stay as they are.
    if (OnGetLineStyle) OnGetLineStyle(this, Bits);
}

void TCustomVirtualDrawTree::PaintBorder(HDC DC) {
    RECT window;
    GetWindowRect(handle_, &window);
    // The window's full size, measured from (0,0), since the DC covers the whole window.
    RECT r{0, 0, window.right - window.left, window.bottom - window.top};
    // In both branches the 2-pixel client edge is taken off r before the bevel and border are
    // drawn inside it.
    if (GetWindowLongA(handle_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
        // With themes the two-pixel client edge is the theme's, not the system's sunken edge.
        if (useThemes_ && treeTheme_) {
            int saved = SaveDC(DC);
            ExcludeClipRect(DC, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
            treeTheme_.DrawBackground(DC, 0, 0, r);
            RestoreDC(DC, saved);
        }
        InflateRect(&r, -2, -2);
    }
    // Without a bevel or a border width, only the client edge is drawn.
    if (bevelKind_ == TBevelKind::bkNone && borderWidth_ == 0) return;
    const LONG style = GetWindowLongA(handle_, GWL_STYLE);
    // Skips the system's 1-pixel border and 3-pixel thick frame, so the drawing starts inside
    // them.
    if (style & WS_BORDER) InflateRect(&r, -1, -1);
    if (style & WS_THICKFRAME) InflateRect(&r, -3, -3);
    const RECT insets = FrameInsets();
    if (bevelKind_ != TBevelKind::bkNone) {
        // inner is r shrunk by the bevel part of the insets only. For example, with a border width
        // of 2 and two cuts of width 1 on all edges, the insets are 4 and inner is r shrunk by 2
        // on each side.
        const RECT inner{r.left + insets.left - borderWidth_, r.top + insets.top - borderWidth_,
                         r.right - insets.right + borderWidth_,
                         r.bottom - insets.bottom + borderWidth_};
        int saved = SaveDC(DC);
        ExcludeClipRect(DC, inner.left, inner.top, inner.right, inner.bottom);
        // The band between r and inner is filled with the button face colour first, and the edges
        // are drawn over it.
        FillRect(DC, &r, GetSysColorBrush(COLOR_BTNFACE));
        RestoreDC(DC, saved);
        // The outer bevel on the outside, the inner one BevelWidth further in.
        const UINT edges = (bevelEdges_.Contains(TBevelEdge::beLeft) ? BF_LEFT : 0) |
                           (bevelEdges_.Contains(TBevelEdge::beTop) ? BF_TOP : 0) |
                           (bevelEdges_.Contains(TBevelEdge::beRight) ? BF_RIGHT : 0) |
                           (bevelEdges_.Contains(TBevelEdge::beBottom) ? BF_BOTTOM : 0);
        const UINT look = bevelKind_ == TBevelKind::bkFlat   ? BF_FLAT
                          : bevelKind_ == TBevelKind::bkSoft ? BF_SOFT
                                                             : 0;
        RECT edge = r;
        if (bevelOuter_ != TBevelCut::bvNone) {
            DrawEdge(DC, &edge,
                     bevelOuter_ == TBevelCut::bvRaised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER,
                     edges | look);
            // The inner bevel is moved in by bevelWidth, but only on the edges the outer bevel
            // drew.
            edge = {edges & BF_LEFT ? edge.left + bevelWidth_ : edge.left,
                    edges & BF_TOP ? edge.top + bevelWidth_ : edge.top,
                    edges & BF_RIGHT ? edge.right - bevelWidth_ : edge.right,
                    edges & BF_BOTTOM ? edge.bottom - bevelWidth_ : edge.bottom};
        }
        if (bevelInner_ != TBevelCut::bvNone)
            DrawEdge(DC, &edge,
                     bevelInner_ == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENINNER,
                     edges | look);
        // From here r is the bevel's inner side, where the border ring starts.
        r = inner;
    }
    // The ring between the bevel and the scroll bars, header and rows.
    const RECT ring{r.left + borderWidth_, r.top + borderWidth_, r.right - borderWidth_,
                    r.bottom - borderWidth_};
    int saved = SaveDC(DC);
    ExcludeClipRect(DC, ring.left, ring.top, ring.right, ring.bottom);
    SetDCBrushColor(DC, ColorToRGB(colors_->BorderColor()));
    FillRect(DC, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RestoreDC(DC, saved);
}

RECT TCustomVirtualDrawTree::FrameInsets() const {
    // Each side gets the border width, plus the width of each bevel cut on the sides that have a
    // bevel. For example, with a border of 3, bevelWidth 2, both cuts raised and edges left and
    // top, the insets are left 7, top 7, right 3, bottom 3.
    RECT insets{borderWidth_, borderWidth_, borderWidth_, borderWidth_};
    if (bevelKind_ == TBevelKind::bkNone) return insets;
    const int bevel = (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0) +
                      (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0);
    if (bevelEdges_.Contains(TBevelEdge::beLeft)) insets.left += bevel;
    if (bevelEdges_.Contains(TBevelEdge::beTop)) insets.top += bevel;
    if (bevelEdges_.Contains(TBevelEdge::beRight)) insets.right += bevel;
    if (bevelEdges_.Contains(TBevelEdge::beBottom)) insets.bottom += bevel;
    return insets;
}

void TCustomVirtualDrawTree::FrameSettingChanged() {
    // Frame changes also invalidate the header, since the border widths move it.
    FrameChanged();
    InvalidateHeader();
}

void TCustomVirtualDrawTree::SetBevelKind(TBevelKind Value) {
    if (StoreChanged(bevelKind_, Value)) FrameSettingChanged();
}

void TCustomVirtualDrawTree::SetBevelInner(TBevelCut Value) {
    if (StoreChanged(bevelInner_, Value)) FrameSettingChanged();
}

void TCustomVirtualDrawTree::SetBevelOuter(TBevelCut Value) {
    if (StoreChanged(bevelOuter_, Value)) FrameSettingChanged();
}

void TCustomVirtualDrawTree::SetBevelEdges(TBevelEdges Value) {
    if (StoreChanged(bevelEdges_, Value)) FrameSettingChanged();
}

void TCustomVirtualDrawTree::SetBevelWidth(int Value) {
    // Values below 1 are stored as 1; for example, -5 becomes 1. The border width below is clamped
    // at 0 instead.
    if (StoreChanged(bevelWidth_, std::max(1, Value))) FrameSettingChanged();
}

void TCustomVirtualDrawTree::SetBorderWidth(int Value) {
    if (StoreChanged(borderWidth_, std::max(0, Value))) FrameSettingChanged();
}
