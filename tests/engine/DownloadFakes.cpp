/*
 * Test doubles for the download engine's outside services, installed by DownloadServices for one
 * test and restored when it is destroyed. TManualEngineLoop runs posted work, deferred frees and
 * timers only when the test asks. TMemoryPartFiles keeps part files as lengths under lower-case
 * paths. TFakePartDownloader is made by the factory for "http" and "ftp" and plays a server's
 * answer, body bytes and end through the base class's handlers. TFakePinger holds each ping until
 * the test answers it. Callbacks that may outlive their object check a shared alive flag, which
 * destructors and Detach clear.
 */
#include "tests/engine/DownloadFakes.h"

#include "engine/Constants.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "transport/HttpReplyParser.h"

#include <gtest/gtest.h>

#include <algorithm>

// The timer adds itself to the loop's list when created and removes itself when destroyed, so the
// list never holds a freed timer.
class TManualEngineLoop::TManualTimer : public TEngineTimer {
  public:
    TManualTimer(TManualEngineLoop& Loop, std::function<void()> OnTick)
        : FLoop(Loop), FOnTick(std::move(OnTick)) {
        FLoop.Timers.push_back(this);
    }
    ~TManualTimer() override { std::erase(FLoop.Timers, this); }
    void Start(uint32_t IntervalMs) override {
        Interval = IntervalMs;
        FRunning = true;
    }
    void Stop() override { FRunning = false; }
    bool Running() const override { return FRunning; }
    void Fire() {
        // The callback is copied first, because the tick may destroy this timer and with it
        // FOnTick.
        const std::function<void()> tick = FOnTick;
        tick();
    }
    uint32_t Interval = 0;

  private:
    TManualEngineLoop& FLoop;
    std::function<void()> FOnTick;
    bool FRunning = false;
};

std::unique_ptr<TEngineTimer> TManualEngineLoop::CreateTimer(std::function<void()> OnTick) {
    return std::make_unique<TManualTimer>(*this, std::move(OnTick));
}

int TManualEngineLoop::Run() {
    int handled = 0;
    // Posted work always runs before released objects are freed, and work posted during the run is
    // handled in the same call.
    while (!Posted.empty() || !Released.empty()) {
        if (!Posted.empty()) {
            const std::function<void()> work = std::move(Posted.front());
            Posted.pop_front();
            work();
        } else {
            // Swapping first means an object whose destructor calls Release adds to the fresh
            // list, which the next pass frees.
            std::vector<std::shared_ptr<void>> released;
            released.swap(Released);
            released.clear();
        }
        ++handled;
    }
    return handled;
}

void TManualEngineLoop::FireTimers() {
    // Fired work may destroy timers, so each timer in the copy is checked against the live list
    // before it fires.
    const std::vector<TManualTimer*> timers = Timers;
    for (TManualTimer* timer : timers)
        if (std::find(Timers.begin(), Timers.end(), timer) != Timers.end() && timer->Running())
            timer->Fire();
}

int TManualEngineLoop::RunningTimers() const {
    return static_cast<int>(std::count_if(Timers.begin(), Timers.end(),
                                          [](const TManualTimer* t) { return t->Running(); }));
}

std::string TMemoryPartFiles::Key(const std::string& Path) {
    return LowerCase(Path);
}

int64_t TMemoryPartFiles::Size(const std::string& Path) {
    const auto found = Lengths.find(Key(Path));
    // -1 marks a missing file, since 0 is a real length.
    return found == Lengths.end() ? -1 : found->second;
}

std::vector<std::string> TMemoryPartFiles::Names(const std::string& Folder) {
    ++Listings;
    // For example "C:\Dl" becomes "c:\dl\", and only stored paths whose folder part equals that
    // are listed.
    const std::string folder = Key(IncludeTrailingBackslash(Folder));
    std::vector<std::string> names;
    for (const auto& [path, length] : Lengths)
        if (ExtractFilePath(path) == folder) names.push_back(ExtractFileName(path));
    return names;
}

bool TMemoryPartFiles::CreateEmpty(const std::string& Path) {
    // An existing file keeps its length and the call returns false.
    return Lengths.emplace(Key(Path), 0).second;
}

bool TMemoryPartFiles::Remove(const std::string& Path) {
    if (NoDeleteSharing.contains(Key(Path))) return false;
    return Lengths.erase(Key(Path)) > 0;
}

bool TMemoryPartFiles::SetSize(const std::string& Path, int64_t Size) {
    const auto found = Lengths.find(Key(Path));
    // A file held without write sharing keeps its length.
    if (found == Lengths.end() || NoWriteSharing.contains(Key(Path))) return false;
    found->second = Size;
    return true;
}

std::vector<TFakePartDownloader*>& LiveFakes() {
    static std::vector<TFakePartDownloader*> fakes;
    return fakes;
}

TFakePartDownloader::TFakePartDownloader(const std::string& Url, const std::string& FileName,
                                         int64_t StartB, int64_t EndB)
    : TPartDownloader(Url, FileName, StartB, EndB) {
    LiveFakes().push_back(this);
}

TFakePartDownloader::~TFakePartDownloader() {
    *FAlive = false;
    std::erase(LiveFakes(), this);
}

void TFakePartDownloader::Get() {
    ++Gets;
    Urls.push_back(FUrl->FUrl);
    TakeSiteLogin();
    FAbortRequested = FPauseRequested = false;
    Running = true;
    PartFiles()->CreateEmpty(FFileName);
    // The run resumes after the bytes already on disk: with StartB 1000 and 300 bytes in the file,
    // the request starts at 1300.
    FBytesInFile = PartFiles()->Size(FFileName);
    FRequestPos = FStartB + FBytesInFile;
    IfRange = IfRangeFor(FRequestPos);
    Touch();
}

