// The download coordinator with real download controllers over scripted part downloaders,
// a hand-stepped loop (its timers fire when the test says), records and part files in
// memory, and recording stand-ins for every window.
#include "shell/Downloads.h"
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/SiteManager.h"
#include "engine/Translator.h"
#include "runtime/DateTime.h"
#include "runtime/FileNames.h"
#include "shell/LoginAnswer.h"
#include "shell/PartialFolderCleanUp.h"
#include "shell/StoredRecords.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/shell/ScriptedDownloadsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the download coordinator through its public calls and checks the results: adding,
// pausing, deleting and retrying downloads, loading records at start-up, and answering the save-as
// and login windows. The checks cover statuses, records on the store, part files and the lines the
// recording windows log. Each test writes options, calls StartSystem, then steps events by hand.
// Scripted part downloaders are told to connect, answer, send data or end; Services->Loop->Run
// handles the pending work and Tick fires the loop's timers. Row-driven tests reset System after
// each row, so every row starts with a new coordinator over the same in-memory store. SetUp
// installs recording system actions, and TearDown clears the global state the tests set and puts
// the old actions back.
const std::string Partial = "C:\\Partial";
const std::string Download = "C:\\Download";
// Receive always delivers exactly this many bytes, so the save-as window reports "size 1000 B" and
// a received part file at offset 0 holds 1000 bytes.
constexpr int64_t Size = 1000;

// Adds helpers that find a record's live downloader entry and its first part, and that script a
// whole-file arrival or a refused connection. Actions keeps the system actions called, such as the
// shut-down at the end of downloads.
class DownloadsTest : public ScriptedDownloadsFixture {
  protected:
    // The recording actions replace the installed ones for this test, and the previous object is
    // kept in OldActions. Actions keeps a raw pointer because ownership of the recording object
    // moves into SetSystemActions.
    void SetUp() override {
        ScriptedDownloadsFixture::SetUp();
        auto actions = std::make_unique<TRecordingSystemActions>();
        Actions = actions.get();
        OldActions = SetSystemActions(std::move(actions));
    }
    void TearDown() override {
        // The coordinator is destroyed first, while the options, login records and recording
        // actions it was built over are still in place. The globals a test may have changed (site
        // logins, the shutdown flag, the category list) are then reset so they do not carry into
        // the next test.
        System.reset();
        SiteManager->FAuthInfos.clear();
        ShutdownAfterDownloads = false;
        CategoryList = nullptr;
        SetSystemActions(std::move(OldActions));
        ScriptedDownloadsFixture::TearDown();
    }

    // The record's downloader whose events still count, or null.
    TDownloadForms* Forms(const TLocalDownloadinfo* Info) const {
        // Entries with Released set are skipped, so a downloader already let go but not yet freed
        // reads as none. The record is matched by pointer identity. Null means the record has no
        // downloader, which is the case for a queued one.
        for (const auto& forms : System->DownloadForms)
            if (!forms->Released && forms->Downloader->FInfo == Info) return forms.get();
        return nullptr;
    }
    // Through the download's entry, so also while it is no longer running.
    TFakePartDownloader* Part(const TLocalDownloadinfo* Info) const {
        TDownloadForms* forms = Forms(Info);
        // Slot 0 holds the first part. Each step may yield null: no entry, no slot, or a part
        // downloader that is not a scripted fake (the dynamic_cast then gives null).
        TPartDownloadSlot* slot = forms ? forms->Downloader->FSlots.GetSlot(0) : nullptr;
        return slot ? dynamic_cast<TFakePartDownloader*>(slot->FPartDownloader.get()) : nullptr;
    }
    // The whole file arrives in one part, which ends.
    void Receive(const TLocalDownloadinfo* Info) {
        // Connect, an answer of Size bytes, the data and a normal end are scripted in that order,
        // and the loop run then lets the coordinator handle the finished part. In the later tests
        // this leads to a join recorded in Links.Combining. ASSERT_NE inside a void helper only
        // returns from the helper, not from the test.
        TFakePartDownloader* part = Part(Info);
        ASSERT_NE(part, nullptr);
        part->Connect();
        part->Answer(Size);
        part->Data(Size);
        part->End();
        Services->Loop->Run();
    }
    // The server cannot be reached.
    void Refuse(const TLocalDownloadinfo* Info) {
        TFakePartDownloader* part = Part(Info);
        ASSERT_NE(part, nullptr);
        // End with code 2 is what the retry tests read as an unreachable server: afterwards the
        // record shows StatusCouldntConnect and StateFailed.
        part->End(2);
        Services->Loop->Run();
    }
    // Compares record pointers, so a record that is still alive but taken off the coordinator's
    // list reads as not listed.
    bool Listed(const TLocalDownloadinfo* Info) const {
        const auto& items = System->Downloads.FItems;
        return std::find(items.begin(), items.end(), Info) != items.end();
    }

    // Not owning: the object belongs to the system-actions holder from SetUp until TearDown swaps
    // OldActions back in.
    TRecordingSystemActions* Actions = nullptr;

  private:
    std::unique_ptr<TSystemActions> OldActions;
};

TEST_F(DownloadsTest, LimitQueuesTheRestAndReleasesTheirDownloaders) {
    const struct {
        int Stored;
        int Limit;
    } rows[] = {{1, 1}, {3, 3}, {0, 1}, {-2, 1}};
    for (const auto& [stored, limit] : rows) {
        SCOPED_TRACE(stored);
        WriteInteger("Options", "MaxSimultaneousDownloads", stored);
        StartSystem();
        std::vector<TLocalDownloadinfo*> records;
        // Adds limit + 1 records: with a limit of 3, i runs from 0 to 3 and only the fourth
        // queues. The stored value is part of each name, so one row's targets never clash with the
        // previous row's.
        for (int i = 0; i <= limit; ++i)
            records.push_back(Add("file" + std::to_string(stored) + std::to_string(i) + ".bin"));
        EXPECT_EQ(System->NumberOfDownloading(), limit);
        TLocalDownloadinfo* queued = records.back();
        EXPECT_EQ(queued->Status, StatusQueued);
        EXPECT_EQ(queued->State, StateQueuedByLimit);
        EXPECT_EQ(Forms(queued), nullptr) << "a queued record keeps no downloader";
        // After the timers run, the entries still equal the limit. The queued record never got an
        // entry, not even a released one.
        Tick();
        EXPECT_EQ(System->DownloadForms.size(), static_cast<size_t>(limit));

        // Pausing a running record frees a place. The queued record takes it only when the queue's
        // timer fires on the following Tick, not inside PauseDownload.
        ASSERT_TRUE(System->PauseDownload(*records[0], StatusPaused, StateStopped));
        EXPECT_EQ(records[0]->Status, StatusPaused);
        EXPECT_EQ(records[0]->State, StateStopped);
        EXPECT_EQ(Forms(queued), nullptr) << "the queue goes on from its timer";
        Tick();
        EXPECT_NE(Forms(queued), nullptr) << "the pause lets the queued record start";
        EXPECT_NE(queued->Status, StatusQueued);
        EXPECT_EQ(System->NumberOfDownloading(), limit);
        // Destroying the coordinator lets the next row start over with its own limit.
        System.reset();
    }
}

// A new link that would only wait for its turn gets its target and its place in the queue,
// but no downloader: none asks its server or pings it, so a batch of links costs no thread,
// socket or window for each one that waits.
TEST_F(DownloadsTest, ANewDownloadThatOnlyWaitsForItsTurnMakesNoDownloader) {
    const struct {
        const char* Name;
        bool PlaceFreeBehindTheQueue;
    } rows[] = {{"at the limit", false}, {"a place free but records queued before", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteInteger("Options", "MaxSimultaneousDownloads", 1);
        WriteBool("Options", "ShowCompletedDialog", false);
        StartSystem();
        TLocalDownloadinfo* running = Add(std::string(row.Name) + "running.bin");
        TLocalDownloadinfo* first = Add(std::string(row.Name) + "first.bin");
        Tick();
        // The queue goes on from its timer: until its tick the place stays free.
        if (row.PlaceFreeBehindTheQueue) Receive(running);
        // These counts are taken after the set-up, so the checks below measure only what the five
        // new links cause.
        const size_t entries = System->DownloadForms.size();
        const size_t pings = Services->Pinger->Pending.size();
        const size_t fetches = LiveFakes().size();
        for (int i = 0; i < 5; ++i) {
            TLocalDownloadinfo* waiting =
                Add(std::string(row.Name) + "waiting" + std::to_string(i) + ".bin");
            EXPECT_EQ(waiting->Status, StatusQueued);
            // The target is chosen even for a link that only waits, so LocalFileName is already
            // filled in.
            EXPECT_FALSE(waiting->LocalFileName.empty()) << "its target is chosen";
        }
        EXPECT_EQ(Services->Pinger->Pending.size(), pings) << "no ping started";
        EXPECT_EQ(LiveFakes().size(), fetches) << "no server asked";
        EXPECT_EQ(System->DownloadForms.size(), entries)
            << "no downloader made, not even one released";
        EXPECT_EQ(first->Status, StatusQueued);
        System.reset();
    }
}

// Between "Queued" and "Paused" a record is stored from the loop's timer, as the load reads
// both as "Paused"; never once deleted, and at the latest when the coordinator goes.
TEST_F(DownloadsTest, ARecordTurnedBetweenQueuedAndPausedIsStoredLaterButNeverLost) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    StartSystem();
    Add("running.bin");
    std::vector<TLocalDownloadinfo*> waiting = {Add("a.bin"), Add("b.bin"), Add("c.bin")};
    // Builds a record with no owner from the base name, which reads the file as it is on the
    // store. The status returned is the stored one, not the live record's.
    const auto stored = [&](const std::string& Base) {
        return TLocalDownloadinfo(nullptr, Base).Status;
    };
    for (TLocalDownloadinfo* info : waiting) {
        ASSERT_EQ(stored(info->TempFileName), StatusQueued) << "a new record is stored at once";
        // Turning a queued record into a paused one does not store it at once: the stored status
        // stays Queued until the loop's timer writes it.
        ASSERT_TRUE(System->PauseDownload(*info, StatusPaused, StateStopped));
        EXPECT_EQ(stored(info->TempFileName), StatusQueued) << "stored later";
    }
    // A slice of the loop's time stores at least one; a loaded machine may get one a slice.
    for (size_t i = 0; i < waiting.size(); ++i)
        Tick();
    // Three Ticks, one per record, are enough because each slice of timer time stores at least
    // one.
    for (TLocalDownloadinfo* info : waiting)
        EXPECT_EQ(stored(info->TempFileName), StatusPaused);

    // Re-adding each record queues it again behind running.bin. waiting[0] is then deleted while
    // its store may still be pending, and the Tick after the deletion must not write its file
    // back.
    for (TLocalDownloadinfo* info : waiting)
        System->AddDownload(*info);
    const std::string deleted = waiting[0]->DatFileName();
    System->DeleteItems({waiting[0]});
    Tick();
    EXPECT_FALSE(Store->Exists(deleted)) << "a deleted record stays deleted";
    EXPECT_EQ(stored(waiting[1]->TempFileName), StatusQueued);

    // waiting[1] is paused again and the coordinator is destroyed before any Tick, so its pending
    // store has to happen during destruction. The base name is copied first so the check does not
    // touch the record after its coordinator is gone.
    ASSERT_TRUE(System->PauseDownload(*waiting[1], StatusPaused, StateStopped));
    const std::string last = waiting[1]->TempFileName;
    System.reset();
    EXPECT_EQ(stored(last), StatusPaused) << "stored before the coordinator goes";
}

