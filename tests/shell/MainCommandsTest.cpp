// The main window's Downloads and tray commands on its list's records, run from their menu
// items and buttons, with scripted downloads and message boxes.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/RegistryBackend.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"
#include "gui/Bitmap.h"
#include "gui/ListControls.h"
#include "runtime/Files.h"
#include "runtime/Timer.h"
#include "shell/AddCategory.h"
#include "shell/Configuration.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/shell/ShellFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs Work once on the visible form of the window class, from a 100 ms timer.
template <class TDialog>
std::unique_ptr<TTimer> WhenShown(const char* ClassName, std::function<void(TDialog&)> Work) {
    // The timer fires inside the dialog's modal loop, so Work runs while the dialog is showing.
    // The caller must keep the returned timer alive until that loop ends.
    auto timer = std::make_unique<TTimer>();
    timer->SetInterval(100);
    timer->OnTimer = [ClassName, work = std::move(Work)](TTimer* Sender) {
        // FindWindowA looks at top-level windows by class only. FromHandle and the cast return
        // null while the window does not exist yet or is of another type.
        HWND window = FindWindowA(ClassName, nullptr);
        auto* dialog = dynamic_cast<TDialog*>(TWinControl::FromHandle(window));
        if (!dialog || !dialog->Visible()) return;
        // Disabled before Work runs, so Work happens at most once even if it pumps messages and
        // this timer fires again.
        Sender->SetEnabled(false);
        work(*dialog);
    };
    timer->SetEnabled(true);
    return timer;
}

// The options window: the language chosen by its name, then OK.
std::unique_ptr<TTimer> ChooseLanguageWhenOptionsOpen(const std::string& Language) {
    return WhenShown<TForm_Configuration>("TForm_Configuration",
                                          [Language](TForm_Configuration& Dialog) {
                                              // The language is picked by its display text. The
                                              // change handler is then called directly, before OK.
                                              TComboBox& combo = *Dialog.ComboBox_Language;
                                              combo.SetItemIndex(combo.Items().IndexOf(Language));
                                              Dialog.LanguageChange();
                                              Dialog.SpeedButton_OKClick();
                                          });
}

// The category window: a name, extensions and a folder, then OK.
std::unique_ptr<TTimer> FillCategoryWhenItOpens(const std::string& Name,
                                                const std::string& Extensions,
                                                const std::string& Folder) {
    // Captured by value, because the lambda outlives this call.
    return WhenShown<TForm_AddCategory>("TForm_AddCategory", [=](TForm_AddCategory& Dialog) {
        Dialog.Edit_Name->SetText(Name);
        Dialog.Edit_Extensions->SetText(Extensions);
        Dialog.Edit_Folder->SetText(Folder);
        Dialog.SpeedButton_OK->Click();
    });
}

class MainCommandsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The system actions are swapped for a recording fake, and Actions keeps a raw pointer to
        // it for checks. The previous actions are restored at the end of TearDown.
        auto actions = std::make_unique<TRecordingSystemActions>();
        Actions = actions.get();
        OldActions = SetSystemActions(std::move(actions));
    }
    void TearDown() override {
        // Tests change these globals: CategoryList may point to a list on a test's stack, and
        // Translator is deleted and reset to null.
        ShutdownAfterDownloads = false;
        CategoryList = nullptr;
        delete std::exchange(Translator, nullptr);
        MainWindowTest::TearDown();
        SetSystemActions(std::move(OldActions));
    }

    // Looks the record up through its list row, so it is null for a record not shown in the
    // current view.
    TLocalDownloadinfo* Record(const std::string& Name) {
        PVirtualNode row = RowOf(Name);
        return row ? Form->DownloadList->Row(row)->LDI : nullptr;
    }
    bool Listed(const std::string& Name) {
        // Looks through every record the system holds, whatever view is shown, matching on the
        // file name only.
        for (TLocalDownloadinfo* info : System->Downloads.FItems)
            if (ExtractFileName(info->LocalFileName) == Name) return true;
        return false;
    }
    TDownloader* Running(const std::string& Name) {
        TLocalDownloadinfo* info = Record(Name);
        return info ? System->AssociatedDownloader(*info) : nullptr;
    }
    // Selects the rows and focuses the first, as clicks with Ctrl would.
    void Select(const std::vector<std::string>& Names) {
        TVirtualDrawTree& list = *Form->VDT_Downloads;
        list.ClearSelection();
        for (const std::string& name : Names)
            list.SetSelected(RowOf(name), true);
        list.SetFocusedNode(RowOf(Names.front()));
    }
    // A stored record queued again by hand: stored queued records come back paused.
    void Queue(const std::string& Name) {
        // Both the status and the state are set, because each is checked separately.
        Record(Name)->SetStatus(StatusQueued);
        Record(Name)->State = StateQueuedByLimit;
    }
    // A new download of the file from the loopback server, asking for its size.
    TLocalDownloadinfo* Add(const std::string& Name) {
        auto info = std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1:8080/" + Name), "");
        TLocalDownloadinfo* added = info.get();
        System->AddDownload(std::move(info));
        Services->Loop->Run();
        return added;
    }
    // A new download that receives its first bytes; from a server without ranges when
    // Ranges is off, so it cannot be resumed.
    TLocalDownloadinfo* Download(const std::string& Name, bool Ranges = true) {
        TLocalDownloadinfo* added = Add(Name);
        // The part downloader just created is the last live fake. With Answer, 1 << 20 is a size
        // of 1048576 bytes.
        TFakePartDownloader* part = LiveFakes().back();
        part->Connect();
        part->Answer(1 << 20, Ranges);
        part->Data(1000);
        // The fake clock moves 2000 ms and the due timers fire, so the loop's periodic work runs
        // over the received data.
        Services->Loop->Tick += 2000;
        Services->Loop->FireTimers();
        Services->Loop->Run();
        return added;
    }

    // A new download whose server cannot be reached.
    TLocalDownloadinfo* Refused(const std::string& Name) {
        TLocalDownloadinfo* added = Add(Name);
        // The part ends with code 2. The next line runs the loop, so the failure is handled before
        // this returns.
        LiveFakes().back()->End(2);
        Services->Loop->Run();
        return added;
    }

    // Owned by the system actions once SetUp has run. It is valid until TearDown swaps the old
    // actions back.
    TRecordingSystemActions* Actions = nullptr;
    // Joins nothing, and ends a join when told; it outlives the coordinators.
    TRecordingLinks Joins;

  private:
    std::unique_ptr<TSystemActions> OldActions;
};

