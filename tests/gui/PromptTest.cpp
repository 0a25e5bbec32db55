/*
 * Checks the prompt service and the dialogs built on it. A scripted prompt is installed per test
 * to answer message boxes, input boxes and common dialogs while recording each question; other
 * tests let the real prompts run and answer them from a TTimer, whose ticks arrive inside the
 * dialog's modal loop. Each timer handler waits until the dialog exists, disables itself before
 * acting so it fires only once, and then types, posts keys or cancels. TScriptedTranslation swaps
 * the dialog text translation for the test's lifetime, and ThreadDialog and IsAbove inspect the
 * system dialogs and the window stacking.
 */
#include "gui/Prompt.h"
#include "gui/Buttons.h"
#include "gui/Dialogs.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "runtime/Application.h"
#include "runtime/Timer.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Installs a scripted prompt for one test.
struct TScripted : TScriptedPrompt {
    // The default member initializer installs this object as the prompt service at construction
    // and keeps the one it replaced. The destructor restores that one, so nested instances unwind
    // in reverse order.
    TPromptService* previous = SetPrompt(this);
    ~TScripted() override { SetPrompt(previous); }
};

TEST(Prompt, ScriptedAnswersComeBackInOrderAndQuestionsAreRecorded) {
    TScripted prompt;
    prompt.Answers = {IDYES, IDNO};
    const UINT question = MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL;
    EXPECT_EQ(
        Prompt().MessageBox("Download(s) in progress. Exit anyway?", "Brio Downloader", question),
        IDYES);
    EXPECT_EQ(Prompt().MessageBox("Delete?", "Brio Downloader", question), IDNO);
    // Once the two scripted answers are used up, a question gets IDCANCEL, and it is still
    // recorded, which is why three are asked.
    EXPECT_EQ(Prompt().MessageBox("Unscripted", "x", MB_OK), IDCANCEL);
    ASSERT_EQ(prompt.Asked.size(), 3u);
    EXPECT_EQ(prompt.Asked[0].Text, "Download(s) in progress. Exit anyway?");
    EXPECT_EQ(prompt.Asked[0].Caption, "Brio Downloader");
    EXPECT_EQ(prompt.Asked[0].Flags, question);
}

TEST(Prompt, ShowMessageIsTitledWithTheApplication) {
    TScripted prompt;
    // The application title is saved and put back so later tests see it unchanged.
    const std::string title = Application().Title();
    Application().SetTitle("Brio Downloader");
    ShowMessage("Couldn't open C:\\x\\file.zip");
    Application().SetTitle(title);
    ASSERT_EQ(prompt.Asked.size(), 1u);
    EXPECT_EQ(prompt.Asked[0].Text, "Couldn't open C:\\x\\file.zip");
    EXPECT_EQ(prompt.Asked[0].Caption, "Brio Downloader");
    EXPECT_EQ(prompt.Asked[0].Flags, static_cast<UINT>(MB_OK));
}

TEST(Prompt, InputBoxAndDialogsGoThroughTheService) {
    TScripted prompt;
    // Each pair is (accepted, text). The second pair is a cancel, so its text is discarded and
    // InputBox returns the default it was given.
    prompt.Inputs = {{true, "New category"}, {false, "ignored"}};
    EXPECT_EQ(InputBox("Add", "Name:", "x"), "New category");
    EXPECT_EQ(InputBox("Add", "Name:", "kept"), "kept") << "cancelled keeps the default";

    TSaveDialog save(nullptr);
    save.SetTitle("Save as");
    // The callback stands in for showing the dialog. Its return value becomes Execute's result,
    // and it may fill in the dialog's fields as a user would.
    prompt.OnDialog = [](TCommonDialog& dialog) {
        static_cast<TSaveDialog&>(dialog).SetFileName("C:\\downloads\\file.zip");
        return true;
    };
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), "C:\\downloads\\file.zip");
    EXPECT_EQ(prompt.Asked.back().Kind, "TSaveDialog");
    EXPECT_EQ(prompt.Asked.back().Caption, "Save as");
}

TEST(Prompt, TheRealInputBoxTakesWhatIsTypedAndEnter) {
    // With no scripted prompt installed, the real input form runs modally. This timer is what
    // types into it from inside that loop.
    TTimer timer;
    timer.SetInterval(100);
    timer.OnTimer = [&](TTimer* sender) {
        auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(GetActiveWindow()));
        // Waits for a tick where the active window is one of our forms and has a focused control.
        // Before that, the dialog has not opened yet.
        if (!form || !form->ActiveControl()) return;
        sender->SetEnabled(false);
        form->ActiveControl()->SetText("typed");
        // Enter goes to the focused edit, and the form accepts it as OK, so InputQuery returns
        // true and writes "typed" into value.
        PostMessageA(form->ActiveControl()->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    };
    timer.SetEnabled(true);
    std::string value = "start";
    EXPECT_TRUE(Prompt().InputQuery("Caption", "Prompt:", value));
    EXPECT_EQ(value, "typed");
}

