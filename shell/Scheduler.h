#pragma once
// The scheduler: a daily time window on chosen weekdays between a first and a last day. A
// timer checks the clock (every minute in the program) and raises OnStart when the window
// opens and OnStop when it closes; the main window starts the scheduled downloads and pauses
// the running ones. Times are the runtime's TDateTime; the clock is the runtime's Now, so
// tests install their own. Portable; GUI thread only.
#include "runtime/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TEngineTimer;

// When the window is open.
struct TSchedule {
    TDateTime StartTime = 0;       // time of day the window opens
    TDateTime EndTime = 0;         // time of day it closes; before StartTime it closes the next day
    TDateTime RecurrenceStart = 0; // the first day (its whole-day part counts)
    TDateTime RecurrenceEnd = 0;   // the last day, inclusive
    // By weekday number - 1: Sunday first, Saturday last.
    std::array<bool, 7> Weekdays{true, true, true, true, true, true, true};
};

// The last day of a recurrence without an end: 31 December 2999.
TDateTime NoRecurrenceEnd();
// 7 for 1 (Sunday's previous day is Saturday), else Day - 1.
int PreviousDayOfWeek(int Day);
// Whether the window is open at the moment Now.
bool ScheduleOpen(const TSchedule& Schedule, TDateTime Now);

class TScheduler {
  public:
    using TNotify = std::function<void(TScheduler& Sender)>;
    static constexpr uint32_t DefaultIntervalMs = 60000;

    // Every weekday on, the timer running on the engine loop.
    explicit TScheduler(uint32_t IntervalMs = DefaultIntervalMs);
    ~TScheduler();
    TScheduler(const TScheduler&) = delete;
    TScheduler& operator=(const TScheduler&) = delete;

    // Checks at once, then on every tick.
    void EnableScheduler();
    // Stops the checks; an open window stays open.
    void DisableScheduler();
    // One check of the clock: opens or closes the window.
    void OnTimer();

    TSchedule Schedule;
    TNotify OnStart; // the window opened
    TNotify OnStop;  // the window closed
    // The window is open: OnStart was raised, OnStop not yet.
    bool Running = false;
    bool Disabled = false;

  private:
    std::unique_ptr<TEngineTimer> FTimer;
};

// The schedule from the settings of "Options", then enabled by "UseSchedule".
void LoadSchedulerSettingsFromRegistry(TScheduler& Scheduler);
