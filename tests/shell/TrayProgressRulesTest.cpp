// What a download's tray icon shows: its fill, its bar and its tip.
#include "shell/TrayProgressRules.h"
#include "engine/Constants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TrayProgressRules, TheFillFollowsTheStatus) {
    TranslateConstants();
    struct TRow {
        const std::string& Status;
        TTrayProgressFill Fill;
    };
    const TRow rows[] = {
        {StatusDownloading, TTrayProgressFill::Downloading},
        {StatusTimeout, TTrayProgressFill::Error},
        {StatusFileNotFound, TTrayProgressFill::Error},
        {StatusFilesizeMismatch, TTrayProgressFill::Error},
        {StatusCouldntConnect, TTrayProgressFill::Error},
        {StatusLostConnection, TTrayProgressFill::Error},
        {StatusCouldntLogin, TTrayProgressFill::Error},
        {StatusResumeNotSupported, TTrayProgressFill::Other},
        {StatusContactingHost, TTrayProgressFill::Other},
        {StatusPaused, TTrayProgressFill::Other},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Status);
        EXPECT_EQ(TrayProgressFill(row.Status), row.Fill);
    }
}

TEST(TrayProgressRules, TheTipShowsWholePercentsAndIsCutToTheShellsField) {
    EXPECT_EQ(TrayProgressTip(500, 1000, "file.bin"), "50% file.bin");
    EXPECT_EQ(TrayProgressTip(999, 1000, "file.bin"), "99% file.bin");
    EXPECT_EQ(TrayProgressTip(1000, 1000, "file.bin"), "100% file.bin");
    EXPECT_EQ(TrayProgressTip(5000000000, 10000000000, "big.iso"), "50% big.iso");
    EXPECT_EQ(TrayProgressTip(10, 0, "unknown.bin"), "0% unknown.bin");
    EXPECT_EQ(TrayProgressTip(10, -1, "nolength.bin"), "0% nolength.bin");
    const std::string tip = TrayProgressTip(1, 2, std::string(100, 'x'));
    EXPECT_EQ(tip.size(), MaxTrayTipLength);
    EXPECT_EQ(tip, "50% " + std::string(59, 'x'));
}

TEST(TrayProgressRules, TheBarRisesFromOnePixelToTheFrame) {
    EXPECT_EQ(TrayProgressBarHeight(0, 1000, 16), 1);
    EXPECT_EQ(TrayProgressBarHeight(500, 1000, 16), 8);
    EXPECT_EQ(TrayProgressBarHeight(1000, 1000, 16), 15);
    EXPECT_EQ(TrayProgressBarHeight(500, 0, 16), 1);
}

} // namespace
