// The window of a real 4-part download from nginx (slowed, so it runs a few seconds): a line
// per part, progress, rate and time left updating, Pause, and Abort asked first, also when
// the download changed while the question was open. A real question box, and a window opening
// behind it, paint at once while a download runs at full speed.
#include "engine/FileStore.h"
#include "engine/SiteManager.h"
#include "tests/dialogs/DialogsFixture.h"
#include "tests/support/FileTimes.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>
#include <vector>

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

// A file of zeros that nginx serves at full speed, made sparse so that it is large without
// being written: a download of it runs for many seconds.
void MakeHugeFile(const std::string& Path, int64_t Size) {
    HANDLE file = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = Size;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
}

// A top-level window of the thread that Is picks, or null.
HWND FindThreadWindow(DWORD Thread, const std::function<bool(HWND)>& Is, bool VisibleOnly) {
    struct TSearch {
        const std::function<bool(HWND)>& Is;
        bool VisibleOnly;
        HWND Found = nullptr;
    } search{Is, VisibleOnly};
    EnumThreadWindows(
        Thread,
        [](HWND Window, LPARAM Search) {
            auto& s = *reinterpret_cast<TSearch*>(Search);
            if ((s.VisibleOnly && !IsWindowVisible(Window)) || !s.Is(Window)) return TRUE;
            s.Found = Window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

bool IsMessageBox(HWND Window) {
    char name[16] = {};
    GetClassNameA(Window, name, sizeof name);
    return std::string(name) == "#32770";
}

// Whether the window shows its face: the corner of its client area has the dialog colour,
// which a window not painted yet lacks. Read from the window's own pixels, which the
// display shows; the screen's would show the window below one not shown yet.
bool ShowsItsFace(HWND Window) {
    HDC dc = GetDC(Window);
    const COLORREF pixel = GetPixel(dc, 3, 3);
    ReleaseDC(Window, dc);
    return pixel == GetSysColor(COLOR_BTNFACE);
}

// Watches, on a thread of its own, the main thread's question box and then each window
// picked by Others while the main thread runs the box's loop: how long after it showed each
// window took to show its face. Then answers the box.
class TQuestionWatch {
  public:
    TQuestionWatch(int Answer, std::vector<std::function<bool(HWND)>> Others)
        : FThread([this, Answer, Others = std::move(Others), main = GetCurrentThreadId()] {
              Watch(main, Answer, Others);
          }) {}
    ~TQuestionWatch() { Join(); }
    // Once answered: the box's time, then each other window's; -1 for one that never
    // showed its face, or never showed.
    std::vector<int> PaintedAfterMs() {
        Join();
        return FPaintedAfterMs;
    }

  private:
    static constexpr ULONGLONG Bound = 10000;

    // Null when no such window showed within the bound.
    static HWND WaitForWindow(DWORD Thread, const std::function<bool(HWND)>& Is) {
        const ULONGLONG start = GetTickCount64();
        HWND window = nullptr;
        while (!(window = FindThreadWindow(Thread, Is, true)) && GetTickCount64() - start < Bound)
            Sleep(10);
        return window;
    }
    static int WaitForFace(HWND Window) {
        const ULONGLONG shown = GetTickCount64();
        while (!ShowsItsFace(Window)) {
            if (GetTickCount64() - shown > Bound) return -1;
            Sleep(10);
        }
        return static_cast<int>(GetTickCount64() - shown);
    }
    void Watch(DWORD Main, int Answer, const std::vector<std::function<bool(HWND)>>& Others) {
        HWND box = WaitForWindow(Main, IsMessageBox);
        if (!box) {
            // A box that never showed still waits for its answer.
            if (HWND hidden = FindThreadWindow(Main, IsMessageBox, false))
                PostMessageA(hidden, WM_COMMAND, Answer, 0);
            return;
        }
        FPaintedAfterMs.push_back(WaitForFace(box));
        for (const auto& is : Others) {
            HWND other = WaitForWindow(Main, is);
            FPaintedAfterMs.push_back(other ? WaitForFace(other) : -1);
        }
        if (const char* hold = std::getenv("BDM_GUI_HOLD_MS")) Sleep(std::atoi(hold));
        PostMessageA(box, WM_COMMAND, Answer, 0);
    }
    void Join() {
        if (FThread.joinable()) FThread.join();
    }

    std::vector<int> FPaintedAfterMs;
    std::thread FThread;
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

TEST_F(DownloadWindowTest, AfterTheFileChangedTheRateAndTimeLeftStartAfresh) {
    AddServed();
    BackdateAnHour(Env.Root + "slow\\window.bin");
    ASSERT_NE(WaitForFourParts(), nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        const TDownloader* downloader = System->AssociatedDownloader(*Info);
        return downloader && downloader->FTransferCount >= 1024 * 1024;
    }));
    System->PauseDownload(*Info, StatusPaused, StateStopped);
    ASSERT_TRUE(PumpUntil([&] { return System->FindDownloadForms(1) == nullptr; }));
    const int64_t paused = TDownloadSystem::BytesDownloaded(Info->TempFileName);
    Serve("slow\\window.bin", TestBytes(FileSize, 2));

    System->AddDownload(*Info);
    // A server farther away answers after the first progress tick: its sample of the old
    // count is taken here, before any answer is read.
    TDownloader* resumed = System->AssociatedDownloader(*Info);
    ASSERT_NE(resumed, nullptr);
    resumed->FSpeed->Update(resumed->TransferCount());
    ASSERT_TRUE(PumpUntil([&] {
        TDownloader* downloader = System->AssociatedDownloader(*Info);
        return downloader && downloader->TransferCount() < paused;
    })) << "started over";
    std::set<std::string> rates, timesLeft;
    const auto look = [&] {
        if (TForm_Download* shown = Window(2)) {
            rates.insert(shown->Label_TransferRate->Caption());
            timesLeft.insert(shown->Label_TimeLeft->Caption());
        }
        return false;
    };
    PumpUntil(look, 3000);
    for (const std::string& rate : rates)
        EXPECT_TRUE(rate == "N/A" || (rate.ends_with(" kB/sec") && rate[0] != '-')) << rate;
    for (const std::string& left : timesLeft)
        EXPECT_TRUE(left == "N/A" || (left.size() == 8 && left[2] == ':' && left[5] == ':'))
            << left;
    EXPECT_TRUE(std::any_of(rates.begin(), rates.end(),
                            [](const std::string& rate) { return rate.ends_with(" kB/sec"); }));
    HoldForScreenshot();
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

// The real question box, as the user gets it, over the window of a 4-part download running
// at full speed; a download done meanwhile opens its completion window behind the box.
TEST_F(DownloadWindowTest, WindowsPaintWhileADownloadRunsAtFullSpeed) {
    WriteBool(OptionsSection, "ShowCompletedDialog", true);
    MakeHugeFile(Env.Root + "huge.bin", int64_t(64) << 30);
    Info = Add(Url("huge.bin"));
    TForm_Download* form = WaitForFourParts();
    ASSERT_NE(form, nullptr);
    Add(Serve("small.bin", DialogTestBytes(64 * 1024)));
    SetPrompt(nullptr);
    TQuestionWatch watch(IDNO, {[](HWND Window) {
                             char caption[64] = {};
                             GetWindowTextA(Window, caption, sizeof caption);
                             return std::string(caption) == "Download Complete";
                         }});
    form->SpeedButton_Abort->Click();
    SetPrompt(&Busy);
    EXPECT_EQ(Info->Status, StatusDownloading) << "it ran all the while";
    const std::vector<int> paintedAfter = watch.PaintedAfterMs();
    ASSERT_EQ(paintedAfter.size(), 2u) << "the question box never showed";
    const char* const windows[] = {"the question box", "the completion window"};
    for (size_t i = 0; i < paintedAfter.size(); ++i) {
        EXPECT_GE(paintedAfter[i], 0) << windows[i] << " never painted";
        // Within half a second, with room for a busy machine.
        EXPECT_LT(paintedAfter[i], 3000) << windows[i];
    }
    // Aborted, so that its part files go.
    Busy.Answers = {IDYES};
    form->SpeedButton_Abort->Click();
    EXPECT_TRUE(PumpUntil([&] { return System->FindDownloadForms(1) == nullptr; }));
    Files().Remove(Env.Root + "huge.bin");
}

} // namespace
