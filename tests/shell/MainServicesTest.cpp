// The main window's background services under Wine: what they hand to the coordinator, and
// the options dialog's OK acting on them at once (the dialog answered from a timer inside
// its modal loop).
#include "shell/mainServices.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "gui/Bars.h"
#include "gui/Clipboard.h"
#include "gui/Edit.h"
#include "gui/Prompt.h"
#include "runtime/WinApi.h"
#include "shell/Configuration.h"
#include "shell/MonitorClipboard.h"
#include "shell/Scheduler.h"
#include "shell/main.h"
#include "tests/shell/ScriptedDownloadsFixture.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A click on the box as the mouse gives it: toggled, and its click handler runs.
void Click(TCheckBox* Box) {
    // Sent rather than posted, so the click and its handler have finished before the next line
    // runs; within one answer the boxes therefore change one after the other, each seeing the
    // state the last left.
    SendMessageA(Box->Handle(), BM_CLICK, 0, 0);
}

// What the timer does with the options window once it is shown.
std::function<void(TForm_Configuration&)> AnswerOptions;
// Cleared by AnswerOptionsSoon and set only by the timer callback, so a test can assert after
// ShowOptions returns that its answer really ran on this visit and not on an earlier one.
bool Answered = false;

// Callback for EnumThreadWindows: returning FALSE stops the walk at the first visible options form
// and stores it through the pointer passed in Found; TRUE goes on to the next window.
BOOL CALLBACK FindOptionsWindow(HWND Window, LPARAM Found) {
    // The dynamic_cast gives null for a control of any other type, and for a null pointer, so only
    // an options form passes; a created but still hidden one is passed over until it is shown.
    if (auto* form = dynamic_cast<TForm_Configuration*>(TWinControl::FromHandle(Window));
        form && IsWindowVisible(Window)) {
        *reinterpret_cast<TForm_Configuration**>(Found) = form;
        return FALSE;
    }
    return TRUE;
}

// Looks for this thread's options window every 100 ms and answers it once.
void AnswerOptionsSoon() {
    // Reset here so that a true left from the previous visit in the same test cannot satisfy the
    // next ASSERT_TRUE(Answered).
    Answered = false;
    // A thread timer with no window: its WM_TIMER is dispatched by whatever message loop runs on
    // this thread, here the dialog's modal loop, so the callback runs while ShowOptions is still
    // blocked.
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR Id, DWORD) {
        TForm_Configuration* form = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindOptionsWindow, reinterpret_cast<LPARAM>(&form));
        // Not shown yet: the timer stays and looks again 100 ms later.
        if (!form) return;
        // Killed before the answer runs, so that if messages are dispatched during the answer a
        // later tick cannot answer the same dialog a second time.
        KillTimer(nullptr, Id);
        Answered = true;
        AnswerOptions(*form);
    });
}

// Services started over scripted downloads with clipboard monitoring on and tray icons, schedule
// and browser integration off; message boxes are answered from Answers.
class MainServicesTest : public ScriptedDownloadsFixture {
  protected:
    // The options are written before StartSystem and StartServices so that both read them as they
    // start; the form exists before StartServices, which takes it.
    void SetUp() override {
        ScriptedDownloadsFixture::SetUp();
        // The prompt service in place before is kept and put back in TearDown.
        OldPrompt = SetPrompt(&Answers);
        WriteBool(OptionsSection, "MonitorClipboard", true);
        WriteBool(OptionsSection, "ShowSystemTrayIcons", false);
        WriteBool(OptionsSection, "UseSchedule", false);
        WriteBool(OptionsSection, "EnableBrowserIntegration", false);
        StartSystem();
        // The process's coordinator is this fixture's System for the whole test.
        DownloadSystem = System.get();
        Form = std::make_unique<TMainForm>(nullptr);
        StartServices(*Form);
    }
    // Reverse of SetUp: services stop while the form they were started on still exists, and the
    // global coordinator pointer is cleared before the fixture's TearDown.
    void TearDown() override {
        StopServices(*Form);
        Form.reset();
        DownloadSystem = nullptr;
        SetPrompt(OldPrompt);
        ScriptedDownloadsFixture::TearDown();
    }

    // Queue of scripted answers to message boxes, and a record of what was asked.
    TScriptedPrompt Answers;
    TPromptService* OldPrompt = nullptr;
    std::unique_ptr<TMainForm> Form;
};

// A copied address whose extension is listed is taken from the clipboard and becomes the
// coordinator's only record.
TEST_F(MainServicesTest, ACopiedUrlBecomesARecordOfTheCoordinator) {
    // Only "zip" is stored, and the copied address ends in .zip.
    WriteString(OptionsSection, "Extensions", "zip");
    // The tick count makes each run copy a text that differs from any left on the clipboard by an
    // earlier run.
    const std::string url =
        "http://127.0.0.1:8080/pub/copied" + std::to_string(GetTickCount64()) + ".zip";
    ASSERT_TRUE(Clipboard().SetAsText(url));
    // The monitor's check is called directly instead of waiting for its timer; the loop then runs
    // the work left for it before the records are counted.
    ClipboardMonitor->OnTimer();
    Services->Loop->Run();
    ASSERT_EQ(System->Downloads.Count(), 1);
    EXPECT_EQ(System->Downloads.FItems[0]->Url->FUrl, url);
}

