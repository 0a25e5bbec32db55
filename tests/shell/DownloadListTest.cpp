// The download list's rows and views over the tree's node model (no window), fed by the
// real coordinator with scripted downloads and records in memory.
#include "shell/DownloadList.h"

#include "shell/CommandStates.h"

#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "runtime/DateTime.h"
#include "runtime/FileNames.h"
#include "shell/Downloads.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/engine/RecordsFixture.h"
#include "tests/shell/ShellFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string Partial = "C:\\Partial";
const std::string Download = "C:\\Download\\";
constexpr int64_t GiB = int64_t(1) << 30;

// Rows tell the list which icons they asked for.
class TCountingIcons : public TRowIcons {
  public:
    int32_t FileIconIndex(const std::string&) override { return 7; }
    int32_t ProgramIconIndex(const std::string& FileName) override {
        Programs.push_back(ExtractFileName(FileName));
        return 3;
    }
    std::vector<std::string> Programs;
};

class DownloadListTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        TranslateConstants();
        Services = std::make_unique<DownloadServices>();
        OldActions = SetSystemActions(std::make_unique<TRecordingSystemActions>());
        WriteString("Options", "PartialDownloadsDirectory", Partial);
        WriteString("Options", "DefaultDownloadDirectory", Download);
        WriteBool("Options", "ShowSaveDialog", false);
        WriteBool("Options", "TryLocalMirrorlist", false);
        WriteBool("Options", "RemoveUnexistingFilesFromList", false);
        Store->MakeFolder(Partial);
        Store->MakeFolder(Download);
        Categories = std::make_unique<TCategoryList>(Partial + "\\cat.dat");
        CategoryList = Categories.get();
        Media = AddCategory("Media", CategoryList->Tree());
        Music = AddCategory("Music", *CategoryList->FindNode("Media"));
        Programs = AddCategory("Programs", CategoryList->Tree());
    }
    void TearDown() override {
        List.reset();
        System.reset();
        CategoryList = nullptr;
        Categories.reset();
        SetSystemActions(std::move(OldActions));
        Services.reset();
        RecordsFixture::TearDown();
    }

    TCategory* AddCategory(const std::string& Name, TCategoryNode& Parent) {
        auto category = std::make_unique<TCategory>();
        category->SetName(Name);
        TCategoryList::AddCategoryNode(Parent, Name);
        return CategoryList->AddCategory(std::move(category), false);
    }
    // A stored record, loaded when the coordinator starts.
    // Its base name (with folder) is returned.
    std::string StoreRecord(const std::string& Name, const std::string& Status, TCategory* Category,
                            double DaysAgo, int64_t FileSize = 1000) {
        auto info = std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1:8080/" + Name), "");
        info->LocalFileName = Download + Name;
        info->SetStatus(Status);
        info->State = StatusTextToState(Status);
        info->Category = Category;
        info->FileSize = FileSize;
        info->Created = Now() - DaysAgo - 1;
        info->LastActivity = Now() - DaysAgo;
        info->SaveToDatFile();
        if (Status == StatusDone) Store->Write(info->LocalFileName, "x");
        return info->TempFileName;
    }
    void Start() {
        for (int i = ColFileName; i <= ColDescription; ++i)
            Tree.Header().Columns().Add();
        List = std::make_unique<TDownloadList>(Tree, &Icons);
        TDownloadSystemLinks links = Links.Links();
        links.Rows = List.get();
        System = std::make_unique<TDownloadSystem>(links);
        List->SetSystem(System.get());
    }
    TLocalDownloadinfo* Add(const std::string& Name) {
        auto info = std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1:8080/" + Name), "");
        TLocalDownloadinfo* record = info.get();
        System->AddDownload(std::move(info));
        Services->Loop->Run();
        return record;
    }
    // One tick of every timer: running downloads report their progress, and so get rows.
    void Tick() {
        Services->Loop->FireTimers();
        Services->Loop->Run();
    }
    TLocalDownloadinfo* Record(const std::string& Name) const {
        for (TLocalDownloadinfo* record : System->Downloads.FItems)
            if (ExtractFileName(record->LocalFileName) == Name) return record;
        return nullptr;
    }
    // The file names of the rows, top to bottom.
    std::vector<std::string> Rows() {
        std::vector<std::string> names;
        for (PVirtualNode node = Tree.GetFirst(); node; node = Tree.GetNextSibling(node))
            names.push_back(List->Row(node)->FileName);
        return names;
    }
    void SortBy(TColumnIndex Column, TSortDirection Direction) {
        Tree.Header().SetSortColumn(Column);
        Tree.Header().SetSortDirection(Direction);
    }
    void StoreFixture() {
        StoreRecord("a.zip", StatusDone, Programs, 0.1);
        StoreRecord("b.mp3", StatusDone, Music, 3);
        StoreRecord("c.avi", StatusDone, nullptr, 20);
        StoreRecord("d.iso", StatusPaused, nullptr, 1);
        StoreRecord("e.exe", StatusScheduled, Programs, 1);
        StoreRecord("f.ogg", StatusPaused, Media, 40);
        StoreRecord("g.bin", StatusDone, Media, 45);
    }

    std::unique_ptr<DownloadServices> Services;
    TRecordingLinks Links;
    TBaseVirtualTree Tree;
    TCountingIcons Icons;
    std::unique_ptr<TCategoryList> Categories;
    TCategory* Media = nullptr;
    TCategory* Music = nullptr;
    TCategory* Programs = nullptr;
    std::unique_ptr<TDownloadList> List;
    std::unique_ptr<TDownloadSystem> System;

  private:
    std::unique_ptr<TSystemActions> OldActions;
};

