// Colours and fonts: the background brush, the colours of reflected CN_CTLCOLOR*, and colour
// and font changes passed on to the children.
#include "gui/WinControl.h"

// Sets the window's font and background. A child's colour request, reflected as CN_CTLCOLOR*, gets
// the font's colour, Color and the brush from CtlColor. WM_ERASEBKGND fills the client area with
// that brush, but only for windows of no system class. System-colour, font and colour changes are
// passed on to every child.
void TWinControl::AssignFont() {
    if (handle_) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

void TWinControl::CtlColor(TMessage& message) {
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    SetTextColor(dc, ColorToRGB(Font().Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    message.Result = reinterpret_cast<LRESULT>(brush_.Handle());
}

bool TWinControl::ColorMessage(TMessage& message) {
    switch (message.Msg) {
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORSCROLLBAR:
        CtlColor(message);
        return true;
    case WM_ERASEBKGND: {
        // A system class erases its own background.
        if (defWndProc_ != DefWindowProcA) return false;
        RECT rect;
        GetClientRect(handle_, &rect);
        FillRect(reinterpret_cast<HDC>(message.WParam), &rect, brush_.Handle());
        message.Result = 1;
        return true;
    }
    case CM_SYSCOLORCHANGE:
        for (TControl* c : controls_)
            c->Perform(CM_SYSCOLORCHANGE);
        return true;
    case WM_THEMECHANGED:
        DefaultHandler(message);
        ThemeChanged();
        return true;
    case CM_FONTCHANGED:
        // The window gets the new font first, and each child then gets it through
        // ParentFontChanged.
        AssignFont();
        for (TControl* c : controls_)
            c->ParentFontChanged(Font());
        return true;
    case CM_COLORCHANGED:
        // The brush follows Color before the children hear of it, since CtlColor and WM_ERASEBKGND
        // both paint with this brush.
        brush_.SetColor(Color());
        for (TControl* c : controls_)
            c->ParentColorChanged(Color());
        return true;
    default:
        return false;
    }
}
