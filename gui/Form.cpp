/*
 * Implements a top-level window on top of TCustomControl. Border style, border icons, taskbar and
 * topmost settings become window styles in CreateParams, while opacity, window region and menu are
 * applied again in CreateWnd each time the window is created. VisibleChanged does the showing for
 * Show, ShowNoActivate and ShowModal, with a form shown behind a modal window kept from
 * activating. Two pointers track focus: activeControl_ is the control to focus when the form is
 * activated, and focused_ is the control whose OnEnter last fired. ShowModal disables the thread's
 * other windows and runs RunModalLoop until a result is set and the close is accepted, then
 * restores everything.
 */
#include "gui/Form.h"

#include "gui/Menus.h"
#include "gui/ModalScope.h"
#include "gui/Screen.h"
#include "runtime/Application.h"
#include "runtime/Exception.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Set by SetMainForm and cleared by the destructor when it names the form being destroyed, so the
// pointer is not left naming a freed form.
TForm* mainForm = nullptr; // not owned

// A form shown while another window is modal opens behind it (gui/ModalScope.h).
bool ShowsBehindModalWindow(const TForm& Form) {
    // A modal form is never placed behind; only a non-modal form shown while ModalWindowUp reports
    // a modal window is.
    return !Form.Modal() && ModalWindowUp();
}

} // namespace

TForm* MainForm() {
    return mainForm;
}

void SetMainForm(TForm* form) {
    mainForm = form;
    // Without a handle the application gets no window now; CreateWnd registers it once the main
    // form's window exists.
    Application().SetMainWindow(form && form->HandleAllocated() ? form->Handle() : nullptr);
}

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    // Screen's form at index 0 is used later as the owner of forms kept off the taskbar and as the
    // centring area for poMainFormCenter.
    Screen.AddForm(this);
}

