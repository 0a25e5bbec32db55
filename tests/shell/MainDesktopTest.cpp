// The main window as the program starts it, under Wine and Xvfb: its stored place, its icon
// in the notification area, URLs dropped on it and the Hang Up button.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "gui/DataFormats.h"
#include "gui/DataObject.h"
#include "gui/OleDragDrop.h"
#include "gui/OleSession.h"
#include "gui/Prompt.h"
#include "runtime/Application.h"
#include "runtime/DateTime.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/Downloads.h"
#include "shell/DragAndDropBox.h"
#include "shell/FormPosition.h"
#include "shell/VersionCheck.h"
#include "shell/components/DropURLTarget.h"
#include "shell/components/TrayIcon.h"
#include "shell/main.h"
#include "shell/mainServices.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/engine/RecordsFixture.h"
#include "tests/shell/MainWindowList.h"
#include "tests/shell/MainWindowSettings.h"
#include "tests/support/Input.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The settings section where the main window keeps its place; tests write Left, Top, Width, Height
// and Maximized here before Start and read them back afterwards.
const std::string Section = PositionSection("Form_Main");

// Builds a data object that carries the URL text in an HGLOBAL under the registered
// "UniformResourceLocator" format, which is the form the drop target is fed in these tests.
TComPtr<TDataObject> UrlData(const std::string& Url) {
    auto data = MakeCom<TDataObject>();
    FORMATETC etc = MakeFormatEtc(RegisteredClipboardFormat("UniformResourceLocator"));
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalFromText(Url);
    // Passing TRUE as fRelease gives the medium to the data object under the IDataObject::SetData
    // contract, so the HGLOBAL is not freed here.
    data->SetData(&etc, &medium, TRUE);
    return data;
}

