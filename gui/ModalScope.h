#pragma once
// While a modal form, a message box or a common dialog is up, the program's windows that
// show meanwhile open behind it, disabled and without taking the focus, so the keys typed
// still go to it; they are enabled again once the last modal window has closed. A scope
// lives on the stack of the call that waits for the modal window. Main thread only.
#include "runtime/WinApi.h"

#include <vector>

class TModalScope {
  public:
    // Window: the modal window, or null while it is not made yet (a message box is made
    // inside the call that waits for it; the active window stands in until it is known).
    explicit TModalScope(HWND Window = nullptr);
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

    HWND Window() const { return FWindow; }
    void SetWindow(HWND Window) { FWindow = Window; }

  private:
    friend void ShowBehindModalWindow(HWND Window, int ShowCommand);
    HWND FWindow;
    std::vector<HWND> FDisabledLater; // held by the outermost scope
};

// ShowWindow's command that shows a window as Command does, without activating it.
int WithoutActivation(int ShowCommand);
// Whether a modal window is up.
bool ModalWindowUp();
// The innermost scope, null when none is open.
TModalScope* InnermostModalScope();
// Shows the top-level window (ShowWindow's command, SW_SHOWNORMAL and the like) below the
// innermost modal window, without activating it; it stays disabled until the outermost
// scope ends.
void ShowBehindModalWindow(HWND Window, int ShowCommand);
