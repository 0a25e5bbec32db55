// The scheduler's window against a clock the test sets: the table of days and times, and
// the scheduled downloads it starts and pauses through the coordinator.
#include "shell/Scheduler.h"
#include "shell/ScheduledDownloads.h"
#include "tests/shell/ScriptedDownloadsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Monday 14 December 2026.
const TDateTime Monday = EncodeDate(2026, 12, 14);

// A moment on Day at the given time of day: At(Monday, 22, 0) is Monday at 22:00.
TDateTime At(TDateTime Day, int Hour, int Minute, int Second = 0) {
    return Day + EncodeTime(Hour, Minute, Second, 0);
}

struct TTick {
    TDateTime Now;
    // What the tick raises: "start", "stop" or "".
    std::string Event;
};

struct TScheduleCase {
    const char* Name;
    TSchedule Schedule;
    std::vector<TTick> Ticks;
};

// A window over whole hours on the days marked in Days. By default the recurrence starts at 0 and
// has no end.
TSchedule Window(int StartHour, int EndHour, std::array<bool, 7> Days, TDateTime First = 0,
                 TDateTime Last = NoRecurrenceEnd()) {
    TSchedule schedule;
    schedule.StartTime = EncodeTime(StartHour, 0, 0, 0);
    schedule.EndTime = EncodeTime(EndHour, 0, 0, 0);
    schedule.RecurrenceStart = First;
    schedule.RecurrenceEnd = Last;
    schedule.Weekdays = Days;
    return schedule;
}

// Index 0 is Sunday: DayOfWeek(Monday) is 2 and Monday's flag sits at index 1.
constexpr std::array<bool, 7> MondaysOnly{false, true, false, false, false, false, false};
constexpr std::array<bool, 7> EveryDay{true, true, true, true, true, true, true};

// For each test, the scheduler's clock returns this fixture's Clock, and TearDown puts the
// previous clock back. Timers fire only through TickAt or Tick.
class SchedulerTest : public ScriptedDownloadsFixture {
  protected:
    void SetUp() override {
        ScriptedDownloadsFixture::SetUp();
        OldClock = SetClock([this] { return Clock; });
    }
    void TearDown() override {
        SetClock(OldClock);
        ScriptedDownloadsFixture::TearDown();
    }
    // One tick of the scheduler's timer at the given moment; what it raised.
    std::string TickAt(TDateTime Now) {
        // The clock is set before the timers fire, so the tick sees the moment under test.
        Clock = Now;
        Events.clear();
        Services->Loop->FireTimers();
        return Events;
    }
    void Listen(TScheduler& Scheduler) {
        // Events are appended, so two events in one tick would read "startstop".
        Scheduler.OnStart = [this](TScheduler&) { Events += "start"; };
        Scheduler.OnStop = [this](TScheduler&) { Events += "stop"; };
    }

    TDateTime Clock = Monday;
    std::string Events;

  private:
    TClock OldClock;
};

