/*
 * Drives one notification-area icon through a single shell call that tests can replace: each add,
 * change and delete fills the same first-layout record in Notify and hands it to that call. A
 * hidden message window receives the icon's callback message and turns its mouse codes into events
 * and popups. A hook on the application window reacts to minimising and to a rebuilt taskbar. The
 * added_ flag records whether the shell accepted the entry, so changes are sent only after a
 * successful add, and a timer steps the icon through an image list while cycling is on.
 */
#include "shell/components/TrayIcon.h"

#include "gui/Form.h"
#include "gui/ImageList.h"
#include "gui/Menus.h"
#include "gui/Screen.h"
#include "runtime/Application.h"

#include <cstring>
#include <utility>

namespace {

TTrayIcon::TShellNotify& ShellNotify() {
    // A function-local static, so the replaceable call exists on first use; by default it forwards
    // to Shell_NotifyIconA.
    static TTrayIcon::TShellNotify notify = [](DWORD message, NOTIFYICONDATAA& data) {
        return Shell_NotifyIconA(message, &data);
    };
    return notify;
}

POINT CursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

} // namespace

// Returns the previous call so that a test can put it back afterwards.
TTrayIcon::TShellNotify TTrayIcon::SetShellNotify(TShellNotify notify) {
    return std::exchange(ShellNotify(), std::move(notify));
}

TTrayIcon::TTrayIcon(TComponent* AOwner)
    : TComponent(AOwner),
      window_([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
          return Message(message, wParam, lParam, result);
      }) {
    // The timer stays off until SetCycleIcons turns it on.
    cycleTimer_.SetEnabled(false);
    cycleTimer_.OnTimer = [this](TTimer*) { CycleStep(); };
    hook_ = Application().HookMainWindow([this](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        return AppMessage(message, wParam);
    });
}

TTrayIcon::~TTrayIcon() {
    Destroying();
    Application().UnhookMainWindow(hook_);
    // Only an entry the shell accepted is deleted.
    if (added_) Notify(NIM_DELETE);
}

void TTrayIcon::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == popupMenu_) popupMenu_ = nullptr;
    if (component == iconList_) iconList_ = nullptr;
}

void TTrayIcon::SetIcon(const TIcon& value) {
    icon_.Assign(value);
    ModifyIcon();
}

void TTrayIcon::SetIconVisible(bool value) {
    if (value)
        ShowIcon();
    else
        HideIcon();
}

void TTrayIcon::SetHint(const std::string& value) {
    hint_ = value;
    ModifyIcon();
}

void TTrayIcon::SetShowHint(bool value) {
    showHint_ = value;
    ModifyIcon();
}

void TTrayIcon::SetPopupMenu(TPopupMenu* value) {
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = value;
    if (value) FreeNotification(value);
}

void TTrayIcon::SetIconList(TImageList* value) {
    if (iconList_) RemoveFreeNotification(iconList_);
    iconList_ = value;
    if (value) FreeNotification(value);
}

void TTrayIcon::SetCycleIcons(bool value) {
    cycleIcons_ = value;
    // Turning cycling off leaves iconIndex_ where it was; turning it on restarts at image 0.
    if (value) iconIndex_ = 0;
    cycleTimer_.SetEnabled(value);
}

void TTrayIcon::Loaded() {
    if (startMinimized_) HideMainForm();
    SetIconVisible(iconVisible_);
}

bool TTrayIcon::Notify(DWORD message) {
    NOTIFYICONDATAA data{};
    // The first layout: all this component fills, and what every shell reads.
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = window_.Handle();
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYNOTIFY;
    data.hIcon = icon_.Handle();
    if (showHint_) {
        // Cut to the first layout's field, which the shell reads up to its last byte.
        const size_t length = std::min(hint_.size(), MaxTipLength);
        std::memcpy(data.szTip, hint_.data(), length);
        data.szTip[length] = '\0';
    }
    const TShellNotify notify = ShellNotify();
    // An empty call makes Notify report failure without calling anything.
    return notify && notify(message, data);
}

bool TTrayIcon::ShowIcon() {
    iconVisible_ = true;
    // A refused add leaves added_ as it was, so a repeated ShowIcon on an entry already held still
    // reports it held.
    added_ = Notify(NIM_ADD) || added_;
    return added_;
}

bool TTrayIcon::HideIcon() {
    iconVisible_ = false;
    // Cleared whether or not the delete succeeds, so ModifyIcon sends nothing afterwards.
    added_ = false;
    return Notify(NIM_DELETE);
}

