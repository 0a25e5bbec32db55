// The mouse: buttons, clicks, moves, enter and leave, the wheel, the cursor and the context
// menu.
#include "gui/WinControl.h"

#include "gui/Hints.h"
#include "gui/Menus.h"
#include "gui/Screen.h"

bool TWinControl::MouseCapture() const {
    return handle_ && GetCapture() == handle_;
}

void TWinControl::SetMouseCapture(bool value) {
    if (value)
        SetCapture(Handle());
    else if (MouseCapture())
        ReleaseCapture();
}

bool TWinControl::MouseWheel(TShiftState shift, int wheelDelta, POINT screenPos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, screenPos, handled);
    return handled;
}

bool TWinControl::MouseHWheel(TShiftState shift, int wheelDelta, POINT screenPos) {
    bool handled = false;
    if (OnMouseHWheel) OnMouseHWheel(this, shift, wheelDelta, screenPos, handled);
    return handled;
}

void TWinControl::HandleMouse(TMessage& message) {
    POINT p = MessagePoint(message.LParam);
    TShiftState shift = MouseShiftState(message.WParam);
    UINT msg = message.Msg;
    TMouseButton button =
        (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || msg == WM_RBUTTONDBLCLK)
            ? TMouseButton::mbRight
        : (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP || msg == WM_MBUTTONDBLCLK)
            ? TMouseButton::mbMiddle
            : TMouseButton::mbLeft;
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        DefaultHandler(message);
        if (button == TMouseButton::mbLeft) mouseDown_ = true;
        MouseDown(button, shift, p.x, p.y);
        if (button == TMouseButton::mbLeft && DragMode() == TDragMode::dmAutomatic) BeginAutoDrag();
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        DefaultHandler(message);
        bool click = button == TMouseButton::mbLeft && mouseDown_ && clickOnMouseUp_;
        if (button == TMouseButton::mbLeft) mouseDown_ = false;
        MouseUp(button, shift, p.x, p.y);
        RECT client = ClientRect();
        if (click && PtInRect(&client, p)) Click();
        break;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        DefaultHandler(message);
        MouseDown(button, shift | ssDouble, p.x, p.y);
        if (button == TMouseButton::mbLeft) DblClick();
        break;
    case WM_MOUSEMOVE:
        if (!mouseInside_) {
            mouseInside_ = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
            TrackMouseEvent(&track);
            Perform(CM_MOUSEENTER);
        }
        DefaultHandler(message);
        ApplicationHints().MouseMoved(this, ClientToScreen(p));
        MouseMove(shift, p.x, p.y);
        break;
    default:
        break;
    }
}

bool TWinControl::MouseMessage(TMessage& message) {
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        HandleMouse(message);
        return true;
    case WM_MOUSELEAVE:
        mouseInside_ = false;
        // Into a non-client area of ours that shows hints the hint follows the mouse on.
        if (!nonClientMouseInside_) ApplicationHints().MouseLeft(this);
        Perform(CM_MOUSELEAVE);
        return true;
    case CM_MOUSEENTER:
        if (OnMouseEnter) OnMouseEnter(this);
        return true;
    case CM_MOUSELEAVE:
        if (OnMouseLeave) OnMouseLeave(this);
        return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        const TShiftState shift = MouseShiftState(LOWORD(message.WParam));
        const int delta = static_cast<short>(HIWORD(message.WParam));
        const POINT screen = MessagePoint(message.LParam);
        if (message.Msg == WM_MOUSEWHEEL ? !MouseWheel(shift, delta, screen)
                                         : !MouseHWheel(shift, delta, screen))
            DefaultHandler(message);
        return true;
    }
    case WM_SETCURSOR:
        if (LOWORD(message.LParam) == HTCLIENT) {
            TCursor cursor = Screen.Cursor() != crDefault ? Screen.Cursor() : Cursor();
            if (cursor != crDefault) {
                ::SetCursor(Screen.Cursors(cursor));
                message.Result = TRUE;
                return true;
            }
        }
        return false;
    case WM_CONTEXTMENU:
        if (PopupMenu() && reinterpret_cast<HWND>(message.WParam) == handle_) {
            POINT p = MessagePoint(message.LParam);
            // A menu asked for from the keyboard (both coordinates -1) opens at the control's
            // centre.
            if (p.x == -1 && p.y == -1) p = ClientToScreen({width_ / 2, height_ / 2});
            PopupMenu()->SetPopupComponent(this);
            PopupMenu()->Popup(p.x, p.y);
            return true;
        }
        return false;
    default:
        return false;
    }
}