// An overnight window belongs to the day it opens on: Sunday 22:00 and Monday 01:00 stay shut,
// Monday 22:00 opens, and it stays open through Tuesday 02:00, closing at 02:01. A recurrence end,
// even one at 08:00, still lets that whole day open, and a window left open after the last day
// closes on the next tick.
TEST_F(SchedulerTest, OpensAndClosesTheWindowAtItsTimes) {
    ASSERT_EQ(DayOfWeek(Monday), 2);
    const TDateTime sunday = Monday - 1;
    const TDateTime tuesday = Monday + 1;
    const std::vector<TScheduleCase> cases = {
        {"22:00 to 02:00 on Mondays only runs from Monday night into Tuesday",
         Window(22, 2, MondaysOnly),
         {{At(sunday, 22, 0), ""},
          {At(sunday, 23, 30), ""},
          {At(Monday, 1, 0), ""},
          {At(Monday, 21, 59), ""},
          {At(Monday, 22, 0), "start"},
          {At(Monday, 23, 59), ""},
          {At(tuesday, 1, 0), ""},
          {At(tuesday, 2, 0), ""},
          {At(tuesday, 2, 1), "stop"},
          {At(tuesday, 22, 0), ""}}},
        {"the last day of the recurrence still opens the window",
         Window(9, 10, EveryDay, 0, At(Monday, 8, 0)),
         {{At(Monday, 9, 30), "start"}, {At(Monday, 10, 1), "stop"}, {At(tuesday, 9, 30), ""}}},
        {"a window still open when the recurrence ends closes at the end",
         Window(22, 2, EveryDay, 0, Monday),
         {{At(Monday, 23, 0), "start"}, {At(tuesday, 0, 1), "stop"}, {At(tuesday, 1, 0), ""}}},
        {"a daytime window open when the last day has passed closes",
         Window(8, 20, EveryDay, 0, Monday),
         {{At(Monday, 12, 0), "start"}, {At(tuesday, 12, 0), "stop"}}},
        {"nothing opens before the first day of the recurrence",
         Window(8, 20, EveryDay, At(tuesday, 15, 0)),
         {{At(Monday, 12, 0), ""}, {At(tuesday, 8, 0), "start"}}},
        {"equal start and end times open only at that exact moment",
         Window(12, 12, EveryDay),
         {{At(Monday, 11, 59), ""},
          {At(Monday, 12, 0, 0), "start"},
          {At(Monday, 12, 0, 30), "stop"},
          {At(Monday, 12, 1), ""}}},
    };
    for (const TScheduleCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TScheduler scheduler;
        scheduler.Schedule = row.Schedule;
        Listen(scheduler);
        for (const TTick& tick : row.Ticks) {
            SCOPED_TRACE(DateTimeToStr(tick.Now));
            EXPECT_EQ(TickAt(tick.Now), tick.Event);
            // In every row, Running after a tick agrees with ScheduleOpen for the same moment.
            EXPECT_EQ(scheduler.Running, ScheduleOpen(row.Schedule, tick.Now));
        }
    }
}

// While disabled, ticks raise nothing. Enabling checks at once, so a window that is open starts
// without waiting for a tick, and a window that has closed meanwhile leaves Running false.
TEST_F(SchedulerTest, DisabledItNeitherOpensNorClosesAndEnablingChecksAtOnce) {
    TScheduler scheduler;
    scheduler.Schedule = Window(8, 20, EveryDay);
    Listen(scheduler);
    scheduler.DisableScheduler();
    EXPECT_EQ(TickAt(At(Monday, 12, 0)), "");

    Events.clear();
    scheduler.EnableScheduler();
    EXPECT_EQ(Events, "start") << "enabling checks without waiting for the next tick";

    scheduler.DisableScheduler();
    EXPECT_EQ(TickAt(At(Monday, 21, 0)), "");
    EXPECT_TRUE(scheduler.Running) << "disabling keeps an open window open";
    scheduler.EnableScheduler();
    EXPECT_FALSE(scheduler.Running);
}

// With no handlers, the noon tick leaves Running false. With only OnStart set, it becomes true,
// and with no OnStop it stays true after the window's end. Here a state change follows only when
// there is a handler for its event.
TEST_F(SchedulerTest, WithoutItsEventsTheStateStays) {
    TScheduler scheduler;
    scheduler.Schedule = Window(8, 20, EveryDay);
    TickAt(At(Monday, 12, 0));
    EXPECT_FALSE(scheduler.Running);
    scheduler.OnStart = [](TScheduler&) {};
    TickAt(At(Monday, 12, 1));
    EXPECT_TRUE(scheduler.Running);
    TickAt(At(Monday, 21, 0));
    EXPECT_TRUE(scheduler.Running);
}