// The colour bits of an icon, top row first.
std::vector<uint32_t> IconPixels(HICON Icon) {
    // Returns one uint32_t per pixel, so two icons can be compared with vector equality.
    ICONINFO info{};
    // A null icon or a failed GetIconInfo yields an empty vector rather than an error.
    if (!Icon || !GetIconInfo(Icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    BITMAPINFO format{};
    // The negative height asks GetDIBits for a top-down layout, so row 0 of the result is the
    // icon's top row, and 32 bits per pixel makes each pixel exactly one uint32_t.
    format.bmiHeader = {
        sizeof(BITMAPINFOHEADER), bitmap.bmWidth, -bitmap.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // Width times height entries; a 16 by 16 icon gives 256.
    std::vector<uint32_t> pixels(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetIconInfo hands back bitmaps that the caller must delete, so both are released once the
    // bits are copied.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

// Runs the real main form over the records store, with prompts scripted and tray calls captured,
// so that no dialog or shell icon needs a person.
class MainDesktopTest : public RecordsFixture {
  protected:
    // One OLE session serves the whole suite: it is created before the first test and dropped
    // after the last, which gives the drag-and-drop tests an initialised OLE.
    static void SetUpTestSuite() { Ole = std::make_unique<TOleSession>(); }
    static void TearDownTestSuite() { Ole.reset(); }

    // The base fixture is set up first, and the hooks and settings come after it, because
    // WriteMainWindowTestSettings writes into the Store the base provides.
    void SetUp() override {
        RecordsFixture::SetUp();
        Application().Initialize();
        OldPrompt = SetPrompt(&Answers);
        // Every Shell_NotifyIcon-style call is recorded with a copy of its data instead of
        // reaching the shell, and TRUE reports success to the tray icon.
        OldNotify = TTrayIcon::SetShellNotify([this](DWORD Message, NOTIFYICONDATAA& Data) {
            Tray.push_back({Message, Data});
            return TRUE;
        });
        Services = std::make_unique<DownloadServices>();
        WriteMainWindowTestSettings(*Store);
    }
    // Undoes SetUp in reverse. The form is told it is terminating before it is destroyed, and the
    // global coordinator and translator are deleted and nulled so the next test starts without
    // them.
    void TearDown() override {
        if (Form) {
            Form->DoBeforeTerminate();
            Form.reset();
        }
        SetMainForm(nullptr);
        delete DownloadSystem;
        DownloadSystem = nullptr;
        delete Translator;
        Translator = nullptr;
        Services.reset();
        TTrayIcon::SetShellNotify(OldNotify);
        SetPrompt(OldPrompt);
        RecordsFixture::TearDown();
    }

    // Start-up as the program runs it, with the first argument given.
    void Start(const std::string& Argument = "") {
        Form = std::make_unique<TMainForm>(nullptr);
        SetMainForm(Form.get());
        Form->FormCreate(Argument, nullptr);
        PumpFor(50);
    }
    // The window's outer rectangle in screen coordinates.
    RECT Bounds() const {
        RECT r{};
        GetWindowRect(Form->Handle(), &r);
        return r;
    }
    // True only when the window is visible and not minimised.
    bool Shown() const { return IsWindowVisible(Form->Handle()) && !IsIconic(Form->Handle()); }
    // Posts a button-down then a button-up to the tray icon's own window, carrying the mouse
    // message in lParam as a tray callback does, then pumps so the click is handled.
    void ClickTrayIcon() {
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP})
            PostMessageA(Form->TrayIcon1->Handle(), TTrayIcon::WM_TRAYNOTIFY, 1, message);
        PumpFor(100);
    }
    // One entry per download in list order; a download without a Url gives an empty string.
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (TLocalDownloadinfo* info : DownloadSystem->Downloads.FItems)
            urls.push_back(info->Url ? info->Url->FUrl : "");
        return urls;
    }

    // One call that the tray icon made through its shell hook, with the data it passed.
    struct TShellCall {
        DWORD Message;
        NOTIFYICONDATAA Data;
    };
    // Filled in call order, so front() is the first call since SetUp and back() is the latest.
    std::vector<TShellCall> Tray;
    // Scripted replies to questions. Asked records each question, Answers supplies the replies,
    // and Meanwhile runs while a question is open.
    TScriptedPrompt Answers;
    std::unique_ptr<DownloadServices> Services;
    std::unique_ptr<TMainForm> Form;

  private:
    static inline std::unique_ptr<TOleSession> Ole;
    TPromptService* OldPrompt = nullptr;
    // The hook in place before SetUp, restored in TearDown.
    TTrayIcon::TShellNotify OldNotify;
};

// The stored place applies at start. Moves are written while the window runs. Maximising marks the
// state but keeps the normal bounds, and the final place is written at termination.
TEST_F(MainDesktopTest, StoredPlaceIsTakenAtStartAndKeptAsItChanges) {
    WriteInteger(Section, "Left", 40);
    WriteInteger(Section, "Top", 50);
    WriteInteger(Section, "Width", 500);
    WriteInteger(Section, "Height", 300);
    Start();
    ASSERT_TRUE(Shown());
    const RECT started = Bounds();
    EXPECT_EQ(started.left, 40);
    EXPECT_EQ(started.top, 50);
    EXPECT_EQ(started.right - started.left, 500);
    EXPECT_EQ(started.bottom - started.top, 300);

    // Moved and resized to 60,70 at 520 by 310; the width is read back at once, before any
    // termination.
    SetWindowPos(Form->Handle(), nullptr, 60, 70, 520, 310, SWP_NOZORDER);
    PumpFor(50);
    EXPECT_EQ(ReadInteger(Section, "Width", 0), 520);
    ShowWindow(Form->Handle(), SW_MAXIMIZE);
    PumpFor(50);
    EXPECT_TRUE(ReadBool(Section, "Maximized", false));
    EXPECT_EQ(ReadInteger(Section, "Width", 0), 520) << "the normal place stays stored";
    ShowWindow(Form->Handle(), SW_RESTORE);
    PumpFor(50);
    EXPECT_FALSE(ReadBool(Section, "Maximized", true));
    // Left, Top and Height are read only after DoBeforeTerminate.
    Form->DoBeforeTerminate();
    EXPECT_EQ(ReadInteger(Section, "Left", 0), 60);
    EXPECT_EQ(ReadInteger(Section, "Top", 0), 70);
    EXPECT_EQ(ReadInteger(Section, "Height", 0), 310);
}

// Two stored places must still give a usable window: a maximised one, and one whose left edge lies
// beyond every screen.
TEST_F(MainDesktopTest, StoredMaximisedOrOffTheScreenPlaceShowsUsably) {
    struct Row {
        const char* Name;
        int Left;
        bool Maximized;
        bool Zoomed;
        int ShownLeft;
    };
    // A ShownLeft of -1 skips the position check. In the second row, the window stored at left
    // 3000 is expected at 1,1.
    const Row rows[] = {
        {"maximised", 40, true, true, -1},
        {"right of every screen", 3000, false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteInteger(Section, "Left", row.Left);
        WriteInteger(Section, "Top", 50);
        WriteInteger(Section, "Width", 500);
        WriteInteger(Section, "Height", 300);
        WriteBool(Section, "Maximized", row.Maximized);
        Start();
        EXPECT_EQ(IsZoomed(Form->Handle()) != 0, row.Zoomed);
        if (row.ShownLeft >= 0) {
            EXPECT_EQ(Bounds().left, row.ShownLeft);
            EXPECT_EQ(Bounds().top, 1);
        }
        // Each row tears down the form and the coordinator so the next Start reads the place
        // afresh.
        Form->DoBeforeTerminate();
        Form.reset();
        delete DownloadSystem;
        DownloadSystem = nullptr;
    }
}

// The status bar sums up the running downloads while they run: the total rate of those
// downloading and the longest time left, whether the window starts normal or maximised.
TEST_F(MainDesktopTest, StatusBarShowsTheTotalRateAndTheLongestTimeLeftOfTheRunningDownloads) {
    // With one part per download, LiveFakes().back() after each add is that download's only part.
    WriteInteger(OptionsSection, "SplitParts", 1);
    // What a panel of the bar shows, without the tabs that align it.
    const auto shown = [this](int Panel) {
        char text[256] = {};
        SendMessageA(Form->StatusBar1->Handle(), SB_GETTEXTA, Panel,
                     reinterpret_cast<LPARAM>(text));
        return Trim(text);
    };
    const struct {
        const char* Name;
        bool Maximized;
    } rows[] = {{"normal", false}, {"maximised", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteBool(Section, "Maximized", row.Maximized);
        Start();
        ASSERT_EQ(IsZoomed(Form->Handle()) != 0, row.Maximized);
        // 1000 kB/s with 10 s left, and 500 kB/s with 30 s left.
        const struct {
            const char* File;
            int64_t PerSecond;
            int64_t Size;
        } files[] = {{"fast.bin", 1024000, 12 * 1024000}, {"slow.bin", 512000, 32 * 512000}};
        std::vector<TFakePartDownloader*> parts;
        for (const auto& file : files) {
            DownloadSystem->AddDownload(std::make_unique<TLocalDownloadinfo>(
                std::make_unique<TUrl>(std::string("http://127.0.0.1:9/files/") + file.File), ""));
            // Runs the fake loop until the new download's part exists, then connects it and
            // answers with the file size.
            Services->Loop->Run();
            parts.push_back(LiveFakes().back());
            parts.back()->Connect();
            parts.back()->Answer(file.Size);
        }
        // Two simulated seconds. Each part receives one second's data, then the fake clock moves
        // 1000 ms and timers fire so the rates are measured.
        for (int second = 0; second < 2; ++second) {
            for (size_t i = 0; i < parts.size(); ++i)
                parts[i]->Data(files[i].PerSecond);
            Services->Loop->Tick += 1000;
            Services->Loop->FireTimers();
            Services->Loop->Run();
        }
        ASSERT_EQ(DownloadSystem->Downloaders.size(), 2u);
        // Gives the form's own message loop time to refresh the bar.
        PumpFor(500);
        // 1000 plus 500 kB/s is shown in panel 3, and the longer of 10 s and 30 s in panel 4.
        EXPECT_EQ(shown(3), "1500.0 kB/s");
        EXPECT_EQ(shown(4), "00:00:30");
        Form->DoBeforeTerminate();
        Form.reset();
        delete DownloadSystem;
        DownloadSystem = nullptr;
    }
}

// The toolbar, the views tree and the drop box come back as they were left, the View
// menu's checks with them, and the list takes the keys.
TEST_F(MainDesktopTest, ViewTogglesAndTheDropBoxComeBackAfterARestart) {
    struct Row {
        const char* Name;
        bool Buttons, Categories, Basket;
    };
    // The rows run in order against one running program, each starting from the previous row's
    // state; the last row returns to the first-start setup.
    const Row rows[] = {
        {"all hidden but the drop box", false, false, true},
        {"toolbar only", true, false, false},
        {"all shown", true, true, true},
        {"as at first", true, true, false},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each Click toggles its item, so an item is clicked only when its check differs from the
        // row.
        if (Form->Buttons1->Checked() != row.Buttons) Form->Buttons1->Click();
        if (Form->Categories2->Checked() != row.Categories) Form->Categories2->Click();
        if (Form->DownloadBasket1->Checked() != row.Basket) Form->DownloadBasket1->Click();
        EXPECT_EQ(Form->Panel_Buttons->Visible(), row.Buttons);
        EXPECT_EQ(Form->TreeView_Categories->Visible(), row.Categories);
        EXPECT_EQ(Form_DragAndDropBox != nullptr, row.Basket);
        Form->DoBeforeTerminate();
        Form.reset();
        delete DownloadSystem;
        DownloadSystem = nullptr;
        // Lets messages for the destroyed windows drain before the next form is created.
        PumpFor(20);

        Start();
        EXPECT_EQ(Form->Buttons1->Checked(), row.Buttons);
        EXPECT_EQ(Form->Panel_Buttons->Visible(), row.Buttons);
        EXPECT_EQ(Form->Categories2->Checked(), row.Categories);
        EXPECT_EQ(Form->TreeView_Categories->Visible(), row.Categories);
        EXPECT_EQ(Form->DownloadBasket1->Checked(), row.Basket);
        EXPECT_EQ(Form_DragAndDropBox && Form_DragAndDropBox->Visible(), row.Basket);
        // After every restart, keyboard focus must be on the download list.
        EXPECT_EQ(GetFocus(), Form->VDT_Downloads->Handle()) << "the list takes the keys";
    }
}

// A first start at the window's own size with a download in the list: the views tree at its
// start-up width, and every title the list shows in full, the sort glyph beside the sort
// column's.
TEST_F(MainDesktopTest, AFirstStartShowsEveryTitleOfTheListInFull) {
    // One paused record is stored before start, so the list opens with one row.
    StoreTestRecord(*Store, "first.bin", StatusPaused);
    Start();
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    ASSERT_EQ(list.RootNodeCount(), 1u);
    // Invalidates and pumps five times, so several paints run before any width is measured.
    for (int i = 0; i < 5; ++i) {
        list.Invalidate();
        PumpFor(40);
    }
    // The views tree must come up at 115 pixels wide.
    EXPECT_EQ(Form->TreeView_Categories->Width(), 115);
    const TVirtualTreeColumns& columns = list.Header().Columns();
    // Every visible column must be at least as wide as its title needs, as measured by
    // ListTitleShownWidth.
    for (const TVirtualTreeColumn* column : columns.GetVisibleColumns())
        EXPECT_GE(column->Width(), ListTitleShownWidth(list, column->Index()))
            << "column " << column->Index();
    EXPECT_LE(columns.TotalWidth(), list.ClientWidth()) << "no column past the list's edge";
    HoldForScreenshot();
}

// The last download ends while the exit question is open: the close that follows it asks
// nothing and ends nothing under the open question, the answer decides, and the download
// that ended is left as it ended.
TEST_F(MainDesktopTest, TheExitQuestionsAnswerDecidesWhenTheLastDownloadEndsMeanwhile) {
    // The end of the last download asks for a close, and with zero retries a failed download ends
    // at once.
    WriteBool(OptionsSection, "AutoCloseAfterDownloads", true);
    WriteInteger(OptionsSection, "RetryTimes", 0);
    struct Row {
        const char* Name;
        int Answer;
        bool Ends;
    };
    const Row rows[] = {{"No keeps the program", IDNO, false}, {"Yes ends it", IDYES, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Start();
        DownloadSystem->AddDownload(std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1:9/files/late.bin"), ""));
        Services->Loop->Run();
        ASSERT_EQ(DownloadSystem->Downloaders.size(), 1u);
        // The single download just added; its status is compared after the question closes.
        TLocalDownloadinfo* info = DownloadSystem->Downloads.FItems.back();
        std::string endedAs;
        Answers.Asked.clear();
        Answers.Answers = {row.Answer};
        // Runs while the exit question is open. It ends the fake part with End(2), lets the
        // coordinator handle that, and records the status the download ended with.
        Answers.Meanwhile = [&] {
            // The server cannot be reached: the download ends as a failure.
            LiveFakes().back()->End(2);
            Services->Loop->Run();
            endedAs = info->Status;
        };
        Form->Exit1->Click();
        Answers.Meanwhile = nullptr;
        MSG quit{};
        // A WM_QUIT is posted only on Yes. Removing it here keeps it from ending later pumps and
        // proves it was posted.
        EXPECT_EQ(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, row.Ends);
        // Exactly one question: the automatic close triggered inside Meanwhile asked nothing of
        // its own.
        ASSERT_EQ(Answers.Asked.size(), 1u);
        EXPECT_EQ(Answers.Asked[0].Text, "Download(s) in progress. Exit anyway?");
        EXPECT_TRUE(DownloadSystem->Downloaders.empty());
        EXPECT_NE(endedAs, StatusDownloading);
        EXPECT_EQ(info->Status, endedAs) << "left as it ended";
        // The window is still shown even after Yes, because the test takes the quit message off
        // the queue instead of letting a loop end.
        EXPECT_TRUE(Shown());
        Form->DoBeforeTerminate();
        Form.reset();
        delete DownloadSystem;
        DownloadSystem = nullptr;
    }
}

// File > Exit, Yes, and the program's end after its loop: the coordinator goes with the main
// window, storing first the records it was to store later.
TEST_F(MainDesktopTest, TheExitFreesTheCoordinatorWithEveryRecordStored) {
    // With one download at a time, the second stays queued behind the first.
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 1);
    Start();
    for (const char* name : {"running.bin", "waiting.bin"})
        DownloadSystem->AddDownload(std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>(std::string("http://127.0.0.1:9/files/") + name), ""));
    Services->Loop->Run();
    TLocalDownloadinfo* waiting = DownloadSystem->Downloads.FItems.back();
    ASSERT_EQ(waiting->Status, StatusQueued);
    // The pause changes the download in memory, while the record read from disk below still says
    // Queued.
    ASSERT_TRUE(DownloadSystem->PauseDownload(*waiting, StatusPaused, StateStopped));
    const std::string base = waiting->TempFileName;
    ASSERT_EQ(TLocalDownloadinfo(nullptr, base).Status, StatusQueued) << "to be stored later";

    Answers.Answers = {IDYES};
    Form->Exit1->Click();
    MSG quit{};
    ASSERT_NE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 0);
    // Stands in for the program's end after its loop: FormDestroy, then the main form is cleared
    // and the form freed.
    Form->FormDestroy();
    SetMainForm(nullptr);
    Form.reset();
    // The coordinator must be freed and nulled with the window, and the paused status must reach
    // the record on disk.
    EXPECT_EQ(DownloadSystem, nullptr) << "the coordinator was left";
    EXPECT_EQ(TLocalDownloadinfo(nullptr, base).Status, StatusPaused);
}

// The program ended while a download's parts were joined (an exit, a kill): after the
// restart its row says "Paused", so Resume and Resume All take it up and join it again.
TEST_F(MainDesktopTest, ADownloadWhoseJoinTheProgramsEndCutOffIsListedPausedAfterTheRestart) {
    // The record says its parts were being joined when the program ended; at start it must read
    // Paused and Stopped.
    StoreTestRecord(*Store, "big600.bin", StatusCombiningFiles);
    Start();
    ASSERT_EQ(DownloadSystem->Downloads.FItems.size(), 1u);
    const TLocalDownloadinfo& info = *DownloadSystem->Downloads.FItems.front();
    EXPECT_EQ(info.Status, StatusPaused);
    EXPECT_EQ(info.State, StateStopped);
    HoldForScreenshot();
}

// The first tray call adds the icon, owned by the tray icon's window, with an icon and an empty
// tip.
TEST_F(MainDesktopTest, MinimisingLeavesOnlyTheTrayIconWhoseClickBringsTheWindowBack) {
    Start();
    ASSERT_FALSE(Tray.empty());
    EXPECT_EQ(Tray.front().Message, DWORD(NIM_ADD));
    EXPECT_NE(Tray.front().Data.hIcon, nullptr);
    EXPECT_EQ(Tray.front().Data.hWnd, Form->TrayIcon1->Handle());
    EXPECT_STREQ(Tray.front().Data.szTip, "") << "the main window's icon shows no tip";
    ASSERT_TRUE(Shown());
    const RECT before = Bounds();

    // Minimising hides the window completely. Tray clicks then alternate: show it at its old
    // bounds in front, hide it, show it again.
    ShowWindow(Form->Handle(), SW_MINIMIZE);
    PumpFor(100);
    EXPECT_FALSE(IsWindowVisible(Form->Handle()));
    ClickTrayIcon();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Bounds().left, before.left);
    EXPECT_EQ(Bounds().right, before.right);
    EXPECT_EQ(GetForegroundWindow(), Form->Handle());
    ClickTrayIcon();
    EXPECT_FALSE(IsWindowVisible(Form->Handle())) << "a click on a shown window sends it away";
    ClickTrayIcon();
    EXPECT_TRUE(Shown());
}

// With MinimizeToTray on, a Close on a minimised window leaves it in the tray, and a Close on a
// shown window hides it there, while the handle stays usable.
TEST_F(MainDesktopTest, WithMinimizeToTrayTheAutomaticCloseLeavesAMinimisedWindowInTheTray) {
    WriteBool(OptionsSection, "MinimizeToTray", true);
    Start();
    ASSERT_TRUE(Shown());
    ShowWindow(Form->Handle(), SW_MINIMIZE);
    PumpFor(100);
    ASSERT_FALSE(IsWindowVisible(Form->Handle()));
    // The close after the last download, as the coordinator asks for it.
    Form->Close();
    PumpFor(100);
    EXPECT_FALSE(IsWindowVisible(Form->Handle())) << "not called back from the tray";
    ClickTrayIcon();
    EXPECT_TRUE(Shown());
    Form->Close();
    PumpFor(100);
    EXPECT_FALSE(IsWindowVisible(Form->Handle())) << "a shown window goes to the tray";
}

TEST_F(MainDesktopTest, StalePartFilesGoOnceTheStartedWindowIsIdle) {
    // A record for LIVE0001 with status Paused, so its part file LIVE0001.0 belongs to a listed
    // download.
    Store->Write("C:\\Partial\\LIVE0001.dat", "[Options]\r\nLocalFileName=C:\\Download\\l.bin\r\n"
                                              "Status=Paused\r\n");
    for (const char* name : {"LIVE0001.0", "ORPHAN01.0", "ORPHAN01.1024", "README", "movie.001"})
        Store->Write(std::string("C:\\Partial\\") + name, "x");
    Start();
    // Waits until the orphan's part is gone; ASSERT stops the test if that never happens within
    // PumpUntil's limit. The live record, its part and the unrelated files must stay.
    ASSERT_TRUE(PumpUntil([&] { return !Store->Exists("C:\\Partial\\ORPHAN01.1024"); }));
    EXPECT_FALSE(Store->Exists("C:\\Partial\\ORPHAN01.0"));
    for (const char* name : {"LIVE0001.dat", "LIVE0001.0", "README", "movie.001"})
        EXPECT_TRUE(Store->Exists(std::string("C:\\Partial\\") + name)) << name;
}

TEST_F(MainDesktopTest, TrayMenusBrowserIntegrationSwitchesItAndTheIconAndFillsEmptyExtensions) {
    Start();
    TMenuItem* item = Form->BrowserIntegration1;
    ASSERT_TRUE(item->Enabled());
    const auto imagePixels = [this](int Index) {
        TIcon icon;
        Form->ImageList_Tray->GetIcon(Index, icon);
        return IconPixels(icon.Handle());
    };
    // The two tray images must differ, or the pixel comparison could not tell which one is shown.
    ASSERT_NE(imagePixels(0), imagePixels(1));
    const struct {
        bool On;
        int Image;
    } steps[] = {{false, 1}, {true, 0}};
    // The first click turns integration off and shows image 1; the second turns it on and shows
    // image 0.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.On);
        // Clearing Tray makes back() this click's call, and the emptied Extensions checks that
        // each click fills in BuiltInExtensions.
        Tray.clear();
        WriteString(OptionsSection, "Extensions", "");
        item->Click();
        EXPECT_EQ(ReadString(OptionsSection, "Extensions", ""), BuiltInExtensions);
        EXPECT_EQ(item->Checked(), step.On);
        // The default is the opposite of the expected value, so a missing key fails the check.
        EXPECT_EQ(ReadBool(OptionsSection, "EnableBrowserIntegration", !step.On), step.On);
        ASSERT_FALSE(Tray.empty());
        EXPECT_EQ(Tray.back().Message, DWORD(NIM_MODIFY));
        EXPECT_EQ(Tray.back().Data.hIcon, Form->TrayIcon1->Icon().Handle());
        EXPECT_EQ(IconPixels(Form->TrayIcon1->Icon().Handle()), imagePixels(step.Image));
    }
}

TEST_F(MainDesktopTest, TheVersionCheckRunsAtStartWhenTheLastIsAWeekOld) {
    // The site is a closed port on this machine: the check fails without a word.
    WriteString(OptionsSection, "UpdateSiteAddress", "http://127.0.0.1:9/");
    WriteBool(OptionsSection, "CheckForUpdates", true);
    // Date() counts days, so today minus 7 is exactly a week ago.
    const int today = static_cast<int>(Date());
    WriteInteger(OptionsSection, "LastCheckedForUpdate", today - 7);
    Start();
    // The date of the check is stored at start, before the check finishes.
    EXPECT_EQ(ReadInteger(OptionsSection, "LastCheckedForUpdate", 0), today);
    ASSERT_NE(VersionChecker, nullptr);
    // Waits up to 30000 ms for the failed check to finish, then expects no question to have been
    // asked.
    EXPECT_TRUE(PumpUntil([] { return !VersionChecker->Busy(); }, 30000));
    EXPECT_TRUE(Answers.Asked.empty());
}

TEST_F(MainDesktopTest, DroppedUrlOfAFileBecomesADownload) {
    Start();
    struct Row {
        const char* Url;
        bool Added;
    };
    // URLs naming a file over http or ftp become downloads, while a bare site root and a file: URL
    // do not.
    const Row rows[] = {
        {"http://127.0.0.1:9/files/dropped.zip", true},
        {"ftp://127.0.0.1:9/pub/dropped.iso", true},
        {"http://127.0.0.1:9/", false},
        {"file:///C:/windows/notepad.exe", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Url);
        const auto before = Urls().size();
        TComPtr<TDataObject> data = UrlData(row.Url);
        // A point inside the download list, in screen coordinates as OLE passes it.
        const POINT screen = Form->VDT_Downloads->ClientToScreen({40, 40});
        DWORD effect = DROPEFFECT_LINK;
        // DragEnter comes before Drop, as OLE calls them. The effect is an in-out value, so it is
        // reset to LINK before Drop.
        Form->DropURLTarget1->DragEnter(data.Get(), 0, {screen.x, screen.y}, &effect);
        effect = DROPEFFECT_LINK;
        Form->DropURLTarget1->Drop(data.Get(), 0, {screen.x, screen.y}, &effect);
        PumpFor(20);
        const auto urls = Urls();
        EXPECT_EQ(urls.size(), before + (row.Added ? 1 : 0));
        if (row.Added && !urls.empty()) {
            EXPECT_EQ(urls.back(), row.Url);
        }
    }
}

TEST_F(MainDesktopTest, UrlDraggedWithTheMouseOntoTheListIsAdded) {
    Start();
    // A borderless window away from the main form serves as the drag source; a mouse-down on it
    // starts the OLE drag.
    auto source = std::make_unique<TForm>(nullptr);
    source->SetBorderStyle(TFormBorderStyle::bsNone);
    source->SetBounds(700, 100, 200, 150);
    source->Show();
    TComPtr<TDataObject> data = UrlData("http://127.0.0.1:9/files/dragged.zip");
    // E_PENDING marks that DoOleDrag has not returned yet, which DragWithMouse uses as its stop
    // condition.
    HRESULT result = E_PENDING;
    DWORD effect = DROPEFFECT_NONE;
    source->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int, int) {
        auto dropSource = MakeCom<TDropSource>();
        result = DoOleDrag(data.Get(), dropSource.Get(), DROPEFFECT_COPY | DROPEFFECT_LINK, effect);
    };
    PumpFor(100);
    DragWithMouse(source->ClientToScreen({100, 75}), Form->VDT_Downloads->ClientToScreen({60, 60}),
                  [&] { return result != E_PENDING; });
    // The drop must be accepted as a link and add exactly the dragged URL.
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(Urls(), std::vector<std::string>{"http://127.0.0.1:9/files/dragged.zip"});
}