TEST_F(DownloadListTest, ViewsShowTheRecordsThatIsInCurrentViewAccepts) {
    StoreFixture();
    WriteInteger("Options", "MaxSimultaneousDownloads", 1);
    Start();
    Add("run.bin");
    Add("wait.bin");
    ASSERT_EQ(Record("wait.bin")->Status, StatusQueued);
    ASSERT_NE(Record("run.bin")->Status, StatusDownloading) << "still contacting its host";

    struct Row {
        const char* Name;
        TDownloadView View;
        std::set<std::string> Shown;
    };
    const TDateTime now = Now();
    const std::vector<Row> rows = {
        {"all",
         {TViewKind::All},
         {"a.zip", "b.mp3", "c.avi", "d.iso", "e.exe", "f.ogg", "g.bin", "run.bin", "wait.bin"}},
        {"categorized", {TViewKind::Categorized}, {"a.zip", "b.mp3", "e.exe", "f.ogg", "g.bin"}},
        {"category with the one below it",
         {TViewKind::Category, "Media"},
         {"b.mp3", "f.ogg", "g.bin"}},
        {"category below another", {TViewKind::Category, "Music"}, {"b.mp3"}},
        {"category unknown", {TViewKind::Category, "Nothing"}, {}},
        {"not done", {TViewKind::NotDone}, {"d.iso", "e.exe", "f.ogg", "run.bin", "wait.bin"}},
        {"downloading whatever its status text", StatusView(StatusDownloading), {"run.bin"}},
        {"paused", StatusView(StatusPaused), {"d.iso", "f.ogg"}},
        {"scheduled", StatusView(StatusScheduled), {"e.exe"}},
        {"queued", StatusView(StatusQueued), {"wait.bin"}},
        {"history", {TViewKind::Done}, {"a.zip", "b.mp3", "c.avi", "g.bin"}},
        {"24 hours", HistoryView(View24Hours, now), {"a.zip"}},
        {"7 days", HistoryView(View7Days, now), {"a.zip", "b.mp3"}},
        {"30 days", HistoryView(View30Days, now), {"a.zip", "b.mp3", "c.avi"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        List->ShowView(row.View);
        const std::vector<std::string> shown = Rows();
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), row.Shown);
        for (TLocalDownloadinfo* record : System->Downloads.FItems)
            EXPECT_EQ(List->IsInCurrentView(*record),
                      row.Shown.count(ExtractFileName(record->LocalFileName)) == 1)
                << record->LocalFileName;
    }
}

