// The download coordinator end to end under Wine: the real download controllers, the
// combining threads, record and part files on disk and the Windows loop's timers, against
// nginx on 127.0.0.1, with recording stand-ins for the windows around it.
#include "engine/CombineParts.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/FileStore.h"
#include "engine/IniDocument.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/SiteManager.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/Streams.h"
#include "runtime/WinApi.h"
#include "shell/DownloadList.h"
#include "shell/Downloads.h"
#include "shell/LoginAnswer.h"
#include "shell/PartialFolderMove.h"
#include "tests/engine/SlowCopyFiles.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/NginxLog.h"
#include "tests/support/NginxTestEnv.h"
#include "tests/support/Pump.h"
#include "tests/support/ServerEnv.h"
#include "tests/support/TestBytes.h"
#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr size_t KiB = 1024;

// A port of 127.0.0.1 that nothing listens on: the system picks it free, then it is let go.
std::string ClosedPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const int port = BindLoopback(probe);
    closesocket(probe);
    WSACleanup();
    return std::to_string(port);
}

class DownloadSystemE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Port.empty());
        // The coordinator would load the records of an earlier run, and its targets would
        // push the new ones to other names.
        TNginxTestEnv::EmptyFolder(PartialFolder);
        TNginxTestEnv::EmptyFolder(TargetFolder);
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        WriteString(OptionsSection, "DefaultDownloadDirectory",
                    ExcludeTrailingBackslash(TargetFolder));
        WriteString(OptionsSection, "PartialDownloadsDirectory",
                    ExcludeTrailingBackslash(PartialFolder));
        WriteBool(OptionsSection, "ShowCompletedDialog", false);
        WriteBool(OptionsSection, "ShowDownloadWindow", true);
        WriteBool(OptionsSection, "TryLocalMirrorlist", false);
        WriteInteger(OptionsSection, "SplitParts", 2);
    }
    void TearDown() override {
        System.reset();
        // What the coordinator handed to the loop to free goes with its next messages.
        PumpFor(200);
    }

    // Made after the test's settings: the coordinator reads some of them as it starts.
    void Start() { System = std::make_unique<TDownloadSystem>(Recording.Links(Combiner.get())); }

    // Started with the download list showing every record as its rows.
    void ListRows() {
        for (int i = ColFileName; i <= ColDescription; ++i)
            Tree.Header().Columns().Add();
        List = std::make_unique<TDownloadList>(Tree, nullptr);
        TDownloadSystemLinks links = Recording.Links(Combiner.get());
        links.Rows = List.get();
        System = std::make_unique<TDownloadSystem>(links);
        List->SetSystem(System.get());
        List->ShowAll();
    }

    void Add(const std::string& Url) {
        System->AddDownload(std::make_unique<TLocalDownloadinfo>(std::make_unique<TUrl>(Url), ""));
    }

    // A paused one-part record of nginx's file Name, to be saved as TargetFolder + Name.
    void SavePausedRecord(const std::string& Base, const std::string& Name, size_t Size) {
        TLocalDownloadinfo record(std::make_unique<TUrl>("http://127.0.0.1:" + Port + "/" + Name),
                                  Base);
        record.LocalFileName = TargetFolder + Name;
        record.SetStatus(StatusPaused);
        record.FileSize = static_cast<int64_t>(Size);
        record.NumOfParts = 1;
        record.SaveToDatFile();
    }

    // Pumps until Done, calling CheckTimeOuts once a second as the main window's timer does
    // and Watch after every message, so a state between two messages is never missed.
    bool RunUntil(const std::function<bool()>& Done, DWORD Ms, const std::function<void()>& Watch) {
        ULONGLONG check = GetTickCount64() + 1000;
        return PumpUntil(
            [&] {
                if (GetTickCount64() >= check) {
                    check += 1000;
                    System->CheckTimeOuts();
                }
                Watch();
                return Done();
            },
            Ms);
    }

    // Running downloaders that are not joining their parts, counted by their entries.
    int RunningNotJoining() const {
        return static_cast<int>(
            std::count_if(System->Downloaders.begin(), System->Downloaders.end(),
                          [&](const TDownloader* downloader) {
                              const TDownloadForms* forms = System->GetDownloadForms(downloader);
                              return !forms || !forms->Combining;
                          }));
    }

    bool AnyRecordHas(const std::string& Status) const {
        const auto& records = System->Downloads.FItems;
        return std::any_of(records.begin(), records.end(),
                           [&](const TLocalDownloadinfo* info) { return info->Status == Status; });
    }

    bool AllRecordsHave(const std::string& Status) const {
        const auto& records = System->Downloads.FItems;
        return std::all_of(records.begin(), records.end(),
                           [&](const TLocalDownloadinfo* info) { return info->Status == Status; });
    }

    // For failure messages.
    std::string Statuses() const {
        std::string text;
        for (const TLocalDownloadinfo* info : System->Downloads.FItems)
            text += info->Url->FUrl + ": " + info->Status + "\n";
        return text;
    }
    std::string LogText() const {
        std::string text;
        for (const std::string& line : Recording.Log)
            text += line + "\n";
        return text;
    }

    // Adds Url and runs until the user is asked for a login.
    void AddUntilALoginIsAsked(const std::string& Url) {
        const size_t asked = Recording.LoginsAsked.size();
        Add(Url);
        ASSERT_TRUE(RunUntil([&] { return Recording.LoginsAsked.size() > asked; }, 30000, [] {}))
            << Statuses();
    }

    // The user types the login asked for last; then every download ends done without the
    // user being asked again, and every request of Path that was served (at least Least of
    // them) carried exactly that login to 127.0.0.1.
    void TypeLoginAndExpectItServed(const std::string& User, const std::string& Password,
                                    const std::string& Path, int Least) {
        const size_t asked = Recording.LoginsAsked.size();
        const auto [id, slot] = Recording.LoginsAsked.back();
        ConfirmLogin(*System, MakeLoginRequest(id, *slot), User, Password);
        ASSERT_TRUE(
            RunUntil([&] { return AllRecordsHave(StatusDone) && System->DownloadForms.empty(); },
                     60000, [] {}))
            << Statuses() << LogText();
        EXPECT_EQ(Recording.LoginsAsked.size(), asked) << "the login was refused";
        const std::string log = Files().Read(ServerEnv("BDM_NGINX_ACCESS_LOG")).value_or("");
        const std::string login = LoggedLogin(User, Password, "127.0.0.1");
        int served = 0;
        for (const TLoggedRequest& request : LoggedRequestsFor(log, Path)) {
            if (request.Refused) continue;
            EXPECT_NE(request.Line.find(login), std::string::npos) << request.Line;
            ++served;
        }
        EXPECT_GE(served, Least) << log;
    }

    TNginxTestEnv Env{"bdm_sys_"};
    const std::string& Port = Env.Port;
    const std::string& Root = Env.Root;
    const std::string PartialFolder = Env.Folder + "Partial\\";
    const std::string TargetFolder = Env.Folder + "Downloads\\";
    TRecordingLinks Recording;
    std::unique_ptr<TPartsCombiner> Combiner = CreateThreadCombiner();
    // The list outlives the coordinator, which tells it of its records until it ends.
    TBaseVirtualTree Tree;
    std::unique_ptr<TDownloadList> List;
    std::unique_ptr<TDownloadSystem> System;
};

