// The ping component against the system's ICMP service on loopback (Wine sends real ICMP
// echoes when run as root), and its asynchronous host look-up.
#include "transport/Ping.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A name no resolver accepts (an empty label), so it fails without asking the network.
constexpr const char* UnresolvableHost = "a..b";

// Dispatches messages until done is set or 10 seconds pass, waiting up to 20 ms for new input
// between passes. It takes the flag by reference, so it sees the handler's writes. A timeout fails
// nothing here; callers check the result themselves.
void PumpUntil(const bool& done) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    MSG msg;
    while (!done && GetTickCount64() < deadline) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        if (!done) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

TEST(PingTest, LoopbackAnswersWithinASecond) {
    TPing ping;
    std::vector<std::string> events;
    ping.OnEchoRequest = [&](TPing& Sender, TICMP& Icmp) {
        EXPECT_EQ(&Sender, &ping);
        EXPECT_EQ(&Icmp, &ping.Icmp());
        events.push_back("request");
    };
    ping.OnEchoReply = [&](TPing& Sender, TICMP&, int Error) {
        EXPECT_EQ(&Sender, &ping);
        events.push_back("reply " + std::to_string(Error));
    };
    ping.SetAddress("127.0.0.1");
    ping.SetTimeout(2000);

    // SendEcho returns 1 for an answered echo; on failure the message shows the ICMP error.
    ASSERT_EQ(ping.SendEcho(), 1) << "LastError " << ping.Icmp().LastError();

    const ICMP_ECHO_REPLY reply = ping.GetReply();
    EXPECT_EQ(reply.Status, static_cast<ULONG>(IP_SUCCESS));
    EXPECT_LT(reply.RoundTripTime, 1000u);
    EXPECT_EQ(reply.Address, inet_addr("127.0.0.1"));
    // The default size is 56, so the payload is the 45-byte text padded with 11 spaces.
    ASSERT_EQ(reply.DataSize, 56);
    const std::string echoed(static_cast<const char*>(reply.Data), reply.DataSize);
    EXPECT_EQ(echoed,
              std::string("Brio Downloader ICMP echo request for mirrors") + std::string(11, ' '));
    EXPECT_EQ(ping.Icmp().HostIP(), "127.0.0.1");
    // Given a dotted address, the host name is that same address.
    EXPECT_EQ(ping.Icmp().HostName(), "127.0.0.1");
    // The request handler runs before the reply handler, and the reply reports 1, the same value
    // SendEcho returned.
    EXPECT_EQ(events, (std::vector<std::string>{"request", "reply 1"}));
}

TEST(PingTest, AHostNameIsResolvedBeforeTheEcho) {
    TPing ping;
    ping.SetAddress("localhost");
    // The name is resolved inside SendEcho itself, with no message pumping.
    EXPECT_EQ(ping.SendEcho(), 1);
    EXPECT_EQ(ping.Icmp().HostIP(), "127.0.0.1");
    EXPECT_FALSE(ping.Icmp().HostName().empty());
    EXPECT_TRUE(ping.Icmp().AddrResolved());
}

TEST(PingTest, AnUnresolvableHostEndsThePingWithoutAnEcho) {
    TPing ping;
    std::vector<std::string> shown;
    bool requested = false;
    int replied = -1;
    ping.OnDisplay = [&](TPing&, TICMP&, const std::string& Msg) { shown.push_back(Msg); };
    ping.OnEchoRequest = [&](TPing&, TICMP&) { requested = true; };
    ping.OnEchoReply = [&](TPing&, TICMP&, int Error) { replied = Error; };
    ping.SetAddress(UnresolvableHost);

    // Resolution fails, so SendEcho returns 0 and shows the two messages in order; neither echo
    // handler runs.
    EXPECT_EQ(ping.SendEcho(), 0);

    EXPECT_EQ(ping.Icmp().LastError(), 11018);
    EXPECT_EQ(shown, (std::vector<std::string>{std::string("Unable to resolve ") + UnresolvableHost,
                                               "Invalid host address"}));
    EXPECT_FALSE(requested);
    EXPECT_EQ(replied, -1);
    EXPECT_FALSE(ping.Icmp().AddrResolved());
}

TEST(PingTest, OnlyANewAddressIsResolvedAgain) {
    TPing ping;
    ping.SetAddress("127.0.0.1");
    ASSERT_EQ(ping.SendEcho(), 1);
    // Setting the same address keeps the resolved state; a different one clears it.
    ping.SetAddress("127.0.0.1");
    EXPECT_TRUE(ping.Icmp().AddrResolved());
    ping.SetAddress(UnresolvableHost);
    EXPECT_FALSE(ping.Icmp().AddrResolved());
    EXPECT_EQ(ping.SendEcho(), 0);
    ping.SetAddress("127.0.0.1");
    // Setting a good address after a failed one resolves again and succeeds.
    EXPECT_EQ(ping.SendEcho(), 1);
}

