// Reflection: the notifications a parent hears from a child window go back to the child's
// control as CN_* messages; menu commands and owner-drawn menu items go to the menus.
#include "gui/WinControl.h"

#include "gui/Menus.h"

void TWinControl::Reflect(TMessage& message, HWND child, UINT reflected) {
    if (TWinControl* control = FromHandle(child); control && control != this) {
        message.Result = control->Perform(reflected, message.WParam, message.LParam);
        return;
    }
    DefaultHandler(message);
}

bool TWinControl::ReflectionMessage(TMessage& message) {
    switch (message.Msg) {
    case WM_COMMAND:
        if (message.LParam) {
            Reflect(message, reinterpret_cast<HWND>(message.LParam), CN_COMMAND);
        } else if (HIWORD(message.WParam) == 0 && MenuCommand(LOWORD(message.WParam))) {
            message.Result = 0;
        } else {
            DefaultHandler(message);
        }
        return true;
    case WM_MENUSELECT:
        MenuSelect(message.WParam, message.LParam);
        DefaultHandler(message);
        return true;
    case WM_NOTIFY:
        Reflect(message, reinterpret_cast<NMHDR*>(message.LParam)->hwndFrom, CN_NOTIFY);
        return true;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
        if (item->CtlType == ODT_MENU) {
            message.Result = MenuDrawItem(*item);
            return true;
        }
        Reflect(message, item->hwndItem, CN_DRAWITEM);
        return true;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        if (item->CtlType == ODT_MENU) {
            message.Result = MenuMeasureItem(*item);
            return true;
        }
        Reflect(message, GetDlgItem(handle_, static_cast<int>(item->CtlID)), CN_MEASUREITEM);
        return true;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        Reflect(message, reinterpret_cast<HWND>(message.LParam), CN_BASE + message.Msg);
        return true;
    default:
        return false;
    }
}
