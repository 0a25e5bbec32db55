/*
 * Routes every question to the user through the current prompt service, which starts as the real
 * Windows service and is swapped by SetPrompt. The real service wraps message boxes and common
 * dialogs in a modal scope, so windows shown meanwhile go behind them; for a message box, a CBT
 * hook gives the scope the box's window. The input box is a modal form of its own. The scripted
 * service answers from queues and logs each question.
 */
#include "gui/Prompt.h"

#include "gui/Buttons.h"
#include "gui/Dialogs.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/ModalScope.h"
#include "gui/StaticControls.h"
#include "runtime/Application.h"

#include <memory>
#include <utility>

namespace {

TWindowsPrompt windowsPrompt;
// Never null: SetPrompt falls back to windowsPrompt when it is given nullptr.
TPromptService* current = &windowsPrompt;
// Empty until SetDialogTranslation installs one; DialogText then returns texts as given.
TTranslateText dialogTranslation;

// The input box: a prompt above an edit, OK and Cancel below.
class TInputForm : public TForm {
  public:
    TInputForm(const std::string& caption, const std::string& prompt, const std::string& value)
        : TForm(nullptr) {
        constexpr int margin = 8, width = 300, buttonWidth = 75, buttonHeight = 25;
        SetBorderStyle(TFormBorderStyle::bsDialog);
        SetPosition(TPosition::poScreenCenter);
        SetCaption(caption);
        SetClientWidth(width);
        SetClientHeight(100);
        {
            auto* label = new TLabel(this);
            label->SetCaption(prompt);
            label->SetBounds(margin, margin, width - 2 * margin, 13);
            label->SetParent(this);
        }
        {
            edit_ = new TEdit(this);
            edit_->SetText(value);
            edit_->SetBounds(margin, 28, width - 2 * margin, 21);
            edit_->SetParent(this);
            SetActiveControl(edit_);
        }
        {
            auto* ok = new TButton(this);
            ok->SetCaption(DialogText("OK"));
            ok->SetDefault(true);
            ok->SetModalResult(mrOk);
            // OK sits left of Cancel at the right edge: with a width of 300, OK starts at 134 and
            // Cancel at 217.
            ok->SetBounds(width - 2 * (buttonWidth + margin), 62, buttonWidth, buttonHeight);
            ok->SetParent(this);
        }
        {
            auto* cancel = new TButton(this);
            cancel->SetCaption(DialogText("Cancel"));
            cancel->SetCancel(true);
            cancel->SetModalResult(mrCancel);
            cancel->SetBounds(width - buttonWidth - margin, 62, buttonWidth, buttonHeight);
            cancel->SetParent(this);
        }
    }
    std::string Value() { return edit_->Text(); }

  private:
    TEdit* edit_;
};

// The box is made inside MessageBoxA: the hook learns its window as it is activated, so
// windows shown while it is up go below it.
LRESULT CALLBACK LearnBoxWindow(int code, WPARAM wParam, LPARAM lParam) {
    TModalScope* scope = InnermostModalScope();
    // An activation is taken only while the innermost scope has no window yet; later ones leave it
    // as it is.
    if (code == HCBT_ACTIVATE && scope && !scope->Window())
        scope->SetWindow(reinterpret_cast<HWND>(wParam));
    // Passes the event on so that other hooks still see it.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TPromptService& Prompt() {
    return *current;
}

TPromptService* SetPrompt(TPromptService* service) {
    TPromptService* previous = current;
    current = service ? service : &windowsPrompt;
    return previous;
}

TTranslateText SetDialogTranslation(TTranslateText translate) {
    // Returns the old translator so that a caller can put it back.
    return std::exchange(dialogTranslation, std::move(translate));
}

std::string DialogText(const std::string& text) {
    return dialogTranslation ? dialogTranslation(text) : text;
}

void ShowMessage(const std::string& text) {
    // Titled with the program's name, as a box with an empty title names no sender.
    Prompt().MessageBox(text, Application().Title(), MB_OK);
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue) {
    std::string value = defaultValue;
    Prompt().InputQuery(caption, prompt, value);
    return value;
}

int TWindowsPrompt::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    // Opened before the box exists and with no window; the hook fills the window in.
    TModalScope scope;
    HHOOK hook = SetWindowsHookExA(WH_CBT, LearnBoxWindow, nullptr, GetCurrentThreadId());
    const int answer = ::MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), flags);
    // If the hook could not be set, the box still shows, and the scope falls back to the active
    // window.
    if (hook) UnhookWindowsHookEx(hook);
    return answer;
}

bool TWindowsPrompt::InputQuery(const std::string& caption, const std::string& prompt,
                                std::string& value) {
    auto form = std::make_unique<TInputForm>(caption, prompt, value);
    // The form is deleted on return whichever way it closed; value is written only on OK.
    if (form->ShowModal() != mrOk) return false;
    value = form->Value();
    return true;
}

bool TWindowsPrompt::Execute(TCommonDialog& dialog) {
    TModalScope scope;
    return dialog.ExecuteNative();
}

int TScriptedPrompt::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    Asked.push_back({"message", caption, text, flags});
    if (Meanwhile) Meanwhile();
    // An unscripted message gets IDCANCEL once Meanwhile has run.
    if (Answers.empty()) return IDCANCEL;
    int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

bool TScriptedPrompt::InputQuery(const std::string& caption, const std::string& prompt,
                                 std::string& value) {
    Asked.push_back({"input", caption, prompt, 0});
    if (Inputs.empty()) return false;
    // Each scripted input pairs whether it was confirmed with its text; a cancelled one leaves
    // value unchanged.
    auto [ok, text] = Inputs.front();
    Inputs.pop_front();
    if (ok) value = text;
    return ok;
}

bool TScriptedPrompt::Execute(TCommonDialog& dialog) {
    // Recorded with the dialog's class name as its kind and its title as its caption; without
    // OnDialog the dialog counts as cancelled.
    Asked.push_back({dialog.ClassName(), dialog.Title(), "", 0});
    return OnDialog ? OnDialog(dialog) : false;
}