using TCommand = std::function<void(TMainForm&)>;

TEST_F(MainCommandsTest, PauseAndScheduleLeaveDoneRowsAndStopTheOthers) {
    struct Row {
        const char* Name;
        TCommand Command;
        std::string Status;
        uint8_t State;
    };
    // Each row pairs a command with the status and state expected on every selected row that has
    // not finished.
    const Row rows[] = {
        {"Downloads > Pause", [](TMainForm& F) { F.Pause1->Click(); }, StatusPaused, StateStopped},
        {"the list's Pause", [](TMainForm& F) { F.Pause2->Click(); }, StatusPaused, StateStopped},
        {"the Pause button", [](TMainForm& F) { F.LargeButtons[btPause]->Click(); }, StatusPaused,
         StateStopped},
        {"Downloads > Schedule", [](TMainForm& F) { F.ScheduleDownload1->Click(); },
         StatusScheduled, StateScheduled},
        {"the list's Schedule", [](TMainForm& F) { F.ScheduleDownload2->Click(); }, StatusScheduled,
         StateScheduled},
    };
    StoreRecord("d.bin", StatusPaused);
    StartDownloads();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row starts from the same state: the previous row changed d.bin and b.bin, so they
        // are queued and paused again.
        Queue("d.bin");
        Record("b.bin")->SetStatus(StatusPaused);
        Select({"b.bin", "a.zip", "c.bin", "d.bin"});
        row.Command(*Form);
        EXPECT_TRUE(Answers.Asked.empty());
        EXPECT_EQ(Record("a.zip")->Status, StatusDone) << "a finished download stays done";
        EXPECT_EQ(Record("a.zip")->State, StateDone);
        for (const char* name : {"b.bin", "c.bin", "d.bin"}) {
            EXPECT_EQ(Record(name)->Status, row.Status) << name;
            EXPECT_EQ(Record(name)->State, row.State) << name;
            // The list row shows the new status too, not only the record.
            EXPECT_EQ(Form->DownloadList->Row(RowOf(name))->Status, row.Status) << "its row";
        }
    }
}

TEST_F(MainCommandsTest, PausingADownloadThatCannotResumeAsksFirst) {
    struct Row {
        const char* Name;
        TCommand Command;
        std::string Question;
        int Answer;
        std::string Status;
    };
    const std::string pause =
        "Resume is not supported for the file(s) you have selected. Pause anyway?";
    const std::string schedule =
        "Resume is not supported for the file(s) you have selected. Schedule anyway?";
    const Row rows[] = {
        {"pause, no", [](TMainForm& F) { F.Pause1->Click(); }, pause, IDNO, StatusDownloading},
        {"pause, yes", [](TMainForm& F) { F.Pause1->Click(); }, pause, IDYES, StatusPaused},
        {"schedule, no", [](TMainForm& F) { F.ScheduleDownload1->Click(); }, schedule, IDNO,
         StatusDownloading},
        {"schedule, yes", [](TMainForm& F) { F.ScheduleDownload1->Click(); }, schedule, IDYES,
         StatusScheduled},
    };
    StartDownloads();
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row gets a fresh name, because earlier rows leave their download running or paused.
        const std::string name = "whole" + std::to_string(++n) + ".bin";
        // A server without ranges gives FResume ResumeNo, which is what makes the command ask
        // first.
        TLocalDownloadinfo* info = Download(name, false);
        ASSERT_NE(Running(name), nullptr);
        ASSERT_EQ(Running(name)->FResume, ResumeNo);
        ASSERT_EQ(info->Status, StatusDownloading);
        Select({name, "b.bin"});
        Answers.Asked.clear();
        Answers.Answers.push_back(row.Answer);
        row.Command(*Form);
        ASSERT_EQ(Answers.Asked.size(), 1u) << "once for the whole selection";
        EXPECT_EQ(Answers.Asked[0].Text, row.Question);
        EXPECT_EQ(info->Status, row.Status);
        EXPECT_EQ(Running(name) != nullptr, row.Answer == IDNO);
        // With No, b.bin keeps its paused status. With Yes, it takes the same status as the
        // download that cannot resume.
        EXPECT_EQ(Record("b.bin")->Status, row.Answer == IDNO ? StatusPaused : row.Status)
            << "No leaves the whole selection";
    }
}

