/*
 * Paints a label's caption and an image's picture itself. Every change that can alter the label's
 * text size (caption, font, word wrap, AutoSize, bounds) runs AdjustSize, which measures the
 * caption and calls SetBounds again; adjusting_ stops that call from starting another adjustment.
 * TImage draws its bitmap, or its icon when the bitmap is empty.
 */
#include "gui/StaticControls.h"

#include "gui/Themes.h"

TLabel::TLabel(TComponent* AOwner) : TCustomControl(AOwner) {
    tabOrdered_ = false;
    SetBounds(0, 0, 65, 13);
}

// DT_NOPREFIX shows an ampersand as it is rather than as an underline.
UINT TLabel::DrawFlags() const {
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    flags |= wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
    if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
    if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
    return flags;
}

void TLabel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

void TLabel::SetTransparent(bool value) {
    transparent_ = value;
    Invalidate();
}

void TLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    AdjustSize();
}

void TLabel::SetWordWrap(bool value) {
    wordWrap_ = value;
    AdjustSize();
    Invalidate();
}

void TLabel::SetTextCore(const std::string& value) {
    TCustomControl::SetTextCore(value);
    AdjustSize();
    Invalidate();
}

void TLabel::FontChanged() {
    TCustomControl::FontChanged();
    AdjustSize();
}

// Here keepRight is false, so a position the caller gives is kept rather than shifted to hold the
// right edge.
void TLabel::SetBounds(int left, int top, int width, int height) {
    TCustomControl::SetBounds(left, top, width, height);
    if (!adjusting_) AdjustSize(false);
}

// With word wrap the width stays and DT_CALCRECT gives the height; otherwise the text gives both.
// An empty caption is measured as a space so the label keeps one line's height. Example: a
// right-justified label at Left 100, Width 80 whose text shrinks to 50 wide moves to Left 130,
// keeping its right edge at 180.
void TLabel::AdjustSize(bool keepRight) {
    if (!autoSize_ || adjusting_) return;
    adjusting_ = true;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    RECT rect{0, 0, wordWrap_ ? Width() : 0, 0};
    std::string text = Caption().empty() ? " " : Caption();
    DrawTextA(dc, text.c_str(), -1, &rect, DrawFlags() | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int width = wordWrap_ ? Width() : rect.right;
    bool moveLeft = keepRight && alignment_ == TAlignment::taRightJustify && !wordWrap_;
    int left = moveLeft ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, rect.bottom);
    adjusting_ = false;
}

void TLabel::Paint() {
    TCanvas& canvas = Canvas();
    RECT rect = ClientRect();
    if (!transparent_) canvas.FillRect(rect);
    // A clear brush keeps DrawTextA from filling behind the letters.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.Font().Assign(Font());
    if (!Enabled()) canvas.Font().SetColor(clGrayText);
    std::string text = Caption();
    DrawTextA(canvas.Handle(), text.c_str(), -1, &rect, DrawFlags());
}

void TLabel::WndProc(TMessage& message) {
    if (message.Msg == WM_ERASEBKGND && transparent_) {
        // The parent paints its own background under the label.
        ThemeServices().DrawParentBackground(handle_, reinterpret_cast<HDC>(message.WParam),
                                             ClientRect());
        message.Result = 1;
        return;
    }
    if (message.Msg == WM_NCHITTEST && !OnClick && !OnDblClick && !OnMouseDown && !OnMouseUp &&
        Cursor() == crDefault && !PopupMenu()) {
        // A plain label lets the mouse through to what lies under it.
        message.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::WndProc(message);
}

TImage::TImage(TComponent* AOwner) : TCustomControl(AOwner) {
    tabOrdered_ = false;
    SetBounds(0, 0, 105, 105);
}

void TImage::SetCenter(bool value) {
    center_ = value;
    Invalidate();
}

void TImage::SetStretch(bool value) {
    stretch_ = value;
    Invalidate();
}

void TImage::Paint() {
    TCanvas& canvas = Canvas();
    RECT client = ClientRect();
    canvas.FillRect(client);
    TGraphic* picture =
        !bitmap_.Empty() ? static_cast<TGraphic*>(&bitmap_) : static_cast<TGraphic*>(&icon_);
    if (picture->Empty()) return;
    if (stretch_) {
        canvas.StretchDraw(client, picture);
        return;
    }
    // A picture larger than the client gets a negative offset and is cropped evenly: 140 wide in
    // 100 gives x = -20.
    int x = center_ ? (client.right - picture->Width()) / 2 : 0;
    int y = center_ ? (client.bottom - picture->Height()) / 2 : 0;
    canvas.Draw(x, y, picture);
}
