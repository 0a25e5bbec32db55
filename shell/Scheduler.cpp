/*
 * Decides with ScheduleOpen whether the daily window is open at a given moment, from the
 * recurrence days, the weekday flags and the start and end times compared in whole milliseconds.
 * TScheduler's timer calls OnTimer, which raises OnStart or OnStop only when Running changes.
 * LoadSchedulerSettingsFromRegistry fills the schedule from the Options keys, then enables the
 * checks, which check at once, or disables them.
 */
#include "shell/Scheduler.h"

#include "engine/EngineLoop.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/Exception.h"

#include <cmath>

namespace {

constexpr const char* WeekdayKeys[7] = {
    "ScheduledWeekly_Sun", "ScheduledWeekly_Mon", "ScheduledWeekly_Tue", "ScheduledWeekly_Wed",
    "ScheduledWeekly_Thu", "ScheduledWeekly_Fri", "ScheduledWeekly_Sat"};

bool DayOn(const TSchedule& Schedule, int Day) {
    // Day is DayOfWeek's 1 to 7, so Day - 1 indexes 0 to 6.
    return Schedule.Weekdays[static_cast<size_t>(Day - 1)];
}

// Whole milliseconds, so a tick at exactly the start or end time counts as inside.
int64_t Milliseconds(TDateTime Value) {
    // Half a day times MSecsPerDay could come out a hair under 43200000; llround gives exactly
    // 43200000, so a tick at noon meets a noon start.
    return std::llround(Value * MSecsPerDay);
}

} // namespace

TDateTime NoRecurrenceEnd() {
    return EncodeDate(2999, 12, 31);
}

int PreviousDayOfWeek(int Day) {
    return Day == 1 ? 7 : Day - 1;
}

bool ScheduleOpen(const TSchedule& Schedule, TDateTime Now) {
    const TDateTime today = std::floor(Now);
    // The start is compared by its day alone, so a start at 10:00 still opens that day from
    // midnight; an end at any time on today's day keeps today inside.
    if (std::trunc(Schedule.RecurrenceStart) > today || Schedule.RecurrenceEnd < today)
        return false;
    const int64_t t = Milliseconds(Now - today);
    const int64_t start = Milliseconds(Schedule.StartTime);
    const int64_t end = Milliseconds(Schedule.EndTime);
    // With start 22:00 and end 02:00, 23:00 Monday opens through Monday's flag, and 01:00 Tuesday
    // also needs Monday's flag, not Tuesday's.
    const bool overnight = end < start;
    const int weekday = DayOfWeek(today);
    // The part of today's window, which may run on past midnight.
    if (start <= t && DayOn(Schedule, weekday) && (t <= end || overnight)) return true;
    // The part after midnight of yesterday's window.
    return overnight && t <= end && DayOn(Schedule, PreviousDayOfWeek(weekday));
}

TScheduler::TScheduler(uint32_t IntervalMs) {
    if (TEngineLoop* loop = EngineLoop()) {
        FTimer = loop->CreateTimer([this] { OnTimer(); });
        FTimer->Start(IntervalMs);
    }
}

TScheduler::~TScheduler() = default;

void TScheduler::EnableScheduler() {
    Disabled = false;
    // Checking at once raises OnStart or OnStop now, without waiting up to a whole interval.
    OnTimer();
}

void TScheduler::DisableScheduler() {
    Disabled = true;
}

void TScheduler::OnTimer() {
    Guarded("procedure TScheduler.OnTimer(Sender: TObject)", [&] {
        if (Disabled) return;
        // Outside the days of the recurrence the window is closed too, so a window still
        // open when the recurrence ends closes and its downloads stop.
        if (ScheduleOpen(Schedule, Now())) {
            // Running changes only when a handler is set, so a missing handler leaves the change
            // to be raised on a later tick.
            if (!Running && OnStart) {
                Running = true;
                OnStart(*this);
            }
        } else if (Running && OnStop) {
            Running = false;
            OnStop(*this);
        }
    });
}

void LoadSchedulerSettingsFromRegistry(TScheduler& Scheduler) {
    Guarded("procedure TForm_Main.LoadSchedulerSettingsFromRegistry", [&] {
        TSchedule& schedule = Scheduler.Schedule;
        for (size_t day = 0; day < 7; ++day)
            schedule.Weekdays[day] = ReadBool(OptionsSection, WeekdayKeys[day], false);
        schedule.RecurrenceStart =
            ReadDateTime(OptionsSection, "ScheduledRecurrence_StartTime", Now());
        schedule.RecurrenceEnd =
            ReadBool(OptionsSection, "ScheduledRecurrence_NoEnd", true)
                ? NoRecurrenceEnd()
                : ReadDateTime(OptionsSection, "ScheduledRecurrence_EndTime", Now());
        schedule.StartTime = ReadDateTime(OptionsSection, "StartTime", Now());
        schedule.EndTime = ReadDateTime(OptionsSection, "EndTime", Now());
        if (ReadBool(OptionsSection, "UseSchedule", false))
            Scheduler.EnableScheduler();
        else
            Scheduler.DisableScheduler();
    });
}
