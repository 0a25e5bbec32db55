// The window of a real 4-part download from nginx (slowed, so it runs a few seconds): a line
// per part, progress, rate and time left updating, Pause, and Abort asked first, also when
// the download changed while the question was open.
#include "engine/FileStore.h"
#include "engine/SiteManager.h"
#include "tests/dialogs/DialogsFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <set>

namespace {

constexpr size_t FileSize = 12 * 1024 * 1024;

class DownloadWindowTest : public DialogsFixture {
  protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        WriteBool(OptionsSection, "ShowDownloadWindow", true);
        WriteInteger(OptionsSection, "SplitParts", 4);
        SetPrompt(&Busy);
        Start();
    }
    // The download of a file served from nginx's "slow\\" folder (64 kB/s per connection
    // after a first burst): the whole file lasts while a test looks at it, a small one ends
    // in a few seconds.
    void AddServed(size_t Size = FileSize) {
        Info = Add(Serve("slow\\window.bin", DialogTestBytes(Size)));
    }
    TForm_Download* Window(TDownloadId Id = 1) const {
        TDownloadForms* forms = System->FindDownloadForms(Id);
        auto* link =
            forms ? dynamic_cast<TDownloadWindowLink*>(forms->DownloadForm.get()) : nullptr;
        return link ? &link->Form() : nullptr;
    }
    // The window of the running download, shown with its four parts.
    TForm_Download* WaitForFourParts() {
        TForm_Download* form = nullptr;
        PumpUntil([&] {
            form = Window();
            return form && form->Visible() &&
                   form->StringGrid_SimultaneousDownloads->RowCount() == 5 &&
                   Info->Status == StatusDownloading;
        });
        return form;
    }
    int PartFileCount() const {
        int count = 0;
        for (const std::string& name : Files().FileNames(PartialFolder))
            if (!name.ends_with(".dat")) ++count;
        return count;
    }

    TScriptedPrompt Busy;
    TLocalDownloadinfo* Info = nullptr;
};

TEST_F(DownloadWindowTest, ShowsALinePerPartAndProgressUntilDone) {
    AddServed(2 * 1024 * 1024);
    TForm_Download* form = WaitForFourParts();
    ASSERT_NE(form, nullptr);
    TStringGrid& grid = *form->StringGrid_SimultaneousDownloads;
    EXPECT_EQ(grid.Cells(0, 0), "#");
    EXPECT_EQ(grid.Cells(3, 0), "Location");
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(grid.Cells(0, row), std::to_string(row));
        EXPECT_EQ(grid.Cells(3, row), "127.0.0.1");
    }
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageA(grid.Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.bottom - row.top, 16) << "the parts' rows";
    // The user widens the second column: the last one takes what the others leave.
    EXPECT_EQ(grid.ColWidths(0), 15);
    HWND header = reinterpret_cast<HWND>(SendMessageA(grid.Handle(), LVM_GETHEADER, 0, 0));
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = 110;
    SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(grid.ColWidths(1), 110);
    EXPECT_EQ(grid.ColWidths(3), grid.ClientWidth() - (15 + 110 + 98) - grid.ColCount());
    EXPECT_EQ(form->Edit_SavePath->Text(), TargetFolder + "window.bin");
    EXPECT_EQ(form->Label_Resume->Caption(), TextYes);
    EXPECT_TRUE(form->SpeedButton_Pause->Enabled());
    std::set<int> positions;
    std::set<std::string> sizes, rates, captions, timesLeft;
    const bool done = PumpUntil(
        [&] {
            // Looked up each time: the window goes with the download's entry once done.
            TForm_Download* shown = Window();
            if (!shown || Info->Status == StatusCombiningFiles || Info->Status == StatusDone)
                return true;
            positions.insert(shown->ProgressBar_DownloadProgress->Position());
            sizes.insert(shown->Label_FileSize->Caption());
            rates.insert(shown->Label_TransferRate->Caption());
            timesLeft.insert(shown->Label_TimeLeft->Caption());
            captions.insert(shown->Caption());
            return false;
        },
        60000);
    ASSERT_TRUE(done) << Info->Status;
    EXPECT_GE(positions.size(), 3u) << "the bar moves";
    EXPECT_GE(sizes.size(), 3u);
    EXPECT_GE(captions.size(), 3u);
    EXPECT_TRUE(std::any_of(rates.begin(), rates.end(),
                            [](const std::string& rate) { return rate.ends_with(" kB/sec"); }));
    EXPECT_TRUE(std::any_of(timesLeft.begin(), timesLeft.end(), [](const std::string& left) {
        return left.size() == 8 && left[2] == ':' && left[5] == ':';
    })) << "hh:mm:ss";
    ASSERT_TRUE(WaitForStatus(Info, StatusDone));
}

