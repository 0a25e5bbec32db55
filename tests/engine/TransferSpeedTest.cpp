#include "engine/TransferSpeed.h"
#include "runtime/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// A tick count the test moves by hand.
struct FakeClock {
    uint32_t now = 5000;
    void Advance(uint32_t milliseconds) { now += milliseconds; }
    TTransferSpeed::TTickClock Clock() {
        return [this] { return now; };
    }
};

TEST(TransferSpeedTest, OneSampleIsNotASpeed) {
    FakeClock clock;
    TTransferSpeed speed(200, clock.Clock());
    EXPECT_EQ(speed.FSpeedText, "N/A");
    speed.Update(1000);
    EXPECT_EQ(speed.FSpeedText, "N/A");
    EXPECT_EQ(speed.TimeLeft(1000), "N/A");
}

TEST(TransferSpeedTest, KilobytesPerSecondWithOneDecimal) {
    struct Case {
        const char* name;
        int64_t first;
        int64_t second;
        int32_t milliseconds;
        const char* text;
    };
    const Case cases[] = {
        {"100 kB in one second", 0, 102400, 1000, "100.0"},
        {"rounded to one decimal", 0, 1000, 1000, "1.0"},
        {"slow", 0, 512, 5000, "0.1"},
        {"beyond 2 GiB done", 3LL << 30, (3LL << 30) + 102400, 1000, "100.0"},
        {"50 MB/s", 0, 50LL * 1024 * 1024 * 20, 20000, "51200.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        TTransferSpeed speed(200, clock.Clock());
        speed.Update(c.first);
        clock.Advance(c.milliseconds);
        speed.Update(c.second);
        EXPECT_EQ(speed.FSpeedText, c.text);
    }
}

TEST(TransferSpeedTest, LocaleDecimalSeparator) {
    const TFormatSettings previous = FormatSettings();
    TFormatSettings comma = previous;
    comma.DecimalSeparator = ',';
    SetFormatSettings(comma);
    FakeClock clock;
    TTransferSpeed speed(200, clock.Clock());
    speed.Update(0);
    clock.Advance(1000);
    speed.Update(102400);
    EXPECT_EQ(speed.FSpeedText, "100,0");
    SetFormatSettings(previous);
}

TEST(TransferSpeedTest, NoTimePassedKeepsTheText) {
    FakeClock clock;
    TTransferSpeed speed(200, clock.Clock());
    speed.Update(0);
    clock.Advance(1000);
    speed.Update(102400);
    TTransferSpeed still(200, clock.Clock());
    still.Update(5);
    still.Update(10);
    EXPECT_EQ(still.FSpeedText, "N/A");
    EXPECT_EQ(still.TimeLeft(100), "N/A");
}

TEST(TransferSpeedTest, AcrossTheWrapOfTheTickCount) {
    FakeClock clock;
    clock.now = UINT32_MAX - 499;
    TTransferSpeed speed(200, clock.Clock());
    speed.Update(0);
    clock.Advance(1000);
    EXPECT_EQ(clock.now, 500u);
    speed.Update(2048);
    EXPECT_EQ(speed.FSpeedText, "2.0");
}

TEST(TransferSpeedTest, StallFallsGraduallyAsOldSamplesLeave) {
    FakeClock clock;
    TTransferSpeed speed(12, clock.Clock()); // keeps 10 samples
    int64_t done = 0;
    for (int i = 0; i < 10; ++i) {
        speed.Update(done);
        clock.Advance(100);
        done += 10240;
    }
    EXPECT_EQ(speed.FSpeedText, "100.0");
    done -= 10240; // the count of the last sample: nothing more arrives
    double last = 100.0;
    for (int i = 0; i < 9; ++i) {
        speed.Update(done);
        clock.Advance(100);
        const double now = std::stod(speed.FSpeedText);
        EXPECT_LT(now, last);
        last = now;
    }
    speed.Update(done);
    EXPECT_EQ(speed.FSpeedText, "0.0");
    EXPECT_LE(speed.FSamples.size(), 10u);
}

TEST(TransferSpeedTest, CountGoingBackStartsTheMeasureAfresh) {
    struct Case {
        const char* name;
        int64_t restartedAt; // the count of the first sample after the start over
        const char* firstText;
        const char* firstTimeLeft;
        const char* thenText; // one second later, 100 kB on
        const char* thenTimeLeft;
    };
    // 5 MiB at 1 MiB/s, then the download starts over at a lower count.
    const Case cases[] = {
        {"from zero", 0, "N/A", "N/A", "100.0", "00:01:41"},
        {"from a part of the old count", 1 << 20, "N/A", "N/A", "100.0", "00:01:31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        TTransferSpeed speed(200, clock.Clock());
        for (int64_t mib = 0; mib <= 5; ++mib) {
            speed.Update(mib << 20);
            clock.Advance(1000);
        }
        speed.Update(c.restartedAt);
        EXPECT_EQ(speed.FSpeedText, c.firstText);
        EXPECT_EQ(speed.TimeLeft((10 << 20) - c.restartedAt), c.firstTimeLeft);
        clock.Advance(1000);
        speed.Update(c.restartedAt + 102400);
        EXPECT_EQ(speed.FSpeedText, c.thenText);
        EXPECT_EQ(speed.TimeLeft((10 << 20) - c.restartedAt - 102400), c.thenTimeLeft);
    }
}

TEST(TransferSpeedTest, TimeLeft) {
    struct Case {
        const char* name;
        int64_t bytesLeft;
        const char* text;
    };
    // 1 MiB per second measured.
    const Case cases[] = {
        {"ten seconds", 10LL << 20, "00:00:10"},
        {"rounded", (3LL << 20) / 2, "00:00:02"},
        {"beyond 32 bits", 10LL << 30, "02:50:40"},
        {"nothing left", 0, "N/A"},
        {"negative", -5, "N/A"},
    };
    FakeClock clock;
    TTransferSpeed speed(200, clock.Clock());
    speed.Update(0);
    clock.Advance(2000);
    speed.Update(2LL << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(speed.TimeLeft(c.bytesLeft), c.text);
    }
    TTransferSpeed stalled(200, clock.Clock());
    stalled.Update(7);
    clock.Advance(1000);
    stalled.Update(7);
    EXPECT_EQ(stalled.TimeLeft(100), "N/A");
}

} // namespace