TEST_F(DownloadsTest, JoiningDownloadDoesNotCountAndCannotBeStopped) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    StartSystem();
    TLocalDownloadinfo* first = Add("first.bin");
    TLocalDownloadinfo* second = Add("second.bin");
    EXPECT_EQ(second->Status, StatusQueued);
    // With a limit of 1, receiving first.bin makes it join its parts. The Tick then starts the
    // queued second.bin, because a joining download holds no place.
    Receive(first);
    Tick();
    ASSERT_EQ(Links.Combining.size(), 1u);
    EXPECT_EQ(first->Status, StatusCombiningFiles);
    EXPECT_EQ(System->NumberOfDownloading(), 1) << "only the second one counts";
    EXPECT_NE(Forms(second), nullptr);

    // While joining, a pause toward Scheduled is refused and DeleteItems leaves the record listed
    // with its file on the store.
    EXPECT_FALSE(System->PauseDownload(*first, StatusScheduled, StateScheduled));
    System->DeleteItems({first});
    EXPECT_TRUE(Listed(first));
    EXPECT_TRUE(Store->Exists(first->DatFileName()));
    // A second all-parts-done event from the same downloader must not start another join.
    Forms(first)->Downloader->OnAllPartsDone(Forms(first)->Downloader.get());
    EXPECT_EQ(Links.Combining.size(), 1u) << "never a second join";

    // EndCombining(true) reports a successful join, after which the record reads StatusDone.
    Links.EndCombining(true);
    EXPECT_EQ(first->Status, StatusDone);
}

TEST_F(DownloadsTest, FreedWhileJoiningStopsTheJoinFirst) {
    StartSystem();
    TLocalDownloadinfo* info = Add("first.bin");
    Receive(info);
    ASSERT_EQ(Links.Combining.size(), 1u);
    // Destroying the coordinator in the middle of a join must stop the join. The recorder logs one
    // "stop join" line naming the target.
    System.reset();
    EXPECT_TRUE(Links.Combining.empty());
    EXPECT_EQ(Links.Count("stop join first.bin"), 1);
}

// The program ends while a download's parts are joined: at the next start the download is
// listed "Paused", and a resume joins its parts again.
TEST_F(DownloadsTest, ADownloadJoiningWhenTheProgramEndsIsPausedAtTheNextStart) {
    StartSystem();
    TLocalDownloadinfo* info = Add("first.bin");
    Receive(info);
    ASSERT_EQ(Links.Combining.size(), 1u);
    // Stored as the join stores it, its percentage on the status.
    info->SetStatus(StatusCombiningFiles + " (37%)");
    info->JoinedFileName = info->LocalFileName;
    info->SaveToDatFile();
    const std::string base = info->TempFileName;
    System.reset();

    // A new coordinator loads from the same store. The loaded record is a new object, so it is
    // found by its base name.
    StartSystem();
    const auto& records = System->Downloads.FItems;
    const auto loaded = std::find_if(records.begin(), records.end(), [&](const auto* record) {
        return record->TempFileName == base;
    });
    ASSERT_NE(loaded, records.end());
    EXPECT_EQ((*loaded)->Status, StatusPaused);
    EXPECT_EQ((*loaded)->State, StateStopped);
    // The record file is rewritten as Paused as well, not only the status held in memory.
    EXPECT_EQ(TLocalDownloadinfo(nullptr, base).Status, StatusPaused);
    // Resuming the loaded record joins its parts again instead of starting a download.
    System->AddDownload(**loaded);
    Services->Loop->Run();
    EXPECT_EQ(Links.Combining.size(), 1u) << "joined again";
}

TEST_F(DownloadsTest, TargetChoice) {
    // The list is installed through the global CategoryList. TearDown sets that global back to
    // null before `categories` is destroyed at the end of the test.
    TCategoryList categories(Partial + "\\cat.dat");
    CategoryList = &categories;
    auto video = std::make_unique<TCategory>();
    video->SetName("Video");
    video->SetExtensions("avi mpg");
    video->SetSaveFolder("D:\\Videos");
    // Video saves straight into its own folder. Music has AutoSave off, so song.mp3 goes to the
    // default folder, under the date folder when DateFolders is on.
    video->SetAutoSave(true);
    categories.AddCategory(std::move(video), false);
    auto music = std::make_unique<TCategory>();
    music->SetName("Music");
    music->SetExtensions("mp3");
    music->SetSaveFolder("D:\\Music");
    music->SetAutoSave(false);
    categories.AddCategory(std::move(music), false);
    // An existing file at the default folder makes the first "taken.zip" link take a numbered
    // name.
    Store->Write(Download + "\\taken.zip", "x");

    struct Row {
        const char* Name;
        bool DateFolders;
        const char* Target;
    };
    // Built with GetDateFolderName, so it follows the current date. A row's "<dated>" prefix is
    // replaced with this path.
    const std::string dated = Download + "\\" + GetDateFolderName() + "\\";
    // Each row holds the link's file name, the DateFolders option and the expected target. An
    // escaped space is decoded, but escaped backslashes, colons and slashes stay encoded, so the
    // name holds no path separator. ".." becomes index.html, a device name such as con gets a
    // leading underscore, and trailing dots are dropped. Numbering also skips targets chosen
    // earlier in the run, ignoring case: taken(1), then taken(2), then TAKEN(1)(1).
    const std::vector<Row> rows = {
        {"movie.avi", true, "D:\\Videos\\movie.avi"},
        {"song.mp3", true, "<dated>song.mp3"},
        {"my%20file.zip", false, "C:\\Download\\my file.zip"},
        {"taken.zip", false, "C:\\Download\\taken(1).zip"},
        {"taken.zip", false, "C:\\Download\\taken(2).zip"},
        {"TAKEN(1).ZIP", false, "C:\\Download\\TAKEN(1)(1).ZIP"},
        {"..", false, "C:\\Download\\index.html"},
        {"a%5C..%5C..%5Cwin.ini", false, "C:\\Download\\a%5C..%5C..%5Cwin.ini"},
        {"con", false, "C:\\Download\\_con"},
        {"x%3A%2F.exe.", false, "C:\\Download\\x%3A%2F.exe"},
    };
    StartSystem();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteBool("Options", "DateFolders", row.DateFolders);
        TLocalDownloadinfo* info = Add(row.Name);
        std::string want = row.Target;
        // rfind at position 0 tests for the prefix, and substr(7) skips the seven characters of
        // "<dated>".
        if (want.rfind("<dated>", 0) == 0) want = dated + want.substr(7);
        EXPECT_EQ(info->LocalFileName, want);
    }
    EXPECT_TRUE(Store->Write(dated + "probe", "x")) << "the date folder is made at once";
    // The lookup ignores case: the lower-case path with "MY FILE" finds the target chosen for
    // my%20file.zip.
    EXPECT_TRUE(System->FileNameInUse("c:\\download\\MY FILE.zip"));
}

TEST_F(DownloadsTest, UniqueTargetAvoidsTheTargetOfAFinishedRecord) {
    WriteBool("Options", "RemoveUnexistingFilesFromList", false);
    // A Done record targets OLD.zip, which is not on the store. With RemoveUnexistingFilesFromList
    // off it is still loaded, and its target keeps old.zip from being chosen even though the case
    // differs.
    Store->Write(Partial + "\\DONE0001.dat", "[Options]\nURL=http://h/old.zip\nLocalFileName=" +
                                                 Download + "\\OLD.zip\nStatus=Done\n");
    StartSystem();
    EXPECT_EQ(Add("old.zip")->LocalFileName, Download + "\\old(1).zip");
}

