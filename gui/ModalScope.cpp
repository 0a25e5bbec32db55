#include "gui/ModalScope.h"

#include <algorithm>

namespace {

std::vector<TModalScope*>& Scopes() {
    static std::vector<TModalScope*> scopes;
    return scopes;
}

} // namespace

// ShowWindow's commands that activate, and the ones that show the same way without.
int WithoutActivation(int ShowCommand) {
    switch (ShowCommand) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        return SW_SHOWMINNOACTIVE;
    case SW_SHOWMAXIMIZED:
        // No command maximises without activating; the window shows at its normal size.
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOW:
    case SW_SHOWDEFAULT:
        return SW_SHOWNOACTIVATE;
    default:
        return ShowCommand;
    }
}

TModalScope::TModalScope(HWND Window) : FWindow(Window) {
    Scopes().push_back(this);
}

TModalScope::~TModalScope() {
    std::vector<TModalScope*>& scopes = Scopes();
    scopes.erase(std::remove(scopes.begin(), scopes.end(), this), scopes.end());
    for (HWND window : FDisabledLater)
        if (IsWindow(window)) EnableWindow(window, TRUE);
}

bool ModalWindowUp() {
    return !Scopes().empty();
}

TModalScope* InnermostModalScope() {
    return Scopes().empty() ? nullptr : Scopes().back();
}

void ShowBehindModalWindow(HWND Window, int ShowCommand) {
    std::vector<TModalScope*>& scopes = Scopes();
    if (scopes.empty()) {
        ShowWindow(Window, ShowCommand);
        return;
    }
    // Disabled until no modal window is left: an inner one closing leaves the outer up.
    std::vector<HWND>& disabled = scopes.front()->FDisabledLater;
    if (IsWindowEnabled(Window) &&
        std::find(disabled.begin(), disabled.end(), Window) == disabled.end()) {
        EnableWindow(Window, FALSE);
        disabled.push_back(Window);
    }
    HWND modal = scopes.back()->FWindow;
    if (!modal || !IsWindowVisible(modal)) modal = GetActiveWindow();
    ShowWindow(Window, WithoutActivation(ShowCommand));
    if (!modal || modal == Window) return;
    // The modal window goes back on top rather than the new one below it: the display stacks
    // a window it maps on top of the others, and Wine without a window manager restacks a
    // window there only when the window moves to the top of the order. A topmost window
    // already there (a question) leaves its band and comes back to move.
    constexpr UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (GetWindowLongPtrA(modal, GWL_EXSTYLE) & WS_EX_TOPMOST) {
        SetWindowPos(modal, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
        SetWindowPos(modal, HWND_TOPMOST, 0, 0, 0, 0, keep);
    } else {
        SetWindowPos(modal, HWND_TOP, 0, 0, 0, 0, keep);
    }
}
