// Tab order and focus.
#include "gui/WinControl.h"

#include "gui/Form.h"

#include <algorithm>

// Each parent's tab order is its tabList_: SetTabOrder moves a control within it and TabOrder
// reads its index. FindNextControl walks these lists depth first to choose where the focus goes.
// Focus belongs to the window: Focused compares it with GetFocus, and SetFocus makes the window if
// need be. WM_SETFOCUS runs the default procedure before the form is told.
void TWinControl::SetTabStop(bool value) {
    tabStop_ = value;
    if (handle_) {
        LONG_PTR style = GetWindowLongPtrA(handle_, GWL_STYLE);
        style = value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        SetWindowLongPtrA(handle_, GWL_STYLE, style);
    }
}

int TWinControl::TabOrder() const {
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    const auto at = std::find(list.begin(), list.end(), this);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    if (!parent_ || !tabOrdered_) return;
    auto& list = parent_->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped after removal, so with 3 siblings left SetTabOrder(10) inserts at 3 (last) and
    // SetTabOrder(-2) inserts at 0.
    value = std::clamp(value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + value, this);
}

bool TWinControl::Focused() const {
    return handle_ && GetFocus() == handle_;
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    ::SetFocus(Handle());
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward) {
    std::vector<TWinControl*> order;
    // The current control keeps its place even when it can no longer take the focus, so
    // that the focus leaving it moves on from there.
    std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
        for (TWinControl* child : parent->tabList_) {
            const bool usable = child->Visible() && child->Enabled();
            if (child == current || (usable && child->tabStop_)) order.push_back(child);
            if (usable) collect(child);
        }
    };
    collect(this);
    if (order.empty()) return nullptr;
    auto at = std::find(order.begin(), order.end(), current);
    int count = static_cast<int>(order.size());
    // A current control that is not in the list starts at -1 going forward, so the first entry is
    // chosen, and at count going back, so the last is chosen.
    int index = at == order.end() ? (forward ? -1 : count) : static_cast<int>(at - order.begin());
    // Wraps both ways: with 4 entries, going back from 0 gives (-1 % 4 + 4) % 4 = 3.
    index = ((forward ? index + 1 : index - 1) % count + count) % count;
    return order[index];
}

void TWinControl::Defocus() {
    TForm* form = ParentForm();
    if (form && form != this) form->DefocusControl(this);
}

bool TWinControl::FocusMessage(TMessage& message) {
    switch (message.Msg) {
    case WM_SETFOCUS:
        DefaultHandler(message);
        // The form raises OnExit and OnEnter: only it knows whether the focus moved inside it.
        if (TForm* form = ParentForm()) form->FocusChanged(this);
        return true;
    default:
        return false;
    }
}
