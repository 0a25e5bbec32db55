#pragma once
// Runs the application's message loop in a test until a condition holds or time runs out.
#include "runtime/Application.h"
#include "runtime/WinApi.h"

#include <functional>

inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Application().ProcessMessages();
        Sleep(1);
    }
    return true;
}

inline void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        Application().ProcessMessages();
        Sleep(1);
    }
}