TEST_F(DownloadsTest, SaveDialogDecidesWhenNoTargetIsChosen) {
    WriteBool("Options", "ShowSaveDialog", true);
    StartSystem();
    // With the save dialog on, the record gets no target and save-as window 1 opens. The record is
    // not listed yet, but a downloader entry exists so that the size can be asked meanwhile.
    TLocalDownloadinfo* info = Add("file.bin");
    EXPECT_TRUE(info->LocalFileName.empty());
    EXPECT_EQ(Links.Count("fileinfo 1 show"), 1);
    EXPECT_FALSE(Listed(info));
    EXPECT_EQ(Links.LinesStarting("window").size(), 0u) << "not started before the answer";
    TFakePartDownloader* part = Part(info);
    ASSERT_NE(part, nullptr) << "the size is asked meanwhile";
    part->Connect();
    part->Answer(Size);
    // The answered size reaches save-as window 1 formatted as "1000 B".
    EXPECT_EQ(Links.Count("fileinfo 1 size 1000 B"), 1);

    // Setting the target and calling FileInfoStart(1) plays the user's Start in window 1: the
    // record is listed and its download window shown.
    info->LocalFileName = Download + "\\chosen.bin";
    System->FileInfoStart(1);
    EXPECT_TRUE(Listed(info));
    EXPECT_EQ(Links.Count("window 1 show"), 1);
}

TEST_F(DownloadsTest, WithoutASaveDialogTheDefaultFolderIsTaken) {
    // A program built without the save-as window must not leave new downloads waiting for
    // a dialog that never comes.
    WriteBool("Options", "ShowSaveDialog", true);
    // The recorder's links are copied with Windows nulled, and the coordinator is built directly
    // instead of through StartSystem. The default folder must then be taken at once and the record
    // listed.
    TDownloadSystemLinks links = Links.Links();
    links.Windows = nullptr;
    System = std::make_unique<TDownloadSystem>(links);
    TLocalDownloadinfo* info = Add("file.bin");
    EXPECT_EQ(info->LocalFileName, Download + "\\file.bin");
    EXPECT_TRUE(Listed(info));
}

TEST_F(DownloadsTest, SaveDialogAtTheLimitStaysOpenUntilAnswered) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    StartSystem();
    TLocalDownloadinfo* running = Add("running.bin");
    WriteBool("Options", "ShowSaveDialog", true);
    TLocalDownloadinfo* info = Add("file.bin");
    TFakePartDownloader* part = Part(info);
    ASSERT_NE(part, nullptr);
    part->Connect();
    part->Answer(Size); // not allowed to start: it pauses itself
    Services->Loop->Run();
    // Ticks that would free unused windows must leave save-as window 2 alone while its download is
    // paused at the limit.
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(Links.Count("fileinfo 2 freed"), 0) << "the dialog the user looks at stays";

    info->LocalFileName = Download + "\\file.bin";
    // A Start at the limit queues the record instead of running it.
    System->FileInfoStart(2);
    Services->Loop->Run();
    EXPECT_EQ(info->Status, StatusQueued);
    // Pausing running.bin frees the place. After the Tick the record starts, and receiving it
    // leads to a join.
    ASSERT_TRUE(System->PauseDownload(*running, StatusPaused, StateStopped));
    Tick();
    ASSERT_NE(Forms(info), nullptr);
    EXPECT_NE(info->Status, StatusQueued);
    Receive(info);
    EXPECT_EQ(Links.Combining.size(), 1u);
}

// Double click, Resume and Resume All each add a record that is not running.
TEST_F(DownloadsTest, ARecordWhoseSaveDialogWaitsIsNeverAddedTwice) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    StartSystem();
    Add("running.bin");
    WriteBool("Options", "ShowSaveDialog", true);
    TLocalDownloadinfo* info = Add("file.bin");
    // The front count starts at 1 from the dialog's opening; each later AddDownload adds one.
    EXPECT_EQ(Links.Count("fileinfo 2 front"), 1) << "brought forward when it opened";
    TFakePartDownloader* part = Part(info);
    ASSERT_NE(part, nullptr);
    part->Connect();
    part->Answer(Size); // not allowed to start: it pauses itself
    Services->Loop->Run();
    // Only running.bin is counted in Downloaders. file.bin paused itself but keeps its entry for
    // the open dialog.
    ASSERT_EQ(System->Downloaders.size(), 1u);
    for (int again = 1; again <= 3; ++again) {
        // Each AddDownload on a record whose dialog waits only brings window 2 forward again. No
        // new entry, dialog or downloader is made.
        System->AddDownload(*info);
        Services->Loop->Run();
        EXPECT_EQ(Links.Count("fileinfo 2 front"), 1 + again);
    }
    EXPECT_EQ(System->DownloadForms.size(), 2u);
    EXPECT_EQ(Links.Count("fileinfo 3 show"), 0) << "no second save-as dialog";
    EXPECT_EQ(System->Downloaders.size(), 1u) << "no second downloader";

    // Raising the limit to 3 lets the Start run the download at once, making two downloaders.
    WriteInteger("Options", "MaxSimultaneousDownloads", 3);
    info->LocalFileName = Download + "\\file.bin";
    System->FileInfoStart(2);
    Services->Loop->Run();
    ASSERT_EQ(System->Downloaders.size(), 2u);
    // AddDownload on a record that is already running adds no downloader.
    System->AddDownload(*info);
    EXPECT_EQ(System->Downloaders.size(), 2u) << "a running download goes on alone";
    Receive(info);
    EXPECT_EQ(Links.Combining.size(), 1u);
}

TEST_F(DownloadsTest, LoadingAtStartUp) {
    struct Row {
        const char* Base;
        const char* Status;
        bool Target;
        bool FirstPart;
        const char* After; // "" when dropped
    };
    // DOWN0001 was downloading and has its first part, so it is loaded as Paused. DOWN0002 was
    // downloading without parts and is dropped. QUEU0001 becomes Paused. DONE0001 keeps Done
    // because its target exists. DONE0002 has a missing target and is dropped only when removal is
    // on. NOTG0001 has no target and is dropped.
    const std::vector<Row> rows = {
        {"DOWN0001", "Downloading", false, true, "Paused"},
        {"DOWN0002", "Downloading", false, false, ""},
        {"QUEU0001", "Queued", false, false, "Paused"},
        {"DONE0001", "Done", true, false, "Done"},
        {"DONE0002", "Done", false, false, ""},
        {"NOTG0001", "Paused", false, false, ""},
    };
    // The same whether the load reads the folder or takes it as read ahead at the start.
    for (const auto& [removeMissing, readAhead] : std::vector<std::pair<bool, bool>>{
             {true, false}, {false, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(testing::Message() << removeMissing << readAhead);
        WriteBool("Options", "RemoveUnexistingFilesFromList", removeMissing);
        for (const Row& row : rows) {
            const std::string base = Partial + "\\" + row.Base;
            const std::string target =
                std::string(row.Base) == "NOTG0001" ? "" : "C:\\t\\" + std::string(row.Base);
            Store->Write(base + ".dat", "[Options]\nURL=http://h/f\nLocalFileName=" + target +
                                            "\nStatus=" + row.Status + "\nFileSize=10\n");
            if (row.Target) {
                Store->MakeFolder("C:\\t");
                Store->Write(target, "x");
            }
            // Only DOWN0001 gets a part file, five bytes at offset 0.
            if (row.FirstPart) Services->Files->Append(base + ".0", 5);
        }
        std::optional<TRecordPrefetch> prefetch;
        // In the read-ahead rows a TRecordPrefetch reads the folder before StartSystem. The load
        // must take it, so Take returns false afterwards.
        if (readAhead) prefetch.emplace(Partial + "\\", removeMissing);
        StartSystem(prefetch ? &*prefetch : nullptr);
        if (prefetch) {
            EXPECT_FALSE(prefetch->Take(Partial + "\\")) << "taken by the load";
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(row.Base);
            const std::string base = Partial + "\\" + row.Base;
            std::string after = row.After;
            // With removal off, DONE0002 stays listed as Done although its target is missing.
            if (!removeMissing && std::string(row.Base) == "DONE0002") after = "Done";
            const TLocalDownloadinfo* found = nullptr;
            for (const TLocalDownloadinfo* info : System->Downloads.FItems)
                if (info->TempFileName == base) found = info;
            // A record file remains exactly when its record is listed: a dropped record loses its
            // file too.
            EXPECT_EQ(Store->Exists(base + ".dat"), !after.empty());
            ASSERT_EQ(found != nullptr, !after.empty());
            if (!found) continue;
            EXPECT_EQ(found->Status, after);
            // Only Paused maps to StateStopped; every kept record that is not Paused is Done and
            // maps to StateDone.
            EXPECT_EQ(found->State, after == "Paused" ? StateStopped : StateDone);
        }
        System.reset();
    }
}

TEST_F(DownloadsTest, RecordsReadAheadFromAnotherFolderAreNotLoaded) {
    Store->MakeFolder("C:\\Elsewhere");
    Store->Write("C:\\Elsewhere\\ELSE0001.dat", "[Options]\nLocalFileName=C:\\t\\e\n");
    Store->Write(Partial + "\\HERE0001.dat", "[Options]\nLocalFileName=C:\\t\\h\nStatus=Paused\n");
    TRecordPrefetch prefetch("C:\\Elsewhere\\", true);
    StartSystem(&prefetch);
    ASSERT_EQ(System->Downloads.Count(), 1);
    EXPECT_EQ(System->Downloads.Get(0)->LocalFileName, "C:\\t\\h");
}

TEST_F(DownloadsTest, RecordsDroppedAtStartUpTakeTheirPartsAndUnnamedOnesWithBytesStay) {
    struct Row {
        const char* Base;
        const char* Dat;
        bool Parts;
        bool Kept;
    };
    // NAMELESS has a URL and parts but no target, and it is kept. NOURL001 lacks a URL, NOPART01
    // has no parts, and NOFIRST1 has a target but no part at offset 0. Each of these three is
    // dropped along with its .500 part file.
    const std::vector<Row> rows = {
        {"NAMELESS", "URL=http://h/f\nStatus=Downloading\n", true, true},
        {"NOURL001", "Status=Downloading\n", true, false},
        {"NOPART01", "URL=http://h/f\nStatus=Downloading\n", false, false},
        {"NOFIRST1", "URL=http://h/f\nLocalFileName=C:\\t\\x\nStatus=Downloading\n", true, false},
    };
    for (const Row& row : rows) {
        const std::string base = Partial + "\\" + row.Base;
        Store->Write(base + ".dat", "[Options]\n" + std::string(row.Dat));
        if (!row.Parts) continue;
        // The first part is missing where a target is set.
        if (std::string(row.Base) != "NOFIRST1") Services->Files->Append(base + ".0", 5);
        Services->Files->Append(base + ".500", 5);
    }
    StartSystem();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Base);
        const std::string base = Partial + "\\" + row.Base;
        EXPECT_EQ(Store->Exists(base + ".dat"), row.Kept);
        // A missing part file has a negative size here, so a size of 0 or more means the file is
        // still on the store.
        EXPECT_EQ(Services->Files->Size(base + ".500") >= 0, row.Kept);
        const auto& items = System->Downloads.FItems;
        EXPECT_EQ(
            std::any_of(items.begin(), items.end(),
                        [&](const TLocalDownloadinfo* info) { return info->TempFileName == base; }),
            row.Kept);
    }
}

