#include "runtime/Timer.h"

#include "runtime/MessageWindow.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

struct TTimerEntry {
    TTimer* timer;
    ULONGLONG due; // of the next tick, while armed
};

// The timers of one thread, by id. Ids are never reused, so a WM_TIMER that was already
// queued when its timer went away finds nothing instead of another timer.
struct TThreadTimers {
    std::unordered_map<uintptr_t, TTimerEntry> timers;
    uintptr_t lastId = 0;
    std::unique_ptr<TMessageWindow> window;
};

void Fire(TThreadTimers& owner, uintptr_t id);

thread_local TThreadTimers threadTimers;

TThreadTimers& ThreadTimers() {
    TThreadTimers& timers = threadTimers;
    if (!timers.window) {
        TThreadTimers* owner = &timers;
        timers.window = std::make_unique<TMessageWindow>(
            [owner](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
                if (message != WM_TIMER) return false;
                Fire(*owner, wParam);
                return true;
            });
    }
    return timers;
}

// Restarts the count of an armed timer.
void Arm(TThreadTimers& owner, uintptr_t id, TTimerEntry& entry) {
    SetTimer(owner.window->Handle(), id, entry.timer->Interval(), nullptr);
    entry.due = GetTickCount64() + entry.timer->Interval();
}

bool Armed(const TTimer& timer) {
    return timer.Enabled() && timer.Interval() > 0;
}

void Fire(TThreadTimers& owner, uintptr_t id) {
    const auto found = owner.timers.find(id);
    if (found == owner.timers.end() || !Armed(*found->second.timer)) return;
    TTimer* timer = found->second.timer;
    found->second.due = GetTickCount64() + timer->Interval();
    // A copy, because the handler may delete the timer and with it OnTimer.
    const TTimer::TTimerEvent handler = timer->OnTimer;
    if (handler) handler(timer);
}

} // namespace

TTimer::TTimer() {
    TThreadTimers& owner = ThreadTimers();
    id_ = ++owner.lastId;
    owner.timers[id_] = {this, 0};
    Update();
}

TTimer::~TTimer() {
    TThreadTimers& owner = ThreadTimers();
    KillTimer(owner.window->Handle(), id_);
    owner.timers.erase(id_);
}

void TTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    Update();
}

void TTimer::SetInterval(uint32_t value) {
    if (value == interval_) return;
    interval_ = value;
    Update();
}

void TTimer::Update() {
    TThreadTimers& owner = ThreadTimers();
    KillTimer(owner.window->Handle(), id_);
    if (Armed(*this)) Arm(owner, id_, owner.timers.at(id_));
}

void FireOverdueTimers() {
    // Threads without timers make no timer window here.
    if (threadTimers.timers.empty()) return;
    TThreadTimers& owner = threadTimers;
    const ULONGLONG now = GetTickCount64();
    std::vector<uintptr_t> overdue;
    for (const auto& [id, entry] : owner.timers)
        if (Armed(*entry.timer) && now >= entry.due + entry.timer->Interval())
            overdue.push_back(id);
    // One by one: a handler may free or re-arm any timer.
    for (const uintptr_t id : overdue) {
        const auto found = owner.timers.find(id);
        if (found == owner.timers.end() || !Armed(*found->second.timer)) continue;
        Arm(owner, id, found->second);
        Fire(owner, id);
    }
}