TEST_F(DownloadListTest, NextViewShowsOnlyItsOwnRecordsWhenRowsWereNeverInitialised) {
    for (int i = 0; i < 300; ++i)
        StoreRecord("row" + std::to_string(1000 + i) + ".bin", i % 3 ? StatusDone : StatusPaused,
                    nullptr, 1);
    Start();
    Tree.Header().SetSortColumn(NoColumn);
    List->ShowAll();
    ASSERT_EQ(Tree.RootNodeCount(), 300u);
    // Only the first screenful was ever drawn.
    for (PVirtualNode node = Tree.GetFirst(); node && node->Index < 20;)
        node = Tree.GetNextSibling(node);

    List->ShowStatus(StatusPaused);
    ASSERT_EQ(Tree.RootNodeCount(), 100u);
    for (PVirtualNode node = Tree.GetFirst(); node; node = Tree.GetNextSibling(node)) {
        const PrNode row = List->Row(node);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->LDI->Status, StatusPaused) << row->FileName;
        EXPECT_EQ(List->AssociatedRow(*row->LDI), node);
    }
    TLocalDownloadinfo* done = Record("row1001.bin");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(List->AssociatedRow(*done), nullptr) << "a record not shown has no row";
}

TEST_F(DownloadListTest, StartWithManyRecordsListsTheirFolderOnceNotOncePerRecord) {
    WriteBool("Options", "RemoveUnexistingFilesFromList", true);
    constexpr int Count = 300;
    std::vector<std::string> paused, gone;
    for (int i = 0; i < Count; ++i) {
        const std::string name = "row" + std::to_string(1000 + i) + ".bin";
        if (i % 3) {
            paused.push_back(StoreRecord(name, StatusPaused, nullptr, 1));
            Services->Files->Append(paused.back() + ".0", i);
            Services->Files->Append(paused.back() + ".5000", 7);
        } else {
            // Finished, and its file deleted since: dropped at start with its parts.
            gone.push_back(StoreRecord(name, StatusDone, nullptr, 1));
            Store->Remove(Download + name);
            Services->Files->Append(gone.back() + ".0", 1);
        }
    }
    Services->Files->Listings = 0;
    Start();
    Tree.Header().SetSortColumn(NoColumn);
    List->ShowAll();
    ASSERT_EQ(Tree.RootNodeCount(), paused.size());
    for (int i = 0; i < Count; ++i) {
        if (i % 3 == 0) continue;
        const PrNode row =
            List->Row(List->AssociatedRow(*Record("row" + std::to_string(1000 + i) + ".bin")));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->CompletedBytes, i + 7) << row->FileName;
    }
    EXPECT_EQ(Services->Files->Listings, 1) << "the load's listing fills the list";
    for (const std::string& base : gone)
        EXPECT_EQ(Services->Files->Size(base + ".0"), -1) << base;
    // Later the part files may have changed: each filling lists them again, once.
    List->ShowAll();
    EXPECT_EQ(Services->Files->Listings, 2);
}

TEST_F(DownloadListTest, DownloadingViewKeepsBusyAndCountingDownRowsAndDropsPausedOnes) {
    WriteInteger("Options", "RetryDelay", 5);
    Start();
    TLocalDownloadinfo* busy = Add("busy.bin");
    TLocalDownloadinfo* failing = Add("failing.bin");
    List->ShowStatus(StatusDownloading);
    ASSERT_EQ(Tree.RootNodeCount(), 2u);
    EXPECT_EQ(busy->Status, StatusContactingHost);

    // The server cannot be reached: the record counts down to its retry.
    TDownloadForms* forms = System->GetDownloadForms(System->AssociatedDownloader(*failing));
    ASSERT_NE(forms, nullptr);
    auto* part = dynamic_cast<TFakePartDownloader*>(
        forms->Downloader->FSlots.GetSlot(0)->FPartDownloader.get());
    ASSERT_NE(part, nullptr);
    part->End(2);
    Services->Loop->Run();
    ASSERT_NE(failing->RetryTimer, nullptr);
    Tick();
    PVirtualNode row = List->AssociatedRow(*failing);
    ASSERT_NE(row, nullptr) << "a row counting down stays in the Downloading view";
    EXPECT_EQ(List->Row(row)->Status, failing->Status + " (4)");
    EXPECT_NE(List->AssociatedRow(*busy), nullptr);

    ASSERT_TRUE(System->PauseDownload(*busy, StatusPaused, StateStopped));
    Services->Loop->Run();
    EXPECT_EQ(List->AssociatedRow(*busy), nullptr) << "a paused download leaves the view";
    EXPECT_EQ(Tree.RootNodeCount(), 1u);
}

