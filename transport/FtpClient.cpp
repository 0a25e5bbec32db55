/*
 * Adds a stall time-out to the FTP client: WaitUntilReady pumps messages until the client is ready
 * or between steps, and each progress event pushes the deadline forward.
 */
#include "transport/FtpClient.h"

#include "runtime/Application.h"

// While data flows the wait goes on: the time-out is for a transfer that stalls, not for one
// that is long.
void TFtpClient::TriggerProgress(bool& abort) {
    TCustomFtpCli::TriggerProgress(abort);
    // With Timeout 0 the deadline stays unchanged and is never checked.
    if (Timeout > 0) timeStop_ = GetTickCount() + static_cast<uint32_t>(Timeout) * 1000;
}

bool TFtpClient::Synchronize(const std::function<void()>& proc) {
    try {
        proc();
        return WaitUntilReady();
    } catch (const std::exception&) {
        return false;
    }
}

bool TFtpClient::WaitUntilReady() {
    const TAlive alive = AliveToken();
    timeStop_ = GetTickCount() + static_cast<uint32_t>(Timeout) * 1000;
    for (;;) {
        if (State() == fsReady || State() == fsBetweenSteps) return StepError() == 0;
        // Signed difference of the wrapping tick counter, so the check holds across rollover.
        const bool late = Timeout > 0 && static_cast<int32_t>(GetTickCount() - timeStop_) > 0;
        if (Application().Terminated() || late) {
            Abort();
            // Abort may free the client; the failure is recorded only while it exists.
            if (*alive) SetFailure(426, "426 Timeout");
            return false;
        }
        if (MultiThreaded)
            ControlSocket().MessagePump();
        else
            Application().ProcessMessages();
        if (!*alive) return false;
        Sleep(0);
    }
}
