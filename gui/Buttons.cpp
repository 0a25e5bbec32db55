/*
 * Wraps the standard push, check and radio buttons. Each keeps state such as checked or default in
 * fields and applies it through button messages once the window exists. Clicks arrive as
 * CN_COMMAND with BN_CLICKED and become Click. The speed button is drawn by the program: Paint
 * lays out its glyph and caption from the hot, pressed and down flags that its window procedure
 * keeps from mouse messages.
 */
#include "gui/Buttons.h"

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    // The style is fixed at creation; SetDefault changes it on a live window with BM_SETSTYLE.
    params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool value) {
    default_ = value;
    if (HandleAllocated())
        SendMessageA(handle_, BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
    // The form may be freed by the click handler, so the result goes to it first.
    if (modalResult_ != mrNone)
        if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
    TWinControl::Click();
}

void TButton::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CN_COMMAND:
        if (HIWORD(message.WParam) == BN_CLICKED) Click();
        return;
    case CM_DIALOGKEY:
        // Enter clicks a default button and Escape a cancel button, but only when the button can
        // take focus; Result 1 marks the key as used, and other keys leave Result untouched.
        if (((message.WParam == VK_RETURN && default_) ||
             (message.WParam == VK_ESCAPE && cancel_)) &&
            CanFocus()) {
            Click();
            message.Result = 1;
        }
        return;
    default:
        TWinControl::WndProc(message);
    }
}

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

bool TButtonControl::Checked() {
    // Once the window exists it holds the check state, because auto check and radio buttons change
    // it themselves; the field is refreshed from the window.
    if (HandleAllocated()) checked_ = SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TButtonControl::SetChecked(bool value) {
    checked_ = value;
    if (HandleAllocated())
        SendMessageA(handle_, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TButtonControl::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessageA(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TButtonControl::DestroyingWnd() {
    // The check state is read before the window goes, so CreateWnd sets it on the next window.
    Checked();
    TWinControl::DestroyingWnd();
}

void TButtonControl::WndProc(TMessage& message) {
    if (message.Msg == CN_COMMAND) {
        if (HIWORD(message.WParam) == BN_CLICKED) Click();
        return;
    }
    TWinControl::WndProc(message);
}

void TCheckBox::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    // A caption longer than the box wraps onto a second line instead of being cut.
    params.Style |= BS_AUTOCHECKBOX | BS_MULTILINE;
}

void TRadioButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    params.Style |= BS_AUTORADIOBUTTON;
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TCustomControl(AOwner) {
    tabOrdered_ = false;
    SetBounds(0, 0, 23, 22);
    // The glyph is drawn with its transparent colour left out.
    glyph_.SetTransparent(true);
}

void TSpeedButton::SetFlat(bool value) {
    flat_ = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
    layout_ = value;
    Invalidate();
}

void TSpeedButton::SetDown(bool value) {
    down_ = value;
    Invalidate();
}

void TSpeedButton::SetTextCore(const std::string& value) {
    TCustomControl::SetTextCore(value);
    Invalidate();
}

void TSpeedButton::Paint() {
    TCanvas& canvas = Canvas();
    RECT rect = ClientRect();
    canvas.FillRect(rect);
    // The face is sunken while the button is pressed with the pointer over it, or while it is held
    // down.
    bool sunken = (pressed_ && hot_) || down_;
    if (sunken)
        DrawEdge(canvas.Handle(), &rect, BDR_SUNKENOUTER, BF_RECT);
    else if (hot_ || !flat_)
        DrawEdge(canvas.Handle(), &rect, BDR_RAISEDINNER, BF_RECT);
    // Sunken content moves one pixel right and down.
    int shift = sunken ? 1 : 0;
    std::string text = Caption();
    canvas.Font().Assign(Font());
    if (!Enabled()) canvas.Font().SetColor(clGrayText);
    SIZE textSize = text.empty() ? SIZE{0, 0} : canvas.TextExtent(text);
    int gw = glyph_.Empty() ? 0 : glyph_.Width(), gh = glyph_.Empty() ? 0 : glyph_.Height();
    int spacing = gw && textSize.cx ? 4 : 0;
    int x, y, tx, ty;
    if (layout_ == TButtonLayout::blGlyphLeft) {
        // For width 75, a 16-pixel glyph and a 30-pixel text, spacing is 4: the glyph goes at x 12
        // and the text at 32.
        x = (Width() - gw - spacing - textSize.cx) / 2;
        y = (Height() - gh) / 2;
        tx = x + gw + spacing;
        ty = (Height() - textSize.cy) / 2;
    } else {
        x = (Width() - gw) / 2;
        y = (Height() - gh - spacing - textSize.cy) / 2;
        tx = (Width() - textSize.cx) / 2;
        ty = y + gh + spacing;
    }
    if (gw) canvas.Draw(x + shift, y + shift, &glyph_);
    // A clear brush lets the text draw on the filled face without painting its own background.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    if (!text.empty()) canvas.TextOut(tx + shift, ty + shift, text);
}

void TSpeedButton::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_MOUSEMOVE:
        // Only the first move after the pointer enters repaints the button.
        if (!hot_) {
            hot_ = true;
            Invalidate();
        }
        break;
    case CM_MOUSELEAVE:
        hot_ = false;
        Invalidate();
        break;
    case WM_LBUTTONDOWN:
        // Capture keeps the release for us even outside, so the press always ends.
        pressed_ = true;
        SetCapture(handle_);
        Invalidate();
        break;
    case WM_LBUTTONUP:
        pressed_ = false;
        ReleaseCapture();
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}
