// The frames of the dialogs a download brings up: a close box, and neither a minimise nor a
// maximise box, since a dialog is answered, not kept.
#include "shell/AddCategory.h"
#include "shell/DownloadFileInfo.h"
#include "shell/Properties.h"
#include "tests/dialogs/DialogsFixture.h"

namespace {

class DialogFramesTest : public DialogsFixture {};

TEST_F(DialogFramesTest, DialogsHaveACloseBoxOnly) {
    Start();
    Add(Serve("frame.bin", DialogTestBytes(1000)));
    ASSERT_TRUE(PumpUntil([&] { return SaveAs(1) && SaveAs(1)->Visible(); }));
    TForm_AddCategory category(nullptr);
    TForm_Properties properties(nullptr);
    const struct {
        const char* Name;
        TForm* Form;
    } rows[] = {{"Save As", SaveAs(1)}, {"Add Category", &category}, {"Properties", &properties}};
    for (const auto& row : rows) {
        const LONG_PTR style = GetWindowLongPtrA(row.Form->Handle(), GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU) << row.Name;
        EXPECT_FALSE(style & WS_MINIMIZEBOX) << row.Name;
        EXPECT_FALSE(style & WS_MAXIMIZEBOX) << row.Name;
    }
    HoldForScreenshot();
}

} // namespace