TEST_F(MainServicesTest, OkSwitchesTheClipboardMonitorTrayIconsAndScheduleAtOnce) {
    // Start state as SetUp stored it: monitoring on, no tray icons, schedule off.
    ASSERT_NE(ClipboardMonitor, nullptr);
    ASSERT_NE(Scheduler, nullptr);
    EXPECT_TRUE(ClipboardMonitor->Enabled());
    EXPECT_EQ(SystemTrayProgress, nullptr);
    EXPECT_TRUE(Scheduler->Disabled);

    // Opened on the scheduler's page.
    WriteInteger(OptionsSection, "Options_SelectedItem", 5);
    // Each click flips one option from its start state; the schedule panel is expected to be
    // showing once the use-schedule box is ticked on that page.
    AnswerOptions = [](TForm_Configuration& Options) {
        Click(Options.CheckBox_MonitorClipboard);
        Click(Options.CheckBox_TrayIcons);
        Click(Options.CheckBox_UseSchedule);
        EXPECT_TRUE(Options.Panel_Schedule->Visible());
        HoldForScreenshot();
        // OK ends the modal loop, so ShowOptions returns right after this answer.
        Options.SpeedButton_OK->Click();
    };
    AnswerOptionsSoon();
    // Blocks in the dialog's modal loop until the timer's answer closes it.
    Form->ShowOptions();
    ASSERT_TRUE(Answered);
    // All three changes are in force as soon as ShowOptions returns, with no restart.
    EXPECT_FALSE(ClipboardMonitor->Enabled());
    EXPECT_NE(SystemTrayProgress, nullptr);
    EXPECT_FALSE(Scheduler->Disabled);

    // Cancel applies nothing.
    AnswerOptions = [](TForm_Configuration& Options) {
        // The tray box is unticked, which with OK would remove the icons.
        Click(Options.CheckBox_TrayIcons);
        Options.SpeedButton_Cancel->Click();
    };
    AnswerOptionsSoon();
    Form->ShowOptions();
    ASSERT_TRUE(Answered);
    // The icons made on the first visit are still there.
    EXPECT_NE(SystemTrayProgress, nullptr);

    // Off again in a second visit: the icons' owner goes.
    AnswerOptions = [](TForm_Configuration& Options) {
        // The two boxes flip back; the schedule is left on.
        Click(Options.CheckBox_TrayIcons);
        Click(Options.CheckBox_MonitorClipboard);
        Options.SpeedButton_OK->Click();
    };
    AnswerOptionsSoon();
    Form->ShowOptions();
    ASSERT_TRUE(Answered);
    // With tray icons off, the object that showed them is gone and the pointer is null again.
    EXPECT_EQ(SystemTrayProgress, nullptr);
    // Monitoring is back on after being off since the first visit.
    EXPECT_TRUE(ClipboardMonitor->Enabled());
}

// The queue goes on by itself only when a download ends, pauses or fails: a limit raised in the
// options fills its new places without waiting for that.
TEST_F(MainServicesTest, OkWithARaisedLimitStartsQueuedDownloadsAtOnce) {
    // Stored before the records are added, so only the first of them starts.
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 1);
    std::vector<TLocalDownloadinfo*> records;
    for (int i = 0; i < 4; ++i)
        records.push_back(Add("raised" + std::to_string(i) + ".bin"));
    // One running and three queued behind it.
    ASSERT_EQ(System->NumberOfDownloading(), 1);
    AnswerOptions = [](TForm_Configuration& Options) {
        // Text typed into the limit's edit box as a user would; OK reads it from there.
        Options.Edit_MaxDownloads->SetText("3");
        Options.SpeedButton_OK->Click();
    };
    AnswerOptionsSoon();
    Form->ShowOptions();
    ASSERT_TRUE(Answered);
    // The limit of 3 is filled at once: two more records start without any download ending.
    EXPECT_EQ(System->NumberOfDownloading(), 3);
    // The places go in the order the records were added: the third starts, the fourth still waits.
    EXPECT_NE(records[2]->Status, StatusQueued);
    EXPECT_EQ(records[3]->Status, StatusQueued);
}

TEST_F(MainServicesTest, OkWithTheExtensionsEmptiedStoresTheDefaultsAtOnce) {
    // The defaults are pinned to a known value so the stored text can be compared exactly.
    DefaultExtensions = BuiltInExtensions;
    AnswerOptions = [](TForm_Configuration& Options) {
        // An emptied list of extensions: OK is expected to store the defaults, not an empty text.
        Options.Memo_Extensions->SetText("");
        Options.SpeedButton_OK->Click();
    };
    AnswerOptionsSoon();
    Form->ShowOptions();
    ASSERT_TRUE(Answered);
    EXPECT_EQ(ReadString(OptionsSection, "Extensions", ""), BuiltInExtensions);
}

TEST_F(MainServicesTest, TheStatusBarsSchedulerPanelSwitchesTheScheduleAtOnce) {
    TStatusBar& bar = *Form->StatusBar1;
    Form->UpdateStatusBar();
    // x starts one pixel into the first panel and gains each earlier panel's width; with panels
    // 200 and 60 wide before the scheduler's, the click lands at 1 + 200 + 60 = 261, just inside
    // it.
    int panel = 0, x = 1;
    for (; panel < bar.PanelCount() && bar.Panels(panel).Text != "Scheduler Disabled"; ++panel)
        x += bar.Panels(panel).Width;
    // The panel was found by its text.
    ASSERT_LT(panel, bar.PanelCount());
    ASSERT_TRUE(Scheduler->Disabled);

    // One click on the panel switches the schedule on: stored, applied to the scheduler and shown
    // in the panel's text.
    Form->StatusBarClick(x);
    EXPECT_TRUE(ReadBool(OptionsSection, "UseSchedule", false));
    EXPECT_FALSE(Scheduler->Disabled);
    EXPECT_EQ(bar.Panels(panel).Text, "Scheduler Enabled");

    // A second click at the same place switches it back.
    Form->StatusBarClick(x);
    EXPECT_TRUE(Scheduler->Disabled);
    EXPECT_EQ(bar.Panels(panel).Text, "Scheduler Disabled");
}

} // namespace
