#pragma once
// Runs the application's message loop in a test until a condition holds or time runs out.
#include "runtime/Application.h"
#include "runtime/WinApi.h"

#include <cstdlib>
#include <functional>

// Handles messages until done() or the deadline; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > deadline) return done();
        // One message at a time, so that the test sees the state right after the message
        // that made done() true.
        while (!done() && Application().ProcessMessage()) {
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

inline void PumpFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    PumpUntil([&] { return GetTickCount64() >= end; }, ms + 1000);
}

// With BDM_GUI_HOLD_MS set, keeps the scene on the screen that long, for a screenshot.
inline void HoldForScreenshot() {
    if (const char* hold = std::getenv("BDM_GUI_HOLD_MS")) PumpFor(std::atoi(hold));
}

// Ends the menu about to open (a popup's modal loop) from inside its own loop.
inline void CloseMenuSoon() {
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR Id, DWORD) {
        KillTimer(nullptr, Id);
        EndMenu();
    });
}
