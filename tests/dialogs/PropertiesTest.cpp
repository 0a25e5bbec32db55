// The properties window of a record: filled from it, its status in the status colour,
// the target fixed once done, and a changed target held to the save-as window's checks.
#include "shell/Properties.h"
#include "engine/EngineLoop.h"
#include "engine/IndependentGeneralFunctions.h"
#include "tests/dialogs/DialogsFixture.h"
#include "tests/dialogs/PostedKeys.h"

namespace {

constexpr size_t FileSize = 100 * 1024;

class PropertiesTest : public DialogsFixture {
  protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        ColorDone = 0x00AA00;
        ColorPaused = 0x0000AA;
        Start();
    }
    // The window shown modally for the record while Work runs from its loop; whether OK
    // closed it.
    bool Edit(TLocalDownloadinfo& Info, const std::function<void(TForm_Properties&)>& Work) {
        EngineLoop()->Post([this, Work] {
            PumpUntil([this] {
                return Dialogs.PropertiesWindow() && Dialogs.PropertiesWindow()->Visible();
            });
            Work(*Dialogs.PropertiesWindow());
        });
        return Dialogs.EditProperties(Info, Target, Description, Overwrite);
    }

    std::string Target, Description;
    bool Overwrite = true;
};

TEST_F(PropertiesTest, ADoneDownloadShowsItsSizeAndKeepsItsTarget) {
    TLocalDownloadinfo* info = Add(Serve("props-done.bin", DialogTestBytes(FileSize)));
    ASSERT_TRUE(WaitForStatus(info, StatusDone));
    info->Description = "notes";
    const bool ok = Edit(*info, [&](TForm_Properties& form) {
        EXPECT_EQ(form.Caption(), "Properties - props-done.bin");
        EXPECT_EQ(form.Edit_URL->Text(), Url("props-done.bin"));
        EXPECT_EQ(form.Edit_SaveTo->Text(), TargetFolder + "props-done.bin");
        EXPECT_EQ(form.Edit_Description->Text(), "notes");
        EXPECT_EQ(form.Label_Status->Caption(), StatusDone);
        EXPECT_EQ(form.Label_Status->Font().Color(), TColor(ColorDone));
        EXPECT_EQ(form.Label_Size->Caption(), BytesToPresentableString(FileSize));
        EXPECT_TRUE(form.Edit_SaveTo->ReadOnly());
        EXPECT_FALSE(form.Button_SaveTo->Enabled());
        EXPECT_TRUE(form.SpeedButton_OK->Default());
        HoldForScreenshot();
        SetForegroundWindow(form.Handle());
        form.Edit_Description->SetFocus();
        form.Edit_Description->SetText("new notes");
        PressKey(VK_RETURN);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Description, "new notes");
    EXPECT_TRUE(Answers.Asked.empty());
}

TEST_F(PropertiesTest, TheStatusShowsInItsStateColourAndEscChangesNothing) {
    ColorDownloading = 0xAA0000;
    ColorError = 0x0000CC;
    HoldTheOnlyPlace();
    TLocalDownloadinfo* info = Add(Serve("props-colours.bin", DialogTestBytes(FileSize)));
    ASSERT_TRUE(PumpUntil([&] { return info->Status == StatusQueued; }));
    const struct {
        uint8_t State;
        const std::string& Status;
        uint32_t Color;
    } rows[] = {
        {StateQueuedByLimit, StatusQueued, ColorPaused},
        {StateStopped, StatusPaused, ColorPaused},
        {StateDownloading, StatusDownloading, ColorDownloading},
        {StateFailed, StatusCouldntConnect, ColorError},
        {StateNew, StatusIdle, ColorDownloading},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Status);
        info->State = row.State;
        info->Status = row.Status;
        const bool ok = Edit(*info, [&](TForm_Properties& form) {
            EXPECT_EQ(form.Label_Status->Caption(), row.Status);
            EXPECT_EQ(form.Label_Status->Font().Color(), TColor(row.Color));
            SetForegroundWindow(form.Handle());
            form.Edit_Description->SetFocus();
            form.Edit_Description->SetText("typed");
            PressKey(VK_ESCAPE);
        });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(Description.empty()) << "nothing taken from the window";
    }
    info->State = StateQueuedByLimit;
    info->Status = StatusQueued;
}