TEST_F(MainCommandsTest, ResumeDuringARetryCountdownRestartsAtOnce) {
    // A 30-second delay keeps the retry countdown pending when the command runs.
    WriteInteger(OptionsSection, "RetryDelay", 30);
    StartDownloads();
    TLocalDownloadinfo* info = Refused("flaky.bin");
    ASSERT_TRUE(info->RetryTimer) << "counting down to the next try";
    TFakePartDownloader* part = LiveFakes().back();
    const int gets = part->Gets;
    Select({"flaky.bin"});
    Form->Resume1->Click();
    Services->Loop->Run();
    EXPECT_FALSE(info->RetryTimer);
    // One is added when the last fake is a new one, so the check holds whether the old part asks
    // again or a new part takes over.
    EXPECT_GT(LiveFakes().back()->Gets + static_cast<int>(LiveFakes().back() != part), gets)
        << "asked for again now";
    EXPECT_NE(Running("flaky.bin"), nullptr);
}

TEST_F(MainCommandsTest, PauseAllStopsScheduledQueuedAndRunningDownloads) {
    StoreRecord("d.bin", StatusPaused);
    StartDownloads();
    // Started first: a new download waits behind a queued one.
    Download("e.bin");
    // Queued after e.bin has started, so e.bin is running when Pause All runs.
    Queue("d.bin");
    ASSERT_NE(Running("e.bin"), nullptr);
    Form->PauseAll1->Click();
    for (const char* name : {"b.bin", "c.bin", "d.bin", "e.bin"}) {
        EXPECT_EQ(Record(name)->Status, StatusPaused) << name;
        EXPECT_EQ(Record(name)->State, StateStopped) << name;
    }
    EXPECT_EQ(Running("e.bin"), nullptr);
    EXPECT_EQ(Record("a.zip")->Status, StatusDone);
    EXPECT_TRUE(Answers.Asked.empty());
}

TEST_F(MainCommandsTest, ResumeAllStartsEveryPausedDownloadOnly) {
    StoreRecord("d.bin", StatusPaused);
    StartDownloads();
    Form->ResumeAll1->Click();
    Services->Loop->Run();
    EXPECT_NE(Running("b.bin"), nullptr);
    EXPECT_NE(Running("d.bin"), nullptr);
    // Resume All starts paused records only. A scheduled or finished one stays without a
    // downloader.
    EXPECT_EQ(Running("c.bin"), nullptr) << "scheduled";
    EXPECT_EQ(Running("a.zip"), nullptr) << "done";
}