// A server that cannot resume drops the download mid-file: from the drop on its row shows
// no rate or time left, and after the retry the record names why it cannot go on.
TEST_F(DownloadListTest, ADroppedDownloadShowsNoRateAndItsRetryNamesTheCause) {
    WriteInteger("Options", "RetryDelay", 1);
    Start();
    TLocalDownloadinfo* info = Add("dropped.bin");
    List->ShowAll();
    TDownloadForms* forms = System->GetDownloadForms(System->AssociatedDownloader(*info));
    ASSERT_NE(forms, nullptr);
    const auto part = [&] {
        return dynamic_cast<TFakePartDownloader*>(
            forms->Downloader->FSlots.GetSlot(0)->FPartDownloader.get());
    };
    ASSERT_NE(part(), nullptr);
    part()->Connect();
    part()->Answer(1000, false);
    part()->Data(400);
    Tick();
    const auto row = [&] { return List->Row(List->AssociatedRow(*info)); };
    ASSERT_NE(row(), nullptr);
    ASSERT_FALSE(row()->kbps.empty());
    ASSERT_FALSE(row()->TimeLeft.empty());

    part()->End();
    Services->Loop->Run();
    ASSERT_EQ(info->State, StateFailed);
    ASSERT_NE(info->RetryTimer, nullptr);
    EXPECT_TRUE(row()->kbps.empty());
    EXPECT_TRUE(row()->TimeLeft.empty());

    Tick();
    ASSERT_NE(part(), nullptr) << "restarted";
    part()->Connect();
    part()->Answer(1000, false);
    Services->Loop->Run();
    EXPECT_EQ(info->Status, StatusResumeNotSupported);
    EXPECT_EQ(info->State, StateFailed);
    EXPECT_EQ(row()->Status, StatusResumeNotSupported + " (1)");
    EXPECT_TRUE(row()->kbps.empty());
}

TEST_F(DownloadListTest, RecordThatFinishesGetsARowInTheHistoryView) {
    Start();
    TLocalDownloadinfo* info = Add("late.bin");
    List->ShowHistory(View24Hours);
    EXPECT_EQ(Tree.RootNodeCount(), 0u);
    TDownloadForms* forms = System->GetDownloadForms(System->AssociatedDownloader(*info));
    auto* part = dynamic_cast<TFakePartDownloader*>(
        forms->Downloader->FSlots.GetSlot(0)->FPartDownloader.get());
    part->Connect();
    part->Answer(1000);
    part->Data(1000);
    part->End();
    Services->Loop->Run();
    Links.EndCombining(true);
    ASSERT_EQ(info->Status, StatusDone);
    ASSERT_NE(List->AssociatedRow(*info), nullptr);
    const PrNode row = List->Row(List->AssociatedRow(*info));
    EXPECT_EQ(row->Completed, row->Total);
    EXPECT_TRUE(row->kbps.empty()) << "nothing runs any more";
}

// Started with every byte already in its part files, a download goes straight to its join.
TEST_F(DownloadListTest, ADownloadBeingJoinedShowsItsSizeAsCompleted) {
    struct Case {
        const char* Name;
        int NumOfParts;
        std::vector<int64_t> PartStarts;
    };
    const std::vector<Case> cases = {{"unsplit.bin", -1, {0}}, {"split.bin", 2, {0, 600}}};
    for (const Case& c : cases) {
        const std::string base = StoreRecord(c.Name, StatusPaused, nullptr, 1);
        for (size_t k = 0; k < c.PartStarts.size(); ++k) {
            const int64_t end = k + 1 < c.PartStarts.size() ? c.PartStarts[k + 1] : 1000;
            Services->Files->Append(base + "." + std::to_string(c.PartStarts[k]),
                                    end - c.PartStarts[k]);
        }
    }
    Start();
    for (const Case& c : cases) {
        Record(c.Name)->NumOfParts = c.NumOfParts;
        System->AddDownload(*Record(c.Name));
    }
    Services->Loop->Run();
    ASSERT_EQ(Links.Combining.size(), cases.size());
    List->ShowAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PrNode row = List->Row(List->AssociatedRow(*Record(c.Name)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->CompletedBytes, 1000);
        EXPECT_EQ(row->Completed, row->Total);
    }
}

