/*
 * Routes a command to the control that holds the keyboard focus. Execute and Update find that
 * control and ask it, through ExecuteAction or UpdateAction, whether the action handles it; only
 * then does the control call the action's ExecuteTarget or UpdateTarget. The edit actions set
 * their own Enabled from the edit window's selection, read-only style and the clipboard.
 */
#include "gui/Actions.h"

#include "gui/Edit.h"

namespace {

// The control of ours that has the keyboard focus, or whose window holds it.
TWinControl* FocusedControl() {
    // Walks from the focused window up through its parents, so focus in a child window of one of
    // our controls still finds that control; nullptr when no window in the chain is ours.
    for (HWND window = GetFocus(); window; window = GetParent(window))
        if (TWinControl* control = TWinControl::FromHandle(window)) return control;
    return nullptr;
}

bool HasSelection(TWinControl* Target) {
    DWORD start = 0, end = 0;
    SendMessageA(Target->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    // EM_GETSEL writes the selection's start and end: start 3 and end 7 is a selection, while
    // equal values are only a caret.
    return end > start;
}

bool Writable(TWinControl* Target) {
    return (GetWindowLongA(Target->Handle(), GWL_STYLE) & ES_READONLY) == 0;
}

} // namespace

bool TWinControl::ExecuteAction(TBasicAction& action) {
    if (!action.HandlesTarget(this)) return false;
    action.ExecuteTarget(this);
    return true;
}

bool TWinControl::UpdateAction(TBasicAction& action) {
    if (!action.HandlesTarget(this)) return false;
    action.UpdateTarget(this);
    return true;
}

bool TBasicAction::HandlesTarget(TWinControl*) {
    return false;
}

void TBasicAction::ExecuteTarget(TWinControl*) {}

void TBasicAction::UpdateTarget(TWinControl*) {}

bool TBasicAction::Execute() {
    if (!enabled_) return false;
    // The focused control is tried first; OnExecute runs only when no control took the action.
    if (TWinControl* target = FocusedControl(); target && target->ExecuteAction(*this))
        return true;
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    TWinControl* target = FocusedControl();
    // Update ignores Enabled, so an edit action disabled by an earlier update can be enabled again
    // here.
    return target && target->UpdateAction(*this);
}

void TEditAction::SetControl(TWinControl* value) {
    // The old control stops notifying and the new one starts, so Notification can clear control_
    // when that control is freed.
    if (control_) control_->RemoveFreeNotification(this);
    control_ = value;
    if (control_) control_->FreeNotification(this);
}

bool TEditAction::HandlesTarget(TWinControl* Target) {
    // A set control limits the action to that control alone; otherwise any focused edit control is
    // a target.
    if (control_) return Target == control_;
    return dynamic_cast<TCustomEdit*>(Target) && Target->Focused();
}

void TEditAction::Notification(TComponent* component, TOperation operation) {
    TBasicAction::Notification(component, operation);
    if (operation == TOperation::opRemove && component == control_) control_ = nullptr;
}

void TEditCut::ExecuteTarget(TWinControl* Target) {
    SendMessageA(Target->Handle(), WM_CUT, 0, 0);
}

void TEditCut::UpdateTarget(TWinControl* Target) {
    SetEnabled(HasSelection(Target) && Writable(Target));
}

void TEditCopy::ExecuteTarget(TWinControl* Target) {
    SendMessageA(Target->Handle(), WM_COPY, 0, 0);
}

void TEditCopy::UpdateTarget(TWinControl* Target) {
    SetEnabled(HasSelection(Target));
}

void TEditPaste::ExecuteTarget(TWinControl* Target) {
    SendMessageA(Target->Handle(), WM_PASTE, 0, 0);
}

void TEditPaste::UpdateTarget(TWinControl* Target) {
    SetEnabled(IsClipboardFormatAvailable(CF_TEXT) && Writable(Target));
}

void TEditDelete::ExecuteTarget(TWinControl* Target) {
    SendMessageA(Target->Handle(), WM_CLEAR, 0, 0);
}

void TEditDelete::UpdateTarget(TWinControl* Target) {
    SetEnabled(HasSelection(Target) && Writable(Target));
}

void TEditSelectAll::ExecuteTarget(TWinControl* Target) {
    // Start 0 and end -1 select the whole text.
    SendMessageA(Target->Handle(), EM_SETSEL, 0, -1);
}

void TEditSelectAll::UpdateTarget(TWinControl* Target) {
    SetEnabled(GetWindowTextLengthA(Target->Handle()) > 0);
}