// A download stopped by a failure waits as a paused one: one whose join could not write the
// file, one whose server refused it for good, and one an older program stored with an empty
// status. Resume All takes each up, and the first two store "Paused", so a restart lists them
// paused too.
TEST_F(MainCommandsTest, ResumeAllTakesUpDownloadsAFailureStopped) {
    // No retries, so a failure stops a download for good at once. A limit of 10 keeps every
    // download here out of the queue.
    WriteInteger(OptionsSection, "RetryTimes", 0);
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 10);
    {
        TLocalDownloadinfo old(std::make_unique<TUrl>("http://127.0.0.1:8080/old.bin"), "");
        old.LocalFileName = "C:\\Download\\old.bin";
        old.SetStatus(StatusPaused);
        old.SaveToDatFile();
        // The record is stored as paused first. Then its "Status=Paused" line is rewritten to an
        // empty status. The assert makes sure the line is there to replace.
        std::string text = Store->Read(old.DatFileName()).value_or("");
        const std::string paused = "Status=Paused";
        ASSERT_NE(text.find(paused), std::string::npos);
        text.replace(text.find(paused), paused.size(), "Status=");
        Store->Write(old.DatFileName(), text);
    }
    // Joins are recorded, so EndCombining can end this one with a write failure.
    Combiner = &Joins;
    StartDownloads();
    EXPECT_EQ(Record("old.bin")->Status, StatusPaused);

    Add("joined.bin");
    TFakePartDownloader* part = LiveFakes().back();
    part->Connect();
    part->Answer(1000);
    part->Data(1000);
    part->End();
    Services->Loop->Run();
    ASSERT_EQ(Joins.Combining.size(), 1u);
    Joins.EndCombining(false, WriteFailureStatus("Disk full."));
    Add("busy.bin");
    LiveFakes().back()->Connect();
    // A 503 answer, with RetryTimes 0, stops busy.bin for good.
    LiveFakes().back()->Answer(1000, true, 503);
    Services->Loop->Run();

    const struct {
        const char* Name;
        std::string Shown; // the row's status before the resume
    } rows[] = {
        {"joined.bin", WriteFailureStatus("Disk full.")},
        {"busy.bin", "Reason 503"},
        {"old.bin", StatusPaused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TLocalDownloadinfo* info = Record(row.Name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Status, row.Shown);
        EXPECT_EQ(Running(row.Name), nullptr);
        // Built from the temp file name with no URL, so the record is read back from what was
        // stored.
        const TLocalDownloadinfo stored(nullptr, info->TempFileName);
        EXPECT_EQ(stored.Status, StatusPaused) << "what a restart lists";
        EXPECT_EQ(stored.State, StateStopped);
    }
    Form->ResumeAll1->Click();
    Services->Loop->Run();
    for (const auto& row : rows)
        EXPECT_NE(Running(row.Name), nullptr) << row.Name;
    EXPECT_EQ(Joins.Combining.size(), 1u) << "the whole file is joined again";
}

// Many paused records between done ones: Resume All starts as many as the limit allows in
// list order and queues the rest, asking nothing of their servers and storing them from the
// loop's timer; the queue drains in list order, from the timer, as running downloads are
// paused or fail for good; Pause All stops every one.
TEST_F(MainCommandsTest, ResumeAllQueuesInListOrderAndTheQueueDrainsInIt) {
    // Forty paused records alternate with done ones. A limit of 3 with no retries makes the
    // queue's order easy to check.
    constexpr int PausedCount = 40;
    constexpr int Limit = 3;
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", Limit);
    WriteInteger(OptionsSection, "RetryTimes", 0);
    for (int i = 0; i < PausedCount; ++i) {
        StoreRecord("p" + std::to_string(i) + ".bin", StatusPaused);
        StoreRecord("d" + std::to_string(i) + ".zip", StatusDone);
    }
    StartDownloads(false);
    std::vector<TLocalDownloadinfo*> paused;
    for (TLocalDownloadinfo* info : System->Downloads.FItems)
        if (info->Status == StatusPaused) paused.push_back(info);
    ASSERT_EQ(paused.size(), static_cast<size_t>(PausedCount));
    const auto name = [](const TLocalDownloadinfo* Info) {
        return ExtractFileName(Info->LocalFileName);
    };
    const auto stored = [](const TLocalDownloadinfo* Info) {
        return TLocalDownloadinfo(nullptr, Info->TempFileName).Status;
    };
    // The records before First have stopped; the next Limit run, the rest wait in the queue.
    const auto expectQueue = [&](size_t First) {
        for (size_t i = First; i < paused.size(); ++i) {
            TLocalDownloadinfo& info = *paused[i];
            SCOPED_TRACE(name(&info));
            if (i < First + Limit) {
                EXPECT_NE(System->AssociatedDownloader(info), nullptr) << "its turn";
                continue;
            }
            EXPECT_EQ(System->AssociatedDownloader(info), nullptr);
            EXPECT_EQ(info.Status, StatusQueued);
            EXPECT_EQ(info.State, StateQueuedByLimit);
            EXPECT_EQ(Form->DownloadList->Row(RowOf(name(&info)))->Status, StatusQueued);
            EXPECT_EQ(stored(&info), StatusQueued) << "saved";
        }
    };
    // The timers' turns: the queue goes on, records waiting to be stored are stored.
    const auto settle = [&] {
        for (size_t i = 0; i < paused.size(); ++i) {
            Services->Loop->FireTimers();
            Services->Loop->Run();
        }
    };
    const auto running = [&](size_t Index) {
        TDownloader* downloader = System->AssociatedDownloader(*paused[Index]);
        // The fake part downloader in slot 0 of the record's downloader, or null when it is not
        // running.
        TPartDownloadSlot* slot = downloader ? downloader->FSlots.GetSlot(0) : nullptr;
        return slot ? dynamic_cast<TFakePartDownloader*>(slot->FPartDownloader.get()) : nullptr;
    };

    Form->ResumeAll1->Click();
    // Right after the click, the records past the first three still read as Paused from the store.
    for (size_t i = Limit; i < paused.size(); ++i)
        EXPECT_EQ(stored(paused[i]), StatusPaused) << "stored later, read the same till then";
    settle();
    expectQueue(0);
    const auto firstTurn = [&](const std::string& Url) {
        return std::any_of(paused.begin(), paused.begin() + Limit,
                           [&](const TLocalDownloadinfo* Info) { return Info->Url->FUrl == Url; });
    };
    // Every URL any fake asked for belongs to one of the first three records, so no queued record
    // contacted its server.
    for (const TFakePartDownloader* part : LiveFakes())
        for (const std::string& url : part->Urls)
            EXPECT_TRUE(firstTurn(url)) << url << ": a queued record asked its server";
    Services->Loop->Run();
    ASSERT_NE(running(Limit - 1), nullptr);
    EXPECT_GT(running(Limit - 1)->Gets, 0) << "a record started from the queue asks its server";

    Select({name(paused[0])});
    // Pausing paused[0] frees a slot, and paused[Limit] starts from the queue on the next timer
    // turn.
    Form->Pause1->Click();
    settle();
    EXPECT_EQ(paused[0]->Status, StatusPaused);
    expectQueue(1);
    ASSERT_NE(running(Limit), nullptr) << "started when its turn came";
    EXPECT_GT(running(Limit)->Gets, 0);

    // With no retries, this failure ends paused[1] for good and lets the next queued record start.
    running(1)->End(2);
    settle();
    EXPECT_EQ(paused[1]->State, StateFailed);
    expectQueue(2);

    Form->PauseAll1->Click();
    settle();
    for (TLocalDownloadinfo* info : paused) {
        // paused[1] has already failed, so Pause All leaves it as it is.
        if (info == paused[1]) continue;
        SCOPED_TRACE(name(info));
        EXPECT_EQ(info->Status, StatusPaused);
        EXPECT_EQ(info->State, StateStopped);
        EXPECT_EQ(System->AssociatedDownloader(*info), nullptr);
        EXPECT_EQ(stored(info), StatusPaused) << "saved";
    }
}