// A join cut off by the program's end leaves the first part grown by the parts it appended,
// and those parts still on disk: a row counts each byte of the file once, so never more than
// its size.
TEST_F(DownloadListTest, ARowCountsTheBytesOfAJoinCutOffOnlyOnce) {
    struct Case {
        const char* Name;
        int64_t FirstPart; // the next part starts at 600 and holds Next bytes
        int64_t Next;
        int64_t Completed;
    };
    const std::vector<Case> cases = {
        {"every part appended", 1000, 400, 1000},
        {"cut off within the second part", 800, 400, 1000},
        {"nothing appended, parts apart", 300, 100, 400},
    };
    for (const Case& c : cases) {
        const std::string base = StoreRecord(c.Name, StatusCombiningFiles, nullptr, 1);
        Services->Files->Append(base + ".0", c.FirstPart);
        Services->Files->Append(base + ".600", c.Next);
    }
    Start();
    List->ShowAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PrNode row = List->Row(List->AssociatedRow(*Record(c.Name)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Status, StatusPaused);
        EXPECT_EQ(row->CompletedBytes, c.Completed);
        EXPECT_EQ(TDownloadSystem::BytesDownloaded(Record(c.Name)->TempFileName), c.Completed);
    }
}

// A file served without its length arrived whole and its join failed: its row shows the
// size it arrived with, all of it completed, and so does the join Resume starts.
TEST_F(DownloadListTest, AFileOfUnknownLengthWhoseJoinFailedShowsItsSizeAsCompleted) {
    Start();
    TLocalDownloadinfo* info = Add("nolength.bin");
    TDownloadForms* forms = System->GetDownloadForms(System->AssociatedDownloader(*info));
    ASSERT_NE(forms, nullptr);
    auto* part = dynamic_cast<TFakePartDownloader*>(
        forms->Downloader->FSlots.GetSlot(0)->FPartDownloader.get());
    ASSERT_NE(part, nullptr);
    part->Connect();
    part->Answer(-1, false);
    part->Data(1500);
    part->End();
    Services->Loop->Run();
    Links.EndCombining(false);
    Tick();
    List->ShowAll();
    for (const bool resumed : {false, true}) {
        SCOPED_TRACE(resumed ? "joined again" : "join failed");
        if (resumed) {
            System->AddDownload(*info);
            Services->Loop->Run();
            ASSERT_EQ(Links.Combining.size(), 1u);
        }
        const PrNode row = List->Row(List->AssociatedRow(*info));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->CompletedBytes, 1500);
        EXPECT_EQ(row->Completed, row->Total);
    }
}

