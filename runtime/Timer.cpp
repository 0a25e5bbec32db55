#include "runtime/Timer.h"

#include "runtime/MessageWindow.h"

#include <memory>
#include <unordered_map>

namespace {

// The timers of one thread, by id. Ids are never reused, so a WM_TIMER that was already
// queued when its timer went away finds nothing instead of another timer.
struct TThreadTimers {
    std::unordered_map<uintptr_t, TTimer*> timers;
    uintptr_t lastId = 0;
    std::unique_ptr<TMessageWindow> window;
};

void Fire(TThreadTimers& owner, uintptr_t id);

TThreadTimers& ThreadTimers() {
    thread_local TThreadTimers timers;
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

void Fire(TThreadTimers& owner, uintptr_t id) {
    const auto found = owner.timers.find(id);
    if (found == owner.timers.end()) return;
    TTimer* timer = found->second;
    if (!timer->Enabled()) return;
    // A copy, because the handler may delete the timer and with it OnTimer.
    const TTimer::TTimerEvent handler = timer->OnTimer;
    if (handler) handler(timer);
}

} // namespace

TTimer::TTimer() {
    TThreadTimers& owner = ThreadTimers();
    id_ = ++owner.lastId;
    owner.timers[id_] = this;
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
    const HWND window = ThreadTimers().window->Handle();
    KillTimer(window, id_);
    if (enabled_ && interval_ > 0) SetTimer(window, id_, interval_, nullptr);
}
