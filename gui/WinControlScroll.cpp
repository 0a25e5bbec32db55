// Scrolling: the window's own scroll bars and moving the client area's pixels.
#include "gui/WinControl.h"

#include "gui/Scrolling.h"

bool TWinControl::ScrollBarMessage(int, int, int) {
    return false;
}

void TWinControl::ScrollClient(int dx, int dy, const RECT* scroll, const RECT* clip) {
    if (!handle_) return;
    ScrollWindowEx(handle_, dx, dy, scroll, clip, nullptr, nullptr,
                   SW_INVALIDATE | SW_SCROLLCHILDREN);
}

bool TWinControl::ScrollMessage(TMessage& message) {
    if (message.Msg != WM_HSCROLL && message.Msg != WM_VSCROLL) return false;
    if (message.LParam) {
        // From a scroll bar control: it handles its own scrolling.
        Reflect(message, reinterpret_cast<HWND>(message.LParam), CN_BASE + message.Msg);
        return true;
    }
    int bar = message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
    int code = LOWORD(message.WParam);
    if (!ScrollBarMessage(bar, code, TWindowScrollBar(handle_, bar).TrackPosition()))
        DefaultHandler(message);
    return true;
}
