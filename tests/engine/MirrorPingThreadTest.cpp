// The ping threads under Wine: real ICMP echoes to loopback (the tests run as root), a host
// that does not resolve, and downloads freed while their pings are still out.
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/MirrorPing.h"
#include "tests/runtime/TempFolder.h"
#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A name no resolver accepts (an empty label), so it fails without asking the network.
const std::string UnresolvableUrl = "http://a..b/pub/file.zip";
const std::string LoopbackUrl = "http://127.0.0.1/pub/file.zip";

class MirrorPingThreadTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Detached threads still end through the message loop; none may outlive the test.
        EXPECT_TRUE(PumpUntil([] { return MirrorPingThreadsAlive() == 0; }, 30000));
    }

    // Pings the URLs with the thread pinger; the pings in the order they were reported.
    std::vector<TFileMirror*> PingAll(const std::vector<std::string>& Urls, int MaxSimPings) {
        TPingSystem system(MaxSimPings);
        std::vector<TFileMirror*> pinged;
        system.FOnPingedMirror = [&](TFileMirror* Mirror) { pinged.push_back(Mirror); };
        for (const std::string& url : Urls) {
            Mirrors.push_back(std::make_unique<TFileMirror>(url));
            system.AddMirror(Mirrors.back().get());
        }
        StartedAtOnce = system.RunningCount();
        PumpUntil([&] { return pinged.size() == Urls.size(); }, 20000);
        return pinged;
    }

    std::vector<std::unique_ptr<TFileMirror>> Mirrors;
    int StartedAtOnce = 0;
};

TEST_F(MirrorPingThreadTest, LoopbackAnswersWithinTheTimeOut) {
    const std::vector<TFileMirror*> pinged = PingAll({LoopbackUrl}, 8);
    ASSERT_EQ(pinged.size(), 1u);
    EXPECT_GE(pinged[0]->FPing, 1);
    EXPECT_LE(pinged[0]->FPing, 1000);
}

TEST_F(MirrorPingThreadTest, AnUnresolvableHostEndsItsPingWithNoAnswer) {
    const std::vector<TFileMirror*> pinged = PingAll({UnresolvableUrl}, 8);
    ASSERT_EQ(pinged.size(), 1u);
    EXPECT_EQ(pinged[0]->FPing, NoPing);
}

TEST_F(MirrorPingThreadTest, EightUnresolvableHostsDoNotBlockTheRest) {
    std::vector<std::string> urls(8, UnresolvableUrl);
    urls.push_back(LoopbackUrl);
    urls.push_back(LoopbackUrl);
    const std::vector<TFileMirror*> pinged = PingAll(urls, 8);
    EXPECT_EQ(StartedAtOnce, 8);
    ASSERT_EQ(pinged.size(), 10u);
    EXPECT_LE(Mirrors[8]->FPing, 1000);
    EXPECT_LE(Mirrors[9]->FPing, 1000);
}

TEST_F(MirrorPingThreadTest, FreeingDownloadsWithPingsOutIsHarmless) {
    int reported = 0;
    for (int round = 0; round < 50; ++round) {
        auto mirrors = std::make_unique<TMirrorList>();
        auto system = std::make_unique<TPingSystem>(TPingSystem::DefaultMaxSimPings);
        system->FOnPingedMirror = [&reported](TFileMirror*) { ++reported; };
        for (const std::string& url : {LoopbackUrl, UnresolvableUrl, LoopbackUrl}) {
            mirrors->Add(new TFileMirror(url));
            system->AddMirror(mirrors->Get(mirrors->Count() - 1));
        }
        // Some rounds let a few replies arrive before the download goes.
        if (round % 5 == 0) PumpFor(5);
        system.reset();
        mirrors->DeleteAndFreeAllMirrors();
    }
    const int beforeTheEnd = reported;
    EXPECT_TRUE(PumpUntil([] { return MirrorPingThreadsAlive() == 0; }, 30000));
    EXPECT_EQ(reported, beforeTheEnd) << "a ping reported to a freed download";
}

TEST_F(MirrorPingThreadTest, PausingAndFreeingDownloadsWithPingsOutIsHarmless) {
    TranslateConstants();
    TTempFolder folder("pingfree");
    int pinged = 0;
    for (int round = 0; round < 50; ++round) {
        // Nothing listens on port 1: the download only pings until it is paused and freed.
        TLocalDownloadinfo info(std::make_unique<TUrl>("http://127.0.0.1:1/file.bin"),
                                folder / ("PING" + std::to_string(round)));
        auto downloader = std::make_unique<TDownloader>(&info, 4, false, false, false, false);
        downloader->OnPingedMirror = [&pinged](TDownloader*, TFileMirror*, int) { ++pinged; };
        if (round % 5 == 0) PumpFor(5);
        downloader->Pause();
        downloader.reset();
    }
    const int beforeTheEnd = pinged;
    EXPECT_TRUE(PumpUntil([] { return MirrorPingThreadsAlive() == 0; }, 30000));
    EXPECT_EQ(pinged, beforeTheEnd) << "a ping reported to a freed download";
}

} // namespace
