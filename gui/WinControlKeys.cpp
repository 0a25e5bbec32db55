// Keys: every key message takes the path written down in WinControl.h, from the window
// procedure of the window that has the focus, in whichever loop dispatched it.
#include "gui/WinControl.h"

#include "gui/Drag.h"
#include "gui/Form.h"
#include "runtime/Exception.h"
#include "runtime/HandlerDepth.h"

namespace {

// The inner window's own procedure, kept while ours stands in front of it.
constexpr const char* InnerProcProperty = "TWinControl.InnerProc";

// The control whose window holds window.
TWinControl* ControlHolding(HWND window) {
    for (; window; window = GetParent(window))
        if (TWinControl* control = TWinControl::FromHandle(window)) return control;
    return nullptr;
}

bool IsKeyMessage(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_CHAR;
}

// TranslateMessage queued the character of the press before the window saw the press; a
// press the path took leaves none.
void DropCharacter(HWND window, UINT keyMessage) {
    UINT character = keyMessage == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    MSG queued;
    PeekMessageA(&queued, window, character, character, PM_REMOVE);
}

} // namespace

bool TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
    TForm* form = ParentForm();
    if (form && form != this && form->KeyPreview()) {
        form->KeyDown(key, shift);
        if (key == 0) return true;
    }
    KeyDown(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(char& key) {
    TForm* form = ParentForm();
    if (form && form != this && form->KeyPreview()) {
        form->KeyPress(key);
        if (key == 0) return true;
    }
    KeyPress(key);
    return key == 0;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

bool TWinControl::KeyDownTaken(HWND window, const TMessage& message) {
    WORD key = static_cast<WORD>(message.WParam);
    if (message.Msg == WM_KEYDOWN && DragHandleKey(key)) return true;
    TShiftState shift = KeyboardShiftState();
    TForm* form = ParentForm();
    // A menu's shortcut belongs to the menu alone: the control would act on it a second time
    // (Ctrl+Alt+A seen as Ctrl+A).
    if (form && form->IsShortCut(key, shift)) return true;
    if (DoKeyDown(key, shift)) return true;
    // Shift+F10 asks for the context menu, from the keyboard (both coordinates -1); Wine's
    // default window procedure does not make it.
    if (key == VK_F10 && shift == ssShift && PopupMenu()) {
        Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle_), MAKELPARAM(-1, -1));
        return true;
    }
    if (!form) return false;
    LRESULT wanted = 0;
    if (key == VK_TAB) wanted = DLGC_WANTTAB | DLGC_WANTALLKEYS;
    if (key == VK_RETURN || key == VK_ESCAPE) wanted = DLGC_WANTALLKEYS;
    if (wanted == 0 || message.Msg != WM_KEYDOWN) return false;
    MSG msg{window, message.Msg, message.WParam, message.LParam, 0, {}};
    if (SendMessageA(window, WM_GETDLGCODE, message.WParam, reinterpret_cast<LPARAM>(&msg)) &
        wanted)
        return false;
    return form->Perform(CM_DIALOGKEY, key, message.LParam) != 0;
}

bool TWinControl::KeyTaken(HWND window, TMessage& message) {
    switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!KeyDownTaken(window, message)) return false;
        DropCharacter(window, message.Msg);
        return true;
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(message.WParam);
        if (OnKeyUp) OnKeyUp(this, key, KeyboardShiftState());
        return key == 0;
    }
    case WM_CHAR: {
        char key = static_cast<char>(message.WParam);
        if (DoKeyPress(key)) return true;
        message.WParam = static_cast<unsigned char>(key);
        return false;
    }
    default:
        return false;
    }
}

bool TWinControl::KeyMessage(TMessage& message) {
    if (!IsKeyMessage(message.Msg)) return false;
    if (!KeyTaken(handle_, message)) DefaultHandler(message);
    return true;
}

void TWinControl::HookInnerWindows() {
    EnumChildWindows(
        handle_,
        [](HWND child, LPARAM) -> BOOL {
            if (TWinControl::FromHandle(child) || GetPropA(child, InnerProcProperty)) return TRUE;
            SetPropA(child, InnerProcProperty,
                     reinterpret_cast<HANDLE>(GetWindowLongPtrA(child, GWLP_WNDPROC)));
            SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InnerWndProc));
            return TRUE;
        },
        0);
}

LRESULT CALLBACK TWinControl::InnerWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    THandlerScope scope;
    auto inner = reinterpret_cast<WNDPROC>(GetPropA(window, InnerProcProperty));
    if (IsKeyMessage(msg)) {
        TMessage message{msg, wParam, lParam, 0};
        bool taken = false;
        Guarded("function TWinControl.InnerWndProc", [&] {
            if (TWinControl* control = ControlHolding(GetParent(window)))
                taken = control->KeyTaken(window, message);
        });
        if (taken) return message.Result;
        wParam = message.WParam;
    }
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inner));
        RemovePropA(window, InnerProcProperty);
    }
    return CallWindowProcA(inner, window, msg, wParam, lParam);
}
