/*
 * Draws a panel as an outer bevel, a border gap, an inner bevel and a one-line caption, and
 * shrinks the area for aligned children by the same amounts. Setters that change the frame's size
 * realign and repaint; alignment and caption changes only repaint.
 */
#include "gui/Panel.h"

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 185, 41);
}

int TPanel::BevelSize() const {
    // Counts one per bevel drawn: the default raised outer bevel and no inner bevel give 1.
    return (bevelOuter_ != TBevelCut::bvNone ? 1 : 0) + (bevelInner_ != TBevelCut::bvNone ? 1 : 0);
}

void TPanel::SetBevelOuter(TBevelCut value) {
    bevelOuter_ = value;
    Realign();
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value) {
    bevelInner_ = value;
    Realign();
    Invalidate();
}

void TPanel::SetBorderWidth(int value) {
    borderWidth_ = value;
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

void TPanel::SetTextCore(const std::string& value) {
    TCustomControl::SetTextCore(value);
    Invalidate();
}

void TPanel::AdjustClientRect(RECT& rect) {
    int inset = BevelSize() + borderWidth_;
    // Example: both bevels and a BorderWidth of 4 inset the children by 6 on each side.
    InflateRect(&rect, -inset, -inset);
}

void TPanel::Paint() {
    TCanvas& canvas = Canvas();
    RECT rect = ClientRect();
    canvas.FillRect(rect);
    HDC dc = canvas.Handle();
    if (bevelOuter_ != TBevelCut::bvNone) {
        DrawEdge(dc, &rect, bevelOuter_ == TBevelCut::bvRaised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER,
                 BF_RECT | BF_ADJUST);
    }
    // BF_ADJUST has already moved rect inside the outer bevel, so the border gap comes next and
    // the inner bevel and caption sit within it.
    InflateRect(&rect, -borderWidth_, -borderWidth_);
    if (bevelInner_ != TBevelCut::bvNone) {
        DrawEdge(dc, &rect, bevelInner_ == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENINNER,
                 BF_RECT | BF_ADJUST);
    }
    std::string text = Caption();
    if (text.empty()) return;
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
    if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.Font().Assign(Font());
    DrawTextA(canvas.Handle(), text.c_str(), -1, &rect, flags);
}
