/*
 * Checks the part time-out rules as a table. Each case turns a downloader state and slot count
 * into a limit through TimeOutLimit with default settings, then expects PartTimedOut to judge the
 * ticks elapsed between Last and Current against that limit.
 */
#include "engine/PartTimeOut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TimeOutCase {
    const char* Name;
    TPartDownloaderState State;
    int Slots;
    uint32_t Current;
    uint32_t Last;
    bool TimedOut;
};

// Under default settings a connecting part with 4 slots times out past 10000 ms but alone waits
// until past 30000. Connected, resume-known and downloading parts time out past 30000, and an
// elapsed time equal to the limit does not count. The wrap case gives 30000 - 4294967000 modulo
// 2^32 = 30296 ms, which is past 30000.
const TimeOutCase TimeOutCases[] = {
    {"ConnectingAmongSeveralPartsAfter10001ms", pdsConnecting, 4, 20001, 10000, true},
    {"ConnectingAmongSeveralPartsAt10000ms", pdsConnecting, 4, 20000, 10000, false},
    {"ConnectingAloneAfter10001msWaits", pdsConnecting, 1, 20001, 10000, false},
    {"ConnectingAloneAfter30001ms", pdsConnecting, 1, 40001, 10000, true},
    {"ConnectedButSilentAfter30001ms", pdsConnected, 1, 40001, 10000, true},
    {"ConnectedButSilentAt30000ms", pdsConnected, 4, 40000, 10000, false},
    {"AnsweredButNoDataAfter30001ms", pdsResumeKnown, 4, 40001, 10000, true},
    {"DownloadingSilentAfter30001ms", pdsDownloading, 4, 40001, 10000, true},
    {"DownloadingSilentAfter10001msWaits", pdsDownloading, 4, 20001, 10000, false},
    {"WaitingForALoginNeverTimesOut", pdsLoginRequired, 1, 4000000000u, 10000, false},
    {"IdlePartNeverTimesOut", pdsIdle, 2, 4000000000u, 10000, false},
    {"PausedPartNeverTimesOut", pdsPaused, 2, 4000000000u, 10000, false},
    {"FailedPartNeverTimesOut", pdsError, 2, 4000000000u, 10000, false},
    {"TickCountWrapsAround", pdsDownloading, 1, 30000, 4294967000u, true},
    {"NothingElapsed", pdsDownloading, 1, 10000, 10000, false},
};

class TimeOutTable : public ::testing::TestWithParam<TimeOutCase> {};

TEST_P(TimeOutTable, Decides) {
    const TimeOutCase& c = GetParam();
    const uint32_t limit = TimeOutLimit(c.State, c.Slots, TTimeOutSettings{});
    EXPECT_EQ(PartTimedOut(c.Current, c.Last, limit), c.TimedOut);
}

INSTANTIATE_TEST_SUITE_P(TimeOut, TimeOutTable, ::testing::ValuesIn(TimeOutCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Zero settings give a limit that PartTimedOut never trips, even with 100000 ms elapsed.
TEST(TimeOutLimit, ZeroSettingMeansNoLimit) {
    EXPECT_FALSE(PartTimedOut(100000, 0, TimeOutLimit(pdsDownloading, 1, {0, 0})));
}

} // namespace
