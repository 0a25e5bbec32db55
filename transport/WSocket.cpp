#include "transport/WSocket.h"

#include "runtime/Application.h"

int TCustomSyncWSocket::Synchronize(const std::function<void()>& Proc, bool& DoneFlag) {
    DoneFlag = false;
    if (Proc) Proc();
    return WaitForState(DoneFlag);
}

int TCustomSyncWSocket::WaitForState(bool& DoneFlag) {
    const auto alive = AliveToken();
    timeStop_ = GetTickCount() + static_cast<DWORD>(Timeout > 0 ? Timeout : 0);
    while (!DoneFlag) {
        DWORD wait = INFINITE;
        if (Timeout > 0) {
            // Signed difference: the tick count wraps after 49.7 days.
            const auto left = static_cast<int32_t>(timeStop_ - GetTickCount());
            if (left <= 0) return WaitAborted;
            wait = static_cast<DWORD>(left);
        }
        if (Terminating()) return WaitAborted;
        MessagePump();
        if (!*alive) return WaitAborted;
        if (DoneFlag) break;
        // Sleeps until a message comes or the time is up; MWMO_INPUTAVAILABLE also wakes for
        // messages that arrived while the pump ran.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return 0;
}

bool TCustomSyncWSocket::Terminating() const {
    if (MultiThreaded) return Terminated();
    // The GUI thread's pump puts WM_QUIT back for the application's loop; it is still queued.
    MSG quit;
    return Application().Terminated() ||
           PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}