TEST_F(DownloadsTest, UnreadableRecordIsNeitherListedNorOverwritten) {
    const std::string dat = Partial + "\\ZEROED01.dat";
    // A readable start followed by 32 zero bytes. The file must be renamed to .dat.bad with its
    // bytes unchanged, its part file kept, and exactly one report made.
    const std::string text = "[Options]\r\nURL=http://h/f\r\n" + std::string(32, '\0');
    Store->Write(dat, text);
    Services->Files->Append(Partial + "\\ZEROED01.0", 5);
    StartSystem();
    EXPECT_EQ(System->Downloads.Count(), 0);
    EXPECT_EQ(Store->Read(dat + ".bad"), text);
    EXPECT_FALSE(Store->Exists(dat));
    EXPECT_EQ(Services->Files->Size(Partial + "\\ZEROED01.0"), 5);
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(DownloadsTest, RecordsSetAsideAtStartUpAreNamedOnceWithWhereTheyAreKept) {
    // One whose start still names its target, one all zeros, and one set aside before.
    Store->Write(Partial + "\\NAMED001.dat",
                 "[Options]\r\nURL=http://h/f\r\nLocalFileName=" + Download + "\\movie.avi\r\n" +
                     std::string(32, '\0'));
    Store->Write(Partial + "\\ZEROED01.dat", std::string(64, '\0'));
    Store->Write(Partial + "\\ZEROED01.dat.bad", "an earlier one");
    Store->Write(Partial + "\\OLDBAD01.dat.bad", std::string(8, '\0'));
    StartSystem();
    Services->Loop->Run();
    // One message names both records. NAMED001 is named by its target's file name and ZEROED01 by
    // its base name, each with the file it was kept in. ZEROED01.dat.bad was already taken, so the
    // new name becomes ".dat(1).bad". OLDBAD01, set aside before this start, is not named. Lines
    // are separated by "\r".
    EXPECT_EQ(Links.Log, (std::vector<std::string>{
                             "message Downloads not listed because their records could not be "
                             "read:\r\rmovie.avi\rRecord kept as: " +
                             Partial + "\\NAMED001.dat.bad\r\rZEROED01\rRecord kept as: " +
                             Partial + "\\ZEROED01.dat(1).bad"}));
    Links.Log.clear();
    // A second start finds only .bad files and shows no message.
    System.reset();
    StartSystem();
    Services->Loop->Run();
    EXPECT_TRUE(Links.Log.empty()) << "said once";
}

TEST_F(DownloadsTest, PartFilesOfARecordSetAsideOutlastTheCleanUp) {
    Store->Write(Partial + "\\ZEROED01.dat", "[Options]\r\n" + std::string(32, '\0'));
    for (const char* name : {"ZEROED01.0", "ZEROED01.1048576", "ORPHAN01.0"})
        Store->Write(Partial + "\\" + name, "x");
    StartSystem();
    ASSERT_TRUE(Store->Exists(Partial + "\\ZEROED01.dat.bad"));
    // The clean-up removes ORPHAN01.0, which no record owns, but keeps both parts of ZEROED01,
    // whose record was only set aside.
    CleanUpTempDirectory();
    EXPECT_TRUE(Store->Exists(Partial + "\\ZEROED01.0"));
    EXPECT_TRUE(Store->Exists(Partial + "\\ZEROED01.1048576"));
    EXPECT_FALSE(Store->Exists(Partial + "\\ORPHAN01.0"));
}

// Whatever bytes a record file holds, one that reads as no record is set aside and named at
// start-up with its part files kept; never taken for a record without a target and dropped
// with its parts.
TEST_F(DownloadsTest, RecordFilesThatReadAsNoRecordAreSetAsideWithTheirParts) {
    std::string printable;
    // 300 characters stepping by 37 through the 95 printable ASCII characters from 32 to 126. For
    // example, i = 0 gives ' ' + 11, which is '+'.
    for (int i = 0; i < 300; ++i)
        printable += static_cast<char>(' ' + (i * 37 + 11) % 95);
    // Each row is record text that must not load: printable junk, keys with no section, another
    // section, garbage after a valid start, zeros, nothing, blanks, or the section alone with or
    // without a UTF-8 byte-order mark.
    const struct {
        const char* Name;
        std::string Text;
    } rows[] = {
        {"printable garbage", printable},
        {"lines of keys under no section", "URL=http://h/f\r\nStatus=Paused\r\n"},
        {"a section of another file", "[Settings]\r\nURL=http://h/f\r\n"},
        {"a record's start followed by garbage",
         "[Options]\r\nLocalFileName=" + Download + "\\movie.avi\r\n%$#@!garbage\r\n"},
        {"zeros", std::string(300, '\0')},
        {"nothing", ""},
        {"blanks and line ends", " \r\n\r\n\t"},
        {"the section alone", "[Options]\r\n"},
        {"the section alone begun with a byte-order mark", "\xEF\xBB\xBF[Options]\r\n\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Links.Log.clear();
        const std::string base = Partial + "\\GARBAGE1";
        Store->Write(base + ".dat", row.Text);
        // Four parts of 327680 bytes at offsets 0, 327680, 655360 and 983040, tiling 1310720
        // bytes. All four must keep their full size after the record is set aside.
        for (const char* start : {".0", ".327680", ".655360", ".983040"})
            Services->Files->Append(base + start, 327680);
        StartSystem();
        Services->Loop->Run();
        EXPECT_EQ(System->Downloads.Count(), 0);
        EXPECT_FALSE(Store->Exists(base + ".dat"));
        EXPECT_EQ(Store->Read(base + ".dat.bad"), row.Text);
        for (const char* start : {".0", ".327680", ".655360", ".983040"})
            EXPECT_EQ(Services->Files->Size(base + start), 327680) << start;
        ASSERT_EQ(Links.Log.size(), 1u);
        EXPECT_NE(Links.Log[0].find("Record kept as: " + base + ".dat.bad"), std::string::npos)
            << Links.Log[0];
        // The folder and part lengths are emptied, so the next row sees only its own record.
        System.reset();
        for (const std::string& name : Store->FileNames(Partial + "\\"))
            Store->Remove(Partial + "\\" + name);
        Services->Files->Lengths.clear();
    }
}

// Files the program writes itself, sparse as they may be, and a record an editor saved with a
// byte-order mark load as records.
TEST_F(DownloadsTest, SparseRecordFilesTheProgramWritesStillLoad) {
    const struct {
        const char* Name;
        std::string Text;
        bool Listed;
    } rows[] = {
        {"a new record's file", "[Options]\r\nCreated=" + DateTimeToStr(Now()) + "\r\n", false},
        {"a record begun with a byte-order mark",
         "\xEF\xBB\xBF[Options]\r\nURL=http://h/f\r\nLocalFileName=" + Download +
             "\\c.bin\r\nStatus=Paused\r\n",
         true},
        {"a target only", "[Options]\r\nLocalFileName=" + Download + "\\a.bin\r\n", true},
        {"a comment and a blank line",
         "; kept\r\n\r\n[Options]\r\nURL=http://h/f\r\nLocalFileName=" + Download + "\\b.bin\r\n",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Links.Log.clear();
        const std::string base = Partial + "\\SPARSE01";
        Store->Write(base + ".dat", row.Text);
        StartSystem();
        Services->Loop->Run();
        EXPECT_EQ(System->Downloads.Count(), row.Listed ? 1 : 0);
        EXPECT_FALSE(Store->Exists(base + ".dat.bad"));
        EXPECT_TRUE(Links.Log.empty());
        System.reset();
        for (const std::string& name : Store->FileNames(Partial + "\\"))
            Store->Remove(Partial + "\\" + name);
    }
}

// Deleted records leave the list and their rows at once, and their files go after the command
// has returned, from the loop's timer, each record's file before its part files; none comes
// back: not from a save that waited for it, not when the coordinator goes before the timer is
// through, not at the next start.
TEST_F(DownloadsTest, DeletedRecordsGoAtOnceAndTheirFilesAfterwardsForGood) {
    // 300 records named DEL10000 to DEL10299. Each gets a record file and four part files of 1000
    // bytes at offsets 0, 1000, 2000 and 3000.
    constexpr int Count = 300;
    const char* const starts[] = {".0", ".1000", ".2000", ".3000"};
    // Writes a Paused record with its URL and target, then its four part files.
    const auto store = [&](const std::string& Base) {
        Store->Write(Partial + "\\" + Base + ".dat", "[Options]\r\nURL=http://h/" + Base +
                                                         "\r\nLocalFileName=" + Download + "\\" +
                                                         Base + ".bin\r\nStatus=Paused\r\n");
        for (const char* start : starts)
            Services->Files->Append(Partial + "\\" + Base + start, 1000);
    };
    std::vector<std::string> doomed;
    for (int i = 0; i < Count; ++i)
        doomed.push_back("DEL" + std::to_string(10000 + i));
    const auto datLeft = [&] {
        return std::count_if(doomed.begin(), doomed.end(), [&](const std::string& Base) {
            return Store->Exists(Partial + "\\" + Base + ".dat");
        });
    };
    const auto partsLeft = [&] {
        int left = 0;
        for (const std::string& base : doomed)
            for (const char* start : starts)
                left += Services->Files->Size(Partial + "\\" + base + start) >= 0;
        return left;
    };
    // A record left on disk is whole: its file and all its part files.
    const auto expectWhole = [&] {
        for (const std::string& base : doomed) {
            if (!Store->Exists(Partial + "\\" + base + ".dat")) continue;
            for (const char* start : starts)
                ASSERT_EQ(Services->Files->Size(Partial + "\\" + base + start), 1000)
                    << base << start;
        }
    };
    // In the first pass the Ticks finish the deletions. In the second the coordinator is destroyed
    // right after the command and must finish them itself.
    for (const bool timerThrough : {true, false}) {
        SCOPED_TRACE(timerThrough ? "the timer deletes them" : "the coordinator goes first");
        for (const std::string& base : doomed)
            store(base);
        // KEPT0001 is not deleted; the restart at the end must list it alone.
        store("KEPT0001");
        StartSystem();
        ASSERT_EQ(System->Downloads.Count(), Count + 1);
        std::vector<TLocalDownloadinfo*> records;
        for (TLocalDownloadinfo* info : System->Downloads.FItems) {
            if (ExtractFileName(info->TempFileName) == "KEPT0001") continue;
            // Stored later: its save waits for the timer.
            ASSERT_TRUE(System->PauseDownload(*info, StatusPaused, StateStopped));
            records.push_back(info);
        }
        // Clears the log so that only the row removals of the deletion are counted.
        Links.Log.clear();
        System->DeleteItems(records);
        ASSERT_EQ(System->Downloads.Count(), 1);
        // The recorder logs one line for each row removed, 300 in all.
        EXPECT_EQ(Links.Log.size(), static_cast<size_t>(Count)) << "each row removed";
        EXPECT_EQ(datLeft(), Count) << "the command returns before the files go";
        expectWhole();
        if (timerThrough) {
            // Ticks at most 300 times, stopping once no record file or part is left. After each
            // tick, any record still on the store must still be whole.
            for (int turn = 0; turn < Count && (datLeft() > 0 || partsLeft() > 0); ++turn) {
                Tick();
                expectWhole();
            }
        } else {
            System.reset();
        }
        EXPECT_EQ(datLeft(), 0);
        EXPECT_EQ(partsLeft(), 0);
        // In the first pass a few more Ticks check that nothing is stored back. In the second pass
        // System is already null, so the loop does not run.
        for (int turn = 0; turn < 3 && System; ++turn)
            Tick();
        System.reset();
        EXPECT_EQ(datLeft(), 0) << "never stored again";
        // A new start must load only KEPT0001.
        StartSystem();
        ASSERT_EQ(System->Downloads.Count(), 1);
        EXPECT_EQ(ExtractFileName(System->Downloads.Get(0)->TempFileName), "KEPT0001");
        System.reset();
        for (const std::string& name : Store->FileNames(Partial + "\\"))
            Store->Remove(Partial + "\\" + name);
        Services->Files->Lengths.clear();
    }
}

TEST_F(DownloadsTest, RetriesCountDownThenGiveUpAndTheEndActionsRunInOrder) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    WriteInteger("Options", "RetryTimes", 3);
    WriteInteger("Options", "RetryDelay", 2);
    WriteBool("Options", "ConnectUsingDialUp", true);
    WriteBool("Options", "DisconnectAfterDownload", true);
    WriteBool("Options", "ShowCompletedDialog", false);
    ShutdownAfterDownloads = true;
    StartSystem();
    // Starts at 99 so a hang-up that never ran is told apart from one that ran before any system
    // action (0).
    size_t callsAtHangUp = 99;
    TDownloadSystemLinks links = Links.Links();
    System.reset();
    // The coordinator is rebuilt with this HangUp link, so the new one logs the hang-up and
    // records how many system actions came before it.
    links.HangUp = [&] {
        Links.Log.push_back("hangup");
        callsAtHangUp = Actions->Calls.size();
    };
    System = std::make_unique<TDownloadSystem>(links);
    TLocalDownloadinfo* failing = Add("failing.bin");
    TLocalDownloadinfo* next = Add("next.bin");
    ASSERT_EQ(next->Status, StatusQueued);

    // With RetryTimes 3 and RetryDelay 2, each refusal starts a countdown of 2 Ticks. The first
    // Tick shows "(1)" in window 1; the second restarts the download with FRetryCount equal to the
    // restart number, and the part has been asked restart + 1 times.
    for (int restart = 1; restart <= 3; ++restart) {
        SCOPED_TRACE(restart);
        Refuse(failing);
        EXPECT_EQ(failing->Status, StatusCouldntConnect);
        EXPECT_EQ(failing->State, StateFailed);
        ASSERT_TRUE(failing->RetryTimer);
        EXPECT_EQ(failing->RetryCountdown, 2);
        Tick();
        EXPECT_EQ(Links.LinesStarting("row failing.bin").back(),
                  "row failing.bin " + StatusCouldntConnect);
        EXPECT_EQ(Links.LinesStarting("window 1 status").back(),
                  "window 1 status " + StatusCouldntConnect + " (1)");
        // During the first countdown the queued next.bin takes the lent place, is received and
        // joined. No hang-up follows, because failing.bin still waits for a retry.
        if (restart == 1) {
            ASSERT_NE(Forms(next), nullptr) << "the countdown lends its place to the queue";
            Receive(next);
            Links.EndCombining(true);
            EXPECT_EQ(Links.Count("hangup"), 0) << "a download still counts down to a retry";
        }
        Tick();
        EXPECT_FALSE(failing->RetryTimer);
        EXPECT_EQ(Links.LinesStarting("window 1 status").back(),
                  "window 1 status " + StatusContactingHost);
        EXPECT_EQ(Forms(failing)->Downloader->FRetryCount, restart);
        EXPECT_EQ(Part(failing)->Gets, restart + 1) << "the part is asked for again";
    }
    EXPECT_EQ(Links.Count("window 1 status " + StatusContactingHost), 3);
    EXPECT_EQ(Links.Count("hangup"), 0);
    EXPECT_TRUE(Actions->Calls.empty());
    // The fourth refusal uses up the three retries: the downloader is released, window 1 closes,
    // and the end actions run. The hang-up comes before any system action, then the shut-down is
    // recorded as "exit 9", and no plain close is logged.
    Refuse(failing);
    EXPECT_FALSE(failing->RetryTimer);
    EXPECT_EQ(Forms(failing), nullptr) << "released after the last retry";
    EXPECT_EQ(Links.Count("window 1 close"), 1);
    EXPECT_EQ(Links.Count("hangup"), 1);
    EXPECT_EQ(callsAtHangUp, 0u) << "hang up first";
    EXPECT_EQ(Actions->Calls, std::vector<std::string>{"exit 9"});
    EXPECT_EQ(Links.Count("close"), 0) << "shut-down wins over closing";
}

// The save-as dialog of a download that failed is started at the limit: queued, it keeps no
// countdown of the downloader it had, and its next downloader's failures are retried.
TEST_F(DownloadsTest, AFailureStartedAtTheLimitIsRetriedWhenItsTurnComes) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    WriteInteger("Options", "RetryTimes", 3);
    WriteInteger("Options", "RetryDelay", 2);
    WriteBool("Options", "ShowCompletedDialog", false);
    StartSystem();
    TLocalDownloadinfo* running = Add("running.bin");
    WriteBool("Options", "ShowSaveDialog", true);
    TLocalDownloadinfo* failing = Add("failing.bin");
    Refuse(failing);
    // At the limit, the refused record's save-as window 2 shows the error with the translated
    // "Error:" prefix.
    ASSERT_EQ(Links.Count("fileinfo 2 error " + Translate("Error:") + " " + StatusCouldntConnect),
              1);
    failing->LocalFileName = Download + "\failing.bin";
    System->FileInfoStart(2);
    Services->Loop->Run();
    // Started at the limit, the record queues and drops the retry countdown of the downloader it
    // had.
    ASSERT_EQ(failing->Status, StatusQueued);
    EXPECT_FALSE(failing->RetryTimer) << "the queue holds no countdown";
    WriteBool("Options", "ShowSaveDialog", false);
    TLocalDownloadinfo* next = Add("next.bin");
    ASSERT_EQ(next->Status, StatusQueued);

    Receive(running);
    Tick();
    ASSERT_NE(Forms(failing), nullptr) << "its turn";
    // Once its turn comes, the new downloader gets all three retries, two Ticks each. During the
    // first countdown the queued next.bin starts and is received.
    for (int restart = 1; restart <= 3; ++restart) {
        SCOPED_TRACE(restart);
        Refuse(failing);
        ASSERT_TRUE(failing->RetryTimer);
        Tick();
        if (restart == 1) {
            EXPECT_NE(Forms(next), nullptr) << "the next queued download starts meanwhile";
            EXPECT_NE(next->Status, StatusQueued);
            Receive(next);
        }
        Tick();
        EXPECT_EQ(Forms(failing)->Downloader->FRetryCount, restart);
    }
    Refuse(failing);
    EXPECT_FALSE(failing->RetryTimer);
    EXPECT_EQ(Forms(failing), nullptr) << "released after the last retry";
    EXPECT_EQ(failing->Status, StatusCouldntConnect);
    EXPECT_EQ(failing->State, StateFailed);
    // The live record ends Failed, while its stored file reads Paused.
    EXPECT_EQ(ReadDatFields(*Store->Read(failing->DatFileName())).Status, "Paused");
}

// A download counting down to a retry lends its place to the next queued one; when the retry
// is due it takes a free place, or waits for its turn with its retries still counted.
TEST_F(DownloadsTest, ARetryCountdownLendsItsPlaceAndTheRetryTakesAFreeOneWhenDue) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    WriteInteger("Options", "RetryTimes", 3);
    WriteInteger("Options", "RetryDelay", 2);
    WriteBool("Options", "ShowCompletedDialog", false);
    StartSystem();
    TLocalDownloadinfo* failing = Add("failing.bin");
    TLocalDownloadinfo* next = Add("next.bin");
    ASSERT_EQ(next->Status, StatusQueued);

    Refuse(failing);
    ASSERT_TRUE(failing->RetryTimer);
    Tick();
    EXPECT_NE(Forms(next), nullptr) << "the next queued download starts meanwhile";
    EXPECT_NE(next->Status, StatusQueued);
    EXPECT_EQ(Links.LinesStarting("row failing.bin").back(),
              "row failing.bin " + StatusCouldntConnect);
    EXPECT_EQ(Links.LinesStarting("window 1 status").back(),
              "window 1 status " + StatusCouldntConnect + " (1)")
        << "its countdown still shows";

    // The second Tick makes the retry due, but next.bin holds the only place. The record is queued
    // by the limit and gives up its downloader.
    Tick();
    EXPECT_FALSE(failing->RetryTimer);
    EXPECT_EQ(failing->Status, StatusQueued) << "due with no free place, it waits for its turn";
    EXPECT_EQ(failing->State, StateQueuedByLimit);
    EXPECT_EQ(Forms(failing), nullptr);
    EXPECT_EQ(System->NumberOfDownloading(), 1);

    // When next.bin finishes, the Tick starts failing.bin again with FRetryCount 1, the retry it
    // waited for. The remaining two retries each find a free place after two Ticks.
    Receive(next);
    Tick();
    ASSERT_NE(Forms(failing), nullptr) << "its turn";
    EXPECT_EQ(Forms(failing)->Downloader->FRetryCount, 1) << "the retry it waited for";
    for (int restart = 2; restart <= 3; ++restart) {
        SCOPED_TRACE(restart);
        Refuse(failing);
        ASSERT_TRUE(failing->RetryTimer);
        Tick();
        Tick();
        ASSERT_NE(Forms(failing), nullptr) << "a free place: it retries at once";
        EXPECT_EQ(Forms(failing)->Downloader->FRetryCount, restart);
    }
    Refuse(failing);
    EXPECT_FALSE(failing->RetryTimer) << "its retries are used up";
    EXPECT_EQ(Forms(failing), nullptr);
    EXPECT_EQ(failing->State, StateFailed);
}

