#pragma once
// The one way the program asks the user something: message boxes, the input box and the
// common dialogs all go through the prompt service, so that tests can script the answers.
// The real service (TWindowsPrompt) is in force until another is set. Main thread only.
#include "runtime/WinApi.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class TCommonDialog;

class TPromptService {
  public:
    virtual ~TPromptService() = default;
    // MessageBoxA: flags are the MB_* buttons, icon and modality; returns IDYES, IDNO, ...
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT flags) = 0;
    // A line of text; false when cancelled (value then unchanged).
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;
    // Runs a common dialog (open, save, colour, folder); false when cancelled.
    virtual bool Execute(TCommonDialog& dialog) = 0;
};

TPromptService& Prompt();
// Installs a service (nullptr: the real one again) and returns the previous one; the caller
// keeps ownership.
TPromptService* SetPrompt(TPromptService* service);

// The texts that the class library's own dialogs show ("OK", "Cancel", default dialog titles)
// pass through this function, so that they follow the program's translation once it installs
// its translator at start-up. None installed: the texts stay as they are. Texts that callers
// hand in (captions, prompts, titles) are theirs to translate.
using TTranslateText = std::function<std::string(const std::string& text)>;
// Installs a translation (empty: none) and returns the previous one.
TTranslateText SetDialogTranslation(TTranslateText translate);
std::string DialogText(const std::string& text);

// Shortcuts over Prompt(). ShowMessage's box has the application's title.
void ShowMessage(const std::string& text);
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue);

// The real service: MessageBoxA owned by the active window, an input form of our own, and
// each dialog's system dialog.
class TWindowsPrompt : public TPromptService {
  public:
    int MessageBox(const std::string& text, const std::string& caption, UINT flags) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool Execute(TCommonDialog& dialog) override;
};

// The test service: answers from queues and records every question asked. A question with
// no scripted answer gets IDCANCEL (or a cancelled input / dialog).
class TScriptedPrompt : public TPromptService {
  public:
    struct TQuestion {
        std::string Kind; // "message", "input" or the dialog's class name
        std::string Caption;
        std::string Text;
        UINT Flags = 0;
    };
    std::vector<TQuestion> Asked;
    std::deque<int> Answers;
    std::deque<std::pair<bool, std::string>> Inputs;
    // Fills in a dialog (its file name, colour...) and says whether it was confirmed.
    std::function<bool(TCommonDialog& dialog)> OnDialog;
    // Runs while a message box waits for its answer, as what happens while a user reads it.
    std::function<void()> Meanwhile;

    int MessageBox(const std::string& text, const std::string& caption, UINT flags) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool Execute(TCommonDialog& dialog) override;
};