TEST_F(DownloadListTest, ComparatorPerColumn) {
    TLocalDownloadinfo small(nullptr, ""), big(nullptr, "");
    small.FileSize = -1;
    big.FileSize = 5 * GiB;
    small.Created = 100;
    big.Created = 200;
    auto row = [](TLocalDownloadinfo* ldi, const char* name, const char* status, int64_t done,
                  const char* left, const char* rate, const char* path) {
        rNode r;
        r.LDI = ldi;
        r.FileName = name;
        r.Status = status;
        r.CompletedBytes = done;
        r.TimeLeft = left;
        r.kbps = rate;
        r.SavePath = path;
        return r;
    };
    struct Case {
        const char* Name;
        rNode A, B;
        TColumnIndex Column;
        int Sign;
    };
    const std::vector<Case> cases = {
        {"name ignores case", row(&small, "abc.zip", "", 0, "", "", ""),
         row(&big, "ABD.zip", "", 0, "", "", ""), ColFileName, -1},
        {"status ignores case", row(&small, "", "paused", 0, "", "", ""),
         row(&big, "", "Downloading", 0, "", "", ""), ColStatus, 1},
        {"bytes done above 4 GiB", row(&small, "", "", 5 * GiB, "", "", ""),
         row(&big, "", "", 1, "", "", ""), ColCompleted, 1},
        {"bytes done equal", row(&small, "", "", 7, "", "", ""), row(&big, "", "", 7, "", "", ""),
         ColCompleted, 0},
        {"unknown size below a size above 4 GiB", row(&small, "", "", 0, "", "", ""),
         row(&big, "", "", 0, "", "", ""), ColTotal, -1},
        {"time left in seconds", row(&small, "", "", 0, "100:00:00", "", ""),
         row(&big, "", "", 0, "00:59:59", "", ""), ColTimeLeft, 1},
        {"rate N/A counts as 0", row(&small, "", "", 0, "", "N/A", ""),
         row(&big, "", "", 0, "", "0.5", ""), ColKbps, -1},
        {"empty rate counts as 0", row(&small, "", "", 0, "", "", ""),
         row(&big, "", "", 0, "", "N/A", ""), ColKbps, 0},
        {"rate as a number", row(&small, "", "", 0, "", "100.0", ""),
         row(&big, "", "", 0, "", "99.9", ""), ColKbps, 1},
        {"time added", row(&small, "", "", 0, "", "", ""), row(&big, "", "", 0, "", "", ""),
         ColTimeAdded, -1},
        {"save path ignores case", row(&small, "", "", 0, "", "", "c:\\b\\"),
         row(&big, "", "", 0, "", "", "C:\\A\\"), ColSavePath, 1},
        {"unknown column sorts by name", row(&small, "b", "", 0, "", "", ""),
         row(&big, "a", "", 0, "", "", ""), 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int result = TDownloadList::CompareDownloadItems(c.A, c.B, c.Column);
        EXPECT_EQ((result > 0) - (result < 0), c.Sign);
        const int reverse = TDownloadList::CompareDownloadItems(c.B, c.A, c.Column);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.Sign);
    }
}

TEST_F(DownloadListTest, FillingSortsByTheHeadersColumnThatWasAlreadySet) {
    for (const char* name : {"m.bin", "c.bin", "x.bin", "a.bin"})
        StoreRecord(name, StatusPaused, nullptr, 1);
    Start();
    SortBy(ColFileName, TSortDirection::sdDescending);
    List->ShowAll();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"x.bin", "m.bin", "c.bin", "a.bin"}));
    SortBy(ColFileName, TSortDirection::sdAscending);
    List->ShowAll();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a.bin", "c.bin", "m.bin", "x.bin"}));
}

TEST_F(DownloadListTest, NewRowGoesToItsSortedPlaceAfterEqualRows) {
    for (const char* name : {"b.bin", "d.bin", "f.bin"})
        StoreRecord(name, StatusPaused, nullptr, 1);
    Start();
    SortBy(ColFileName, TSortDirection::sdAscending);
    List->ShowAll();
    Add("c.bin");
    Tick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"b.bin", "c.bin", "d.bin", "f.bin"}));

    SortBy(ColStatus, TSortDirection::sdDescending);
    List->ShowAll();
    const std::vector<std::string> before = Rows();
    Add("z.bin");
    Tick();
    std::vector<std::string> after = Rows();
    ASSERT_EQ(after.size(), before.size() + 1);
    // "Contacting host" sorts after every "Paused" row when descending.
    EXPECT_EQ(after.back(), "z.bin");
}