// Every download is refused: a countdown lends its place, but no more of them than the limit,
// or each borrower, refused in turn, lent its place again and the whole queue started.
TEST_F(DownloadsTest, NoMoreCountdownsLendTheirPlacesThanTheLimit) {
    constexpr int Limit = 3;
    WriteInteger("Options", "MaxSimultaneousDownloads", Limit);
    WriteInteger("Options", "RetryTimes", 10);
    WriteInteger("Options", "RetryDelay", 5);
    StartSystem();
    std::vector<TLocalDownloadinfo*> records;
    // Fifty records with a limit of 3 and ten retries every 5 Ticks, so 20 Ticks allow only a few
    // retries of each.
    for (int i = 0; i < 50; ++i)
        records.push_back(Add("refused" + std::to_string(i) + ".bin"));
    size_t mostStarted = 0;
    // A few retries of each started download, not all ten.
    for (int tick = 0; tick < 20; ++tick) {
        for (TLocalDownloadinfo* info : records)
            if (TFakePartDownloader* part = Part(info); part && part->Running) Refuse(info);
        mostStarted = std::max(mostStarted, System->Downloaders.size());
        Tick();
    }
    // The peak is the running downloads plus the lending countdowns, each at most the limit: 2 × 3
    // = 6.
    EXPECT_EQ(mostStarted, static_cast<size_t>(2 * Limit));
    // Each started download still retries; none failed for good and let the next one start.
    for (const TLocalDownloadinfo* info : records)
        EXPECT_TRUE(info->Status == StatusQueued || System->AssociatedDownloader(*info))
            << info->LocalFileName << ": " << info->Status;
}