TEST_F(PropertiesTest, ANewTargetMustPassTheSaveAsChecks) {
    HoldTheOnlyPlace();
    TLocalDownloadinfo* info = Add(Serve("props-paused.bin", DialogTestBytes(FileSize)));
    ASSERT_TRUE(PumpUntil([&] { return info->Status == StatusQueued; }));
    const std::string mine = TargetFolder + "mine.bin";
    ASSERT_TRUE(Files().Write(mine, "the user's file"));
    Answers.Answers = {IDNO};
    const bool refused = Edit(*info, [&](TForm_Properties& form) {
        EXPECT_EQ(form.Label_Status->Caption(), StatusQueued);
        EXPECT_FALSE(form.Edit_SaveTo->ReadOnly());
        EXPECT_TRUE(form.Button_SaveTo->Enabled());
        form.Edit_SaveTo->SetText(mine);
        form.SpeedButton_OK->Click();
        EXPECT_TRUE(form.Visible()) << "kept open after No";
        form.SpeedButton_Abort->Click();
    });
    EXPECT_FALSE(refused);
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text,
              "The file \"" + mine + "\" already exists. Do you want to overwrite it?");

    const std::string fresh = TargetFolder + "elsewhere\\fresh.bin";
    Answers.Answers = {IDYES};
    const bool accepted = Edit(*info, [&](TForm_Properties& form) {
        form.Edit_SaveTo->SetText("  " + fresh);
        form.SpeedButton_OK->Click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Target, fresh);
    EXPECT_FALSE(Overwrite) << "no file was there to replace";

    Answers.Answers = {IDYES};
    EXPECT_TRUE(Edit(*info, [&](TForm_Properties& form) {
        form.Edit_SaveTo->SetText(mine);
        form.SpeedButton_OK->Click();
    }));
    EXPECT_EQ(Target, mine);
    EXPECT_TRUE(Overwrite) << "the user agreed to replace the file";
    EXPECT_TRUE(DirectoryExists(TargetFolder + "elsewhere"));
    EXPECT_EQ(Files().Read(mine).value_or(""), "the user's file");
}

TEST_F(PropertiesTest, ADeviceNameIsRefusedAtOnceWithTheFocusInThePath) {
    HoldTheOnlyPlace();
    TLocalDownloadinfo* info = Add(Serve("props-device.bin", DialogTestBytes(FileSize)));
    ASSERT_TRUE(PumpUntil([&] { return info->Status == StatusQueued; }));
    const std::string missing = TargetFolder + "devices";
    RemoveDir(missing);
    for (const std::string& path : {TargetFolder + "con.zip", missing + "\\nul.txt"}) {
        Answers.Asked.clear();
        const bool accepted = Edit(*info, [&](TForm_Properties& form) {
            SetForegroundWindow(form.Handle());
            form.Edit_Description->SetFocus();
            form.Edit_SaveTo->SetText(path);
            form.SpeedButton_OK->Click();
            EXPECT_TRUE(form.Visible()) << path;
            EXPECT_TRUE(form.Edit_SaveTo->Focused()) << path;
            form.SpeedButton_Abort->Click();
        });
        EXPECT_FALSE(accepted) << path;
        ASSERT_EQ(Answers.Asked.size(), 1u) << path;
        EXPECT_EQ(Answers.Asked[0].Text, "Please enter a valid filepath.");
    }
    EXPECT_FALSE(DirectoryExists(missing));
}

TEST_F(PropertiesTest, AnOpenWindowIsNotRefilledWithAnotherRecord) {
    HoldTheOnlyPlace();
    TLocalDownloadinfo* first = Add(Serve("props-first.bin", DialogTestBytes(FileSize)));
    TLocalDownloadinfo* second = Add(Serve("props-second.bin", DialogTestBytes(FileSize)));
    ASSERT_TRUE(PumpUntil([&] { return second->Status == StatusQueued; }));
    bool again = true;
    std::string shown;
    const bool ok = Edit(*first, [&](TForm_Properties& form) {
        // A download window's Properties button, for the other record.
        std::string target, description;
        bool overwrite = false;
        EXPECT_NO_THROW(again = Dialogs.EditProperties(*second, target, description, overwrite));
        shown = form.Edit_SaveTo->Text();
        EXPECT_TRUE(form.Visible());
        form.SpeedButton_OK->Click();
    });
    EXPECT_FALSE(again) << "the second call returns as cancelled";
    EXPECT_EQ(shown, TargetFolder + "props-first.bin") << "the window keeps its record";
    EXPECT_TRUE(ok);
    EXPECT_EQ(Target, TargetFolder + "props-first.bin");
}

} // namespace