TEST_F(DownloadListTest, RowTextsOfARecord) {
    StoreRecord("setup.exe", StatusPaused, nullptr, 1, 0);
    StoreRecord("tool.exe", StatusDone, nullptr, 1, 3 * GiB);
    StoreRecord("empty.txt", StatusDone, nullptr, 1, 0);
    Start();
    List->ShowAll();
    const PrNode paused = List->Row(List->AssociatedRow(*Record("setup.exe")));
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->Total, TextUnknown);
    EXPECT_EQ(paused->SavePath, Download);
    EXPECT_EQ(paused->IconIndex, 7);
    EXPECT_EQ(paused->ExeIconIndex, 3);
    const PrNode done = List->Row(List->AssociatedRow(*Record("tool.exe")));
    EXPECT_EQ(done->Completed, done->Total);
    EXPECT_EQ(done->CompletedBytes, 3 * GiB);
    // Finished, its size 0 is that of an empty file, not a size still unknown.
    const PrNode empty = List->Row(List->AssociatedRow(*Record("empty.txt")));
    EXPECT_EQ(empty->Total, BytesToPresentableString(0));
    EXPECT_EQ(empty->Completed, empty->Total);
    // An unfinished program's icon comes from its first part file, a finished one's from it.
    const std::string base = ExtractFileName(Record("setup.exe")->TempFileName);
    EXPECT_NE(std::find(Icons.Programs.begin(), Icons.Programs.end(), base + ".0"),
              Icons.Programs.end());
    EXPECT_NE(std::find(Icons.Programs.begin(), Icons.Programs.end(), "tool.exe"),
              Icons.Programs.end());
}

TEST_F(DownloadListTest, SelectionAndFocusSurviveARefillOfTheSameView) {
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        StoreRecord(name, StatusPaused, nullptr, 1);
    Start();
    SortBy(ColFileName, TSortDirection::sdAscending);
    List->ShowAll();
    PVirtualNode b = List->AssociatedRow(*Record("b.bin"));
    Tree.SetSelected(b, true);
    Tree.SetFocusedNode(b);
    List->ShowView(List->View(), true);
    const TLDIList selected = List->GetSelectedFromList();
    ASSERT_EQ(selected.Count(), 1);
    EXPECT_EQ(selected.Get(0), Record("b.bin"));
    EXPECT_EQ(Tree.FocusedNode(), List->AssociatedRow(*Record("b.bin")));

    Tree.ClearSelection();
    List->ShowView(List->View(), true);
    ASSERT_EQ(List->GetSelectedFromList().Count(), 1) << "nothing selected: the first row";
    EXPECT_EQ(List->GetSelectedFromList().Get(0), Record("a.bin"));
}

} // namespace

namespace {

bool SetupInside(const std::string& ZipFile) {
    return ZipFile.find("setup") != std::string::npos;
}

class CommandStatesTest : public RecordsFixture {};

TEST_F(CommandStatesTest, FollowTheFocusedRecord) {
    TranslateConstants();
    struct Row {
        const char* Name;
        std::string Status;
        const char* File;
        TCommandStates States;
    };
    // Pause, Resume, Schedule, Re-Download, View As Text, Extract, Extract and Install,
    // Properties.
    const std::vector<Row> rows = {
        {"done archive with a setup program",
         StatusDone,
         "C:\\d\\setup-pack.ZIP",
         {false, false, false, true, true, true, true, true}},
        {"done archive without one",
         StatusDone,
         "C:\\d\\pack.zip",
         {false, false, false, true, true, true, false, true}},
        {"done document",
         StatusDone,
         "C:\\d\\notes.txt",
         {false, false, false, true, true, false, false, true}},
        {"paused archive",
         StatusPaused,
         "C:\\d\\setup.zip",
         {true, true, true, true, false, false, false, true}},
        {"scheduled",
         StatusScheduled,
         "C:\\d\\a.bin",
         {true, true, true, true, false, false, false, true}},
        {"queued",
         StatusQueued,
         "C:\\d\\a.bin",
         {true, true, true, false, false, false, false, true}},
        {"contacting host",
         StatusContactingHost,
         "C:\\d\\a.bin",
         {true, true, true, false, false, false, false, true}},
        {"failed",
         StatusTimeout,
         "C:\\d\\a.bin",
         {true, true, true, false, false, false, false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TLocalDownloadinfo info(nullptr, "C:\\p\\ABCDEFGH");
        info.Status = row.Status;
        info.LocalFileName = row.File;
        EXPECT_EQ(CommandStatesFor(&info, SetupInside), row.States);
    }
    EXPECT_EQ(CommandStatesFor(nullptr, SetupInside), TCommandStates{}) << "no focused row";
}

} // namespace