// A download started while others wait for their turn waits behind them, also when a place
// has just come free and the queue has not filled it yet.
TEST_F(DownloadsTest, ANewDownloadQueuesBehindThoseAlreadyQueued) {
    struct Row {
        const char* Name;
        bool SaveDialog;
    } rows[] = {{"target chosen at once", false}, {"target chosen in the save-as dialog", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteInteger("Options", "MaxSimultaneousDownloads", 1);
        WriteBool("Options", "ShowSaveDialog", false);
        WriteBool("Options", "ShowCompletedDialog", false);
        StartSystem();
        TLocalDownloadinfo* running = Add("running.bin");
        std::vector<TLocalDownloadinfo*> queued = {Add("first.bin"), Add("second.bin")};
        ASSERT_EQ(queued[1]->Status, StatusQueued);
        Receive(running);
        ASSERT_EQ(System->NumberOfDownloading(), 0) << "a place is free";

        // The late target is chosen either at once or through the Start of the save-as window,
        // whose Id is that of the last entry added.
        WriteBool("Options", "ShowSaveDialog", row.SaveDialog);
        TLocalDownloadinfo* late = Add("late.bin");
        if (row.SaveDialog) {
            late->LocalFileName = Download + "\\late.bin";
            System->FileInfoStart(System->DownloadForms.back()->Id);
            Services->Loop->Run();
        }
        EXPECT_EQ(late->Status, StatusQueued);
        EXPECT_EQ(Forms(late), nullptr);
        // Each Tick lets the head of the queue take the free place: first.bin, then second.bin,
        // and late.bin only after both.
        Tick();
        EXPECT_NE(Forms(queued[0]), nullptr) << "the first queued takes the place";
        EXPECT_EQ(queued[1]->Status, StatusQueued);
        EXPECT_EQ(late->Status, StatusQueued);
        Receive(queued[0]);
        Tick();
        EXPECT_NE(Forms(queued[1]), nullptr);
        EXPECT_EQ(late->Status, StatusQueued) << "still behind the second";
        Receive(queued[1]);
        Tick();
        EXPECT_NE(Forms(late), nullptr) << "its turn";
        System.reset();
    }
}

// A download whose first part failed while its other parts still fetch lets its downloader go
// when its retry waits for its turn, or when its retries are used up: none of those parts may
// run on into the part files that the record's next downloader takes.
TEST_F(DownloadsTest, AReleasedDownloaderLeavesNoPartRunning) {
    const struct {
        const char* Name;
        int RetryTimes;
    } rows[] = {{"the retry waits for its turn", 3}, {"its retries are used up", 0}};
    for (const auto& [name, retryTimes] : rows) {
        SCOPED_TRACE(name);
        WriteInteger("Options", "MaxSimultaneousDownloads", 1);
        WriteInteger("Options", "RetryTimes", retryTimes);
        WriteInteger("Options", "RetryDelay", 1);
        StartSystem();
        TLocalDownloadinfo* split = Add(std::string("split") + name + ".bin");
        TLocalDownloadinfo* next = Add(std::string("next") + name + ".bin");
        ASSERT_EQ(next->Status, StatusQueued);
        TFakePartDownloader* first = Part(split);
        ASSERT_NE(first, nullptr);
        first->Connect();
        // An answer of 1000000 bytes makes the downloader start further parts alongside the first.
        first->Answer(1000000);
        Services->Loop->Run();
        // Counts the running fakes, other than the first part, whose file names begin with the
        // record's base name: that is, its other parts.
        const auto fetching = [&] {
            return std::count_if(LiveFakes().begin(), LiveFakes().end(), [&](const auto* Fake) {
                return Fake->Running && Fake != first &&
                       Fake->FFileName.starts_with(split->TempFileName);
            });
        };
        ASSERT_GT(fetching(), 0) << "split into parts that fetch";
        // The first part is refused. With RetryTimes 3 the retry has to wait, because next.bin
        // takes the place; with 0 the record fails for good. Either way up to three Ticks let the
        // downloader go, and none of its other parts may still be running.
        first->End(2);
        Services->Loop->Run();
        ASSERT_EQ(split->State, StateFailed);
        for (int tick = 0; Forms(split) && tick < 3; ++tick)
            Tick();
        ASSERT_EQ(Forms(split), nullptr) << "its downloader is let go";
        // Not yet freed: a new downloader may take the record before the free.
        EXPECT_EQ(fetching(), 0);
        System.reset();
    }
}

TEST_F(DownloadsTest, PauseDuringTheCountdownStopsIt) {
    StartSystem();
    TLocalDownloadinfo* info = Add("file.bin");
    Refuse(info);
    ASSERT_TRUE(info->RetryTimer);
    // Counted while the refused part is still among the live fakes. After the pause and forty
    // Ticks there is one fewer, so nothing new was started.
    const int gets = static_cast<int>(LiveFakes().size());
    ASSERT_TRUE(System->PauseDownload(*info, StatusPaused, StateStopped));
    EXPECT_FALSE(info->RetryTimer);
    EXPECT_EQ(info->Status, StatusPaused);
    for (int i = 0; i < 40; ++i)
        Tick();
    EXPECT_EQ(static_cast<int>(LiveFakes().size()), gets - 1) << "nothing restarted";
    EXPECT_TRUE(System->DownloadForms.empty());
}

TEST_F(DownloadsTest, ScheduledRecordKeepsItsStatusWhenPausedOrFailing) {
    StartSystem();
    TLocalDownloadinfo* info = Add("file.bin");
    // A Scheduled record that errors gets no retry countdown, and pausing it with the scheduled
    // status and state keeps both.
    info->SetStatus(StatusScheduled);
    Forms(info)->Downloader->OnDownloadError(Forms(info)->Downloader.get());
    EXPECT_FALSE(info->RetryTimer);
    ASSERT_TRUE(System->PauseDownload(*info, StatusScheduled, StateScheduled));
    EXPECT_EQ(info->Status, StatusScheduled);
    EXPECT_EQ(info->State, StateScheduled);
}

TEST_F(DownloadsTest, SuccessWithAndWithoutTheCompletionWindow) {
    struct Row {
        bool ShowCompleted;
        bool Remove;
    };
    // All four pairings of ShowCompletedDialog and RemoveSuccessfulDownloadFromList.
    for (const Row row : {Row{true, false}, Row{false, false}, Row{true, true}, Row{false, true}}) {
        SCOPED_TRACE(std::to_string(row.ShowCompleted) + std::to_string(row.Remove));
        WriteBool("Options", "ShowCompletedDialog", row.ShowCompleted);
        WriteBool("Options", "RemoveSuccessfulDownloadFromList", row.Remove);
        Links.Log.clear();
        StartSystem();
        TLocalDownloadinfo* info = Add("done.bin");
        const std::string dat = info->DatFileName();
        Receive(info);
        Links.EndCombining(true);
        EXPECT_EQ(Links.Count("complete 1 show"), row.ShowCompleted ? 1 : 0);
        // Removal deletes the record file, the row and the list entry. Otherwise the record stays
        // listed as Done.
        EXPECT_EQ(Store->Exists(dat), !row.Remove);
        EXPECT_EQ(Links.Count("remove done.bin"), row.Remove ? 1 : 0);
        EXPECT_EQ(System->Downloads.Count(), row.Remove ? 0 : 1);
        if (!row.Remove) {
            EXPECT_EQ(info->Status, StatusDone);
        }
        // With the completion window shown, the entry stays after the Tick until
        // CompleteWindowClosed(1) is called. Without it, nothing remains.
        Tick();
        EXPECT_EQ(System->DownloadForms.size(), row.ShowCompleted ? 1u : 0u);
        if (row.ShowCompleted) {
            System->CompleteWindowClosed(1);
            Tick();
            EXPECT_TRUE(System->DownloadForms.empty());
        }
        // A completion window is made only to be shown.
        EXPECT_EQ(Links.Count("complete 1 freed"), row.ShowCompleted ? 1 : 0);
        System.reset();
    }
}

TEST_F(DownloadsTest, AbortDeletesTheRecordAndPartsButKeepsTheTarget) {
    StartSystem();
    TLocalDownloadinfo* info = Add("file.bin");
    const std::string base = info->TempFileName;
    // A file already at the target must survive the abort.
    Store->Write(info->LocalFileName, "an older download");
    TFakePartDownloader* part = Part(info);
    part->Connect();
    // A size of 400000 with 100 bytes received, so BytesDownloaded for the base is above zero
    // before the delete and 0 after it.
    part->Answer(400000);
    part->Data(100);
    Services->Loop->Run();
    ASSERT_GT(System->BytesDownloaded(base), 0);
    System->DeleteItems({info});
    Services->Loop->Run();
    EXPECT_FALSE(Store->Exists(base + ".dat"));
    EXPECT_EQ(System->BytesDownloaded(base), 0);
    EXPECT_TRUE(Store->Exists(Download + "\\file.bin"));
    EXPECT_EQ(System->Downloads.Count(), 0);
    EXPECT_GE(Links.Count("remove file.bin"), 1);
    // After the abort only one more line may be logged over three Ticks: window 1 freed, with no
    // row refreshed.
    const size_t logged = Links.Log.size();
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_TRUE(System->DownloadForms.empty());
    EXPECT_EQ(Links.Log.size(), logged + 1) << "no row refreshed after the abort";
    EXPECT_EQ(Links.Log.back(), "window 1 freed");
}

TEST_F(DownloadsTest, FailedJoinKeepsTheRecordAndItsParts) {
    StartSystem();
    TLocalDownloadinfo* info = Add("file.bin");
    Receive(info);
    // A failed join leaves the record Failed and listed, with its record file and the Size-byte
    // part at offset 0, and no completion window.
    Links.EndCombining(false);
    EXPECT_EQ(info->State, StateFailed);
    EXPECT_NE(info->Status, StatusDone);
    EXPECT_EQ(Services->Files->Size(info->TempFileName + ".0"), Size);
    EXPECT_TRUE(Store->Exists(info->DatFileName()));
    EXPECT_EQ(Links.LinesStarting("complete").size(), 0u);
    Tick();
    EXPECT_TRUE(System->DownloadForms.empty());
    EXPECT_TRUE(Listed(info));
}

// A file served without its length arrives whole and its join fails. After a restart, Resume
// joins what its part file holds without asking the server again.
TEST_F(DownloadsTest, AFileOfUnknownLengthWhoseJoinFailedIsJoinedAfterARestartWithoutARequest) {
    StartSystem();
    TLocalDownloadinfo* info = Add("nolength.bin");
    TFakePartDownloader* part = Part(info);
    ASSERT_NE(part, nullptr);
    part->Connect();
    // The answer gives -1 as the size with false as its second argument. Size bytes then arrive,
    // the part ends, and the join is reported failed.
    part->Answer(-1, false);
    part->Data(Size);
    part->End();
    Services->Loop->Run();
    Links.EndCombining(false);
    Tick();
    const std::string base = info->TempFileName;

    System.reset();
    StartSystem();
    TLocalDownloadinfo* loaded = nullptr;
    for (TLocalDownloadinfo* record : System->Downloads.FItems)
        if (record->TempFileName == base) loaded = record;
    ASSERT_NE(loaded, nullptr);
    // After the restart, the resume must join at once: no fake part downloader is live, and the
    // successful join sets FileSize to the 1000 bytes held.
    System->AddDownload(*loaded);
    Services->Loop->Run();
    EXPECT_TRUE(LiveFakes().empty()) << "the server was asked again";
    ASSERT_EQ(Links.Combining.size(), 1u);
    Links.EndCombining(true);
    EXPECT_EQ(loaded->Status, StatusDone);
    EXPECT_EQ(loaded->FileSize, Size);
}

TEST_F(DownloadsTest, EventsArrivingTwiceAreHandledOnce) {
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    WriteInteger("Options", "RetryTimes", 0);
    WriteBool("Options", "AutoCloseAfterDownloads", true);
    StartSystem();
    TLocalDownloadinfo* first = Add("first.bin");
    TLocalDownloadinfo* second = Add("second.bin");
    TLocalDownloadinfo* third = Add("third.bin");
    TDownloader* downloader = Forms(first)->Downloader.get();
    // Every event arrives twice. Two pauses free one place, so only second.bin starts. Two errors
    // with RetryTimes 0 free one place, so third.bin starts. Third's refusal ends the last
    // download, and AutoCloseAfterDownloads closes exactly once.
    downloader->OnPause(downloader);
    downloader->OnPause(downloader);
    Tick();
    EXPECT_NE(Forms(second), nullptr);
    EXPECT_EQ(third->Status, StatusQueued) << "one pause starts one queued download";

    TDownloader* failing = Forms(second)->Downloader.get();
    failing->OnDownloadError(failing);
    failing->OnDownloadError(failing);
    Tick();
    EXPECT_NE(Forms(third), nullptr);
    Refuse(third);
    EXPECT_EQ(Links.Count("close"), 1);
}

TEST_F(DownloadsTest, ReleaseEndsTheLoginWaitsOfItsSlots) {
    StartSystem();
    TLocalDownloadinfo* info = Add("secret.bin");
    // A 401 answer opens login window 1 and adds one wait to the single site login record.
    Part(info)->Answer(0, true, 401);
    Services->Loop->Run();
    ASSERT_EQ(Links.Count("login 1"), 1);
    ASSERT_EQ(SiteManager->FAuthInfos.size(), 1u);
    EXPECT_EQ(SiteManager->FAuthInfos[0]->WaitingCount(), 1);
    // Deleting the record ends its wait and closes login window 1. A later SlotAuthenticated for
    // window 1 with no slot leaves no entry after the Tick.
    System->DeleteItems({info});
    Services->Loop->Run();
    EXPECT_EQ(SiteManager->FAuthInfos[0]->WaitingCount(), 0);
    EXPECT_EQ(Links.Count("close logins 1"), 1);
    System->SlotAuthenticated(1, nullptr);
    Tick();
    EXPECT_TRUE(System->DownloadForms.empty());
}

// How the first part of a download fails while its window shows, and the record's status
// after the failure.
struct FailureStatusCase {
    const char* Name;
    std::function<void(TFakePartDownloader&)> Fail;
    // Points at one of the engine's status strings, compared by value with the record's status.
    const std::string* Status;
};

// The server answers with another size than the download's (twice in one run, so the
// download stops instead of starting over).
void AnswerAnotherSize(TFakePartDownloader& part) {
    // The known size is 1001 while the answer gives 1000.
    part.FKnownSize = Size + 1;
    part.Answer(Size);
}

// Three ways to fail: a size mismatch, a 404 before connecting (shown as a failed connection), and
// a 404 after connecting (shown as file not found).
const FailureStatusCase FailureStatusCases[] = {
    {"SizeMismatchKeepsNamingTheChange", AnswerAnotherSize, &StatusFilesizeMismatch},
    {"NotFoundBeforeConnectingShowsAFailedConnection",
     [](TFakePartDownloader& part) { part.Answer(0, true, 404); }, &StatusCouldntConnect},
    {"NotFoundAfterConnectingKeepsNamingIt",
     [](TFakePartDownloader& part) {
         part.Connect();
         part.Answer(0, true, 404);
     },
     &StatusFileNotFound},
};

TEST_F(DownloadsTest, FailureShownInTheWindowLeavesTheRecordsStatus) {
    for (const FailureStatusCase& c : FailureStatusCases) {
        SCOPED_TRACE(c.Name);
        StartSystem();
        TLocalDownloadinfo* info = Add(std::string(c.Name) + ".bin");
        ASSERT_GE(Links.Count("window " + std::to_string(Forms(info)->Id) + " show"), 1);
        // Runs the failure at most twice, stopping early once the first part is gone or a retry
        // countdown has begun.
        for (int run = 0; run < 2 && Part(info) && !info->RetryTimer; ++run) {
            c.Fail(*Part(info));
            Services->Loop->Run();
        }
        EXPECT_EQ(info->State, StateFailed);
        EXPECT_EQ(info->Status, *c.Status);
        EXPECT_TRUE(info->RetryTimer);
    }
}

TEST_F(DownloadsTest, ConfirmedLoginStartsTheSlotAgainAndACancelledOneFailsIt) {
    StartSystem();
    TLocalDownloadinfo* info = Add("secret.bin");
    Part(info)->Answer(0, true, 401);
    Services->Loop->Run();
    TPartDownloadSlot* slot = Forms(info)->Downloader->FSlots.GetSlot(0);
    // SlotAuthenticated for window 1 with the slot marks credentials as given and restarts the
    // part. A second 401 followed by AbortSlotAuthenticated fails the record and sets window 1's
    // caption to the login failure.
    System->SlotAuthenticated(1, slot);
    EXPECT_TRUE(slot->FCredentialsGiven);
    ASSERT_NE(Part(info), nullptr);
    EXPECT_TRUE(Part(info)->Running);
    Part(info)->Answer(0, true, 401);
    Services->Loop->Run();
    System->AbortSlotAuthenticated(1, slot);
    Services->Loop->Run();
    EXPECT_EQ(Links.Count("window 1 caption " + StatusCouldntLogin + ": secret.bin"), 1);
    EXPECT_EQ(info->State, StateFailed);
}

} // namespace

