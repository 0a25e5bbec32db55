// The paint cycle's helpers: the window paint, the firers of the paint events, dotted
// lines, the band tint and the drop mark.
#include "vtree/VTGdi.h"
#include "vtree/VirtualDrawTree.h"

#include <algorithm>

void TCustomVirtualDrawTree::Paint() {
    // Paints the current clip area with the window's own paint options, then checks the horizontal
    // range.
    PaintWindow(Canvas(), WindowPaintOptions);
    // Without columns the range is the widest initialised row: rows this paint initialised
    // may reach further than the bar shows.
    if (Header().Columns().Count() == 0 && GetMaxRightExtend() > RangeX())
        TBaseVirtualTree::UpdateScrollBars(true);
}

void TCustomVirtualDrawTree::PaintWindow(TCanvas& Canvas, TVTInternalPaintOptions Options) {
    // The clip rectangle is in client coordinates. Shifting it by the negated offsets turns it
    // into tree coordinates for PaintTree, while target keeps the client position to draw at. With
    // OffsetX() -50 and OffsetY() -200, a clip of (0,10)-(100,30) becomes (50,210)-(150,230),
    // drawn at (0,10).
    RECT window = Canvas.ClipRect();
    POINT target{window.left, window.top};
    OffsetRect(&window, -OffsetX(), -OffsetY());
    PaintTree(Canvas, window, target, Options);
}

bool TCustomVirtualDrawTree::TreeFocused() {
    // Asking the system costs a round trip under Wine: a paint asks once.
    if (Has(tsPainting)) return paintFocused_;
    // Outside a paint, a tree with no window handle counts as unfocused.
    return handle_ && GetFocus() == handle_;
}

void TCustomVirtualDrawTree::DrawDottedLine(TCanvas& Canvas, TColor Color, int Left, int Top,
                                            int Right, int Bottom) {
    // The pattern's 0 bits take the text colour and its 1 bits the background colour: both
    // are set, and given back, since the canvas keeps its own for the owner's drawing.
    HDC dc = Canvas.Handle();
    COLORREF text = SetTextColor(dc, ColorToRGB(Color));
    COLORREF back = SetBkColor(dc, ColorToRGB(this->Color()));
    // The endpoints may come in either order, and both ends are included. For example, (10,5) to
    // (10,2) fills {10,2,11,6}, a column one pixel wide and four pixels tall.
    RECT r{std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right) + 1,
           std::max(Top, Bottom) + 1};
    ::FillRect(dc, &r, dottedBrush_);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}

void TCustomVirtualDrawTree::PaintSelectionRectangle(TCanvas& Target, int WindowOrgX,
                                                     const RECT& SelectionRect, RECT TargetRect) {
    HDC dc = Target.Handle();
    // Blending needs MMX, plus either the blended mode or themes. Otherwise the plain focus
    // rectangle below is drawn.
    const bool blended =
        (drawSelectionMode_ == TVTDrawSelectionMode::smBlendedRectangle || useThemes_) &&
        globals_->System().MMXAvailable;
    if (!blended) {
        // The focus rectangle is drawn with a white text colour and a black background colour.
        // Both old colours are put back before returning.
        COLORREF text = SetTextColor(dc, RGB(255, 255, 255));
        COLORREF back = SetBkColor(dc, RGB(0, 0, 0));
        Target.DrawFocusRect(SelectionRect);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        return;
    }
    // A drag can run in any direction, so the rectangle is normalised before IntersectRect, which
    // needs left at or below right and top at or below bottom.
    TVTRect ordered = OrderRect(
        {SelectionRect.left, SelectionRect.top, SelectionRect.right, SelectionRect.bottom});
    RECT selection{ordered.Left, ordered.Top, ordered.Right, ordered.Bottom};
    // Moves the target into window coordinates so it can be compared with the selection.
    OffsetRect(&TargetRect, WindowOrgX, 0);
    RECT tint;
    // With no overlap, nothing is drawn, and that includes the border.
    if (!IntersectRect(&tint, &TargetRect, &selection)) return;
    // The bits are addressed from the bitmap's left edge, not in window coordinates.
    OffsetRect(&tint, -WindowOrgX, 0);
    // Tints the overlap with the blend colour at a constant alpha of 64.
    AlphaBlendBitmaps(nullptr, dc, tint, {tint.left, tint.top},
                      TBlendMode::BlendConstantAlphaAndColor, 64,
                      ColorToRGB(colors_->SelectionRectangleBlendColor()));
    Target.Brush().SetStyle(TBrushStyle::bsSolid);
    Target.Brush().SetColor(colors_->SelectionRectangleBorderColor());
    Target.FrameRect(selection);
}

