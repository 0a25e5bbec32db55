// The drawing resources the paint cycle prepares once and rebuilds when a setting changes:
// the expand button bitmaps and the dotted line brush.
#include "vtree/VirtualDrawTree.h"

#include <array>

namespace {

constexpr int ButtonSize = 9;
constexpr TColor ButtonTransparent = 0xFF00FF; // magenta

// A 9 x 9 button of the classic looks; Plus adds the vertical bar.
void DrawButton(TBitmap& Bitmap, bool Plus, TVTButtonStyle Style, TVTButtonFillMode Fill,
                TColor TreeColor, TColor LineColor) {
    TCanvas& canvas = Bitmap.Canvas();
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(ButtonTransparent);
    canvas.FillRect({0, 0, ButtonSize, ButtonSize});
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
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
    } else {
        canvas.Brush().SetColor(Fill == TVTButtonFillMode::fmTreeColor ? TreeColor : clWindow);
    }
    canvas.Rectangle(0, 0, ButtonSize, ButtonSize);
    canvas.Pen().SetColor(clWindowText);
    canvas.MoveTo(2, ButtonSize / 2);
    canvas.LineTo(ButtonSize - 2, ButtonSize / 2);
    if (Plus) {
        canvas.MoveTo(ButtonSize / 2, 2);
        canvas.LineTo(ButtonSize / 2, ButtonSize - 2);
    }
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
    if (Buttons) {
        for (TBitmap* bitmap : {&minusBM_, &plusBM_}) {
            const bool plus = bitmap == &plusBM_;
            bitmap->SetSize(ButtonSize, ButtonSize);
            bitmap->SetTransparentColor(ButtonTransparent);
            bitmap->SetTransparent(true);
            if (ButtonFillMode() != TVTButtonFillMode::fmShaded ||
                !bitmap->LoadFromResourceName(GetModuleHandleA(nullptr),
                                              plus ? "VT_XPBUTTONPLUS" : "VT_XPBUTTONMINUS"))
                DrawButton(*bitmap, plus, ButtonStyle(), ButtonFillMode(), Color(),
                           colors_->TreeLineColor());
            if (treeTheme_)
                treeTheme_.DrawBackground(bitmap->Canvas().Handle(), TVP_GLYPH,
                                          plus ? GLPS_CLOSED : GLPS_OPENED,
                                          {0, 0, ButtonSize, ButtonSize});
        }
    }
    if (Lines) {
        if (dottedBrush_) DeleteObject(dottedBrush_);
        std::array<uint16_t, 8> rows{};
        if (LineStyle() != TVTLineStyle::lsSolid) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i] = i % 2 == 0 ? 0x0055 : 0x00AA;
            if (LineStyle() == TVTLineStyle::lsCustomStyle) DoGetLineStyle(rows);
        }
        dottedBrush_ = MakePatternBrush(rows);
    }
}

void TCustomVirtualDrawTree::DoGetLineStyle(std::array<uint16_t, 8>& Bits) {
    if (OnGetLineStyle) OnGetLineStyle(this, Bits);
}

void TCustomVirtualDrawTree::PaintBorder(HDC DC) {
    RECT window;
    GetWindowRect(handle_, &window);
    RECT r{0, 0, window.right - window.left, window.bottom - window.top};
    // With themes the two-pixel client edge is the theme's, not the system's sunken edge.
    if ((GetWindowLongA(handle_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) && useThemes_ && treeTheme_) {
        int saved = SaveDC(DC);
        ExcludeClipRect(DC, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
        treeTheme_.DrawBackground(DC, 0, 0, r);
        RestoreDC(DC, saved);
    }
}