bool TTrayIcon::ModifyIcon() {
    // Before an accepted add, changes only update the fields and reach the shell with the next
    // add.
    return added_ && Notify(NIM_MODIFY);
}

void TTrayIcon::HideMainForm() {
    if (HWND app = Application().Handle()) ShowWindow(app, SW_HIDE);
    if (TForm* form = MainForm()) form->Hide();
}

void TTrayIcon::DoMinimizeToTray() {
    HideMainForm();
    SetIconVisible(true);
}

void TTrayIcon::PopupAtCursor() {
    if (!popupMenu_ || !popupMenu_->AutoPopup()) return;
    // The cursor is read before pending messages run, so the menu opens where the click happened.
    const POINT at = CursorPos();
    Application().ProcessMessages();
    // The program's active form comes to the front with the focus, so a click elsewhere
    // closes the menu; without one the menu brings its own owner window to the front. It
    // posts WM_NULL after tracking.
    if (TForm* form = Screen.ActiveForm(); form && form->Visible()) {
        SetForegroundWindow(form->Handle());
        form->SetFocus();
    }
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(at.x, at.y);
}

bool TTrayIcon::Message(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message == WM_TRAYNOTIFY) {
        // lParam carries the mouse message; while disabled the message is still answered with 0
        // and consumed.
        if (enabled_) IconMessage(static_cast<UINT>(lParam));
        result = 0;
        return true;
    }
    if (message == WM_QUERYENDSESSION) {
        // Answering 1 lets the session end as far as this window is concerned.
        result = 1;
        return true;
    }
    return false;
}

void TTrayIcon::IconMessage(UINT mouseMessage) {
    const TShiftState shift = KeyboardShiftState();
    const POINT p = CursorPos();
    auto down = [&](TMouseButton button) {
        if (OnMouseDown) OnMouseDown(this, button, shift, p.x, p.y);
    };
    auto up = [&](TMouseButton button) {
        if (OnMouseUp) OnMouseUp(this, button, shift, p.x, p.y);
    };
    switch (mouseMessage) {
    case WM_MOUSEMOVE:
        if (OnMouseMove) OnMouseMove(this, shift, p.x, p.y);
        break;
    case WM_LBUTTONDOWN:
        down(TMouseButton::mbLeft);
        // Marks a press on the icon; the release below consumes it, so OnClick fires once, and
        // only for a release that follows a press.
        clickPending_ = true;
        if (leftPopup_) PopupAtCursor();
        break;
    case WM_LBUTTONUP:
        if (std::exchange(clickPending_, false) && OnClick) OnClick(this);
        up(TMouseButton::mbLeft);
        break;
    case WM_LBUTTONDBLCLK:
        if (OnDblClick) OnDblClick(this);
        // A double click runs the first Default item of the menu, only when the left button does
        // not already open the menu.
        if (popupMenu_ && popupMenu_->AutoPopup() && !leftPopup_) {
            TMenuItem* items = popupMenu_->Items();
            for (int i = 0; i < items->Count(); ++i)
                if (items->Items(i)->Default()) {
                    items->Items(i)->Click();
                    break;
                }
        }
        break;
    case WM_RBUTTONDOWN:
        down(TMouseButton::mbRight);
        PopupAtCursor();
        break;
    case WM_RBUTTONUP:
        up(TMouseButton::mbRight);
        break;
    case WM_MBUTTONDOWN:
        down(TMouseButton::mbMiddle);
        break;
    case WM_MBUTTONUP:
        up(TMouseButton::mbMiddle);
        break;
    default:
        break;
    }
}

bool TTrayIcon::AppMessage(UINT message, WPARAM wParam) {
    if (message == WM_SIZE && wParam == SIZE_MINIMIZED && minimizeToTray_) DoMinimizeToTray();
    // The new taskbar knows no icon: the visible one is added again.
    if (message == TApplication::TaskbarCreatedMessage() && iconVisible_) ShowIcon();
    // Returning false lets the application window handle the message as usual.
    return false;
}

void TTrayIcon::CycleStep() {
    if (!iconList_ || iconList_->Count() == 0) return;
    // Restarts at 0 when the list has shrunk below the index, e.g. index 4 in a list now holding 3
    // images.
    if (iconIndex_ >= iconList_->Count()) iconIndex_ = 0;
    TIcon next;
    iconList_->GetIcon(iconIndex_, next);
    icon_.Assign(next);
    if (OnCycle) OnCycle(this, iconIndex_);
    ModifyIcon();
    // With 3 images the shown indexes run 0, 1, 2, 0.
    iconIndex_ = (iconIndex_ + 1) % iconList_->Count();
}
