// The ping system's queue against a scripted pinger, and the ping stored for an echo.
#include "engine/MirrorPing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Answers pings only when the test says so, as the message loop would deliver them.
class TScriptedPinger : public IMirrorPinger {
  public:
    // One started ping, shared by Started and the request handed out so that it outlives the
    // request; Detached is set when that request is destroyed.
    struct TPending {
        std::string Host;
        TPingDone OnDone;
        bool Detached = false;
    };

    // Records the host and callback, and returns a request whose destructor marks the record
    // detached; that is how a system dropping its pings shows up here.
    std::unique_ptr<TMirrorPingRequest> StartPing(const std::string& Host,
                                                  TPingDone OnDone) override {
        Started.push_back(std::make_shared<TPending>(TPending{Host, std::move(OnDone)}));
        return std::make_unique<TRequest>(Started.back());
    }

    // False when the request was detached: a real pinger drops the result then.
    bool Answer(size_t Index, int32_t Ping) {
        // Works on local copies of the record and callback, so the call does not run from storage
        // the callback's effects could change, as when a handler frees the system.
        const std::shared_ptr<TPending> pending = Started.at(Index);
        if (pending->Detached) return false;
        const TPingDone done = pending->OnDone;
        done(Ping);
        return true;
    }

    // Every ping in start order; Answer's index refers to this order, not to the mirrors.
    std::vector<std::shared_ptr<TPending>> Started;

  private:
    class TRequest : public TMirrorPingRequest {
      public:
        explicit TRequest(std::shared_ptr<TPending> Pending) : FPending(std::move(Pending)) {}
        ~TRequest() override { FPending->Detached = true; }

      private:
        std::shared_ptr<TPending> FPending;
    };
};

class MirrorPingTest : public ::testing::Test {
  protected:
    // Mirrors owns the test mirrors and the system gets raw pointers, so they must outlive it. The
    // started hosts come from these URLs, e.g. mirror8.example.
    TFileMirror* NewMirror(const std::string& Host) {
        Mirrors.push_back(std::make_unique<TFileMirror>("http://" + Host + "/pub/file.zip"));
        return Mirrors.back().get();
    }
    void AddMirrors(TPingSystem& System, int Count) {
        for (int i = 0; i < Count; ++i)
            System.AddMirror(NewMirror("mirror" + std::to_string(i) + ".example"));
    }

    TScriptedPinger Pinger;
    std::vector<std::unique_ptr<TFileMirror>> Mirrors;
    std::vector<TFileMirror*> Pinged;
};

struct TReplyCase {
    const char* Name;
    int Replies;
    uint32_t Status;
    uint32_t RoundTripTime;
    int32_t Stored;
};

// Stored pings by reply: no reply gives 9999, a time of 0 ms becomes 5, and 1 to 1000 ms is kept.
// From 1001 ms the result is 9999, and a nonzero status gives 9999 even when a time came with it.
const TReplyCase ReplyCases[] = {
    {"NoReplyIsNoAnswer", 0, 0, 0, 9999},
    {"ZeroMillisecondsCountAsFive", 1, 0, 0, 5},
    {"OneMillisecondIsKept", 1, 0, 1, 1},
    {"TheTimeOutItselfIsKept", 1, 0, 1000, 1000},
    {"LongerThanTheTimeOutIsNoAnswer", 1, 0, 1001, 9999},
    {"FifteenHundredIsNoAnswer", 1, 0, 1500, 9999},
    {"HostUnreachableIsNoAnswer", 1, 11003, 0, 9999},
    {"TtlExpiredWithATimeIsNoAnswer", 1, 11013, 3, 9999},
};

class PingTimeFromReplyTest : public ::testing::TestWithParam<TReplyCase> {};

TEST_P(PingTimeFromReplyTest, StoresTheRightPing) {
    const TReplyCase& c = GetParam();
    EXPECT_EQ(PingTimeFromReply(c.Replies, c.Status, c.RoundTripTime), c.Stored);
}

