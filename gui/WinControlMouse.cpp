// The mouse: buttons, clicks, moves, enter and leave, the wheel, the cursor and the context
// menu.
#include "gui/WinControl.h"

#include "gui/Menus.h"
#include "gui/Screen.h"

namespace {

POINT MessagePoint(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

} // namespace

void TWinControl::HandleMouse(TMessage& message) {
    POINT p = MessagePoint(message.LParam);
    TShiftState shift = MouseShiftState(message.WParam);
    UINT msg = message.Msg;
    TMouseButton button = (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)   ? TMouseButton::mbRight
                          : (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP) ? TMouseButton::mbMiddle
                                                                           : TMouseButton::mbLeft;
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        DefaultHandler(message);
        if (button == TMouseButton::mbLeft) mouseDown_ = true;
        MouseDown(button, shift, p.x, p.y);
        if (button == TMouseButton::mbLeft && DragMode() == TDragMode::dmAutomatic)
            BeginDrag(false);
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
        DefaultHandler(message);
        MouseDown(TMouseButton::mbLeft, shift | ssDouble, p.x, p.y);
        DblClick();
        break;
    case WM_MOUSEMOVE:
        if (!mouseInside_) {
            mouseInside_ = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
            TrackMouseEvent(&track);
            Perform(CM_MOUSEENTER);
        }
        DefaultHandler(message);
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
    case WM_MOUSEMOVE:
        HandleMouse(message);
        return true;
    case WM_MOUSELEAVE:
        mouseInside_ = false;
        Perform(CM_MOUSELEAVE);
        return true;
    case CM_MOUSEENTER:
        if (OnMouseEnter) OnMouseEnter(this);
        return true;
    case CM_MOUSELEAVE:
        if (OnMouseLeave) OnMouseLeave(this);
        return true;
    case WM_MOUSEWHEEL: {
        bool handled = false;
        if (OnMouseWheel)
            OnMouseWheel(this, MouseShiftState(LOWORD(message.WParam)),
                         static_cast<short>(HIWORD(message.WParam)), MessagePoint(message.LParam),
                         handled);
        if (!handled) DefaultHandler(message);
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