// ---- The login windows' answers (shell/LoginAnswer.h) ----

class LoginAnswerTest : public DownloadsTest {
  protected:
    // Two downloads from one host, each with its first part waiting for a login.
    void TwoWaiting() {
        StartSystem();
        First = Add("one.bin");
        Second = Add("two.bin");
        // Both first parts get 401 from the same host, so login windows 1 and 2 open.
        for (TLocalDownloadinfo* info : {First, Second})
            Part(info)->Answer(0, true, 401);
        Services->Loop->Run();
        ASSERT_EQ(Links.Count("login 1"), 1);
        ASSERT_EQ(Links.Count("login 2"), 1);
    }
    TLoginRequest RequestOf(TDownloadId Id, const TLocalDownloadinfo* Info) const {
        // Builds the request from the record's first slot, so the record's downloader must still
        // exist when this is called.
        return MakeLoginRequest(Id, *Forms(Info)->Downloader->FSlots.GetSlot(0));
    }

    TLocalDownloadinfo* First = nullptr;
    TLocalDownloadinfo* Second = nullptr;
};

TEST_F(LoginAnswerTest, OneConfirmedLoginRestartsTheWaitingPartsOfEveryDownloadThroughItsOwn) {
    TwoWaiting();
    const TLoginRequest request = RequestOf(1, First);
    EXPECT_EQ(request.Url.FHost, "127.0.0.1");
    // One confirmation restarts the waiting slots of both records, writes the user and password
    // into each slot's mirror URL, and stores them in the site manager under the host and realm.
    ConfirmLogin(*System, request, "joe", "secret");
    Services->Loop->Run();
    for (TLocalDownloadinfo* info : {First, Second}) {
        SCOPED_TRACE(info->LocalFileName);
        TPartDownloadSlot* slot = Forms(info)->Downloader->FSlots.GetSlot(0);
        EXPECT_TRUE(slot->FCredentialsGiven);
        ASSERT_NE(Part(info), nullptr);
        EXPECT_TRUE(Part(info)->Running);
        EXPECT_EQ(slot->FMirror->FUrl.FUser, "joe");
        EXPECT_EQ(slot->FMirror->FUrl.FPassword, "secret");
    }
    EXPECT_EQ(SiteManager->GetUser(request.Url, request.Realm), "joe");
    EXPECT_EQ(SiteManager->GetPassword(request.Url, request.Realm), "secret");
}