void TFakePartDownloader::Answer(int64_t FileSize, bool Ranges, int Status) {
    THttpAnswer answer;
    answer.Version = ServerVersion;
    // A server holding another version ignores the range and sends the whole file.
    if (!IfRange.empty() && IfRange != ServerVersion.ETag && IfRange != ServerVersion.LastModified)
        Ranges = false;
    if (Status != 0) {
        answer.Status = Status;
        answer.Reason = "Reason " + std::to_string(Status);
    } else if (Ranges) {
        answer.Status = 206;
        answer.RangeBegin = FRequestPos;
        answer.RangeTotal = FileSize;
        // With FileSize 5000 and a request at 1300 the body is 3700 bytes, and an unknown size
        // leaves the length unknown.
        answer.ContentLength = FileSize < 0 ? -1 : FileSize - FRequestPos;
    } else {
        answer.Status = 200;
        answer.ContentLength = FileSize;
    }
    Touch();
    // When the header handler returns true, the run is stopped.
    if (TakeHttpHeader(answer, FRequestPos, FEndB, !IfRange.empty(), FAlive)) Stop();
}

void TFakePartDownloader::Data(int64_t Bytes) {
    // Bytes that come after the run has ended are dropped.
    if (!Running) return;
    PartFiles()->SetSize(FFileName, PartFiles()->Size(FFileName) + Bytes);
    BodyReceived(Bytes);
}

void TFakePartDownloader::End(uint16_t ClientError) {
    Running = false;
    Touch();
    TakeHttpEnd(ClientError);
}

void TFakePartDownloader::WriteFails(const std::string& Reason) {
    Running = false;
    Touch();
    MarkFailed(fmeLocalWrite, WriteFailureStatus(Reason));
    TakeHttpEnd(httperrBodyWrite);
}

void TFakePartDownloader::EndLater(uint16_t ClientError) {
    Running = false;
    // The end is delivered from the loop rather than inside the caller, as a real connection's
    // close would be.
    EngineLoop()->Post([this, alive = FAlive, ClientError] {
        if (*alive) End(ClientError);
    });
}

void TFakePartDownloader::Stop() {
    if (Running) EndLater(3);
}

void TFakePartDownloader::Abort() {
    TPartDownloader::Abort();
    // A run still going ends later with client error 3, and an idle one ends at once.
    if (Running)
        EndLater(3);
    else
        End(0);
}

void TFakePartDownloader::Pause() {
    TPartDownloader::Pause();
    if (Running)
        EndLater(3);
    else
        ChangeState(pdsPaused);
}

void TFakePartDownloader::Detach() {
    FOnChange = nullptr;
    *FAlive = false;
    FAlive = std::make_shared<bool>(true);
    Running = false;
    Detached = true;
}

TFakePartDownloaderFactory::TFakePartDownloaderFactory() {
    for (const char* scheme : {"http", "ftp"})
        Register(scheme,
                 [](const std::string& Url, const std::string& FileName, int64_t StartB,
                    int64_t EndB) -> std::unique_ptr<TPartDownloader> {
                     return std::make_unique<TFakePartDownloader>(Url, FileName, StartB, EndB);
                 });
}

namespace {

class TFakePingRequest : public TMirrorPingRequest {
  public:
    explicit TFakePingRequest(std::shared_ptr<bool> Alive) : FAlive(std::move(Alive)) {}
    // Clearing the shared flag makes TFakePinger::Answer skip this ping.
    ~TFakePingRequest() override { *FAlive = false; }

  private:
    std::shared_ptr<bool> FAlive;
};

} // namespace

std::unique_ptr<TMirrorPingRequest> TFakePinger::StartPing(const std::string& Host,
                                                           TPingDone OnDone) {
    auto alive = std::make_shared<bool>(true);
    Pending.push_back({Host, std::move(OnDone), alive});
    return std::make_unique<TFakePingRequest>(alive);
}

bool TFakePinger::Answer(int32_t Ping) {
    while (!Pending.empty()) {
        TPending ping = std::move(Pending.front());
        Pending.pop_front();
        // Pings whose request was already destroyed are dropped without using up the answer.
        if (!*ping.Alive) continue;
        ping.OnDone(Ping);
        return true;
    }
    return false;
}

DownloadServices::DownloadServices() {
    auto loop = std::make_unique<TManualEngineLoop>();
    Loop = loop.get();
    // Each Set call hands back the service it replaced, and the destructor puts it back.
    FOldLoop = SetEngineLoop(std::move(loop));
    auto files = std::make_unique<TMemoryPartFiles>();
    Files = files.get();
    FOldFiles = SetPartFiles(std::move(files));
    FOldFactory = SetPartDownloaderFactory(std::make_unique<TFakePartDownloaderFactory>());
    auto pinger = std::make_unique<TFakePinger>();
    Pinger = pinger.get();
    FOldPinger = SetMirrorPinger(std::move(pinger));
}

DownloadServices::~DownloadServices() {
    // The posted work and deferred frees are run while the fakes are still installed, and only
    // then are the old services restored, in the reverse order of installing.
    Loop->Run();
    SetMirrorPinger(std::move(FOldPinger));
    SetPartDownloaderFactory(std::move(FOldFactory));
    SetPartFiles(std::move(FOldFiles));
    SetEngineLoop(std::move(FOldLoop));
}

namespace {

// The status texts the engine compares with are filled once for every test.
class TStatusTextsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { TranslateConstants(); }
};

[[maybe_unused]] const ::testing::Environment* const StatusTexts =
    ::testing::AddGlobalTestEnvironment(new TStatusTextsEnvironment);

} // namespace