TEST_F(MainCommandsTest, DeleteAllDeletesTheRowsOfTheViewShown) {
    StartDownloads();
    TTreeNodes& views = Form->TreeView_Categories->Items();
    // Index 7 of the views tree is the History view, per the comment after the call.
    Form->TreeView_Categories->SetSelected(views.Item(7)); // History: the done ones
    Form->DeleteAll1->Click();
    EXPECT_TRUE(Answers.Asked.empty()) << "all of them done";
    EXPECT_FALSE(Listed("a.zip"));
    EXPECT_TRUE(Store->Exists("C:\\Download\\a.zip")) << "the downloaded file stays";
    EXPECT_TRUE(Listed("b.bin"));
    EXPECT_TRUE(Listed("c.bin"));

    // Index 4 is the Paused view. Its records are not downloaded, so the delete asks.
    Form->TreeView_Categories->SetSelected(views.Item(4)); // Status > Paused
    Answers.Answers.push_back(IDYES);
    Form->DeleteAll1->Click();
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "One or more of the files are not downloaded. Delete anyway?");
    EXPECT_FALSE(Listed("b.bin"));
    EXPECT_TRUE(Listed("c.bin")) << "scheduled, not shown";
}

// Delete of a thousand selected paused downloads, answered Yes: asked once, the rows go at
// once and the list shows the rest; the records' files and part files go afterwards, from
// the loop's timer, and the others stay. (With BDM_GUI_HOLD_MS set the list right after the
// delete stays on the screen for a screenshot.)
TEST_F(MainCommandsTest, DeleteOfAThousandSelectedRowsTakesThemOutAtOnceAndTheirFilesAfter) {
    constexpr int PausedCount = 1000;
    constexpr int DoneCount = 12;
    for (int i = 0; i < PausedCount; ++i)
        StoreRecord("paused" + std::to_string(i) + ".bin", StatusPaused);
    for (int i = 0; i < DoneCount; ++i)
        StoreRecord("done" + std::to_string(i) + ".zip", StatusDone);
    StartDownloads(false);
    std::vector<std::string> doomed;
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    list.ClearSelection();
    for (TLocalDownloadinfo* info : System->Downloads.FItems) {
        if (info->Status != StatusPaused) continue;
        doomed.push_back(info->TempFileName);
        // Two part files per record, so the count can show whether the parts are removed along
        // with the .dat.
        for (const char* start : {".0", ".1000"})
            Services->Files->Append(info->TempFileName + start, 1000);
        list.SetSelected(Form->DownloadList->AssociatedRow(*info), true);
    }
    ASSERT_EQ(doomed.size(), static_cast<size_t>(PausedCount));
    const auto left = [&] {
        return std::count_if(doomed.begin(), doomed.end(), [&](const std::string& Base) {
            // A record counts as left while its .dat or either part file remains. A size at or
            // above zero counts as present.
            return Store->Exists(Base + ".dat") || Services->Files->Size(Base + ".0") >= 0 ||
                   Services->Files->Size(Base + ".1000") >= 0;
        });
    };

    Answers.Answers.push_back(IDYES);
    Form->Delete1->Click();
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "One or more of the files are not downloaded. Delete anyway?");
    // Only the done records remain, in the system and as rows, right after the command.
    EXPECT_EQ(System->Downloads.Count(), DoneCount);
    EXPECT_EQ(list.RootNodeCount(), static_cast<uint32_t>(DoneCount));
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_GT(left(), 0) << "the command returns before the files go";
    PumpFor(100);
    HoldForScreenshot();

    // At most one turn per deleted record, stopping as soon as nothing is left.
    for (int turn = 0; turn < PausedCount && left() > 0; ++turn) {
        Services->Loop->FireTimers();
        Services->Loop->Run();
    }
    EXPECT_EQ(left(), 0);
    for (int i = 0; i < DoneCount; ++i)
        EXPECT_TRUE(Listed("done" + std::to_string(i) + ".zip"));
}

