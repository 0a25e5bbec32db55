// The completion window that the coordinator opens for a download it has joined, against
// nginx: the record's URL and target, and its Close letting the download's entry go.
#include "engine/IndependentGeneralFunctions.h"
#include "shell/DownloadComplete.h"
#include "tests/dialogs/DialogsFixture.h"

namespace {

class CompletionTest : public DialogsFixture {};

TEST_F(CompletionTest, AJoinedDownloadShowsItsWindowWhoseCloseFreesTheEntry) {
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteBool(OptionsSection, "ShowCompletedDialog", true);
    Start();
    TLocalDownloadinfo* info = Add(Serve("complete.bin", DialogTestBytes(100 * 1024)));
    ASSERT_TRUE(WaitForStatus(info, StatusDone)) << info->Status;
    TDownloadForms* forms = System->FindDownloadForms(1);
    ASSERT_NE(forms, nullptr);
    auto* form = dynamic_cast<TForm_DownloadComplete*>(forms->CompleteForm.get());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Edit_URL->Text(), Url("complete.bin"));
    EXPECT_EQ(form->Edit_Path->Text(), TargetFolder + "complete.bin");
    EXPECT_EQ(form->Label_SizeValue->Caption(), BytesToPresentableString(100 * 1024));
    EXPECT_FALSE(form->Button_UnZip->Visible());

    form->Button_Close->Click();
    EXPECT_TRUE(PumpUntil([&] { return !System->FindDownloadForms(1); }, 10000));
}

} // namespace