TEST_F(DownloadSystemE2E, SixDownloadsRunTwoAtATimeAndAllEndDoneAndIdentical) {
    // Rate-limited (64 KiB/s per request), so the downloads overlap and the rest must queue.
    const std::pair<const char*, size_t> served[] = {
        {"limit1.bin", 1024 * KiB}, {"limit2.bin", 1536 * KiB}, {"limit3.bin", 1024 * KiB},
        {"limit4.bin", 1536 * KiB}, {"limit5.bin", 1024 * KiB}, {"limit6.bin", 1536 * KiB},
    };
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 2);
    // Logs "close" when the last download has ended.
    WriteBool(OptionsSection, "AutoCloseAfterDownloads", true);
    std::map<std::string, std::string> sources;
    uint64_t seed = 1;
    for (const auto& [name, size] : served) {
        sources[name] = TestBytes(size, seed++);
        ASSERT_TRUE(Files().Write(Root + "slow\\" + name, sources[name]));
    }
    Start();
    for (const auto& [name, size] : served)
        Add("http://127.0.0.1:" + Port + "/slow/" + name);
    ASSERT_EQ(System->Downloads.Count(), 6);

    int mostCounted = 0;
    int mostRunning = 0;
    bool sawQueued = false;
    const bool ended = RunUntil(
        [&] { return AllRecordsHave(StatusDone) && System->DownloadForms.empty(); }, 180000,
        [&] {
            mostCounted = std::max(mostCounted, System->NumberOfDownloading());
            mostRunning = std::max(mostRunning, RunningNotJoining());
            sawQueued = sawQueued || AnyRecordHas(StatusQueued);
        });
    ASSERT_TRUE(ended) << Statuses() << System->DownloadForms.size() << " entries left";
    EXPECT_LE(mostCounted, 2);
    EXPECT_EQ(mostRunning, 2);
    EXPECT_TRUE(sawQueued);
    EXPECT_TRUE(System->Downloaders.empty());
    EXPECT_TRUE(Recording.OpenWindows.empty());
    // Only after the last download, not at a moment between two.
    EXPECT_EQ(Recording.Count("close"), 1) << LogText();
    const auto& log = Recording.Log;
    std::set<std::string> doneBeforeClose;
    for (auto line = log.begin(); line != log.end() && *line != "close"; ++line)
        if (line->starts_with("row ") && line->ends_with(" " + StatusDone))
            doneBeforeClose.insert(*line);
    EXPECT_EQ(doneBeforeClose.size(), 6u) << LogText();

    for (const TLocalDownloadinfo* info : System->Downloads.FItems) {
        const std::string name = ExtractFileName(info->LocalFileName);
        EXPECT_EQ(info->LocalFileName, TargetFolder + name);
        const auto source = sources.find(name);
        ASSERT_NE(source, sources.end()) << info->LocalFileName;
        // Not EXPECT_EQ: a difference of megabytes printed helps nobody.
        EXPECT_TRUE(Files().Read(info->LocalFileName) == source->second) << name;
        sources.erase(source);
    }
    EXPECT_TRUE(sources.empty());

    int records = 0;
    for (const std::string& file : Files().FileNames(PartialFolder)) {
        ASSERT_TRUE(file.ends_with(".dat")) << "left behind: " << file;
        ++records;
        const TIniDocument dat(Files().Read(PartialFolder + file).value_or(""));
        EXPECT_EQ(dat.ReadString(DatSection, "Status", ""), "Done") << file;
    }
    EXPECT_EQ(records, 6);
}