TEST_F(MainCommandsTest, ClearAllDoneAndErroneousAsksNothingAndKeepsTheFiles) {
    StoreRecord("f.bin", StatusPaused);
    StartDownloads();
    Record("f.bin")->SetStatus(StatusCouldntConnect);
    Record("f.bin")->State = StateFailed;
    // In another view than the one shown too.
    Form->TreeView_Categories->SetSelected(Form->TreeView_Categories->Items().Item(5));
    Form->ClearAllDoneandErrenous1->Click();
    EXPECT_TRUE(Answers.Asked.empty());
    EXPECT_FALSE(Listed("a.zip"));
    EXPECT_FALSE(Listed("f.bin"));
    EXPECT_TRUE(Listed("b.bin"));
    EXPECT_TRUE(Listed("c.bin"));
    EXPECT_TRUE(Store->Exists("C:\\Download\\a.zip"));
}

TEST_F(MainCommandsTest, RedownloadStartsAfreshOrSaysItCouldNotDeleteTheFile) {
    StoreRecord("held.zip", StatusDone);
    StartDownloads();
    // The locked file cannot be deleted, so held.zip gets the message and is left done, with its
    // size unchanged.
    Store->Lock("C:\\Download\\held.zip");
    Select({"a.zip", "held.zip", "c.bin"});
    Form->Redownload1->Click();
    Services->Loop->Run();
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "Couldn't delete C:\\Download\\held.zip");
    EXPECT_EQ(Running("held.zip"), nullptr);
    EXPECT_EQ(Record("held.zip")->Status, StatusDone) << "left as it was";
    EXPECT_EQ(Record("held.zip")->FileSize, 1000);

    EXPECT_FALSE(Store->Exists("C:\\Download\\a.zip"));
    EXPECT_EQ(Record("a.zip")->NumOfParts, -1) << "never split";
    EXPECT_NE(Running("a.zip"), nullptr);
    EXPECT_NE(Running("c.bin"), nullptr);
    // After the command, the keyboard is still with the download list.
    EXPECT_TRUE(Form->VDT_Downloads->Focused());
}

TEST_F(MainCommandsTest, ShutdownAfterDownloadingShutsDownWhenTheLastDownloadEnds) {
    // With no retries, the refused download ends at once and is the last one running.
    WriteInteger(OptionsSection, "RetryTimes", 0);
    StartDownloads();
    TMenuItem* item = Form->ShutdownAfterDownloading1;
    ASSERT_TRUE(item->Enabled());
    item->Click();
    EXPECT_TRUE(item->Checked());
    EXPECT_TRUE(ShutdownAfterDownloads);
    Refused("last.bin");
    // The recorded call is checked as the exact text "exit 9".
    EXPECT_EQ(Actions->Calls, std::vector<std::string>{"exit 9"}) << "shut down and power off";

    // A second click turns the option off, so the next last download triggers nothing.
    item->Click();
    EXPECT_FALSE(ShutdownAfterDownloads);
    Actions->Calls.clear();
    Refused("other.bin");
    EXPECT_TRUE(Actions->Calls.empty());
}