// Installs a translation of a few texts for one test; the others stay English.
struct TScriptedTranslation {
    std::map<std::string, std::string> texts;
    TTranslateText previous;
    TScriptedTranslation(std::initializer_list<std::pair<const std::string, std::string>> table)
        : texts(table) {
        // Texts missing from the table come back unchanged. The returned previous translation is
        // restored in the destructor.
        previous = SetDialogTranslation([this](const std::string& text) {
            auto found = texts.find(text);
            return found == texts.end() ? text : found->second;
        });
    }
    ~TScriptedTranslation() { SetDialogTranslation(previous); }
    // Copying is deleted because the installed lambda captures this: a copy would be translating
    // through the other object's table.
    TScriptedTranslation(const TScriptedTranslation&) = delete;
    TScriptedTranslation& operator=(const TScriptedTranslation&) = delete;
};

// The visible system dialog of this thread (a message box is one), or null.
HWND ThreadDialog() {
    HWND dialog = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            // Sixteen characters hold the six-character class name with room to spare. Longer
            // names are truncated, which cannot make them match.
            char name[16] = {};
            GetClassNameA(window, name, sizeof(name));
            if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            // FALSE stops the enumeration at the first visible match. Returning TRUE moves on to
            // the next window.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

// Whether Upper is above Lower in the order of the desktop's windows.
bool IsAbove(HWND Upper, HWND Lower) {
    // GW_HWNDNEXT walks down the Z order from Upper, so meeting Lower means Lower is beneath it.
    // The result is false when Upper equals Lower or Lower is not a sibling in that chain.
    for (HWND window = GetWindow(Upper, GW_HWNDNEXT); window;
         window = GetWindow(window, GW_HWNDNEXT))
        if (window == Lower) return true;
    return false;
}

TEST(Prompt, AWindowThatOpensWhileAQuestionIsUpStaysBehindItWithoutTheFocus) {
    TForm main(nullptr);
    main.SetBounds(100, 100, 400, 300);
    main.Show();
    // Opens over the place of the question, as a download's window would.
    TForm late(nullptr);
    // At 800×600 from (150,150), the late form covers the spot where the question box opens.
    late.SetBounds(150, 150, 800, 600);
    auto* edit = new TEdit(&late);
    edit->SetBounds(8, 8, 200, 21);
    edit->SetParent(&late);
    int lateKeys = 0;
    edit->OnKeyDown = [&](TComponent*, WORD&, TShiftState) { ++lateKeys; };
    HWND box = nullptr, active = nullptr;
    bool lateEnabled = true, boxAbove = false;
    int step = 0;
    TTimer timer;
    timer.SetInterval(100);
    timer.OnTimer = [&](TTimer* sender) {
        // Each tick returns until the box is found, and the handle is kept from then on. Step
        // counting starts only once the question is on screen.
        if (!box && !(box = ThreadDialog())) return;
        switch (step++) {
        case 0:
            late.Show();
            return;
        case 1:
            // The timer is stopped for the hold, so no tick re-enters this handler meanwhile, and
            // it is restarted afterwards.
            sender->SetEnabled(false);
            HoldForScreenshot();
            sender->SetEnabled(true);
            active = GetActiveWindow();
            lateEnabled = IsWindowEnabled(late.Handle());
            boxAbove = IsAbove(box, late.Handle());
            // The user answers with the keyboard: Enter takes the default button.
            PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
            // 0xC0000001 sets the previous-state and transition bits of a key release with a
            // repeat count of 1, so the pair looks like a real key press.
            PostMessageA(GetFocus(), WM_KEYUP, VK_RETURN, 0xC0000001);
            return;
        default:
            // The key went elsewhere: the question is ended here.
            sender->SetEnabled(false);
            // The box is still up a tick after Enter, so the key missed the question. IDNO ends
            // the modal call so the test fails on the answer instead of hanging.
            if (IsWindow(box)) PostMessageA(box, WM_COMMAND, IDNO, 0);
        }
    };
    timer.SetEnabled(true);
    const int answer =
        Prompt().MessageBox("Download(s) in progress. Exit anyway?", "Brio Downloader",
                            MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
    timer.SetEnabled(false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(active, box) << "the question keeps the focus";
    EXPECT_TRUE(boxAbove) << "and stays in front";
    EXPECT_FALSE(lateEnabled) << "the new window takes no input while the question is up";
    // Enter picks the default button, which is Yes, the first button of MB_YESNO.
    EXPECT_EQ(answer, IDYES) << "the key went to the question";
    EXPECT_EQ(lateKeys, 0);
    EXPECT_TRUE(IsWindowEnabled(late.Handle())) << "usable once the question is answered";
    EXPECT_TRUE(late.Visible());
}

// Runs something that opens a system dialog of this thread, reads the dialog's title and
// cancels it.
std::string TitleOfDialog(const std::function<bool()>& run) {
    // The value stays "(no dialog)" if no dialog of this thread ever appeared.
    std::string title = "(no dialog)";
    TTimer timer;
    timer.SetInterval(100);
    timer.OnTimer = [&](TTimer* sender) {
        HWND dialog = ThreadDialog();
        if (!dialog) return;
        sender->SetEnabled(false);
        char text[128] = {};
        GetWindowTextA(dialog, text, sizeof(text));
        title = text;
        // Cancelling the dialog is why the caller expects run() to return false.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    timer.SetEnabled(true);
    EXPECT_FALSE(run()) << "cancelled";
    return title;
}

TEST(Prompt, TheInputBoxButtonsFollowTheInstalledTranslation) {
    TScriptedTranslation translation({{"OK", "Valider"}, {"Cancel", "Annuler"}});
    std::vector<std::string> captions;
    TTimer timer;
    timer.SetInterval(100);
    timer.OnTimer = [&](TTimer* sender) {
        auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(GetActiveWindow()));
        if (!form) return;
        sender->SetEnabled(false);
        // Captions are collected in the form's control order, which is expected to be OK and then
        // Cancel.
        for (int i = 0; i < form->ControlCount(); ++i)
            if (auto* button = dynamic_cast<TButton*>(form->Controls(i)))
                captions.push_back(button->Caption());
        // Escape cancels the input form, so InputQuery returns false and leaves value as it was.
        PostMessageA(form->ActiveControl()->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    };
    timer.SetEnabled(true);
    std::string value = "kept";
    EXPECT_FALSE(Prompt().InputQuery("New folder", "", value));
    EXPECT_EQ(captions, (std::vector<std::string>{"Valider", "Annuler"}));
    EXPECT_EQ(value, "kept");
}

TEST(Prompt, WithoutATranslationTheTextsStayAsTheyAre) {
    // Before a translation is installed, the text is returned as given.
    EXPECT_EQ(DialogText("Cancel"), "Cancel");
    TScriptedTranslation translation({{"OK", "Valider"}});
    EXPECT_EQ(DialogText("OK"), "Valider");
    EXPECT_EQ(DialogText("Cancel"), "Cancel");
}

TEST(Prompt, SystemDialogsShowTheTranslatedDefaultTitleOrTheirOwn) {
    TScriptedTranslation translation(
        {{"Open", "Ouvrir"}, {"Color", "Couleur"}, {"Select program", "Choisir"}});
    struct TCase {
        const char* name;
        std::function<bool()> run;
        std::string title;
    };
    TOpenDialog open(nullptr);
    TOpenDialog titled(nullptr);
    // "Select program" has an entry in the table, yet the dialog is expected to keep it
    // untranslated: only the default title goes through the translation.
    titled.SetTitle("Select program");
    TColorDialog color(nullptr);
    TColorDialog titledColor(nullptr);
    titledColor.SetTitle("Status colour");
    const TCase cases[] = {
        {"open: translated default", [&] { return open.ExecuteNative(); }, "Ouvrir"},
        {"open: the caller's title, as given", [&] { return titled.ExecuteNative(); },
         "Select program"},
        {"colour: translated default", [&] { return color.ExecuteNative(); }, "Couleur"},
        {"colour: the caller's title", [&] { return titledColor.ExecuteNative(); },
         "Status colour"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TitleOfDialog(c.run), c.title) << c.name;

    // "Save As" has no translation here: the system keeps its own title.
    TSaveDialog save(nullptr);
    // No table entry exists for the save dialog's default, so the check only asks for some
    // non-empty title.
    std::string own = TitleOfDialog([&] { return save.ExecuteNative(); });
    EXPECT_NE(own, "(no dialog)");
    EXPECT_NE(own, "");
}

} // namespace
