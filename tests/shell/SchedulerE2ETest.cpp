// The scheduler under Wine with the real clock, the real coordinator and nginx on loopback:
// a scheduled download starts when a short window opens and is paused, "Scheduled" again,
// when it closes.
#include "engine/CombineParts.h"
#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/WinApi.h"
#include "shell/Downloads.h"
#include "shell/ScheduledDownloads.h"
#include "shell/Scheduler.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/NginxTestEnv.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

TEST(SchedulerE2E, AScheduledDownloadStartsAndPausesAtTheWindowsTimes) {
    TNginxTestEnv env("bdm_sched_");
    const std::string partial = env.Folder + "Partial\\";
    TNginxTestEnv::EmptyFolder(partial);
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteString(OptionsSection, "DefaultDownloadDirectory", ExcludeTrailingBackslash(env.Folder));
    WriteString(OptionsSection, "PartialDownloadsDirectory", ExcludeTrailingBackslash(partial));
    WriteBool(OptionsSection, "TryLocalMirrorlist", false);
    WriteInteger(OptionsSection, "SplitParts", 1);
    // 64 KiB/s: far from done when the window closes.
    constexpr int64_t FileSize = 8 * 1024 * 1024;
    ASSERT_TRUE(Files().Write(env.Root + "slow\\scheduled.bin", std::string(FileSize, 'S')));

    TRecordingLinks recording;
    std::unique_ptr<TPartsCombiner> combiner = CreateThreadCombiner();
    TDownloadSystem system(recording.Links(combiner.get()));
    system.AddDownload(std::make_unique<TLocalDownloadinfo>(
        std::make_unique<TUrl>("http://127.0.0.1:" + env.Port + "/slow/scheduled.bin"), ""));
    ASSERT_EQ(system.Downloads.Count(), 1);
    TLocalDownloadinfo& record = *system.Downloads.FItems[0];
    ASSERT_TRUE(system.PauseDownload(record, StatusScheduled, StateScheduled));
    PumpUntil([&] { return system.Downloaders.empty() && system.DownloadForms.empty(); }, 5000);
    ASSERT_EQ(record.Status, StatusScheduled);

    // A window opening 1.5 s from now, checked every 100 ms. It closes a second after the
    // download has received its first bytes, however long a loaded machine takes for them.
    const TDateTime now = Now();
    const TDateTime second = 1.0 / SecsPerDay;
    // The scheduler reads times in whole milliseconds: its tick may come up to half of one
    // before a time that has a fraction of a millisecond.
    const TDateTime halfMs = 0.5 / MSecsPerDay;
    const TDateTime today = std::floor(now);
    if (now + 600 * second >= today + 1) GTEST_SKIP() << "the window would cross midnight";
    TScheduler scheduler(100);
    scheduler.Schedule.StartTime = now - today + 1.5 * second;
    scheduler.Schedule.EndTime = now - today + 600 * second;
    scheduler.Schedule.RecurrenceStart = today;
    scheduler.Schedule.RecurrenceEnd = NoRecurrenceEnd();
    TDateTime started = 0, stopped = 0;
    scheduler.OnStart = [&](TScheduler&) {
        started = Now();
        DoOnSchedulerTime(system);
    };
    scheduler.OnStop = [&](TScheduler&) {
        stopped = Now();
        DoOnSchedulerTimeOut(system);
    };

    ASSERT_TRUE(PumpUntil([&] { return started != 0; }, 60000));
    EXPECT_GE(started, today + scheduler.Schedule.StartTime - halfMs);
    EXPECT_LT(started, today + scheduler.Schedule.StartTime + 15 * second) << "at its time";
    ASSERT_TRUE(
        PumpUntil([&] { return TDownloadSystem::BytesDownloaded(record.TempFileName) > 0; }, 60000))
        << record.Status;
    EXPECT_EQ(system.Downloaders.size(), 1u);
    EXPECT_NE(record.Status, StatusScheduled);
    EXPECT_EQ(stopped, 0);

    scheduler.Schedule.EndTime = Now() - today + second;
    ASSERT_TRUE(PumpUntil([&] { return stopped != 0; }, 60000));
    EXPECT_GE(stopped, today + scheduler.Schedule.EndTime - halfMs);
    EXPECT_EQ(record.Status, StatusScheduled);
    EXPECT_EQ(record.State, StateScheduled);
    EXPECT_TRUE(system.Downloaders.empty());
    // Nothing more arrives once it is paused.
    const int64_t got = TDownloadSystem::BytesDownloaded(record.TempFileName);
    PumpFor(700);
    EXPECT_EQ(TDownloadSystem::BytesDownloaded(record.TempFileName), got);
    EXPECT_GT(got, 0);
    EXPECT_LT(got, FileSize);
    PumpUntil([&] { return system.DownloadForms.empty(); }, 2000);
}

} // namespace
