/*
 * Creates a dialog's OK and Cancel buttons on a form and lays them out at its bottom right;
 * MakeDialogButtons runs once, and Place runs after it and again on each resize.
 */
#include "shell/DialogButtons.h"

#include "engine/Translator.h"
#include "shell/TextFit.h"

namespace {

constexpr int Margin = 8;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;

} // namespace

TDialogButtons MakeDialogButtons(TForm& Form, std::function<void()> OnOk) {
    TDialogButtons buttons;
    {
        buttons.OK = new TButton(&Form);
        buttons.OK->SetCaption(Translate("OK"));
        buttons.OK->SetDefault(true);
        // The check is moved into the click handler. OK sets no modal result of its own, so the
        // dialog closes only when the check sets one.
        buttons.OK->OnClick = [ok = std::move(OnOk)](TComponent*) { ok(); };
        buttons.OK->SetParent(&Form);
    }
    {
        buttons.Cancel = new TButton(&Form);
        buttons.Cancel->SetCaption(Translate("Cancel"));
        buttons.Cancel->SetCancel(true);
        buttons.Cancel->SetModalResult(mrCancel);
        buttons.Cancel->SetParent(&Form);
    }
    return buttons;
}

void TDialogButtons::Place(TForm& Form) const {
    const int top = Form.ClientHeight() - Margin - ButtonHeight;
    const int cancelLeft = Form.ClientWidth() - Margin - ButtonWidth;
    Cancel->SetBounds(cancelLeft, top, ButtonWidth, ButtonHeight);
    // OK sits one 6-pixel gap left of Cancel. On a 400 × 300 client area, Cancel starts at x 317
    // and OK at 236, both at y 267.
    OK->SetBounds(cancelLeft - ButtonGap - ButtonWidth, top, ButtonWidth, ButtonHeight);
    FitCaption(*OK, Translate("OK"), ButtonCaptionRoom);
    FitCaption(*Cancel, Translate("Cancel"), ButtonCaptionRoom);
}
