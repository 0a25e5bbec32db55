#include "engine/RunFile.h"
#include "runtime/Exception.h"

#include <gtest/gtest.h>

namespace {

class RunFileTest : public testing::Test {
  protected:
    void SetUp() override {
        auto recording = std::make_unique<TRecordingSystemActions>();
        FActions = recording.get();
        FPrevious = SetSystemActions(std::move(recording));
    }
    void TearDown() override { SetSystemActions(std::move(FPrevious)); }

    TRecordingSystemActions* FActions = nullptr;
    std::unique_ptr<TSystemActions> FPrevious;
};

TEST_F(RunFileTest, CallsReachTheInstalledActions) {
    Callbrowser("http://127.0.0.1:1/StatisticsPing.html");
    RunFile("C:\\av\\scan.exe /quiet \"C:\\Download\\file.zip\"");
    EXPECT_TRUE(TWinReboot::WinExit(TWinReboot::ShutdownAndPowerOff));
    FActions->ExitResult = false;
    EXPECT_FALSE(TWinReboot::WinExit(TWinReboot::ShutdownAndPowerOff));
    EXPECT_EQ(FActions->Calls,
              (std::vector<std::string>{"open http://127.0.0.1:1/StatisticsPing.html",
                                        "run C:\\av\\scan.exe /quiet \"C:\\Download\\file.zip\"",
                                        "exit 9", "exit 9"}));
}

TEST_F(RunFileTest, WithoutActionsNothingHappensButAReport) {
    SetSystemActions(nullptr);
    if (SystemActions()) GTEST_SKIP() << "the system's actions stand in on Windows";
    std::vector<std::string> reports;
    const TErrorSink previous = SetErrorSink(
        [&](const std::string& signature, const std::string&) { reports.push_back(signature); });
    Callbrowser("http://127.0.0.1:1/");
    RunFile("x");
    EXPECT_FALSE(TWinReboot::WinExit(9));
    SetErrorSink(previous);
    EXPECT_EQ(reports.size(), 3u);
}

} // namespace