// The first load takes Mondays only, no recurrence end when none is set, and UseSchedule on, and
// since Monday 23:00 is inside the window it starts at once. The second load takes the end date
// and turns the scheduler off.
TEST_F(SchedulerTest, SettingsLoadTheWindowAndEnableIt) {
    WriteBool(OptionsSection, "ScheduledWeekly_Mon", true);
    WriteDateTime(OptionsSection, "ScheduledRecurrence_StartTime", Monday - 7);
    WriteDateTime(OptionsSection, "StartTime", EncodeTime(22, 0, 0, 0));
    WriteDateTime(OptionsSection, "EndTime", EncodeTime(2, 0, 0, 0));
    WriteBool(OptionsSection, "UseSchedule", true);
    Clock = At(Monday, 23, 0);
    TScheduler scheduler;
    Listen(scheduler);
    LoadSchedulerSettingsFromRegistry(scheduler);
    EXPECT_EQ(Events, "start");
    EXPECT_EQ(scheduler.Schedule.RecurrenceEnd, NoRecurrenceEnd());
    EXPECT_EQ(scheduler.Schedule.Weekdays, MondaysOnly);

    WriteBool(OptionsSection, "ScheduledRecurrence_NoEnd", false);
    WriteDateTime(OptionsSection, "ScheduledRecurrence_EndTime", Monday);
    WriteBool(OptionsSection, "UseSchedule", false);
    LoadSchedulerSettingsFromRegistry(scheduler);
    EXPECT_TRUE(scheduler.Disabled);
    EXPECT_EQ(scheduler.Schedule.RecurrenceEnd, Monday);
}

// Days are marked but no start or end time is stored, so neither the load nor a later tick opens
// anything.
TEST_F(SchedulerTest, MissingTimesKeepTheWindowShut) {
    WriteBool(OptionsSection, "UseSchedule", true);
    for (const char* day : {"ScheduledWeekly_Sun", "ScheduledWeekly_Mon", "ScheduledWeekly_Tue"})
        WriteBool(OptionsSection, day, true);
    Clock = At(Monday, 12, 0);
    TScheduler scheduler;
    Listen(scheduler);
    LoadSchedulerSettingsFromRegistry(scheduler);
    EXPECT_EQ(Events, "");
    EXPECT_EQ(TickAt(At(Monday, 12, 1)), "");
}

// The coordinator's side: scheduled records start when the window opens and running ones
// become "Scheduled" again when it closes.
class ScheduledDownloadsTest : public SchedulerTest {
  protected:
    // Adds the download, pauses it as Scheduled, and runs the loop until the pause has gone
    // through.
    TLocalDownloadinfo* AddScheduled(const std::string& Name) {
        TLocalDownloadinfo* record = Add(Name);
        System->PauseDownload(*record, StatusScheduled, StateScheduled);
        Services->Loop->Run();
        return record;
    }
};

// With a limit of two, opening the window starts two scheduled records and queues the third.
// Closing it sets the two running ones back to Scheduled, and the queue then starts the third in a
// freed place.
TEST_F(ScheduledDownloadsTest, TheWindowStartsScheduledRecordsAndPausesThemAtItsEnd) {
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 2);
    StartSystem();
    TLocalDownloadinfo* first = AddScheduled("one.bin");
    TLocalDownloadinfo* second = AddScheduled("two.bin");
    TLocalDownloadinfo* third = AddScheduled("three.bin");
    ASSERT_TRUE(System->Downloaders.empty());
    ASSERT_EQ(first->Status, StatusScheduled);

    TScheduler scheduler;
    scheduler.Schedule = Window(22, 2, MondaysOnly);
    scheduler.OnStart = [this](TScheduler&) { DoOnSchedulerTime(*System); };
    scheduler.OnStop = [this](TScheduler&) { DoOnSchedulerTimeOut(*System); };
    // The tick calls OnStart, which asks the coordinator to start the scheduled records; Run then
    // carries out the work this posts.
    TickAt(At(Monday, 22, 0));
    Services->Loop->Run();
    EXPECT_EQ(System->NumberOfDownloading(), 2);
    EXPECT_NE(first->Status, StatusScheduled);
    EXPECT_NE(second->Status, StatusScheduled);
    EXPECT_EQ(third->Status, StatusQueued) << "over the limit it waits in the queue";

    // Tuesday 02:01 is the first tick past the window's end; Tick then lets the coordinator's
    // timers finish the pauses.
    TickAt(At(Monday + 1, 2, 1));
    Tick();
    for (TLocalDownloadinfo* paused : {first, second}) {
        EXPECT_EQ(paused->Status, StatusScheduled);
        EXPECT_EQ(paused->State, StateScheduled);
        EXPECT_EQ(System->AssociatedDownloader(*paused), nullptr);
    }
    // The queue hands the freed places on; those downloads are the queue's, not the window's.
    EXPECT_NE(System->AssociatedDownloader(*third), nullptr);
}

} // namespace
