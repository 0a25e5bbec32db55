// Timers on the control's own window, told apart by id from those of the window's class.
#include "gui/WinControl.h"

#include <algorithm>

void TWinControl::StartTimer(UINT_PTR id, UINT milliseconds) {
    SetTimer(Handle(), id, milliseconds, nullptr);
    if (std::find(timers_.begin(), timers_.end(), id) == timers_.end()) timers_.push_back(id);
}

void TWinControl::StopTimer(UINT_PTR id) {
    if (handle_) KillTimer(handle_, id);
    timers_.erase(std::remove(timers_.begin(), timers_.end(), id), timers_.end());
}

bool TWinControl::TimerMessage(TMessage& message) {
    if (message.Msg == WM_NCDESTROY) timers_.clear(); // the window's timers die with it
    if (message.Msg != WM_TIMER) return false;
    // A system control (an edit's caret, a list's auto-scroll) runs timers of its own.
    if (message.LParam ||
        std::find(timers_.begin(), timers_.end(), message.WParam) == timers_.end()) {
        DefaultHandler(message);
        return true;
    }
    Timer(message.WParam);
    return true;
}
