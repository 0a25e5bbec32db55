#pragma once
// The OK and Cancel buttons of the program's modal dialogs, side by side at the bottom right
// of the client area: OK is the default button (Enter) and runs the dialog's own check,
// which sets the modal result when it passes; Cancel answers Esc and closes with mrCancel.
// GUI thread only.
#include "gui/Buttons.h"

#include <functional>

struct TDialogButtons {
    TButton* OK = nullptr;
    TButton* Cancel = nullptr;
    // At the bottom right of the form's client area; on every resize.
    void Place(TForm& Form) const;
};

// Made on the form, translated.
TDialogButtons MakeDialogButtons(TForm& Form, std::function<void()> OnOk);