TEST_F(DownloadSystemE2E, UnreachableDownloadFailsAfterTwoRestartsAndTheEndActionsRunOnce) {
    WriteInteger(OptionsSection, "RetryTimes", 2);
    WriteInteger(OptionsSection, "RetryDelay", 1);
    WriteBool(OptionsSection, "ConnectUsingDialUp", true);
    WriteBool(OptionsSection, "DisconnectAfterDownload", true);
    WriteBool(OptionsSection, "AutoCloseAfterDownloads", true);
    Start();
    Add("http://127.0.0.1:" + ClosedPort() + "/closed.bin");
    ASSERT_EQ(System->DownloadForms.size(), 1u);
    const std::string window = "window " + std::to_string(System->DownloadForms.front()->Id);

    int mostRetries = 0;
    const bool ended = RunUntil(
        [&] { return System->DownloadForms.empty() && Recording.Count("close") > 0; }, 10000,
        [&] {
            for (const auto& forms : System->DownloadForms)
                mostRetries = std::max(mostRetries, forms->Downloader->FRetryCount);
        });
    ASSERT_TRUE(ended) << LogText();
    // A second run of the end actions would come with the next messages.
    PumpFor(1500);

    // The coordinator shows this status in the window at each restart.
    EXPECT_EQ(Recording.Count(window + " status " + StatusContactingHost), 2) << LogText();
    EXPECT_EQ(mostRetries, 2);
    ASSERT_EQ(System->Downloads.Count(), 1);
    const TLocalDownloadinfo& info = *System->Downloads.Get(0);
    EXPECT_EQ(info.State, StateFailed);
    EXPECT_EQ(info.Status, StatusCouldntConnect);
    EXPECT_FALSE(info.RetryTimer);
    EXPECT_TRUE(Recording.OpenWindows.empty());

    EXPECT_EQ(Recording.Count("hangup"), 1) << LogText();
    EXPECT_EQ(Recording.Count("close"), 1) << LogText();
    const auto& log = Recording.Log;
    EXPECT_LT(std::find(log.begin(), log.end(), "hangup"),
              std::find(log.begin(), log.end(), "close"));
}

// A network that refuses everything: each refused download counts down to its retry and lends
// its place, but no more of them than the limit, so the queue does not start download after
// download, each with its window.
TEST_F(DownloadSystemE2E, WhenEveryConnectionIsRefusedAtMostTwiceTheLimitStart) {
    constexpr int Records = 50;
    constexpr int Limit = 3;
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", Limit);
    WriteInteger(OptionsSection, "RetryTimes", 10);
    WriteInteger(OptionsSection, "RetryDelay", 1);
    Start();
    const std::string url = "http://127.0.0.1:" + ClosedPort() + "/refused";
    for (int i = 0; i < Records; ++i)
        Add(url + std::to_string(i) + ".bin");

    const size_t bound = 2 * Limit;
    size_t mostStarted = 0;
    size_t mostWindows = 0;
    // Several retries of each started download.
    RunUntil([] { return false; }, 5000,
             [&] {
                 mostStarted = std::max(mostStarted, System->Downloaders.size());
                 mostWindows = std::max(mostWindows, Recording.OpenWindows.size());
             });
    EXPECT_EQ(mostStarted, bound) << "a countdown lends its place";
    EXPECT_LE(mostWindows, bound);
    // Each started download still retries; none failed for good and let the next one start.
    for (const TLocalDownloadinfo* info : System->Downloads.FItems)
        EXPECT_TRUE(info->Status == StatusQueued || System->AssociatedDownloader(*info))
            << info->Url->FUrl << ": " << info->Status;
}

