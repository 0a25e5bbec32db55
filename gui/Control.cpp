/*
 * Holds the base control's own state (bounds, alignment, visibility, colour, font, hint and popup
 * menu) and forwards input and drag events to the On* handlers. Perform builds a TMessage and
 * sends it through WindowProc, which the constructor points at WndProc; WndProc answers CM_DRAG
 * itself and passes every other message to DefaultHandler, which does nothing at this level. A
 * change of bounds, alignment or visibility asks the parent to Realign, and a change of colour or
 * font sends CM_COLORCHANGED or CM_FONTCHANGED and then invalidates. The parentColor_, parentFont_
 * and parentShowHint_ flags make the control follow its parent until it is given its own value.
 */
#include "gui/Control.h"

#include "gui/Drag.h"
#include "gui/Form.h"
#include "gui/Menus.h"
#include "gui/WinControl.h"

// GetKeyState returns a SHORT whose high bit is set while the key is down, so a negative value
// means pressed.
TShiftState KeyboardShiftState() {
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

// Mouse messages carry Shift, Ctrl and the buttons in wParam but not Alt, so Alt is read from the
// key state. For example, MK_LBUTTON|MK_SHIFT gives ssShift|ssLeft.
TShiftState MouseShiftState(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
    WindowProc = [this](TMessage& message) { WndProc(message); };
    // Any change to the font, including one made through Font(), ends font inheritance from the
    // parent before the change is announced.
    font_->OnChange = [this](TGraphicsObject*) {
        parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl() {
    // Destroying runs first so that csDestroying is set while the steps below run; Resize checks
    // that flag. The control is then dropped from any drag in progress and from its parent's list,
    // so neither keeps a pointer to it.
    Destroying();
    CancelDragOf(this);
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    if (parent_) parent_->RemoveControl(this);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Result starts at 0, so a message that no handler answers returns 0.
    TMessage message{msg, wParam, lParam, 0};
    WindowProc(message);
    return message.Result;
}

void TControl::SetParent(TWinControl* value) {
    // Setting the same parent does nothing, and a control is never made its own parent.
    if (value == parent_) return;
    if (value == this) return;
    if (parent_) parent_->RemoveControl(this);
    if (value) {
        // This method never writes parent_; InsertControl is left to do that. The following colour
        // and font are then taken from the new parent.
        value->InsertControl(this);
        if (parentColor_) ParentColorChanged(value->Color());
        if (parentFont_) ParentFontChanged(value->Font());
    }
}

// Walks up to the top-most parent. The result is nullptr when that root is not a TForm, including
// a control that has no parent and is not itself a form.
TForm* TControl::ParentForm() {
    TControl* control = this;
    while (control->parent_)
        control = control->parent_;
    return dynamic_cast<TForm*>(control);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // A move alone still realigns but skips Resize. For example, SetLeft(10) from 0 at the same
    // size gives sized false, yet it gets past the early return because left changed.
    bool sized = width != width_ || height != height_;
    if (!sized && left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    RequestAlign();
    if (sized) Resize();
}

// Unlike SetBounds this never calls Resize, and it writes the fields even when nothing changed.
void TControl::UpdateBoundsFields(int left, int top, int width, int height) {
    bool sized = width != width_ || height != height_;
    bool moved = left != left_ || top != top_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (sized || moved) RequestAlign();
}

RECT TControl::ClientRect() {
    return {0, 0, width_, height_};
}

void TControl::SetClientWidth(int value) {
    // Keeps the non-client difference. For example, width 100 with client width 96 and a value of
    // 200 calls SetWidth(204). Under the base ClientRect the client width equals the width, so the
    // result is SetWidth(value).
    SetWidth(width_ - ClientWidth() + value);
}
void TControl::SetClientHeight(int value) {
    SetHeight(height_ - ClientHeight() + value);
}

POINT TControl::ClientToScreen(POINT p) {
    // Adds each ancestor's offset through its own ClientToScreen. For example, a control at (5,7)
    // in a parent that maps (5,7) to (105,207) maps (1,1) to (106,208).
    POINT origin = parent_ ? parent_->ClientToScreen({left_, top_}) : POINT{left_, top_};
    return {p.x + origin.x, p.y + origin.y};
}

POINT TControl::ScreenToClient(POINT p) {
    POINT origin = ClientToScreen({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

void TControl::RequestAlign() {
    // Only an aligned control triggers a realign here. SetAlign and SetVisible realign whatever
    // the alignment, because leaving alignment or hiding changes the space left for others.
    if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::SetAlign(TAlign value) {
    if (value == align_) return;
    align_ = value;
    if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    VisibleChanged();
    if (parent_) parent_->Realign();
}

void TControl::VisibleChanged() {}

void TControl::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value) {
    // Cleared before the equality check, so any explicit SetColor stops following the parent, even
    // when it sets the same colour.
    parentColor_ = false;
    if (value == color_) return;
    color_ = value;
    ColorChanged();
}

void TControl::SetParentColor(bool value) {
    parentColor_ = value;
    if (value && parent_) ParentColorChanged(parent_->Color());
}

void TControl::ParentColorChanged(TColor parentColor) {
    // Skipping an equal colour avoids a needless CM_COLORCHANGED and repaint.
    if (!parentColor_ || parentColor == color_) return;
    color_ = parentColor;
    ColorChanged();
    parentColor_ = true;
}

void TControl::ColorChanged() {
    Perform(CM_COLORCHANGED);
    Invalidate();
}

void TControl::SetParentFont(bool value) {
    parentFont_ = value;
    if (value && parent_) ParentFontChanged(parent_->Font());
}

void TControl::ParentFontChanged(const TFont& parentFont) {
    if (!parentFont_) return;
    // Assign may fire the font's OnChange, which clears parentFont_. Setting the flag back
    // afterwards keeps the control following its parent.
    font_->Assign(parentFont);
    parentFont_ = true;
}

void TControl::FontChanged() {
    Perform(CM_FONTCHANGED);
    Invalidate();
}

void TControl::SetPopupMenu(TPopupMenu* value) {
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = value;
    if (value) FreeNotification(value);
}

bool TControl::ShowHint() const {
    // && binds tighter than ?:. The parent's setting is used only when ParentShowHint is on and a
    // parent exists; otherwise the control's own showHint_ is used.
    return parentShowHint_ && parent_ ? parent_->ShowHint() : showHint_;
}

void TControl::SetShowHint(bool value) {
    showHint_ = value;
    parentShowHint_ = false;
}

void TControl::SetText(const std::string& value) {
    // Compares against the virtual GetText, so a subclass that keeps its text elsewhere is
    // compared against that text.
    if (value == GetText()) return;
    SetTextCore(value);
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
    // A form loses its menu bar while its owned controls are being freed: the handler would
    // find them gone.
    if (OnResize && !(ComponentState() & csDestroying)) OnResize(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
    StartDrag(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
    // Does nothing unless this control is the current drag source.
    if (Dragging()) FinishDrag(Drop);
}

bool TControl::Dragging() const {
    return DragSourceControl() == this;
}

void TControl::DragOver(TComponent* Source, int X, int Y, TDragState State, bool& Accept) {
    // With no handler the drop is refused. With a handler Accept starts true, so a handler that
    // leaves it alone accepts.
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TComponent* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TComponent* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::HandleDrag(TMessage& message) {
    // For CM_DRAG, LParam points to a TDragRec whose screen position is converted to this
    // control's client coordinates.
    auto* rec = reinterpret_cast<TDragRec*>(message.LParam);
    POINT p = ScreenToClient(rec->Pos);
    TComponent* source = rec->Source->SourceComponent();
    switch (static_cast<TDragMessage>(message.WParam)) {
    case TDragMessage::dmDragEnter:
    case TDragMessage::dmDragLeave:
    case TDragMessage::dmDragMove: {
        // Indexed by WParam, which relies on dmDragEnter, dmDragLeave and dmDragMove being 0 to 2,
        // in the same order as the TDragState values.
        static const TDragState states[] = {TDragState::dsDragEnter, TDragState::dsDragLeave,
                                            TDragState::dsDragMove};
        bool accept = false;
        DragOver(source, p.x, p.y, states[message.WParam], accept);
        message.Result = accept ? 1 : 0;
        break;
    }
    case TDragMessage::dmDragDrop:
        DragDrop(source, p.x, p.y);
        break;
    case TDragMessage::dmDragCancel:
        break;
    case TDragMessage::dmFindTarget:
        // Answers with its own pointer, so the sender learns which control is under the point.
        message.Result = reinterpret_cast<LRESULT>(this);
        break;
    }
}

void TControl::WndProc(TMessage& message) {
    if (message.Msg == CM_DRAG) {
        HandleDrag(message);
        return;
    }
    DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage&) {}
