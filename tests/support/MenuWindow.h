#pragma once
// The popup menu window this thread shows, if any: other tests may show menus on the same
// display. A test opens a menu and looks at it (or ends it with EndMenu) from a timer
// inside the menu's loop.
#include "runtime/WinApi.h"

#include <string>

inline HWND OwnMenuWindow() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Window, LPARAM Found) -> BOOL {
            char name[16] = "";
            GetClassNameA(Window, name, sizeof(name));
            if (std::string(name) != "#32768" || !IsWindowVisible(Window)) return TRUE;
            *reinterpret_cast<HWND*>(Found) = Window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}
