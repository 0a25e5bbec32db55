/*
 * Queues mirrors and pings them through a pinger chosen once at construction, with at most
 * FMaxSimPings running at once. Each reply stores the time in the mirror, drops the mirror from
 * the queue, raises FOnPingedMirror and refills the free places. The running pings' mirrors are
 * the first RunningCount() entries of FQueue, so StartNewPings takes the entry at index
 * RunningCount(). FAlive is shared with any reply in progress so it can tell that the handler
 * destroyed the ping system.
 */
#include "engine/MirrorPing.h"

#include "runtime/Exception.h"

#include <algorithm>
#include <utility>

struct TPingSystem::TRunningPing {
    TFileMirror* Mirror;
    std::unique_ptr<TMirrorPingRequest> Request;
};

namespace {

std::unique_ptr<IMirrorPinger>& Installed() {
    static std::unique_ptr<IMirrorPinger> pinger;
    return pinger;
}

} // namespace

// For example, one reply with Status 0 and 0 ms gives MinimumMirrorPing (5), 42 ms gives 42, and
// 1500 ms gives NoPing because it is past the time-out.
int32_t PingTimeFromReply(int Replies, uint32_t Status, uint32_t RoundTripTime) {
    if (Replies <= 0 || Status != 0) return NoPing;
    if (RoundTripTime > static_cast<uint32_t>(MirrorPingTimeout)) return NoPing;
    if (RoundTripTime == 0) return MinimumMirrorPing;
    return static_cast<int32_t>(RoundTripTime);
}

IMirrorPinger* MirrorPinger() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    static const std::unique_ptr<IMirrorPinger> threads = CreateThreadMirrorPinger();
    return threads.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<IMirrorPinger> SetMirrorPinger(std::unique_ptr<IMirrorPinger> Pinger) {
    // Returns the previous pinger so a test can put it back. Installing null falls back to the
    // platform pinger.
    return std::exchange(Installed(), std::move(Pinger));
}

#ifndef _WIN32
int MirrorPingThreadsAlive() {
    return 0;
}
#endif

// A pinger installed after this does not reach an existing ping system.
TPingSystem::TPingSystem(int MaxSimPings, IMirrorPinger* Pinger)
    : FMaxSimPings(MaxSimPings), FPinger(Pinger ? Pinger : MirrorPinger()) {}

TPingSystem::~TPingSystem() {
    *FAlive = false;
}

void TPingSystem::AddMirror(TFileMirror* Mirror) {
    Guarded("procedure TPingSystem.AddMirror(Mirror: TFileMirror)", [&] {
        FQueue.Add(Mirror);
        StartNewPings();
    });
}

void TPingSystem::AddMirrors(const TMirrorList& List) {
    for (TFileMirror* mirror : List.FItems)
        AddMirror(mirror);
}

void TPingSystem::StartNewPings() {
    Guarded("procedure TPingSystem.StartNewPings", [&] {
        if (!FPinger) return;
        // For example, with a limit of 8, 3 running and 4 queued, one more ping starts and then 4
        // > 4 ends the loop.
        while (RunningCount() < FMaxSimPings && FQueue.Count() > RunningCount()) {
            auto ping = std::make_unique<TRunningPing>();
            TRunningPing* running = ping.get();
            running->Mirror = FQueue.Get(RunningCount());
            // The pinger takes a copy of the host: the mirror may be freed with its download
            // while the echo is still out.
            running->Request =
                FPinger->StartPing(running->Mirror->FUrl.FHost, [this, running](int32_t PingTime) {
                    OnPingReply(running, PingTime);
                });
            FRunning.push_back(std::move(ping));
        }
    });
}

void TPingSystem::OnPingReply(TRunningPing* Ping, int32_t PingTime) {
    Guarded("procedure TPingSystem.OnPingReply(MirrorPing: TMirrorPing)", [&] {
        const auto found = std::find_if(
            FRunning.begin(), FRunning.end(),
            [Ping](const std::unique_ptr<TRunningPing>& p) { return p.get() == Ping; });
        if (found == FRunning.end()) return;
        TFileMirror* mirror = Ping->Mirror;
        mirror->FPing = PingTime;
        FQueue.Remove(mirror);
        // Freed on leaving, after the event: the handler may free this ping system.
        const std::unique_ptr<TRunningPing> finished = std::move(*found);
        FRunning.erase(found);
        const std::shared_ptr<bool> alive = FAlive;
        // A copy: the handler may free this ping system, and its own closure with it.
        const TMirrorPingedEvent pinged = FOnPingedMirror;
        if (pinged) pinged(mirror);
        // The handler may have destroyed this object, and then nothing more may be touched.
        if (*alive) StartNewPings();
    });
}
