#pragma once
// Real mouse and keyboard input for GUI tests: sent with SendInput, it comes back through
// the X server (late on a loaded machine), so each helper waits until it has arrived.
#include "tests/support/Pump.h"

#include <cstdlib>

inline void MoveMouse(POINT p) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(p.x, 65536, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = MulDiv(p.y, 65536, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
    // The absolute coordinates may round by a pixel.
    PumpUntil(
        [&] {
            POINT at;
            GetCursorPos(&at);
            return std::abs(at.x - p.x) <= 1 && std::abs(at.y - p.y) <= 1;
        },
        2000);
    PumpFor(20);
}

// One button transition: MOUSEEVENTF_LEFTDOWN, _LEFTUP, _RIGHTDOWN, ... ; waits until the
// button's state has changed, so the moves that follow find it done.
inline void Button(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof(input));
    const int key = (flag & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP))     ? VK_RBUTTON
                    : (flag & (MOUSEEVENTF_MIDDLEDOWN | MOUSEEVENTF_MIDDLEUP)) ? VK_MBUTTON
                                                                               : VK_LBUTTON;
    const bool down =
        flag & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_MIDDLEDOWN);
    PumpUntil([&] { return ((GetAsyncKeyState(key) & 0x8000) != 0) == down; }, 2000);
    PumpFor(20);
}

// A press and release of one key.
inline void Key(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    PumpFor(20);
}