TForm::~TForm() {
    // Runs first, so the application stops treating this window as its main window before anything
    // else is torn down.
    if (mainForm == this) SetMainForm(nullptr);
    Destroying();
    // OnDestroy runs while the owned components still exist, because DestroyComponents comes after
    // it.
    if (OnDestroy) OnDestroy(this);
    Screen.RemoveForm(this);
    DestroyComponents();
    // The window only ever received copies, so region_ is still the form's to delete.
    if (region_) DeleteObject(region_);
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

RECT TForm::ClientRect() {
    // Without a handle, the client size is derived from the style. AdjustWindowRectEx on an empty
    // rect yields the frame size, which is taken off Width and Height. If the frame adds 16 across
    // and 39 down, a 320x240 form gives a 304x201 client rect.
    if (HandleAllocated()) return TCustomControl::ClientRect();
    TCreateParams params;
    CreateParams(params);
    RECT frame{};
    // Passing whether a menu is set makes the menu bar's height part of the frame.
    AdjustWindowRectEx(&frame, params.Style, menu_ != nullptr, params.ExStyle);
    // Clamped at 0, so a form smaller than its frame reports an empty client rect, never a
    // negative one.
    return {0, 0, std::max(0, Width() - static_cast<int>(frame.right - frame.left)),
            std::max(0, Height() - static_cast<int>(frame.bottom - frame.top))};
}

void TForm::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Assigned, not ORed, so the style and ex-style from the base class are dropped.
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    params.ExStyle = 0;
    switch (borderStyle_) {
    case TFormBorderStyle::bsNone:
        params.Style |= WS_POPUP;
        break;
    case TFormBorderStyle::bsSingle:
        params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case TFormBorderStyle::bsSizeable:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case TFormBorderStyle::bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION;
        params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case TFormBorderStyle::bsToolWindow:
        params.Style |= WS_CAPTION;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case TFormBorderStyle::bsSizeToolWin:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (borderStyle_ != TFormBorderStyle::bsNone) {
        // Only framed styles take the icons. The minimize and maximize boxes are added only for
        // bsSingle and bsSizeable, so dialog and tool windows never get them.
        if (borderIcons_ & biSystemMenu) params.Style |= WS_SYSMENU;
        bool boxes = borderStyle_ == TFormBorderStyle::bsSingle ||
                     borderStyle_ == TFormBorderStyle::bsSizeable;
        if (boxes && (borderIcons_ & biMinimize)) params.Style |= WS_MINIMIZEBOX;
        if (boxes && (borderIcons_ & biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    }
    if (!Enabled()) params.Style |= WS_DISABLED;
    if (formStyle_ == TFormStyle::fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
    if (alphaBlend_) params.ExStyle |= WS_EX_LAYERED;
    params.WndParent = nullptr;
    // WS_EX_APPWINDOW forces a taskbar button. Otherwise the window is owned by Screen's first
    // form, unless it is that form.
    if (showInTaskbar_) {
        params.ExStyle |= WS_EX_APPWINDOW;
    } else if (Screen.FormCount() > 0 && Screen.Forms(0) != this) {
        // An owned window has no taskbar button of its own.
        params.WndParent = Screen.Forms(0)->Handle();
    }
}

void TForm::CreateWnd() {
    TCustomControl::CreateWnd();
    // A re-created window has a new handle, so the main window is registered again here.
    if (mainForm == this) Application().SetMainWindow(handle_);
    if (alphaBlend_) SetLayeredWindowAttributes(handle_, 0, alphaBlendValue_, LWA_ALPHA);
    // region_ is kept for the next re-creation; the window gets a copy because the system takes
    // ownership of the region passed to SetWindowRgn.
    if (region_) {
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, region_, nullptr, RGN_COPY);
        SetWindowRgn(handle_, copy, TRUE);
    }
    if (menu_) ::SetMenu(handle_, menu_->Handle());
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    // CreateParams reads these only at creation, so the window is rebuilt to apply them.
    RecreateWnd();
}

void TForm::SetBorderIcons(TBorderIcons value) {
    if (value == borderIcons_) return;
    borderIcons_ = value;
    RecreateWnd();
}

TWindowState TForm::WindowState() const {
    // With a handle, the live window is asked, so a minimize or maximize done through the caption
    // is reported.
    if (!handle_) return windowState_;
    if (IsIconic(handle_)) return TWindowState::wsMinimized;
    if (IsZoomed(handle_)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState value) {
    windowState_ = value;
    // The state is always stored, but it is applied only to a visible window; otherwise
    // VisibleChanged uses windowState_ at the next show.
    if (!handle_ || !Visible()) return;
    static const int commands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    // The table is indexed by TWindowState's order: wsNormal, wsMinimized, wsMaximized.
    ShowWindow(handle_, commands[static_cast<int>(value)]);
}

void TForm::SetFormStyle(TFormStyle value) {
    formStyle_ = value;
    // Topmost can be switched on a live window with SetWindowPos, so no re-creation is needed.
    if (handle_)
        SetWindowPos(handle_, value == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0,
                     0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetAlphaBlend(bool value) {
    if (value == alphaBlend_) return;
    alphaBlend_ = value;
    if (!handle_) return;
    LONG_PTR ex = GetWindowLongPtrA(handle_, GWL_EXSTYLE);
    // The layered bit is toggled on the live window, and the opacity is set again whenever the bit
    // is turned on.
    SetWindowLongPtrA(handle_, GWL_EXSTYLE, value ? (ex | WS_EX_LAYERED) : (ex & ~WS_EX_LAYERED));
    if (value) SetLayeredWindowAttributes(handle_, 0, alphaBlendValue_, LWA_ALPHA);
}

void TForm::SetAlphaBlendValue(BYTE value) {
    alphaBlendValue_ = value;
    // The value is kept even when it is not applied; CreateWnd and SetAlphaBlend apply it later.
    if (handle_ && alphaBlend_) SetLayeredWindowAttributes(handle_, 0, value, LWA_ALPHA);
}

void TForm::SetWindowRegion(HRGN region) {
    // The form takes over the given region and deletes the one it held. Passing nullptr removes
    // the window's region.
    if (region_) DeleteObject(region_);
    region_ = region;
    if (!handle_) return;
    HRGN copy = nullptr;
    if (region) {
        copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, region, nullptr, RGN_COPY);
    }
    // The system owns the region it is given, so it gets a copy.
    SetWindowRgn(handle_, copy, TRUE);
}

void TForm::SetMenu(TMainMenu* value) {
    // The old menu's free notification is dropped only when a different menu replaces it. The new
    // menu is registered so that Notification clears menu_ if that menu is freed.
    if (menu_ && menu_ != value) RemoveFreeNotification(menu_);
    menu_ = value;
    if (value) {
        value->SetForm(this);
        FreeNotification(value);
    }
    if (handle_) ::SetMenu(handle_, value ? value->Handle() : nullptr);
}

void TForm::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != TOperation::opRemove || component != menu_) return;
    menu_ = nullptr;
    if (handle_) ::SetMenu(handle_, nullptr);
}

void TForm::SetActiveControl(TWinControl* value) {
    // The control is stored even when it cannot take the focus now; WM_ACTIVATE and VisibleChanged
    // focus it later.
    activeControl_ = value;
    if (value && handle_ && IsWindowVisible(handle_) && value->CanFocus()) value->SetFocus();
}

void TForm::FocusChanged(TWinControl* control) {
    // The form itself getting the focus is not a move between controls; WM_SETFOCUS passes it on.
    if (control == this) return;
    activeControl_ = control;
    // No events fire for the same control again, or while the form is being destroyed.
    if (control == focused_ || (ComponentState() & csDestroying)) return;
    // focused_ is cleared before OnExit. If the handler moves the focus, the nested FocusChanged
    // sets focused_, and this call then stops instead of overriding it.
    if (TWinControl* previous = std::exchange(focused_, nullptr); previous && previous->OnExit) {
        previous->OnExit(previous);
        // The handler may have sent the focus elsewhere (back to a field it refuses).
        if (focused_) return;
    }
    focused_ = control;
    if (control->OnEnter) control->OnEnter(control);
}

void TForm::DefocusControl(TWinControl* control) {
    // holds walks up the parent chain, so forgetting a container also forgets a focused or active
    // control inside it.
    auto holds = [control](const TControl* c) {
        for (; c; c = c->Parent())
            if (c == control) return true;
        return false;
    };
    if (holds(focused_)) focused_ = nullptr;
    if (holds(activeControl_)) activeControl_ = nullptr;
}

void TForm::PlaceOnFirstShow() {
    // Placement happens only on the first show; later shows keep the form where it was moved.
    if (placed_) return;
    placed_ = true;
    RECT area{0, 0, Screen.Width(), Screen.Height()};
    switch (position_) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
        break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter:
        // Both owner-centred positions centre on Screen's first form, when it is visible and is
        // not this form; otherwise they centre on the screen.
        if (Screen.FormCount() > 0 && Screen.Forms(0) != this && Screen.Forms(0)->Visible())
            area = Screen.Forms(0)->BoundsRect();
        break;
    default:
        // poDesigned and poDefault keep the bounds already set.
        return;
    }
    // On a 1920x1080 screen a 320x240 form gets x 800 and y 420. A form 2000 wide would get x -40,
    // which is clamped to 0.
    int x = area.left + (area.right - area.left - Width()) / 2;
    int y = area.top + (area.bottom - area.top - Height()) / 2;
    SetBounds(std::max(0, x), std::max(0, y), Width(), Height());
}

void TForm::Show() {
    SetVisible(true);
    // Behind a modal window it neither comes to the front nor takes the focus.
    if (ShowsBehindModalWindow(*this)) return;
    BringToFront();
    if (handle_) SetForegroundWindow(handle_);
}

void TForm::ShowNoActivate() {
    // VisibleChanged reads this flag during SetVisible. It is reset on both paths, so an exception
    // from a handler cannot leave later shows non-activating.
    showingNoActivate_ = true;
    try {
        SetVisible(true);
    } catch (...) {
        showingNoActivate_ = false;
        throw;
    }
    showingNoActivate_ = false;
    if (ShowsBehindModalWindow(*this) || !handle_) return;
    // Raises the window in the z-order without taking the activation.
    SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Hide() {
    SetVisible(false);
}

void TForm::VisibleChanged() {
    if (Visible()) {
        // The handle must exist before ShowWindow, and placement sets bounds on it.
        HandleNeeded();
        PlaceOnFirstShow();
        static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        // The table is indexed in TWindowState's order, like SetWindowState's table.
        const int command = commands[static_cast<int>(windowState_)];
        // Reset before ShowWindow. The WM_SHOWWINDOW handler sets it when that message comes, so
        // AnnounceShow raises OnShow only when it did not, and never twice.
        showAnnounced_ = false;
        const bool behindModal = ShowsBehindModalWindow(*this);
        if (behindModal || showingNoActivate_) {
            if (behindModal)
                ShowBehindModalWindow(handle_, command);
            else
                ShowWindow(handle_, WithoutActivation(command));
            AnnounceShow();
            // Focused when the user activates it.
            if (!activeControl_) activeControl_ = FindNextControl(nullptr, true);
            return;
        }
        ShowWindow(handle_, command);
        AnnounceShow();
        if (activeControl_ && activeControl_->CanFocus()) {
            activeControl_->SetFocus();
        } else if (TWinControl* first = FindNextControl(nullptr, true)) {
            first->SetFocus();
        }
    } else if (handle_) {
        ShowWindow(handle_, SW_HIDE);
    }
}

// Windows sends no WM_SHOWWINDOW to a window whose show changes its state (shown maximised
// or minimised, or normal from either): the form's OnShow fires all the same.
void TForm::AnnounceShow() {
    if (!showAnnounced_ && OnShow) OnShow(this);
}

TModalResult TForm::ShowModal() {
    // The modal_ check also stops the same form from being shown modally again from within its own
    // loop.
    if (Visible() || modal_) throw Exception("Cannot make a visible window modal");
    // Handle() is needed now, because the window is scoped, re-owned and excluded from the
    // disabling before it is shown.
    HWND formWindow = Handle();
    // Given back the activation on close, as the system's dialogs do: else Windows hands it
    // to whichever window lies next, a download's window that holds no keys, say.
    HWND activeBefore = GetActiveWindow();
    // Windows that show while the form is up open behind it, disabled.
    TModalScope scope(formWindow);
    // Owned by the active form, the form stays in front of the window it blocks.
    TForm* owner = Screen.ActiveForm();
    // The previous owner is saved; restore puts it back.
    LONG_PTR ownerBefore = GetWindowLongPtrA(formWindow, GWLP_HWNDPARENT);
    if (owner && owner != this && owner->HandleAllocated())
        SetWindowLongPtrA(formWindow, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner->Handle()));
    // Every other enabled window of the thread is disabled while the form is up.
    std::vector<HWND> disabled;
    // Only visible, enabled top-level windows of this thread are collected. Windows that are
    // hidden or already disabled are left alone and are not re-enabled afterwards.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (IsWindowVisible(window) && IsWindowEnabled(window))
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    // The form's own window is removed in case it was listed, so it stays enabled.
    disabled.erase(std::remove(disabled.begin(), disabled.end(), formWindow), disabled.end());
    for (HWND window : disabled)
        EnableWindow(window, FALSE);
    modal_ = true;
    modalResult_ = mrNone;
    // Whatever way the loop ends, a handler's exception included.
    auto restore = [&] {
        // Windows are re-enabled before Hide, so that a window below can take the activation when
        // the form goes. The activation is handed back only if the form still holds it.
        for (HWND window : disabled)
            if (IsWindow(window)) EnableWindow(window, TRUE);
        modal_ = false;
        if (activeBefore && activeBefore != formWindow && IsWindow(activeBefore) &&
            GetActiveWindow() == formWindow)
            SetActiveWindow(activeBefore);
        Hide();
        // Checks handle_ again because the window may have been destroyed while the loop ran.
        if (handle_) SetWindowLongPtrA(handle_, GWLP_HWNDPARENT, ownerBefore);
    };
    try {
        Show();
        RunModalLoop();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return modalResult_;
}

void TForm::RunModalLoop() {
    TApplication& application = Application();
    while (true) {
        // Handles one message per turn, then checks whether a result has been set.
        application.HandleMessage();
        if (application.Terminated()) modalResult_ = mrCancel;
        if (modalResult_ == mrNone) continue;
        // Closing may be refused (OnCloseQuery, or the caNone close action).
        if (application.Terminated()) return;
        if (!CloseQuery()) {
            modalResult_ = mrNone;
            continue;
        }
        TCloseAction action = TCloseAction::caHide;
        if (OnClose) OnClose(this, action);
        // Any action other than caNone ends the loop, caFree and caMinimize included; restore then
        // only hides the form.
        if (action != TCloseAction::caNone) return;
        modalResult_ = mrNone;
    }
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close() {
    // While modal, Close only sets mrCancel; RunModalLoop then asks CloseQuery and OnClose.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    switch (action) {
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        SetWindowState(TWindowState::wsMinimized);
        // Returns before the termination check, so minimizing the main form does not end the
        // program; caHide and caFree do.
        return;
    case TCloseAction::caFree:
        Release();
        break;
    case TCloseAction::caNone:
        return;
    }
    // Closing the main form ends the program.
    if (mainForm == this) Application().Terminate();
}

void TForm::Release() {
    // released_ makes a second Release do nothing, so the form is never handed over twice.
    if (released_) return;
    released_ = true;
    // The deferred free is now the only owner: an owner freed in the meantime must not free
    // the form a second time.
    if (Owner()) Owner()->RemoveComponent(this);
    Hide();
    // The application receives sole ownership and frees the form later.
    Application().Release(std::unique_ptr<TForm>(this));
}

void TForm::SelectNext(TWinControl* current, bool forward) {
    if (TWinControl* next = FindNextControl(current, forward)) next->SetFocus();
}

bool TForm::IsShortCut(WORD key, TShiftState shift) {
    // The main menu is asked first, then each popup menu among the form's components.
    if (menu_ && menu_->IsShortCut(key, shift)) return true;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* popup = dynamic_cast<TPopupMenu*>(Components(i)))
            if (popup->IsShortCut(key, shift)) return true;
    return false;
}

void TForm::Paint() {
    if (OnPaint) OnPaint(this);
}

// Enter and Esc go to the buttons that want them (TButton's Default and Cancel), Tab moves
// the focus.
void TForm::DialogKey(TMessage& message) {
    if (message.WParam == VK_TAB) {
        // With Shift held, the focus moves backward through the tab order.
        SelectNext(activeControl_, !(KeyboardShiftState() & ssShift));
        message.Result = 1;
        return;
    }
    // Depth first: each visible, enabled control is offered CM_DIALOGKEY before its own children,
    // and the first nonzero answer stops the search. A disabled container hides its children.
    std::function<bool(TWinControl*)> offer = [&](TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* child = parent->Controls(i);
            if (!child->Visible() || !child->Enabled()) continue;
            if (child->Perform(CM_DIALOGKEY, message.WParam, message.LParam)) return true;
            if (auto* w = dynamic_cast<TWinControl*>(child); w && offer(w)) return true;
        }
        return false;
    };
    // Result 1 marks the key as used; 0 leaves it to the caller.
    message.Result = offer(this) ? 1 : 0;
}

void TForm::WndProc(TMessage& message) {
    // For the main form the application's hooks see the message first, and a handled message goes
    // no further.
    if (mainForm == this && Application().MainWindowMessage(handle_, message.Msg, message.WParam,
                                                            message.LParam, message.Result))
        return;
    switch (message.Msg) {
    case WM_CLOSE:
        // WM_CLOSE does not reach the default handler; Close decides whether the form hides,
        // minimizes, frees or stays.
        Close();
        return;
    case CM_DIALOGKEY:
        DialogKey(message);
        return;
    case WM_SYSCOLORCHANGE:
        // Only top-level windows hear it; the controls learn it as CM_SYSCOLORCHANGE.
        Perform(CM_SYSCOLORCHANGE);
        DefaultHandler(message);
        return;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
        // Only nonzero limits override; 0 leaves the system's value.
        if (constraints_.MinWidth > 0) info->ptMinTrackSize.x = constraints_.MinWidth;
        if (constraints_.MinHeight > 0) info->ptMinTrackSize.y = constraints_.MinHeight;
        if (constraints_.MaxWidth > 0) info->ptMaxTrackSize.x = constraints_.MaxWidth;
        if (constraints_.MaxHeight > 0) info->ptMaxTrackSize.y = constraints_.MaxHeight;
        message.Result = 0;
        return;
    }
    case WM_SHOWWINDOW:
        // The default handling runs first, then showAnnounced_ is set so AnnounceShow will not
        // repeat OnShow.
        DefaultHandler(message);
        if (message.WParam) {
            showAnnounced_ = true;
            if (OnShow) OnShow(this);
        }
        if (!message.WParam && OnHide) OnHide(this);
        return;
    case WM_ACTIVATE:
        DefaultHandler(message);
        if (LOWORD(message.WParam) != WA_INACTIVE) {
            // Screen's active form is updated, and the focus is restored to the active control
            // before OnActivate runs.
            Screen.SetActiveForm(this);
            if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
            if (OnActivate) OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        return;
    case WM_SETFOCUS:
        // The form passes the focus on to the control that had it last.
        if (activeControl_ && activeControl_->CanFocus() && activeControl_ != this) {
            activeControl_->SetFocus();
            return;
        }
        break;
    default:
        break;
    }
    // WM_SETFOCUS with nothing to pass on, and every message not handled above, goes to the base
    // class.
    TCustomControl::WndProc(message);
}
