#include "gui/Prompt.h"
#include "tests/support/Pump.h"
#include "gui/Dialogs.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "runtime/Timer.h"

#include <gtest/gtest.h>

namespace {

// Installs a scripted prompt for one test.
struct TScripted : TScriptedPrompt {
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
    EXPECT_EQ(Prompt().MessageBox("Unscripted", "x", MB_OK), IDCANCEL);
    ASSERT_EQ(prompt.Asked.size(), 3u);
    EXPECT_EQ(prompt.Asked[0].Text, "Download(s) in progress. Exit anyway?");
    EXPECT_EQ(prompt.Asked[0].Caption, "Brio Downloader");
    EXPECT_EQ(prompt.Asked[0].Flags, question);
}

TEST(Prompt, InputBoxAndDialogsGoThroughTheService) {
    TScripted prompt;
    prompt.Inputs = {{true, "New category"}, {false, "ignored"}};
    EXPECT_EQ(InputBox("Add", "Name:", "x"), "New category");
    EXPECT_EQ(InputBox("Add", "Name:", "kept"), "kept") << "cancelled keeps the default";

    TSaveDialog save(nullptr);
    save.SetTitle("Save as");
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
    TTimer timer;
    timer.SetInterval(100);
    timer.OnTimer = [&](TTimer* sender) {
        auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(GetActiveWindow()));
        if (!form || !form->ActiveControl()) return;
        sender->SetEnabled(false);
        form->ActiveControl()->SetText("typed");
        PostMessageA(form->ActiveControl()->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    };
    timer.SetEnabled(true);
    std::string value = "start";
    EXPECT_TRUE(Prompt().InputQuery("Caption", "Prompt:", value));
    EXPECT_EQ(value, "typed");
}

} // namespace