TEST(PingTest, SettingsAreForwardedWithTheirDefaults) {
    TPing ping;
    // Defaults before any change; SetSize and SetTTL then pass their values to the ICMP object.
    EXPECT_EQ(ping.Size(), 56);
    EXPECT_EQ(ping.Timeout(), 4000);
    EXPECT_EQ(ping.TTL(), 64);
    EXPECT_EQ(ping.Flags(), 0);
    EXPECT_EQ(ping.Address(), "");
    ping.SetSize(20);
    ping.SetTTL(5);
    EXPECT_EQ(ping.Icmp().Size(), 20);
    EXPECT_EQ(ping.Icmp().TTL(), 5);
}

TEST(PingTest, EachWorkerThreadPingsWithItsOwnComponent) {
    // The mirror pinger's use: one component per thread, created, used and freed there.
    std::atomic<int> answered{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&answered] {
            TPing ping;
            ping.SetAddress("127.0.0.1");
            ping.SetTimeout(2000);
            // answered is atomic because four threads increment it.
            if (ping.SendEcho() == 1 && ping.GetReply().RoundTripTime < 1000) ++answered;
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(answered, 4);
}

struct TLookup {
    bool Done = false;
    int Calls = 0;
    // Starts at 0xFFFF so that a reported 0 can be told apart from no report; Calls catches a
    // second report.
    uint16_t Error = 0xFFFF;
};

void WatchLookup(TPing& ping, TLookup& lookup) {
    // Captures lookup by reference, so lookup must outlive every report the ping makes.
    ping.OnDnsLookupDone = [&lookup](TPing&, uint16_t Error) {
        lookup.Done = true;
        ++lookup.Calls;
        lookup.Error = Error;
    };
}

TEST(PingTest, ADottedAddressIsLookedUpAtOnce) {
    TPing ping;
    TLookup lookup;
    WatchLookup(ping, lookup);
    ping.BeginHostLookup("127.0.0.1");
    // A dotted address is reported from within BeginHostLookup, before any message is pumped.
    EXPECT_TRUE(lookup.Done);
    EXPECT_EQ(lookup.Error, 0);
    EXPECT_EQ(ping.DnsResult(), "127.0.0.1");
}

TEST(PingTest, ANameIsLookedUpThroughTheMessageLoop) {
    TPing ping;
    TLookup lookup;
    WatchLookup(ping, lookup);
    ping.BeginHostLookup("localhost");
    // A name is answered through a message, so nothing is reported until the loop runs.
    EXPECT_FALSE(lookup.Done);
    PumpUntil(lookup.Done);
    EXPECT_EQ(lookup.Error, 0);
    EXPECT_EQ(ping.DnsResult(), "127.0.0.1");
}

TEST(PingTest, AFailedLookUpReportsItsError) {
    TPing ping;
    TLookup lookup;
    WatchLookup(ping, lookup);
    ping.BeginHostLookup(UnresolvableHost);
    PumpUntil(lookup.Done);
    EXPECT_TRUE(lookup.Done);
    EXPECT_NE(lookup.Error, 0);
    // A failed look-up leaves DnsResult empty.
    EXPECT_EQ(ping.DnsResult(), "");
}

TEST(PingTest, CancellingAPendingLookUpEndsItWithTheInterruptedCode) {
    TPing ping;
    TLookup lookup;
    WatchLookup(ping, lookup);
    ping.BeginHostLookup("localhost");
    ping.CancelDnsLookup();
    // Cancelling reports at once, exactly one time, with WSAEINTR.
    EXPECT_EQ(lookup.Calls, 1);
    EXPECT_EQ(lookup.Error, WSAEINTR);
    // A late answer to the cancelled look-up is not reported again.
    PumpFor(300);
    EXPECT_EQ(lookup.Calls, 1);
}

TEST(PingTest, ANewLookUpReplacesThePendingOne) {
    TPing ping;
    std::vector<uint16_t> errors;
    ping.OnDnsLookupDone = [&](TPing&, uint16_t Error) { errors.push_back(Error); };
    ping.BeginHostLookup("localhost");
    // The second Begin cancels the first, so errors[0] is the first look-up's WSAEINTR and
    // errors[1] is the failure of the second.
    ping.BeginHostLookup(UnresolvableHost);
    PumpFor(500);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], WSAEINTR);
    EXPECT_NE(errors[1], 0);
    // The first look-up's late answer (127.0.0.1) is neither reported nor taken.
    EXPECT_EQ(ping.DnsResult(), "");
}

} // namespace