TEST_F(LoginAnswerTest, ACancelledLoginFailsEveryWaitingPartOfTheRealm) {
    TwoWaiting();
    // A cancel from window 2 fails both records, and no wait is left on the site login record.
    CancelLogin(*System, RequestOf(2, Second));
    Services->Loop->Run();
    EXPECT_EQ(First->State, StateFailed);
    EXPECT_EQ(Second->State, StateFailed);
    EXPECT_EQ(SiteManager->FAuthInfos[0]->WaitingCount(), 0);
}

TEST_F(LoginAnswerTest, ALoginAnsweredAfterItsDownloadWentAwayServesTheOthers) {
    TwoWaiting();
    const TLoginRequest request = RequestOf(1, First);
    // The request for First is taken before First is deleted and its entry freed by the Tick. The
    // confirmation must still restart Second's part.
    System->DeleteItems({First});
    Services->Loop->Run();
    Tick();
    ConfirmLogin(*System, request, "joe", "secret");
    Services->Loop->Run();
    ASSERT_NE(Part(Second), nullptr);
    EXPECT_TRUE(Part(Second)->Running);
}

// ---- The save-as window's other answers ----

TEST_F(DownloadsTest, ScheduleFromTheSaveDialogListsTheRecordAsScheduled) {
    struct Row {
        const char* Name;
        bool AtLimit;
    };
    // In one row file.bin runs beside running.bin under a limit of 3; in the other it paused
    // itself at a limit of 1. Either way FileInfoSchedule(2) stops it, lists it as Scheduled and
    // stores Status=Scheduled.
    for (const Row& row : {Row{"running", false}, Row{"paused itself at the limit", true}}) {
        SCOPED_TRACE(row.Name);
        WriteInteger("Options", "MaxSimultaneousDownloads", row.AtLimit ? 1 : 3);
        WriteBool("Options", "ShowSaveDialog", false);
        StartSystem();
        Add("running.bin");
        WriteBool("Options", "ShowSaveDialog", true);
        TLocalDownloadinfo* info = Add("file.bin");
        TFakePartDownloader* part = Part(info);
        ASSERT_NE(part, nullptr);
        part->Connect();
        part->Answer(Size);
        Services->Loop->Run();
        info->LocalFileName = Download + "\\file.bin";
        System->FileInfoSchedule(2);
        Services->Loop->Run();
        EXPECT_EQ(info->Status, StatusScheduled);
        EXPECT_EQ(info->State, StateScheduled);
        EXPECT_TRUE(Listed(info));
        EXPECT_EQ(Forms(info), nullptr) << "the download stopped";
        // value_or("") turns a missing file into empty text, so the find fails instead of reading
        // an empty optional.
        EXPECT_NE(Store->Read(info->TempFileName + ".dat").value_or("").find("Status=Scheduled"),
                  std::string::npos);
        Tick();
        EXPECT_EQ(System->DownloadForms.size(), 1u) << "only the running one's";
        System.reset();
        Links.Log.clear();
    }
}

TEST_F(DownloadsTest, AbortFromTheSaveDialogRemovesTheNewRecord) {
    WriteBool("Options", "ShowSaveDialog", true);
    StartSystem();
    TLocalDownloadinfo* info = Add("file.bin");
    const std::string dat = info->TempFileName + ".dat";
    ASSERT_TRUE(Store->Exists(dat));
    // An Abort in window 1 removes the new record's file and its entry. The second Abort for the
    // same window must find nothing to act on.
    System->FileInfoAbort(1);
    Services->Loop->Run();
    EXPECT_FALSE(Store->Exists(dat));
    EXPECT_EQ(Forms(info), nullptr);
    System->FileInfoAbort(1); // a second answer finds nothing
    Tick();
    EXPECT_TRUE(System->DownloadForms.empty());
}