void TCustomVirtualDrawTree::DoPaintDropMark(TCanvas& Canvas, PVirtualNode, const RECT& R) {
    // Modes other than above and below get no mark.
    if (lastDropMode_ != TVTDropMode::dmAbove && lastDropMode_ != TVTDropMode::dmBelow) return;
    TPenStyle oldStyle = Canvas.Pen().Style();
    TColor oldColor = Canvas.Brush().Color();
    // With the pen cleared, the polygon is filled with the brush only. The old pen style and brush
    // colour are restored afterwards.
    Canvas.Pen().SetStyle(TPenStyle::psClear);
    Canvas.Brush().SetColor(colors_->DropMarkColor());
    const LONG l = R.left, t = R.top, r = R.right, b = R.bottom;
    // For R (0,0)-(100,20), the upper mark is a bar 2 pixels high from x 2 to 98, with hooks 6
    // pixels deep at both ends. The lower mark is the same shape mirrored at the bottom edge, with
    // hooks 8 pixels deep.
    if (lastDropMode_ == TVTDropMode::dmAbove)
        Canvas.Polygon({{l + 2, t},
                        {r - 2, t},
                        {r - 2, t + 6},
                        {r - 6, t + 2},
                        {l + 6, t + 2},
                        {l + 2, t + 6}});
    else
        Canvas.Polygon({{l + 2, b - 1},
                        {r - 2, b - 1},
                        {r - 2, b - 8},
                        {r - 7, b - 3},
                        {l + 7, b - 3},
                        {l + 2, b - 8}});
    Canvas.Brush().SetColor(oldColor);
    Canvas.Pen().SetStyle(oldStyle);
}

// ---- Firers of the paint events ----

void TCustomVirtualDrawTree::DoPaintNode(const TVTPaintInfo& PaintInfo) {
    if (OnDrawNode) OnDrawNode(this, PaintInfo);
}

void TCustomVirtualDrawTree::DoBeforePaint(TCanvas& Canvas) {
    if (OnBeforePaint) OnBeforePaint(this, Canvas);
}

void TCustomVirtualDrawTree::DoAfterPaint(TCanvas& Canvas) {
    if (OnAfterPaint) OnAfterPaint(this, Canvas);
}

bool TCustomVirtualDrawTree::DoBeforeItemPaint(TCanvas& Canvas, PVirtualNode Node,
                                               const RECT& ItemRect) {
    // Without a handler this is false. Otherwise the result is whatever the handler leaves in the
    // flag.
    bool customDraw = false;
    if (OnBeforeItemPaint) OnBeforeItemPaint(this, Canvas, Node, ItemRect, customDraw);
    return customDraw;
}

void TCustomVirtualDrawTree::DoAfterItemPaint(TCanvas& Canvas, PVirtualNode Node,
                                              const RECT& ItemRect) {
    if (OnAfterItemPaint) OnAfterItemPaint(this, Canvas, Node, ItemRect);
}

void TCustomVirtualDrawTree::DoBeforeItemErase(TCanvas& Canvas, PVirtualNode Node,
                                               const RECT& ItemRect, TColor& Color,
                                               TItemEraseAction& EraseAction) {
    // Without a handler, Color and EraseAction come back exactly as the caller set them.
    if (OnBeforeItemErase) OnBeforeItemErase(this, Canvas, Node, ItemRect, Color, EraseAction);
}

void TCustomVirtualDrawTree::DoAfterItemErase(TCanvas& Canvas, PVirtualNode Node,
                                              const RECT& ItemRect) {
    if (OnAfterItemErase) OnAfterItemErase(this, Canvas, Node, ItemRect);
}

void TCustomVirtualDrawTree::DoBeforeCellPaint(TCanvas& Canvas, PVirtualNode Node,
                                               TColumnIndex Column, const RECT& CellRect) {
    if (OnBeforeCellPaint) OnBeforeCellPaint(this, Canvas, Node, Column, CellRect);
}

void TCustomVirtualDrawTree::DoAfterCellPaint(TCanvas& Canvas, PVirtualNode Node,
                                              TColumnIndex Column, const RECT& CellRect) {
    if (OnAfterCellPaint) OnAfterCellPaint(this, Canvas, Node, Column, CellRect);
}

bool TCustomVirtualDrawTree::DoPaintBackground(TCanvas& Canvas, const RECT& R) {
    // Returns false when no handler is assigned, so the caller paints the background itself.
    bool handled = false;
    if (OnPaintBackground) OnPaintBackground(this, Canvas, R, handled);
    return handled;
}
