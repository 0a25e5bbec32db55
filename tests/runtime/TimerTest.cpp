/*
 * Tests TTimer under a running TApplication message loop. It covers repeated ticks that pass the
 * timer itself as sender, a timer disabled or destroyed inside its own handler, silence when
 * disabled or at interval 0, firing again after re-enabling, and ticking while posted messages
 * never run out. Handlers end the loop through Terminate once they have seen what they test. The
 * TWatchdog ends it anyway, so a misbehaving timer fails the expectations instead of hanging the
 * run.
 */
#include "runtime/Timer.h"

#include "runtime/Application.h"
#include "runtime/MessageWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Ends the loop after a while whatever the timers under test do.
class TWatchdog {
  public:
    // Keeps a reference to the application; each test declares the watchdog after the application,
    // so the watchdog is destroyed first.
    TWatchdog(TApplication& application, uint32_t milliseconds) {
        timer_.SetInterval(milliseconds);
        timer_.OnTimer = [&application](TTimer*) { application.Terminate(); };
    }

  private:
    // Never enabled here: it relies on a new TTimer ticking without a call to SetEnabled(true).
    TTimer timer_;
};

TEST(TimerTest, FiresRepeatedlyUnderTheMessageLoop) {
    TApplication application;
    TWatchdog watchdog(application, 5000);
    int ticks = 0;
    TTimer timer;
    timer.SetInterval(10);
    TTimer* sender = nullptr;
    timer.OnTimer = [&](TTimer* s) {
        sender = s;
        if (++ticks == 3) application.Terminate();
    };
    application.Run();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(sender, &timer);
}

// After the first tick a second timer gives the first one time to fire again (it must not)
// and then ends the loop.
TEST(TimerTest, DisabledInsideItsOwnEventItFiresNoMore) {
    TApplication application;
    TWatchdog watchdog(application, 5000);
    TTimer grace;
    // Off until the first tick. Its 150 ms then gives the 10 ms timer about 15 intervals in which
    // a wrong second tick would be counted.
    grace.SetEnabled(false);
    grace.SetInterval(150);
    grace.OnTimer = [&](TTimer*) { application.Terminate(); };
    int ticks = 0;
    TTimer timer;
    timer.SetInterval(10);
    timer.OnTimer = [&](TTimer* self) {
        ++ticks;
        self->SetEnabled(false);
        grace.SetEnabled(true);
    };
    application.Run();
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(TimerTest, DeletedInsideItsOwnEvent) {
    TApplication application;
    TWatchdog watchdog(application, 5000);
    TTimer grace;
    grace.SetEnabled(false);
    grace.SetInterval(150);
    grace.OnTimer = [&](TTimer*) { application.Terminate(); };
    int ticks = 0;
    auto timer = std::make_unique<TTimer>();
    timer->SetInterval(10);
    timer->OnTimer = [&, marker = std::make_shared<int>(42)](TTimer*) {
        ++ticks;
        // Destroys the timer whose handler is running. The marker captured by value is read
        // afterwards, so the check fails if the handler object went away with its timer.
        timer.reset();
        EXPECT_EQ(*marker, 42) << "the running handler outlives its timer";
        grace.SetEnabled(true);
    };
    application.Run();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST(TimerTest, StoppedTimersStaySilent) {
    TApplication application;
    // Nothing else ends this loop: 200 ms is about 20 intervals of the disabled timer.
    TWatchdog watchdog(application, 200);
    int ticks = 0;
    TTimer disabled;
    disabled.SetInterval(10);
    disabled.SetEnabled(false);
    disabled.OnTimer = [&](TTimer*) { ++ticks; };
    TTimer zero;
    zero.SetInterval(0);
    zero.OnTimer = [&](TTimer*) { ++ticks; };
    application.Run();
    EXPECT_EQ(ticks, 0);
}

TEST(TimerTest, ReEnabledTimerFiresAgain) {
    TApplication application;
    TWatchdog watchdog(application, 5000);
    int ticks = 0;
    TTimer timer;
    timer.SetEnabled(false);
    timer.SetInterval(10);
    // The timer turns itself off after each tick, so the second tick needs the restarter's
    // SetEnabled(true).
    timer.OnTimer = [&](TTimer* self) {
        ++ticks;
        self->SetEnabled(false);
        if (ticks == 2) application.Terminate();
    };
    TTimer restarter;
    restarter.SetInterval(30);
    restarter.OnTimer = [&](TTimer*) { timer.SetEnabled(true); };
    application.Run();
    EXPECT_EQ(ticks, 2);
}

// A socket at full speed keeps a message posted all the time, and Windows makes WM_TIMER only
// while none is: the timers still tick.
TEST(TimerTest, TicksWhilePostedMessagesNeverStop) {
    TApplication application;
    // The flood stops after 600 ms; at 30 ms per tick that allows at most 20 ticks, the upper
    // bound checked below.
    const ULONGLONG end = GetTickCount64() + 600;
    TMessageWindow* flood = nullptr;
    TMessageWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message != WM_APP) return false;
        if (GetTickCount64() < end)
            flood->Post(WM_APP);
        else
            application.Terminate();
        return true;
    });
    // Set after construction because the handler reposts through the window it belongs to.
    flood = &window;
    int ticks = 0;
    TTimer timer;
    timer.SetInterval(30);
    timer.OnTimer = [&](TTimer*) { ++ticks; };
    window.Post(WM_APP);
    application.Run();
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, 20) << "no more than one tick per interval";
}

} // namespace
