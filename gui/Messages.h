#pragma once
// The message record every control's window procedure passes along its hook chain, the
// class library's private message numbers, and the key and mouse states its events carry.
#include "runtime/WinApi.h"

#include <cstdint>
#include <functional>

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A window procedure in the hook chain; components save the current one and install theirs.
using TWndMethod = std::function<void(TMessage&)>;

// Component messages, sent by the library itself. The range sits inside WM_APP..0xBFFF.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 3;
constexpr UINT CM_COLORCHANGED = CM_BASE + 4;
constexpr UINT CM_FONTCHANGED = CM_BASE + 5;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_DIALOGKEY = CM_BASE + 21;
constexpr UINT CM_DRAG = CM_BASE + 41;
constexpr UINT CM_HINTSHOW = CM_BASE + 48; // gui/Hints.h
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 52;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 54; // gui/Hints.h

// Notifications reflected from a parent to the child control that raised them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;

// Shift state bits, as the events of keys and mouse buttons pass them.
using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The point of a mouse message's lParam: client coordinates, or screen coordinates for the
// non-client and wheel messages; signed, as on a second monitor left of the first.
inline POINT MessagePoint(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The shift state of the keyboard now (for key events).
TShiftState KeyboardShiftState();
// The shift state from the MK_* flags of a mouse message.
TShiftState MouseShiftState(WPARAM keys);
