/*
 * Ties windows to control objects and routes their messages. StaticWndProc stores the control
 * passed at creation in the window's user data on WM_NCCREATE, hands every message to the
 * control's WindowProc, and unbinds both sides after WM_NCDESTROY. WndProc offers a message to
 * dragging, hints and a chain of handler groups, where the first group that takes it ends the
 * chain, before TControl::WndProc. DefaultHandler passes non-private messages to the native
 * procedure. InsertControl and RemoveControl keep the child list, the tab list and the child
 * windows in step.
 */
#include "gui/WinControl.h"

#include "gui/Drag.h"
#include "gui/Form.h"
#include "gui/Hints.h"
#include "runtime/Exception.h"
#include "runtime/HandlerDepth.h"

#include <algorithm>

namespace {

bool IsPrivateMessage(UINT msg) {
    // Messages in this range belong to the class library alone: DefaultHandler never passes them
    // to the native procedure.
    return msg >= CM_BASE && msg < 0xC000;
}

// A disabled window keeps no focus: Windows would leave none, and Tab and Esc with it. So the
// focus, when the control or one inside it has it, moves on to the form's next control (or
// to the form).
void MoveFocusOn(TWinControl& control) {
    const HWND focus = GetFocus();
    // Nothing moves unless the focus is on this control or on a window inside it.
    if (!control.HandleAllocated() || !focus ||
        (focus != control.Handle() && !IsChild(control.Handle(), focus)))
        return;
    TForm* form = control.ParentForm();
    if (!form || form == &control) return;
    TWinControl* next = form->FindNextControl(&control, true);
    // When no other control follows, the form itself takes the focus.
    if (next && next != &control)
        next->SetFocus();
    else
        form->SetFocus();
}

} // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    brush_.SetColor(Color());
}

TWinControl::~TWinControl() {
    Destroying();
    Defocus();
    DestroyComponents();
    // Each SetParent(nullptr) must take the child out of controls_, or this loop never ends; the
    // children go before this window's handle does.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    DestroyHandle();
    // Leaves the parent while still a windowed control, so the parent's tab list forgets it.
    if (parent_) parent_->RemoveControl(this);
}

TWinControl* TWinControl::FromHandle(HWND window) {
    if (!window) return nullptr;
    // Another instance of the program has windows of the same classes and procedure address,
    // but its pointers mean nothing here.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return nullptr;
    // Only windows whose class procedure is StaticWndProc are read for a control pointer in their
    // user data.
    if (reinterpret_cast<WNDPROC>(GetClassLongPtrA(window, GCLP_WNDPROC)) != StaticWndProc)
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    THandlerScope scope;
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The creation call must pass the control as its creation parameter, which is where it is
    // found here.
    if (!control && msg == WM_NCCREATE) {
        control =
            static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        // Set before any handler runs, so messages during creation already see the window.
        control->handle_ = window;
    }
    // A top-level window hears WM_GETMINMAXINFO before WM_NCCREATE.
    if (!control) return DefWindowProcA(window, msg, wParam, lParam);
    TMessage message{msg, wParam, lParam, 0};
    Guarded("procedure TWinControl.MainWndProc", [&] { control->WindowProc(message); });
    if (msg == WM_NCDESTROY) {
        // Later messages for the dying handle go to DefWindowProcA, and the control no longer
        // holds a handle.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        control->handle_ = nullptr;
    }
    return message.Result;
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        if (w->tabOrdered_) tabList_.push_back(w);
        // A child added to a parent that already has a window gets its own window at once.
        if (handle_) w->CreateHandle();
    }
    Realign();
}

void TWinControl::RemoveControl(TControl* control) {
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        w->Defocus();
        w->DestroyHandle();
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    }
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    control->parent_ = nullptr;
    // There is no realignment while the parent itself is being destroyed.
    if (!(ComponentState() & csDestroying)) Realign();
}

std::string TWinControl::GetText() {
    if (!handle_) return TControl::GetText();
    int length = GetWindowTextLengthA(handle_);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The buffer has room for the terminator; the string is then cut to the count actually copied,
    // which can be less than the length reported.
    text.resize(static_cast<size_t>(GetWindowTextA(handle_, text.data(), length + 1)));
    return text;
}

void TWinControl::SetTextCore(const std::string& value) {
    TControl::SetTextCore(value);
    if (handle_) SetWindowTextA(handle_, value.c_str());
}

void TWinControl::VisibleChanged() {
    if (!Visible()) Defocus();
    if (handle_) ShowWindow(handle_, Visible() ? SW_SHOW : SW_HIDE);
}

void TWinControl::WndProc(TMessage& message) {
    if (DragSourceControl() == this && DragHandleMouse(this, message)) return;
    if (message.Msg == WM_DESTROY) DestroyingWnd();
    ApplicationHints().InputMessage(message);
    if (ReflectionMessage(message) || MouseMessage(message) || KeyMessage(message) ||
        FocusMessage(message) || LayoutMessage(message) || ColorMessage(message) ||
        ScrollMessage(message) || TimerMessage(message) || NonClientMessage(message))
        return;
    if (message.Msg == CM_ENABLEDCHANGED) {
        // The focus moves on before the window is disabled.
        if (!Enabled()) MoveFocusOn(*this);
        if (handle_) EnableWindow(handle_, Enabled());
        return;
    }
    TControl::WndProc(message);
}

void TWinControl::DefaultHandler(TMessage& message) {
    if (!handle_ || IsPrivateMessage(message.Msg)) return;
    message.Result =
        CallWindowProcA(defWndProc_, handle_, message.Msg, message.WParam, message.LParam);
}
