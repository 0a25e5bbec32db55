#pragma once
// Mirror pinging: every mirror of a download is pinged once (ICMP echo), at most a given
// number at once per download, and the result is written into the mirror. TPingSystem
// keeps the queue and is portable; the pings themselves come from an IMirrorPinger: on
// Windows one worker thread (TMirrorPing) per ping, in tests a scripted one. GUI thread
// only; the mirrors are not owned and must outlive their pings or the ping system.
#include "engine/FileMirror.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The pinger gives up on an echo after this many milliseconds.
constexpr int32_t MirrorPingTimeout = 1000;
// A reply of 0 ms is stored as this, so a measured mirror never shows 0.
constexpr int32_t MinimumMirrorPing = 5;

// The ping to store for one echo: Replies is the number of answers (0 when none), Status and
// RoundTripTime come from the reply record. An ICMP error message (Status not 0, such as
// "destination unreachable") is no answer: 9999, like a time-out or an unresolvable host.
int32_t PingTimeFromReply(int Replies, uint32_t Status, uint32_t RoundTripTime);

// A ping in flight. Destroying it detaches it: its result is dropped and OnDone never runs.
// It may be destroyed inside its own OnDone.
class TMirrorPingRequest {
  public:
    virtual ~TMirrorPingRequest() = default;
};

class IMirrorPinger {
  public:
    using TPingDone = std::function<void(int32_t Ping)>;

    virtual ~IMirrorPinger() = default;
    // Pings Host once. OnDone gets the ping to store (PingTimeFromReply) later, on the GUI
    // thread, from the message loop: never inside this call, never after the returned
    // request was destroyed.
    virtual std::unique_ptr<TMirrorPingRequest> StartPing(const std::string& Host,
                                                          TPingDone OnDone) = 0;
};

// The pinger of the process: the one installed last, else the worker-thread pinger on
// Windows; null elsewhere until a test installs one.
IMirrorPinger* MirrorPinger();
std::unique_ptr<IMirrorPinger> SetMirrorPinger(std::unique_ptr<IMirrorPinger> Pinger);
// One TMirrorPing thread per ping; made by the Windows implementation.
std::unique_ptr<IMirrorPinger> CreateThreadMirrorPinger();
// Ping threads not yet ended, detached ones included (the end of the program waits for 0).
int MirrorPingThreadsAlive();

class TPingSystem {
  public:
    // Raised on the GUI thread after the mirror's FPing was set.
    using TMirrorPingedEvent = std::function<void(TFileMirror* FileMirror)>;

    // A download pings at most this many mirrors at once.
    static constexpr int DefaultMaxSimPings = 8;

    // Pinger is not owned and must outlive the ping system; null takes MirrorPinger(). With
    // no pinger at all the mirrors stay queued, unpinged (9999).
    explicit TPingSystem(int MaxSimPings, IMirrorPinger* Pinger = nullptr);
    // Detaches every running ping: a ping that ends later changes nothing.
    ~TPingSystem();
    TPingSystem(const TPingSystem&) = delete;
    TPingSystem& operator=(const TPingSystem&) = delete;

    void AddMirror(TFileMirror* Mirror);
    void AddMirrors(const TMirrorList& List);
    void StartNewPings();

    int QueuedCount() const { return FQueue.Count(); }
    int RunningCount() const { return static_cast<int>(FRunning.size()); }

    TMirrorPingedEvent FOnPingedMirror;

  private:
    struct TRunningPing;

    void OnPingReply(TRunningPing* Ping, int32_t PingTime);

    // The mirrors of the running pings are its first RunningCount() entries; not owning.
    TMirrorList FQueue;
    std::vector<std::unique_ptr<TRunningPing>> FRunning;
    int FMaxSimPings;
    IMirrorPinger* FPinger;
    // Tells a reply whose handler freed the ping system to stop touching it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
