#pragma once
// Stand-ins for what a download meets outside the engine, for native tests of the slots
// and the controller: a loop stepped by hand (ticks, timers, posted work, deferred frees),
// part files in memory, scripted part downloaders made by scheme, and a scripted pinger.
#include "engine/EngineLoop.h"
#include "engine/HttpAnswer.h"
#include "engine/MirrorPing.h"
#include "engine/PartDownloader.h"
#include "engine/PartFiles.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TManualEngineLoop : public TEngineLoop {
  public:
    class TManualTimer;

    uint32_t TickCount() override { return Tick; }
    std::unique_ptr<TEngineTimer> CreateTimer(std::function<void()> OnTick) override;
    void Release(std::shared_ptr<void> Object) override { Released.push_back(std::move(Object)); }
    void Post(std::function<void()> Work) override { Posted.push_back(std::move(Work)); }

    // Runs the posted work (and what it posts) and frees the released objects, as the
    // message loop would; returns the number of items handled.
    int Run();
    // Fires every running timer once.
    void FireTimers();
    int RunningTimers() const;

    uint32_t Tick = 1000;
    std::deque<std::function<void()>> Posted;
    std::vector<std::shared_ptr<void>> Released;
    std::vector<TManualTimer*> Timers;
};

// Part files as lengths only; names compare without letter case.
class TMemoryPartFiles : public TPartFileSystem {
  public:
    int64_t Size(const std::string& Path) override;
    std::vector<std::string> Names(const std::string& Folder) override;
    bool CreateEmpty(const std::string& Path) override;
    bool Remove(const std::string& Path) override;
    bool SetSize(const std::string& Path, int64_t Size) override;

    void Append(const std::string& Path, int64_t Bytes) { Lengths[Key(Path)] += Bytes; }
    std::map<std::string, int64_t> Lengths; // by lower-case path
    // Files another program (a scanner, an indexer) holds open, by lower-case path: without
    // delete sharing Remove fails, without write sharing SetSize fails too.
    std::set<std::string> NoDeleteSharing, NoWriteSharing;
    int Listings = 0; // calls of Names
    static std::string Key(const std::string& Path);
};

// A part downloader driven by the test: it "receives" bytes into the memory part files and
// judges answers and ends as the HTTP part downloader does.
class TFakePartDownloader : public TPartDownloader {
  public:
    TFakePartDownloader(const std::string& Url, const std::string& FileName, int64_t StartB,
                        int64_t EndB);
    ~TFakePartDownloader() override;

    void Get() override;
    void Abort() override;
    void Pause() override;
    void Stop() override;
    void Detach() override;

    // The server's answer to this run: 206 from the asked byte, or 200; as a server holding
    // ServerVersion does, a whole 200 when the run's If-Range names another version.
    void Answer(int64_t FileSize, bool Ranges = true, int Status = 0);
    void Connect() { ChangeState(pdsConnected); }
    void Data(int64_t Bytes);
    // The server closed the connection (ClientError 0) or broke it (6).
    void End(uint16_t ClientError = 0);
    // The part file took no more (a full disk, said as Reason): the run ends as the HTTP part
    // downloader ends it.
    void WriteFails(const std::string& Reason);

    int Gets = 0;
    TFileVersion ServerVersion;
    std::string IfRange; // what this run sent
    bool Running = false;
    bool Detached = false;
    std::vector<std::string> Urls; // of each Get

  private:
    void EndLater(uint16_t ClientError);
    int64_t FRequestPos = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Makes TFakePartDownloader for "http" and "ftp" and keeps track of the live ones.
class TFakePartDownloaderFactory : public TSchemePartDownloaderFactory {
  public:
    TFakePartDownloaderFactory();
};

// The live fakes in creation order.
std::vector<TFakePartDownloader*>& LiveFakes();

class TFakePinger : public IMirrorPinger {
  public:
    struct TPending {
        std::string Host;
        TPingDone OnDone;
        std::shared_ptr<bool> Alive;
    };
    std::unique_ptr<TMirrorPingRequest> StartPing(const std::string& Host,
                                                  TPingDone OnDone) override;
    // Answers the oldest ping still wanted; false when none.
    bool Answer(int32_t Ping);
    std::deque<TPending> Pending;
};

// Installs all of the above (and the records' in-memory services) for one test.
class DownloadServices {
  public:
    DownloadServices();
    ~DownloadServices();

    TManualEngineLoop* Loop;
    TMemoryPartFiles* Files;
    TFakePinger* Pinger;

  private:
    std::unique_ptr<TEngineLoop> FOldLoop;
    std::unique_ptr<TPartFileSystem> FOldFiles;
    std::unique_ptr<TPartDownloaderFactory> FOldFactory;
    std::unique_ptr<IMirrorPinger> FOldPinger;
};