TEST_F(MainCommandsTest, AddCategoryFilesItUnderTheSelectedOneAndDeleteCategoryAsksFirst) {
    TCategoryList categories("C:\\Partial\\cat.dat");
    // Points at this local list and is reset to null before it goes out of scope.
    CategoryList = &categories;
    auto music = std::make_unique<TCategory>();
    music->SetName("Music");
    categories.AddCategory(std::move(music), false);
    TCategoryList::AddCategoryNode(categories.Tree(), "Music");
    Form->PopulateTreeView();
    StartDownloads(false);
    TTreeView& tree = *Form->TreeView_Categories;
    // Index 2 of the views tree is the Music node, as the assert checks.
    tree.SetSelected(tree.Items().Item(2));
    ASSERT_EQ(tree.Selected()->Text(), "Music");

    // The category window, filled and confirmed from its own modal loop.
    const std::string folder = ExcludeTrailingBackslash(GetTempDirectory());
    // The filler fires inside the category window's modal loop. Click returns only after OK has
    // closed it.
    auto filler = FillCategoryWhenItOpens("Rock", "ogg", folder);
    Form->AddCategory1->Click();
    TTreeNode* musicNode = tree.Items().Item(2);
    ASSERT_EQ(musicNode->Count(), 1);
    EXPECT_EQ(musicNode->Item(0)->Text(), "Rock");
    EXPECT_TRUE(musicNode->Expanded());
    ASSERT_NE(categories.GetByName("Rock"), nullptr);
    // The sub-category is stored with a leading tab, as child lines are in the file layout used
    // further down.
    EXPECT_NE(Store->Read("C:\\Partial\\cat.dat").value_or("").find("\tRock"), std::string::npos);

    // Deleting a category without sub-categories (those are the delete's own matter).
    tree.SetSelected(musicNode->Item(0));
    // No first, then Yes. Each answer is preceded by the same question, and only Yes removes the
    // category and its node.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        Answers.Asked.clear();
        Answers.Answers.push_back(answer);
        Form->DeleteCategory1->Click();
        ASSERT_EQ(Answers.Asked.size(), 1u);
        EXPECT_EQ(Answers.Asked[0].Text, "Are you sure that you want to delete the category: "
                                         "Rock and it's sub-categories?");
        EXPECT_EQ(categories.GetByName("Rock") != nullptr, answer == IDNO);
        EXPECT_EQ(tree.Items().Item(2)->Count(), answer == IDNO ? 1 : 0);
    }
    CategoryList = nullptr;
}