// Names each instance after its case's Name field.
INSTANTIATE_TEST_SUITE_P(Replies, PingTimeFromReplyTest, ::testing::ValuesIn(ReplyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// With capacity 8, ten mirrors start eight pings at once, and QueuedCount counts all ten
// unanswered mirrors. One answer stores 42, reports mirror 0, starts mirror8 and leaves nine.
TEST_F(MirrorPingTest, TenMirrorsStartEightAndTheNinthAfterTheFirstReply) {
    TPingSystem system(8, &Pinger);
    system.FOnPingedMirror = [this](TFileMirror* Mirror) { Pinged.push_back(Mirror); };
    AddMirrors(system, 10);
    ASSERT_EQ(Pinger.Started.size(), 8u);
    EXPECT_EQ(system.RunningCount(), 8);
    EXPECT_EQ(system.QueuedCount(), 10);

    ASSERT_TRUE(Pinger.Answer(0, 42));
    EXPECT_EQ(Mirrors[0]->FPing, 42);
    EXPECT_EQ(Pinged, std::vector<TFileMirror*>{Mirrors[0].get()});
    ASSERT_EQ(Pinger.Started.size(), 9u);
    EXPECT_EQ(Pinger.Started[8]->Host, "mirror8.example");
    EXPECT_EQ(system.QueuedCount(), 9);
}

// With two places, answering the second ping first starts mirror2 at once. Reports follow the
// order of the answers, and a 9999 answer is stored as given.
TEST_F(MirrorPingTest, AnAnswerOutOfOrderFreesItsOwnPlace) {
    TPingSystem system(2, &Pinger);
    system.FOnPingedMirror = [this](TFileMirror* Mirror) { Pinged.push_back(Mirror); };
    AddMirrors(system, 4);
    ASSERT_TRUE(Pinger.Answer(1, 300));
    ASSERT_EQ(Pinger.Started.size(), 3u);
    EXPECT_EQ(Pinger.Started[2]->Host, "mirror2.example");
    ASSERT_TRUE(Pinger.Answer(0, 20));
    ASSERT_TRUE(Pinger.Answer(2, 9999));
    ASSERT_TRUE(Pinger.Answer(3, 60));
    EXPECT_EQ(Pinged, (std::vector<TFileMirror*>{Mirrors[1].get(), Mirrors[0].get(),
                                                 Mirrors[2].get(), Mirrors[3].get()}));
    EXPECT_EQ(Mirrors[2]->FPing, 9999);
    EXPECT_EQ(system.RunningCount(), 0);
    EXPECT_EQ(system.QueuedCount(), 0);
}

// Answers of NoPing free places just like real replies, so all twelve pings get started.
TEST_F(MirrorPingTest, UnansweredHostsDoNotKeepTheOthersWaiting) {
    TPingSystem system(8, &Pinger);
    AddMirrors(system, 12);
    for (size_t i = 0; i < 8; ++i)
        ASSERT_TRUE(Pinger.Answer(i, NoPing));
    ASSERT_EQ(Pinger.Started.size(), 12u);
    for (size_t i = 8; i < 12; ++i)
        ASSERT_TRUE(Pinger.Answer(i, 70));
    EXPECT_EQ(Mirrors[11]->FPing, 70);
    EXPECT_EQ(system.RunningCount(), 0);
}

// Destroying the system destroys its requests, so every record is detached, Answer returns false
// and the handler never runs. The mirrors are freed afterwards to show that nothing touches them.
TEST_F(MirrorPingTest, FreeingTheSystemDetachesEveryRunningPing) {
    auto system = std::make_unique<TPingSystem>(8, &Pinger);
    system->FOnPingedMirror = [this](TFileMirror* Mirror) { Pinged.push_back(Mirror); };
    AddMirrors(*system, 3);
    system.reset();
    Mirrors.clear();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Pinger.Answer(i, 10)) << "a late reply reached a freed download";
    EXPECT_TRUE(Pinged.empty());
}

// The handler destroys the system while it is being reported to; the second queued mirror must not
// be started after that.
TEST_F(MirrorPingTest, TheHandlerMayFreeTheSystem) {
    auto system = std::make_unique<TPingSystem>(1, &Pinger);
    system->FOnPingedMirror = [&](TFileMirror* Mirror) {
        Pinged.push_back(Mirror);
        system.reset();
    };
    AddMirrors(*system, 2);
    ASSERT_TRUE(Pinger.Answer(0, 15));
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(Pinger.Started.size(), 1u) << "a freed system started another ping";
    EXPECT_EQ(Pinged.size(), 1u);
}

TEST_F(MirrorPingTest, AddMirrorsQueuesInListOrder) {
    TPingSystem system(8, &Pinger);
    TMirrorList list;
    list.Add(NewMirror("a.example"));
    list.Add(NewMirror("b.example"));
    system.AddMirrors(list);
    ASSERT_EQ(Pinger.Started.size(), 2u);
    EXPECT_EQ(Pinger.Started[0]->Host, "a.example");
    EXPECT_EQ(Pinger.Started[1]->Host, "b.example");
}

// SetMirrorPinger returns the pinger it replaces, so the test can restore it. The inner scope
// destroys the system before that restore.
TEST_F(MirrorPingTest, TheInstalledPingerServesSystemsMadeWithoutOne) {
    auto installed = std::make_unique<TScriptedPinger>();
    TScriptedPinger* scripted = installed.get();
    std::unique_ptr<IMirrorPinger> previous = SetMirrorPinger(std::move(installed));
    {
        TPingSystem system(TPingSystem::DefaultMaxSimPings);
        system.AddMirror(NewMirror("c.example"));
        EXPECT_EQ(scripted->Started.size(), 1u);
    }
    SetMirrorPinger(std::move(previous));
}

} // namespace