// Without a dial-up connection, Hang Up only explains itself and changes nothing. With dial-up,
// the large and small buttons toggle the same setting and the status panel, and no further
// question is asked.
TEST_F(MainDesktopTest, HangUpTogglesOnlyWithADialUpConnection) {
    Start();
    TSpeedButton* large = Form->LargeButtons[btHangUp];
    TSpeedButton* small = Form->SmallButtons[btHangUp];
    ASSERT_TRUE(large->Enabled());
    large->Click();
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text,
              "This feature is only available for non permanent connections.\rYou can change "
              "you connection in the options section.");
    EXPECT_FALSE(ReadBool(OptionsSection, "DisconnectAfterDownload", false));

    WriteBool(OptionsSection, "ConnectUsingDialUp", true);
    large->Click();
    EXPECT_TRUE(ReadBool(OptionsSection, "DisconnectAfterDownload", false));
    // Panel 1 reports the new state after each toggle.
    EXPECT_EQ(Form->StatusBar1->Panels(1).Text, "Hang Up Enabled");
    small->Click();
    EXPECT_FALSE(ReadBool(OptionsSection, "DisconnectAfterDownload", true));
    EXPECT_EQ(Form->StatusBar1->Panels(1).Text, "Hang Up Disabled");
    EXPECT_EQ(Answers.Asked.size(), 1u);
}

} // namespace
