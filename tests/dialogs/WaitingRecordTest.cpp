// A stored record without a target, started while the limit of simultaneous downloads is
// reached, pauses itself while its save-as window waits. The main window's ways to start it
// again (double click, Resume, Resume All) bring that window to the front, never a second
// downloader onto the same part files; answered, it ends with the server's bytes.
#include "engine/RunFile.h"
#include "shell/main.h"
#include "tests/dialogs/DialogsFixture.h"
#include "tests/shell/MainWindowList.h"

#include <algorithm>

namespace {

// FileSize is 307200 bytes and KeptBytes 102400, so the part file starts with a third of the data
// and the server must supply the other 204800 bytes.
constexpr size_t FileSize = 300 * 1024;
constexpr size_t KeptBytes = 100 * 1024;

// Records each call and brings windows to the front for real.
class TForwardingActions : public TRecordingSystemActions {
  public:
    // Records the call first, so ForegroundCalls counts it, then forwards it to the real system
    // actions, so GetForegroundWindow can confirm which window actually came forward.
    void ForceForegroundWindow(uintptr_t Window) override {
        TRecordingSystemActions::ForceForegroundWindow(Window);
        FSystem->ForceForegroundWindow(Window);
    }

  private:
    std::unique_ptr<TSystemActions> FSystem = CreateWindowsSystemActions();
};

class WaitingRecordTest : public DialogsFixture {
  protected:
    // Ownership of the forwarding actions passes to SetSystemActions, so Actions is only a raw
    // view of them; the previous actions are kept to be put back.
    void SetUp() override {
        DialogsFixture::SetUp();
        auto actions = std::make_unique<TForwardingActions>();
        Actions = actions.get();
        OldActions = SetSystemActions(std::move(actions));
    }
    // The previous actions go back only after the fixture's own teardown, so any call made while
    // tearing down still reaches the recording actions.
    void TearDown() override {
        Main.reset();
        DialogsFixture::TearDown();
        SetSystemActions(std::move(OldActions));
    }
    // The entries whose downloader still counts.
    size_t LiveEntries() const {
        // Counts the entries whose Released flag is still false.
        return static_cast<size_t>(
            std::count_if(System->DownloadForms.begin(), System->DownloadForms.end(),
                          [](const auto& forms) { return !forms->Released; }));
    }
    // Counts recorded calls that equal "foreground " followed by the window's handle in decimal.
    size_t ForegroundCalls(HWND Window) const {
        return static_cast<size_t>(
            std::count(Actions->Calls.begin(), Actions->Calls.end(),
                       "foreground " + std::to_string(reinterpret_cast<uintptr_t>(Window))));
    }

    TRecordingSystemActions* Actions = nullptr;
    std::unique_ptr<TSystemActions> OldActions;
    std::unique_ptr<TMainForm> Main;
};

struct StartAgainCase {
    const char* name;
    std::function<void(TMainForm&)> start;
};

// Each case runs against the same paused record and the same save-as window.
const StartAgainCase startAgainCases[] = {
    {"double click", [](TMainForm& Main) { Main.VDT_DownloadsDblClick(); }},
    {"Resume", [](TMainForm& Main) { Main.Resume1->Click(); }},
    {"Resume All", [](TMainForm& Main) { Main.ResumeAll1->Click(); }},
};

TEST_F(WaitingRecordTest, StartedAgainItsSaveAsWindowComesToTheFrontAndOneDownloaderEndsIt) {
    const std::string data = DialogTestBytes(FileSize);
    const std::string url = Serve("waiting.bin", data);
    const std::string base = PartialFolder + "WAIT0001";
    {
        // The record lives only in this scope; only the saved .dat file survives for Start to
        // load.
        TLocalDownloadinfo record(std::make_unique<TUrl>(url), base);
        record.SetStatus(StatusPaused);
        record.State = StateStopped;
        record.FileSize = static_cast<int64_t>(FileSize);
        record.NumOfParts = 1;
        record.SaveToDatFile();
    }
    // The single part file is named after the record's base path and holds the first KeptBytes of
    // the data.
    ASSERT_TRUE(Files().Write(base + ".0", data.substr(0, KeptBytes)));
    Start();
    ASSERT_EQ(System->Downloads.Count(), 1);
    TLocalDownloadinfo* info = System->Downloads.Get(0);
    HoldTheOnlyPlace();
    Main = std::make_unique<TMainForm>(nullptr);
    Main->SetBounds(10, 10, 623, 432);
    Main->Show();
    ShowInMainWindow(*Main, *System);
    PVirtualNode row = Main->DownloadList->AssociatedRow(*info);
    ASSERT_NE(row, nullptr);
    Main->VDT_Downloads->SetSelected(row, true);
    Main->VDT_Downloads->SetFocusedNode(row);

    Main->VDT_DownloadsDblClick();
    TForm_DownloadFileInfo* form = SaveAs(2);
    ASSERT_NE(form, nullptr);
    // With the limit reached, the record must drop its own downloader while its save-as window
    // stays open.
    ASSERT_TRUE(PumpUntil([&] { return !System->AssociatedDownloader(*info); }))
        << "at the limit it pauses itself";
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(ForegroundCalls(form->Handle()), 1u) << "brought forward when it opened";

    for (const StartAgainCase& row : startAgainCases) {
        SCOPED_TRACE(row.name);
        // Counted again for each case, so each case must add exactly one foreground call.
        const size_t before = ForegroundCalls(form->Handle());
        // The main window comes forward first, so the check against GetForegroundWindow can only
        // pass if this start brought the form back.
        SetForegroundWindow(Main->Handle());
        PumpFor(30);
        row.start(*Main);
        PumpFor(100);
        HoldForScreenshot();
        // The count stays at two: a start that made a second downloader would add a live entry.
        EXPECT_EQ(LiveEntries(), 2u);
        EXPECT_EQ(SaveAs(2), form);
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(ForegroundCalls(form->Handle()), before + 1);
        EXPECT_EQ(GetForegroundWindow(), form->Handle());
        EXPECT_EQ(System->AssociatedDownloader(*info), nullptr) << "no second downloader";
    }

    // Raising the limit lets Start run the record instead of pausing it again.
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 3);
    form->Button_Start->Click();
    ASSERT_TRUE(WaitForStatus(info, StatusDone)) << info->Status;
    EXPECT_EQ(info->LocalFileName, TargetFolder + "waiting.bin");
    // The whole file must match, which covers the 102400 kept bytes followed by the 204800 fetched
    // ones.
    EXPECT_TRUE(Files().Read(info->LocalFileName) == data);
}

} // namespace
