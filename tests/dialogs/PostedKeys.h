#pragma once
// A key pressed in the focused window of this thread, as messages: real input goes to
// whichever window has the display's focus, which other tests on a shared display take.
#include "runtime/WinApi.h"
#include "tests/support/Pump.h"

inline void PressKey(WORD Key) {
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, Key, 1);
    PostMessageA(focus, WM_KEYUP, Key, 0xC0000001);
    PumpFor(50);
}