// A server that ignores ranges drops the download mid-file: every retry is refused, since it
// would send the file from its start again, and the download ends naming that cause.
TEST_F(DownloadSystemE2E, AServerThatCannotResumeDropsMidFileAndTheDownloadEndsNamingWhy) {
    WriteInteger(OptionsSection, "RetryTimes", 2);
    WriteInteger(OptionsSection, "RetryDelay", 2);
    TFakeServer dropping([](SOCKET connection, int) {
        ReceiveRequest(connection);
        SendAll(connection,
                "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(40000, 'x'));
    });
    Start();
    Add("http://127.0.0.1:" + dropping.Port() + "/dropping.bin");
    ASSERT_EQ(System->DownloadForms.size(), 1u);
    const std::string window = "window " + std::to_string(System->DownloadForms.front()->Id);
    ASSERT_TRUE(RunUntil([&] { return System->DownloadForms.empty(); }, 20000, [] {})) << LogText();

    const TLocalDownloadinfo& info = *System->Downloads.Get(0);
    EXPECT_EQ(info.Status, StatusResumeNotSupported) << LogText();
    EXPECT_EQ(info.State, StateFailed);
    const auto& log = Recording.Log;
    EXPECT_NE(
        std::find(log.begin(), log.end(), window + " status " + StatusResumeNotSupported + " (1)"),
        log.end())
        << "the countdown names the cause\n"
        << LogText();
    EXPECT_EQ(ReadDatFields(Files().Read(info.DatFileName()).value_or("")).Status,
              "Resume is not supported")
        << "saved as a status of its own";
    EXPECT_EQ(FileSize(info.TempFileName + ".0"), 40000) << "the bytes before the drop stay";
}

TEST_F(DownloadSystemE2E, FreedWhileJoiningKeepsThePartsAndReportsNothingMore) {
    const std::string bytes = TestBytes(8 * 1024 * KiB, 9);
    const std::string base = PartialFolder + "JOIN0001";
    SavePausedRecord(base, "j.bin", bytes.size());
    ASSERT_TRUE(Files().Write(base + ".0", bytes));
    Start();
    ASSERT_EQ(System->Downloads.Count(), 1);
    System->AddDownload(*System->Downloads.Get(0));
    ASSERT_EQ(System->DownloadForms.size(), 1u);
    ASSERT_TRUE(System->DownloadForms.front()->Combining);
    // The join waits for its first progress to be shown, which needs the loop.
    const size_t logged = Recording.Log.size();
    System.reset();
    PumpFor(1500);
    EXPECT_EQ(Recording.Log.size(), logged) << LogText();
    EXPECT_TRUE(Files().Read(base + ".0") == bytes);
    EXPECT_EQ(Files().FileNames(TargetFolder).size(), 0u);
}

// The real files, but a disk that takes no more while Full is set: moving the joined file to
// its target fails there as a copy to a full volume does.
class TFullDiskJoinFiles : public TForwardingJoinFiles {
  public:
    explicit TFullDiskJoinFiles(const std::atomic<bool>& Full) : FFull(Full) {}
    TMoveResult Rename(const std::string& OldPath, const std::string& NewPath) override {
        if (FFull) return {TMoveResult::Failed, DiskFull};
        return TForwardingJoinFiles::Rename(OldPath, NewPath);
    }
    TMoveResult Replace(const std::string& OldPath, const std::string& NewPath) override {
        if (FFull) return {TMoveResult::Failed, DiskFull};
        return TForwardingJoinFiles::Replace(OldPath, NewPath);
    }

    static constexpr const char* DiskFull = "There is not enough space on the disk.";

  private:
    const std::atomic<bool>& FFull;
};

// Joins on combining threads over TFullDiskJoinFiles; the test waits for every join's end.
class TFullDiskCombiner : public TPartsCombiner {
  public:
    void Combine(TDownloader* Downloader, TLocalDownloadinfo& Info,
                 TCombineEvents Events) override {
        // The thread frees itself when its end has been reported.
        new TCombineParts(Downloader, Info, std::move(Events),
                          std::make_unique<TFullDiskJoinFiles>(Full));
    }
    void Stop(const TDownloader*) override {}

    std::atomic<bool> Full = true;
};

// A file served without its length (200, no Content-Length, the end told by the close)
// arrives whole, but its join finds the disk full. Once room is made, after a restart, Resume
// joins the part file it has without a request, byte for byte, and the record keeps the
// file's size.
TEST_F(DownloadSystemE2E, AFileOfUnknownLengthWhoseJoinFailedIsJoinedAfterARestartWithoutARequest) {
    const std::string bytes = TestBytes(3 * 1024 * KiB, 13);
    std::atomic<int> asked = 0;
    TFakeServer noLength([&](SOCKET connection, int) {
        ReceiveRequest(connection);
        ++asked;
        SendAll(connection,
                "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes);
    });
    auto combiner = std::make_unique<TFullDiskCombiner>();
    std::atomic<bool>& full = combiner->Full;
    Combiner = std::move(combiner);
    Start();
    Add("http://127.0.0.1:" + noLength.Port() + "/nolength.bin");
    ASSERT_TRUE(RunUntil([&] { return System->DownloadForms.empty(); }, 30000, [] {}))
        << Statuses() << LogText();
    const TLocalDownloadinfo& failed = *System->Downloads.Get(0);
    EXPECT_EQ(failed.Status, WriteFailureStatus(TFullDiskJoinFiles::DiskFull));
    EXPECT_EQ(failed.State, StateFailed);
    const std::string base = failed.TempFileName;
    const std::string target = failed.LocalFileName;
    EXPECT_EQ(target, TargetFolder + "nolength.bin");
    EXPECT_EQ(FileSize(base + ".0"), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(asked, 1);

    full = false;
    System.reset();
    PumpFor(200);
    Start();
    ASSERT_EQ(System->Downloads.Count(), 1);
    System->AddDownload(*System->Downloads.Get(0));
    ASSERT_TRUE(RunUntil(
        [&] { return AllRecordsHave(StatusDone) && System->DownloadForms.empty(); }, 30000, [] {}))
        << Statuses() << LogText();
    EXPECT_TRUE(Files().Read(target) == bytes);
    EXPECT_EQ(asked, 1) << "the server was asked again";
    const TDatFields dat = ReadDatFields(Files().Read(base + ".dat").value_or(""));
    EXPECT_EQ(dat.Status, "Done");
    EXPECT_EQ(dat.FileSize, static_cast<int64_t>(bytes.size()));
    EXPECT_FALSE(FileExists(base + ".0"));
}

// The program ends while a download's joined file is copied to another volume: the
// coordinator goes, then the combiner, which waits for the join. Nothing is left at the target,
// the record comes back "Paused", and its resume joins the parts again under the chosen name.
TEST_F(DownloadSystemE2E, AnEndDuringAJoinsCopyLeavesNoHalfFileAndTheResumeJoinsUnderTheSameName) {
    const std::string bytes = TestBytes(512 * KiB, 11);
    const std::string base = PartialFolder + "JOIN0002";
    SavePausedRecord(base, "copy.bin", bytes.size());
    ASSERT_TRUE(Files().Write(base + ".0", bytes));
    std::atomic<bool> copyBegan{false};
    Combiner =
        CreateThreadCombiner([&] { return std::make_unique<TSlowCopyFiles>(true, copyBegan); });
    Start();
    System->AddDownload(*System->Downloads.Get(0));
    ASSERT_TRUE(PumpUntil([&] { return copyBegan.load(); }, 30000));
    System.reset();
    Combiner.reset();
    EXPECT_EQ(Files().FileNames(TargetFolder).size(), 0u) << "a half file at the target";
    EXPECT_TRUE(Files().Read(base + ".0") == bytes);

    Combiner = CreateThreadCombiner();
    Start();
    ASSERT_EQ(System->Downloads.Count(), 1);
    TLocalDownloadinfo& info = *System->Downloads.Get(0);
    EXPECT_EQ(info.Status, StatusPaused);
    System->AddDownload(info);
    ASSERT_TRUE(RunUntil([&] { return AllRecordsHave(StatusDone); }, 30000, [] {})) << Statuses();
    EXPECT_EQ(info.LocalFileName, TargetFolder + "copy.bin");
    EXPECT_TRUE(Files().Read(info.LocalFileName) == bytes);
    EXPECT_EQ(Files().FileNames(TargetFolder).size(), 1u);
}

// A join of an earlier version was cut off in its copy, its record keeping the name the copy
// was writing; another download then got that free name and ended "Done" there. The first
// one's resume leaves that file as it is and ends "Done" beside it; the other stays "Done".
TEST_F(DownloadSystemE2E, AResumedJoinLeavesTheFileAnotherDownloadEndedAtItsName) {
    const std::string bytes = TestBytes(512 * KiB, 11);
    const std::string others = TestBytes(300 * KiB, 12);
    const std::string base = PartialFolder + "JOIN0003";
    const std::string otherBase = PartialFolder + "JOIN0004";
    const std::string name = TargetFolder + "same.bin";
    SavePausedRecord(base, "same.bin", bytes.size());
    SavePausedRecord(otherBase, "same.bin", others.size());
    {
        TLocalDownloadinfo record(nullptr, base);
        record.JoinedFileName = name;
        record.SaveToDatFile();
        TLocalDownloadinfo other(nullptr, otherBase);
        other.SetStatus(StatusDone);
        other.State = StateDone;
        other.SaveToDatFile();
    }
    ASSERT_TRUE(Files().Write(base + ".0", bytes));
    ASSERT_TRUE(Files().Write(name, others));
    Start();
    ASSERT_EQ(System->Downloads.Count(), 2);
    TLocalDownloadinfo* resumed = nullptr;
    TLocalDownloadinfo* other = nullptr;
    for (TLocalDownloadinfo* info : System->Downloads.FItems)
        (info->TempFileName == base ? resumed : other) = info;
    ASSERT_TRUE(resumed && other);
    System->AddDownload(*resumed);
    ASSERT_TRUE(RunUntil(
        [&] { return AllRecordsHave(StatusDone) && System->DownloadForms.empty(); }, 30000, [] {}))
        << Statuses();
    EXPECT_TRUE(Files().Read(name) == others) << "the other download's file was touched";
    EXPECT_EQ(other->LocalFileName, name);
    EXPECT_EQ(resumed->LocalFileName, TargetFolder + "same(1).bin");
    EXPECT_TRUE(Files().Read(resumed->LocalFileName) == bytes);
    EXPECT_EQ(Files().FileNames(TargetFolder).size(), 2u);
}

TEST_F(DownloadSystemE2E, APausedDownloadMovedWithItsFolderResumesWhereItStopped) {
    const std::string bytes = TestBytes(2048 * KiB, 11);
    const size_t kept = 700 * KiB;
    ASSERT_TRUE(Files().Write(Root + "moved.bin", bytes));
    const std::string base = PartialFolder + "MOVE0001";
    SavePausedRecord(base, "moved.bin", bytes.size());
    ASSERT_TRUE(Files().Write(base + ".0", bytes.substr(0, kept)));
    Start();
    ASSERT_EQ(System->Downloads.Count(), 1);

    const std::string moved = Env.Folder + "Moved Parts";
    TNginxTestEnv::EmptyFolder(moved + "\\");
    const TPartialMoveResult result =
        MovePartialDownloads(PartialFolder, moved, System->Downloads.FItems);
    ASSERT_TRUE(result.Moved);
    WriteString(OptionsSection, "PartialDownloadsDirectory", moved);
    TLocalDownloadinfo& info = *System->Downloads.Get(0);
    EXPECT_EQ(info.TempFileName, moved + "\\MOVE0001");

    System->AddDownload(info);
    ASSERT_TRUE(RunUntil(
        [&] { return AllRecordsHave(StatusDone) && System->DownloadForms.empty(); }, 60000, [] {}))
        << Statuses();
    EXPECT_TRUE(Files().Read(TargetFolder + "moved.bin") == bytes);
    EXPECT_TRUE(Files().FileNames(PartialFolder).empty());
    const TIniDocument dat(Files().Read(moved + "\\MOVE0001.dat").value_or(""));
    EXPECT_EQ(dat.ReadString(DatSection, "Status", ""), "Done");
    // Only the bytes that were missing were fetched.
    const std::string log = Files().Read(ServerEnv("BDM_NGINX_ACCESS_LOG")).value_or("");
    EXPECT_NE(log.find("/moved.bin HTTP/1.0\" 206 " + std::to_string(bytes.size() - kept)),
              std::string::npos)
        << log;
}

// An empty file, told as each kind of server tells it: nginx answers the range from byte 0
// with 200 and Content-Length 0, a server of our own refuses it with 416 and "bytes */0" and
// an error page, vsftpd gives SIZE 0 and 226 after RETR. Each ends "Done" at its first
// request, an empty file under its name, its record saved with size 0 and no part file left;
// having connected, it never says it could not.
TEST_F(DownloadSystemE2E, AnEmptyFileEndsDoneAtItsFirstRequestWhateverTheServerAnswers) {
    // A run that failed would be retried a second later: its request would be counted.
    WriteInteger(OptionsSection, "RetryTimes", 1);
    WriteInteger(OptionsSection, "RetryDelay", 1);
    std::atomic<int> asked = 0;
    TFakeServer unsatisfied([&](SOCKET connection, int) {
        ReceiveRequest(connection);
        ++asked;
        const std::string page = "<html><body>416 Requested Range Not Satisfiable</body></html>";
        SendAll(connection, "HTTP/1.1 416 Requested Range Not Satisfiable\r\n"
                            "Content-Range: bytes */0\r\nContent-Type: text/html\r\n"
                            "Content-Length: " +
                                std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" +
                                page);
    });
    ASSERT_TRUE(Files().Write(Root + "empty.bin", ""));
    ASSERT_TRUE(
        Files().Write(IncludeTrailingBackslash(ServerEnv("BDM_VSFTPD_ROOT")) + "empty.txt", ""));
    const std::string accessLog = ServerEnv("BDM_NGINX_ACCESS_LOG");
    const struct {
        const char* Name;
        std::string Url;
        std::function<int()> Requests; // null: not counted
    } cases[] = {
        {"nginx: 200 with Content-Length 0", "http://127.0.0.1:" + Port + "/empty.bin",
         [&] {
             const std::string log = Files().Read(accessLog).value_or("");
             return static_cast<int>(LoggedRequestsFor(log, "/empty.bin").size());
         }},
        {"416 with bytes */0", "http://127.0.0.1:" + unsatisfied.Port() + "/empty.iso",
         [&] { return asked.load(); }},
        {"vsftpd: SIZE 0",
         "ftp://" + ServerEnv("BDM_VSFTPD_USER") + ":" + ServerEnv("BDM_VSFTPD_PASSWORD") +
             "@127.0.0.1:" + ServerEnv("BDM_VSFTPD_PORT") + "/empty.txt",
         nullptr},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t logged = Recording.Log.size();
        Add(c.Url);
        ASSERT_EQ(System->DownloadForms.size(), 1u);
        TLocalDownloadinfo& info = *System->DownloadForms.front()->Downloader->FInfo;
        const std::string name = ExtractFileName(info.LocalFileName);
        bool saidCouldntConnect = false;
        ASSERT_TRUE(RunUntil([&] { return System->DownloadForms.empty(); }, 20000,
                             [&] { saidCouldntConnect |= info.Status == StatusCouldntConnect; }))
            << Statuses() << LogText();
        EXPECT_EQ(info.Status, StatusDone) << LogText();
        EXPECT_EQ(info.State, StateDone);
        EXPECT_FALSE(saidCouldntConnect);
        for (auto line = Recording.Log.begin() + static_cast<ptrdiff_t>(logged);
             line != Recording.Log.end(); ++line)
            EXPECT_EQ(line->find(StatusCouldntConnect), std::string::npos) << *line;
        EXPECT_EQ(Files().Read(info.LocalFileName), std::optional<std::string>(""))
            << info.LocalFileName;
        EXPECT_EQ(info.LocalFileName, TargetFolder + name);
        const TDatFields dat = ReadDatFields(Files().Read(info.DatFileName()).value_or(""));
        EXPECT_EQ(dat.Status, "Done");
        EXPECT_EQ(dat.FileSize, 0);
        if (c.Requests) {
            EXPECT_EQ(c.Requests(), 1) << "a second request was sent";
        }
    }
    for (const std::string& file : Files().FileNames(PartialFolder))
        EXPECT_TRUE(file.ends_with(".dat")) << "left behind: " << file;

    // Loaded again, the finished records stay finished, their size that of an empty file.
    System.reset();
    Start();
    ASSERT_EQ(System->Downloads.Count(), 3);
    EXPECT_TRUE(AllRecordsHave(StatusDone)) << Statuses();
    EXPECT_TRUE(System->DownloadForms.empty());
}

// A file the download knows to hold 1000 bytes, answered with none: no new version can be
// told apart from a fault of the server, so each run fails naming the size, the retry asks
// again, and the download ends failed with its part file and size kept, never "Done" and
// never a row left with nothing running. A new download told "bytes */5000" for its first
// range has no empty file either.
TEST_F(DownloadSystemE2E, AnAnswerOfNothingForAFileOfKnownSizeFailsWithTheRetryAndIsNeverDone) {
    WriteInteger(OptionsSection, "RetryTimes", 1);
    WriteInteger(OptionsSection, "RetryDelay", 1);
    const std::string unsatisfied = "HTTP/1.1 416 Requested Range Not Satisfiable\r\n";
    const std::string page = "<html><body>416</body></html>";
    const std::string pageHeaders =
        "Content-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" +
        page;
    const struct {
        const char* Name;
        bool Resumed;             // from a paused record of 1000 bytes with an empty part file
        std::string First, Later; // the answers to the first request and to the others
        std::string Status;
    } cases[] = {
        {"416 with bytes */0", true, "", unsatisfied + "Content-Range: bytes */0\r\n" + pageHeaders,
         StatusFilesizeMismatch},
        {"416 without Content-Range", true, "", unsatisfied + pageHeaders, StatusFilesizeMismatch},
        {"200 with Content-Length 0", true, "",
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nContent-Length: 0\r\n\r\n",
         StatusFilesizeMismatch},
        {"size from a first answer cut before its bytes, then 416", false,
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nContent-Length: 1000\r\n\r\n",
         unsatisfied + pageHeaders, StatusFilesizeMismatch},
        {"new download told bytes */5000", false, "",
         unsatisfied + "Content-Range: bytes */5000\r\n" + pageHeaders,
         "Requested Range Not Satisfiable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        System.reset();
        PumpFor(200);
        TNginxTestEnv::EmptyFolder(PartialFolder);
        TNginxTestEnv::EmptyFolder(TargetFolder);
        std::atomic<int> asked = 0;
        TFakeServer server([&](SOCKET connection, int index) {
            ReceiveRequest(connection);
            ++asked;
            SendAll(connection, index == 0 && !c.First.empty() ? c.First : c.Later);
        });
        const std::string url = "http://127.0.0.1:" + server.Port() + "/known.bin";
        const std::string base = PartialFolder + "KNOWN001";
        if (c.Resumed) {
            TLocalDownloadinfo record(std::make_unique<TUrl>(url), base);
            record.LocalFileName = TargetFolder + "known.bin";
            record.SetStatus(StatusPaused);
            record.FileSize = 1000;
            record.NumOfParts = 1;
            record.SaveToDatFile();
            ASSERT_TRUE(Files().Write(base + ".0", ""));
        }
        Start();
        if (c.Resumed)
            System->AddDownload(*System->Downloads.Get(0));
        else
            Add(url);
        ASSERT_EQ(System->DownloadForms.size(), 1u);
        TLocalDownloadinfo& info = *System->DownloadForms.front()->Downloader->FInfo;
        bool done = false;
        bool countedDown = false;
        ASSERT_TRUE(RunUntil([&] { return System->DownloadForms.empty(); }, 20000,
                             [&] {
                                 done |= info.Status == StatusDone || info.State == StateDone;
                                 countedDown |= static_cast<bool>(info.RetryTimer);
                             }))
            << Statuses() << LogText();
        EXPECT_FALSE(done) << LogText();
        EXPECT_TRUE(countedDown);
        EXPECT_EQ(asked.load(), 2) << "the first run and its retry";
        EXPECT_EQ(info.Status, c.Status) << LogText();
        EXPECT_EQ(info.State, StateFailed);
        EXPECT_FALSE(Files().Read(info.LocalFileName)) << "no file under the chosen name";
        if (c.Resumed) {
            EXPECT_EQ(ReadDatFields(Files().Read(info.DatFileName()).value_or("")).FileSize, 1000);
            EXPECT_EQ(Files().Read(base + ".0"), std::optional<std::string>(""));
        }
    }
}

// Logins of nginx's /auth/ (the harness's ODD_LOGINS): each holds a character that a URL's
// user information cannot hold as it is.
const std::pair<const char*, const char*> OddLogins[] = {
    {"slash", "pa/ss"},     {"query", "pa?ss"}, {"at", "x@evil.example/"}, {"colon", "pa:ss"},
    {"percent", "pa%41ss"}, {"blank", "pa ss"}, {"me/you?", "se:cr@t/"},
};

TEST_F(DownloadSystemE2E, ALoginTypedWithAnyCharactersGoesToTheMirrorsHostAndEndsDone) {
    Start();
    uint64_t seed = 100;
    for (const auto& [user, password] : OddLogins) {
        SCOPED_TRACE(std::string(user) + ":" + password);
        // A login kept for 127.0.0.1 (every one of them opens /auth/) would go with the first
        // request, and nobody would be asked.
        SiteManager->FAuthInfos.clear();
        const std::string name = "odd-login-" + std::to_string(seed) + ".bin";
        const std::string bytes = TestBytes(512 * KiB, seed++);
        ASSERT_TRUE(Files().Write(Root + "auth\\" + name, bytes));
        ASSERT_NO_FATAL_FAILURE(
            AddUntilALoginIsAsked("http://127.0.0.1:" + Port + "/auth/" + name));
        ASSERT_NO_FATAL_FAILURE(TypeLoginAndExpectItServed(user, password, "/auth/" + name, 1));
        EXPECT_TRUE(Files().Read(TargetFolder + name) == bytes);
    }
    SiteManager->FAuthInfos.clear();
}

// Logins of nginx's /auth2/, a second realm of the host (the harness's SECOND_REALM_LOGINS):
// each holds what a URL's text would write as an escape.
const std::pair<const char*, const char*> SecondRealmLogins[] = {
    {"second", "%ee"},
    {"beef", "100%25Beef"},
};

TEST_F(DownloadSystemE2E, ALoginTypedForTheHostsSecondRealmGoesAsTypedWithEachPart) {
    Start();
    uint64_t seed = 200;
    for (const auto& [user, password] : SecondRealmLogins) {
        SCOPED_TRACE(std::string(user) + ":" + password);
        SiteManager->FAuthInfos.clear();
        // The host's first realm: its record takes the login written in the URL.
        const std::string first = "first-realm-" + std::to_string(seed) + ".bin";
        ASSERT_TRUE(Files().Write(Root + "auth\\" + first, TestBytes(64 * KiB, seed++)));
        Add("http://user:secret@127.0.0.1:" + Port + "/auth/" + first);
        ASSERT_TRUE(
            RunUntil([&] { return AllRecordsHave(StatusDone) && System->DownloadForms.empty(); },
                     30000, [] {}))
            << Statuses();

        // The second realm asks the user; the file is split, and its later part starts
        // without a realm of its own.
        const std::string name = "second-realm-" + std::to_string(seed) + ".bin";
        const std::string bytes = TestBytes(1024 * KiB, seed++);
        ASSERT_TRUE(Files().Write(Root + "auth2\\" + name, bytes));
        ASSERT_NO_FATAL_FAILURE(
            AddUntilALoginIsAsked("http://127.0.0.1:" + Port + "/auth2/" + name));
        EXPECT_EQ(Recording.LoginsAsked.back().second->FMessage, ServerEnv("BDM_NGINX_REALM2"));
        // Both parts were served.
        ASSERT_NO_FATAL_FAILURE(TypeLoginAndExpectItServed(user, password, "/auth2/" + name, 2));
        EXPECT_TRUE(Files().Read(TargetFolder + name) == bytes);
    }
    SiteManager->FAuthInfos.clear();
}

// Its size asked for while another download ran, then queued: the queue starts it later with a
// new controller that finds the size in the record, and it still splits.
TEST_F(DownloadSystemE2E, AQueuedDownloadStartedByTheQueueSplitsIntoTheConfiguredParts) {
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 1);
    WriteInteger(OptionsSection, "SplitParts", 4);
    WriteBool(OptionsSection, "ShowSaveDialog", true);
    const std::string first = TestBytes(2048 * KiB, 21), second = TestBytes(2048 * KiB, 22);
    ASSERT_TRUE(Files().Write(Root + "slow\\queue-first.bin", first));
    ASSERT_TRUE(Files().Write(Root + "queue-second.bin", second));
    Start();
    // Each waits in its save-as window until it is told where to go and started.
    const auto addAndAnswer = [&](const std::string& Path, const std::string& Name) {
        Add("http://127.0.0.1:" + Port + Path + Name);
        TDownloadForms& forms = *System->DownloadForms.back();
        TLocalDownloadinfo* info = forms.Downloader->FInfo;
        const TDownloadId id = forms.Id;
        EXPECT_TRUE(RunUntil([&] { return info->FileSize > 0; }, 20000, [] {})) << Statuses();
        info->LocalFileName = TargetFolder + Name;
        System->FileInfoStart(id);
        return info;
    };
    TLocalDownloadinfo* running = addAndAnswer("/slow/", "queue-first.bin");
    TLocalDownloadinfo* queued = addAndAnswer("/", "queue-second.bin");
    ASSERT_EQ(queued->Status, StatusQueued) << Statuses();
    EXPECT_EQ(queued->NumOfParts, -1);

    // Pausing the running one lets the queue start the other.
    System->PauseDownload(*running, StatusPaused, StateStopped);
    int mostParts = 0;
    ASSERT_TRUE(RunUntil(
        [&] { return queued->Status == StatusDone && !System->AssociatedDownloader(*queued); },
        60000,
        [&] {
            if (const TDownloader* downloader = System->AssociatedDownloader(*queued))
                mostParts = std::max(mostParts, downloader->FSlots.NumberOfSlots());
        }))
        << Statuses();
    EXPECT_EQ(mostParts, 4);
    // A part that reaches the next before that one got a byte absorbs it, so the record may
    // end with fewer; it keeps that it was split.
    EXPECT_GE(queued->NumOfParts, 1);
    EXPECT_LE(queued->NumOfParts, 4);
    EXPECT_TRUE(Files().Read(TargetFolder + "queue-second.bin") == second);
}

// Two files downloaded at once in four parts each: while a file's parts are joined, every
// byte is there and its row in the list shows the file's size as completed, never more.
TEST_F(DownloadSystemE2E, WhileItsPartsAreJoinedARowShowsTheFilesSizeAsCompleted) {
    WriteInteger(OptionsSection, "SplitParts", 4);
    const std::pair<const char*, size_t> served[] = {{"join-big.bin", 24 * 1024 * KiB},
                                                     {"join-small.bin", 16 * 1024 * KiB}};
    uint64_t seed = 31;
    for (const auto& [name, size] : served)
        ASSERT_TRUE(Files().Write(Root + name, TestBytes(size, seed++)));
    ListRows();
    for (const auto& [name, size] : served)
        Add("http://127.0.0.1:" + Port + "/" + name);

    std::map<std::string, int64_t> mostWhileJoined;
    const bool ended = RunUntil(
        [&] { return AllRecordsHave(StatusDone) && System->DownloadForms.empty(); }, 120000,
        [&] {
            for (TLocalDownloadinfo* info : System->Downloads.FItems) {
                if (!info->Status.starts_with(StatusCombiningFiles)) continue;
                if (const PrNode row = List->Row(List->AssociatedRow(*info))) {
                    int64_t& most = mostWhileJoined[ExtractFileName(info->LocalFileName)];
                    most = std::max(most, row->CompletedBytes);
                }
            }
        });
    ASSERT_TRUE(ended) << Statuses();
    for (const auto& [name, size] : served) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(mostWhileJoined.contains(name)) << "its join was never seen";
        EXPECT_EQ(mostWhileJoined[name], static_cast<int64_t>(size));
    }
}

} // namespace
