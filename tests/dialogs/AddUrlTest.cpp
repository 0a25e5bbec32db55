// The add-URL window: Enter and Esc, the recent URLs it offers and records, passwords left
// out of both.
#include "shell/AddURL.h"
#include "engine/EngineLoop.h"
#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/RegistryBackend.h"
#include "tests/dialogs/PostedKeys.h"
#include "tests/support/NginxTestEnv.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class AddUrlTest : public ::testing::Test {
  protected:
    // The window made anew, shown modally while Work runs from its loop; its result.
    TModalResult Show(const std::function<void(TForm_AddURL&)>& Work) {
        Form = std::make_unique<TForm_AddURL>(nullptr);
        EngineLoop()->Post([this, Work] {
            PumpUntil([this] { return Form->Visible(); });
            Work(*Form);
        });
        return Form->ShowModal();
    }
    std::vector<std::string> Lines() { return SplitLines(Files().Read(RecentFile).value_or("")); }
    void Type(TForm_AddURL& Form, const std::string& Text) {
        SetForegroundWindow(Form.Handle());
        Form.ComboBox_URL->SetFocus();
        Form.SetURL(Text);
    }

    // Only the program folder of this environment is used.
    TNginxTestEnv Env{"bdm-addurl-"};
    const std::string RecentFile = Env.Folder + "LastURLs";
    std::unique_ptr<TForm_AddURL> Form;
};

TEST_F(AddUrlTest, EnterRecordsTheTrimmedUrlWithoutItsPassword) {
    const TModalResult result = Show([&](TForm_AddURL& form) {
        Type(form, "  http://joe:secret@127.0.0.1/a.zip ");
        HoldForScreenshot();
        PressKey(VK_RETURN);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Form->URL(), "http://joe:secret@127.0.0.1/a.zip") << "the caller gets it whole";
    EXPECT_EQ(Lines(), std::vector<std::string>{"http://joe@127.0.0.1/a.zip"});
}

TEST_F(AddUrlTest, EscCancelsAndRecordsNothing) {
    const TModalResult result = Show([&](TForm_AddURL& form) {
        Type(form, "http://127.0.0.1/b.zip");
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(Files().Exists(RecentFile));
}

TEST_F(AddUrlTest, OffersTheRecentUrlsAndKeepsTheLastNine) {
    std::string stored;
    for (int i = 1; i <= 9; ++i)
        stored += "http://127.0.0.1/" + std::to_string(i) + ".zip\r\n";
    ASSERT_TRUE(Files().Write(RecentFile, stored));
    std::vector<std::string> offered;
    std::string textAtShow = "<none>";
    const TModalResult result = Show([&](TForm_AddURL& form) {
        for (int i = 0; i < form.ComboBox_URL->Items().Count(); ++i)
            offered.push_back(form.ComboBox_URL->Items().Strings(i));
        textAtShow = form.URL();
        Type(form, "http://127.0.0.1/10.zip");
        form.SpeedButton_OK->Click();
    });
    EXPECT_EQ(result, mrOk);
    ASSERT_EQ(offered.size(), 9u);
    EXPECT_EQ(offered.front(), "http://127.0.0.1/1.zip");
    EXPECT_EQ(textAtShow, "");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines.front(), "http://127.0.0.1/2.zip");
    EXPECT_EQ(lines.back(), "http://127.0.0.1/10.zip");
}

} // namespace
