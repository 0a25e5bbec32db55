#pragma once
// A window timer: OnTimer fires every Interval milliseconds while Enabled, from the message
// loop of the thread that made the timer (the timer messages of all timers of a thread go
// to one message-only window of that thread). Changing Interval or Enabled restarts the
// count. OnTimer may disable, re-arm or delete its own timer. One thread only, and a
// timer goes before its thread ends (not a static object).
//
// Windows makes WM_TIMER only while no other message is posted, so a steady stream of
// socket messages would starve the timers; the message loop calls FireOverdueTimers after
// each message, which fires the timers a whole interval late.
#include <cstdint>
#include <functional>

class TTimer {
  public:
    using TTimerEvent = std::function<void(TTimer* Sender)>;

    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; } // 0 stops the timer
    void SetInterval(uint32_t value);

    TTimerEvent OnTimer; // WM_TIMER

  private:
    void Update();

    bool enabled_ = true;
    uint32_t interval_ = 1000;
    uintptr_t id_;
};

// Fires the calling thread's timers that are overdue by a whole interval.
void FireOverdueTimers();