TEST_F(DownloadWindowTest, ADownloadOnOneConnectionShowsItsPartWhileDataFlows) {
    WriteInteger(OptionsSection, "SplitParts", 1);
    AddServed(512 * 1024);
    TForm_Download* form = nullptr;
    const bool shown = PumpUntil(
        [&] {
            form = Window();
            return form && form->Visible() && Info->Status == StatusDownloading &&
                   form->StringGrid_SimultaneousDownloads->Cells(3, 1) == "127.0.0.1";
        },
        20000);
    ASSERT_TRUE(shown) << Info->Status << ", the part's line: '"
                       << (form ? form->StringGrid_SimultaneousDownloads->Cells(0, 1) : "") << "'";
    TStringGrid& grid = *form->StringGrid_SimultaneousDownloads;
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(0, 1), "1");
    EXPECT_EQ(grid.Cells(2, 1), StatusDownloading);
    ASSERT_TRUE(WaitForStatus(Info, StatusDone));
}

TEST_F(DownloadWindowTest, EachWindowOpensClearOfThePreviousOne) {
    AddServed();
    Add(Serve("slow\\second.bin", DialogTestBytes(FileSize)));
    ASSERT_TRUE(PumpUntil(
        [&] { return Window(1) && Window(1)->Visible() && Window(2) && Window(2)->Visible(); }));
    TForm_Download& first = *Window(1);
    TForm_Download& second = *Window(2);
    EXPECT_GT(second.Left(), first.Left()) << "down and right of it, not on top of it";
    EXPECT_GT(second.Top(), first.Top());
    HoldForScreenshot();
}

TEST_F(DownloadWindowTest, PauseStopsTheDownloadAndKeepsItsParts) {
    AddServed();
    TForm_Download* form = WaitForFourParts();
    ASSERT_NE(form, nullptr);
    PumpUntil([&] { return form->ProgressBar_DownloadProgress->Position() > 0; });
    HoldForScreenshot();
    form->SpeedButton_Pause->Click();
    ASSERT_TRUE(WaitForStatus(Info, StatusPaused));
    EXPECT_FALSE(form->Visible());
    EXPECT_GT(PartFileCount(), 0);
}

TEST_F(DownloadWindowTest, AbortIsAskedFirst) {
    AddServed();
    TForm_Download* form = WaitForFourParts();
    ASSERT_NE(form, nullptr);
    Busy.Answers = {IDNO};
    form->SpeedButton_Abort->Click();
    ASSERT_EQ(Busy.Asked.size(), 1u);
    EXPECT_EQ(Busy.Asked[0].Text, "Are you sure you want to abort the download?");
    EXPECT_EQ(Busy.Asked[0].Flags, UINT(MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL));
    EXPECT_EQ(Info->Status, StatusDownloading);
    Busy.Answers = {IDYES};
    const std::string dat = Info->TempFileName + ".dat";
    form->SpeedButton_Abort->Click();
    EXPECT_FALSE(form->Visible());
    ASSERT_TRUE(PumpUntil([&] { return System->DownloadForms.empty(); }));
    EXPECT_FALSE(Files().Exists(dat));
    EXPECT_EQ(PartFileCount(), 0);
}

TEST_F(DownloadWindowTest, AbortAnsweredAfterTheDownloadPausedLeavesItAlone) {
    AddServed();
    TForm_Download* form = WaitForFourParts();
    ASSERT_NE(form, nullptr);
    TLocalDownloadinfo* info = Info;
    Busy.Meanwhile = [&] {
        // The user paused it in the main window while the question waited.
        System->PauseDownload(*info, StatusPaused, StateStopped);
        PumpUntil([&] { return System->FindDownloadForms(1) == nullptr; });
    };
    Busy.Answers = {IDYES};
    form->SpeedButton_Abort->Click();
    PumpFor(300);
    EXPECT_EQ(info->Status, StatusPaused);
    EXPECT_EQ(System->Downloads.Count(), 1);
    EXPECT_TRUE(Files().Exists(info->TempFileName + ".dat"));
    EXPECT_GT(PartFileCount(), 0) << "the paused download keeps its parts";
}

} // namespace
