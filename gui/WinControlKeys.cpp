// Keys: a control's key events, with its form's key preview first.
#include "gui/WinControl.h"

#include "gui/Form.h"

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

bool TWinControl::KeyMessage(TMessage& message) {
    switch (message.Msg) {
    case CN_KEYDOWN: {
        WORD key = static_cast<WORD>(message.WParam);
        message.Result = DoKeyDown(key, KeyboardShiftState()) ? 1 : 0;
        return true;
    }
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(message.WParam);
        if (OnKeyUp) OnKeyUp(this, key, KeyboardShiftState());
        if (key != 0) DefaultHandler(message);
        return true;
    }
    case WM_CHAR: {
        char key = static_cast<char>(message.WParam);
        if (DoKeyPress(key)) return true;
        message.WParam = static_cast<unsigned char>(key);
        DefaultHandler(message);
        return true;
    }
    default:
        return false;
    }
}