// Whether the button shows anything but its face (its text, black or grey) below its picture
// on the screen.
bool ShowsTextBelowItsGlyph(TSpeedButton& Button) {
    TBitmap shot;
    // The button's pixels are copied from the screen, so this works only while nothing covers the
    // button.
    shot.SetSize(Button.Width(), Button.Height());
    HDC screen = GetDC(nullptr);
    POINT origin{0, 0};
    ClientToScreen(Button.Handle(), &origin);
    BitBlt(shot.Canvas().Handle(), 0, 0, Button.Width(), Button.Height(), screen, origin.x,
           origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    // The bottom-left pixel is taken as the button's face colour. For example, with a 32-pixel
    // glyph on a 60-pixel button, rows 40 to 59 are scanned for any other colour.
    const uint32_t face = shot.ScanLine(Button.Height() - 1)[0];
    for (int y = Button.Glyph().Height() + 8; y < Button.Height(); ++y)
        for (int x = 0; x < Button.Width(); ++x)
            if (shot.ScanLine(y)[x] != face) return true;
    return false;
}

TEST_F(MainCommandsTest, ToolbarButtonsKeepTheirTextsWhileTheCategoryWindowIsOpen) {
    // The category window opens where it was left, below the main window.
    const std::string placement = "Form_AddCategory Position";
    // The window is placed below the main window, so it does not cover the buttons whose pixels
    // are read from the screen.
    WriteInteger(placement, "Top", Form->Top() + Form->Height() + 20);
    WriteInteger(placement, "Left", Form->Left());
    WriteInteger(placement, "Height", 260);
    WriteInteger(placement, "Width", 350);
    TCategoryList categories("C:\\Partial\\cat.dat");
    CategoryList = &categories;
    Form->PopulateTreeView();
    StartDownloads(false);
    TTreeView& tree = *Form->TreeView_Categories;
    tree.SetSelected(tree.Items().Item(1));
    SetForegroundWindow(Form->Handle());
    bool looked = false;
    auto look = WhenShown<TForm_AddCategory>("TForm_AddCategory", [&](TForm_AddCategory& Dialog) {
        EXPECT_FALSE(IsWindowEnabled(Form->Handle())) << "the window is modal";
        // Waits until no paint is pending, so the screen shows the buttons as they now are.
        EXPECT_TRUE(PumpUntil([] { return HIWORD(GetQueueStatus(QS_PAINT)) == 0; }));
        for (TSpeedButton* button : Form->LargeButtons)
            EXPECT_TRUE(ShowsTextBelowItsGlyph(*button)) << button->Caption();
        HoldForScreenshot();
        looked = true;
        // Cancel closes the window and ends its modal loop, so the Click below returns.
        Dialog.SpeedButton_Cancel->Click();
    });
    Form->AddCategory1->Click();
    EXPECT_TRUE(looked);
    CategoryList = nullptr;
}

// An older version let a category take another one's name: each node still deletes its own.
TEST_F(MainCommandsTest, DeleteCategoryOnTheSecondOfTwoEqualNamesDeletesThatOne) {
    const std::string file = "C:\\Partial\\cat.dat";
    // Each line holds fields split by tabs, and a line starting with a tab is a child of the line
    // above. Both blocks have a top-level category named Music.
    const std::string first = "Music\tmp3 wav\tYes\tC:\\Music\\\tYes\r\n"
                              "\tDocs\tpdf\tNo\tC:\\Docs\\\tYes\r\n";
    const std::string second = "Music\tavi mp4 mkv\tNo\tC:\\Video\\\tYes\r\n"
                               "\tMovies\tmov\tNo\tC:\\Movies\\\tYes\r\n";
    Store->Write(file, first + second);
    TCategoryList categories(file);
    CategoryList = &categories;
    Form->PopulateTreeView();
    StartDownloads(false);
    TTreeView& tree = *Form->TreeView_Categories;
    // Item(1) is the second Music, the one whose child is Movies.
    TTreeNode* node = Form->CategoriesNode()->Item(1);
    ASSERT_EQ(node->Text(), "Music");
    ASSERT_EQ(node->Item(0)->Text(), "Movies");
    tree.SetSelected(node);
    Answers.Answers.push_back(IDYES);
    Form->DeleteCategory1->Click();
    // Only the second block goes, so the file is left exactly as the first block.
    EXPECT_EQ(Store->Read(file).value_or(""), first);
    ASSERT_EQ(Form->CategoriesNode()->Count(), 1);
    EXPECT_EQ(Form->CategoriesNode()->Item(0)->Item(0)->Text(), "Docs");
    ASSERT_EQ(categories.Count(), 2);
    // The Music left is the first one, its extensions split at spaces.
    EXPECT_EQ(categories.Get(0)->Extensions, (std::vector<std::string>{"mp3", "wav"}));
    CategoryList = nullptr;
}

// ---- The language ----

// The options window chooses the language and OK closes it.
void ChooseLanguageInOptions(TMainForm& Form, const std::string& Language) {
    // The chooser must outlive the click, because its timer fires inside the options window's
    // modal loop.
    auto chooser = ChooseLanguageWhenOptionsOpen(Language);
    Form.Options1->Click();
}

TEST_F(MainCommandsTest, ChangingTheLanguageMovesTheBrowsersMenuEntryAndOffersARestart) {
    // The current program path is kept and restored at the end.
    const std::string oldProgram = ProgramFolder + "BrioDownloader.exe";
    SetProgramFolders("C:\\Program\\BrioDownloader.exe");
    Store->MakeFolder(TranslationsFolder);
    // Header lines run up to "# FILE INFO END". After it, an English text is followed by its
    // translation.
    Store->Write(TranslationsFolder + "\\deutsch.bdt",
                 "language=Deutsch\r\nauthor=A\r\nemail=a@example.com\r\ndate=2026-12-01\r\n"
                 "comment=-\r\n# FILE INFO END\r\nDownload with Brio Downloader\r\n"
                 "Mit Brio herunterladen\r\n");
    Translator = new TTranslator(TranslationsFolder);
    const std::string menuExt = "\\Software\\Microsoft\\Internet Explorer\\MenuExt\\";
    // Creates the browser's menu entry under the current caption, checked under its English name.
    CreateIERightClickEntry(ProgramFolder);
    ASSERT_TRUE(Registry->KeyExists(menuExt + "Download with Brio Downloader"));
    StartDownloads(false);

    // No to the restart, so the program stays up and the registry can be checked.
    Answers.Answers.push_back(IDNO);
    ChooseLanguageInOptions(*Form, "Deutsch");
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "You have changed the language and Brio Downloader needs to "
                                     "be restarted for the new settings to work. Exit now?");
    EXPECT_EQ(Answers.Asked[0].Caption, "Brio Downloader");
    EXPECT_FALSE(Registry->KeyExists(menuExt + "Download with Brio Downloader"));
    // The browser menu entry has moved to the translated caption.
    EXPECT_TRUE(Registry->KeyExists(menuExt + "Mit Brio herunterladen"));
    EXPECT_EQ(Translate("Download with Brio Downloader"), "Mit Brio herunterladen");

    // The same language again: nothing to restart for.
    ChooseLanguageInOptions(*Form, "Deutsch");
    EXPECT_EQ(Answers.Asked.size(), 1u);

    // Back to English; Yes goes the one way out, which asks first while a download runs.
    Download("running.bin");
    Answers.Answers.push_back(IDYES);
    Answers.Answers.push_back(IDNO);
    ChooseLanguageInOptions(*Form, "English <default>");
    ASSERT_EQ(Answers.Asked.size(), 3u);
    EXPECT_EQ(Answers.Asked[2].Text, "Download(s) in progress. Exit anyway?");
    EXPECT_TRUE(Registry->KeyExists(menuExt + "Download with Brio Downloader"));
    EXPECT_FALSE(Registry->KeyExists(menuExt + "Mit Brio herunterladen"));
    // Restores the program path changed at the start.
    SetProgramFolders(oldProgram);
}

} // namespace
