// The echo request itself, against a scripted ICMP library ("bdm_fakeicmp.dll", built
// beside this program): what is sent, how the answer is read, and the creation failures.
#include "transport/Icmp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// TICMP is given this name, and the fixture loads the same file. Both then use the one module
// loaded in the process, so scripting through the fixture steers what TICMP sees.
constexpr const char* FakeLibrary = "bdm_fakeicmp.dll";
// The payload rows expect this 45-character text cut to the requested size or padded with blanks
// up to it.
const std::string Identification = "Brio Downloader ICMP echo request for mirrors";

struct TSent {
    std::string Payload;
    DWORD ReplySize = 0;
    DWORD Timeout = 0;
    UCHAR Ttl = 0;
    UCHAR Flags = 0;
};

class IcmpTest : public testing::Test {
  protected:
    // Loads the scripted library, looks up its two control functions, and scripts a successful
    // answer with a round-trip time of 7 unless a test scripts otherwise.
    void SetUp() override {
        Module = LoadLibraryA(FakeLibrary);
        ASSERT_NE(Module, nullptr);
        Script = reinterpret_cast<decltype(Script)>(
            reinterpret_cast<void*>(GetProcAddress(Module, "FakeIcmp_Script")));
        LastRequest = reinterpret_cast<decltype(LastRequest)>(
            reinterpret_cast<void*>(GetProcAddress(Module, "FakeIcmp_LastRequest")));
        // Script also clears the recorded request, so Sent reports only what the test's own Ping
        // sent.
        Script(1, IP_SUCCESS, 7, FALSE);
    }
    void TearDown() override { FreeLibrary(Module); }

    TSent Sent() {
        // The buffer is larger than any WORD-sized request, so the recorded payload is never cut
        // short.
        char payload[70000];
        TSent sent;
        const int size = LastRequest(payload, sizeof payload, &sent.ReplySize, &sent.Timeout,
                                     &sent.Ttl, &sent.Flags);
        // A negative size means no echo was sent since the last Script, and the payload is left
        // empty.
        if (size >= 0) sent.Payload.assign(payload, size);
        return sent;
    }

    HMODULE Module = nullptr;
    void (*Script)(DWORD, ULONG, ULONG, BOOL) = nullptr;
    int (*LastRequest)(char*, DWORD, DWORD*, DWORD*, UCHAR*, UCHAR*) = nullptr;
};

struct TPayloadRow {
    const char* Name;
    int Size;
    std::string Expected;
};

class IcmpPayloadTest : public IcmpTest, public testing::WithParamInterface<TPayloadRow> {};

// The reply buffer must hold the reply record, the echoed payload and 8 more bytes; the scripted
// library refuses a smaller buffer.
TEST_P(IcmpPayloadTest, CarriesTheIdentificationPaddedWithBlanks) {
    TICMP icmp(FakeLibrary);
    icmp.SetAddress("127.0.0.1");
    icmp.SetSize(GetParam().Size);
    ASSERT_EQ(icmp.Ping(), 1);
    const TSent sent = Sent();
    EXPECT_EQ(sent.Payload, GetParam().Expected);
    // x64: the reply records are 40 bytes, and the service wants 8 bytes more.
    EXPECT_EQ(sent.ReplySize, GetParam().Size + sizeof(ICMP_ECHO_REPLY) + 8);
}

// The identification is 45 characters, so size 56 adds 11 blanks, size 100 adds 55, and size 20
// keeps only its first 20 characters.
const TPayloadRow PayloadRows[] = {
    {"ShorterThanTheText", 20, Identification.substr(0, 20)},
    {"DefaultSize", 56, Identification + std::string(11, ' ')},
    {"LongerThanTheText", 100, Identification + std::string(55, ' ')},
    {"Empty", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, IcmpPayloadTest, testing::ValuesIn(PayloadRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// TTL 17, flags 2 and timeout 1234 must reach the library unchanged. Reply must carry the scripted
// round-trip time 42 and the destination address that the library echoes back.
TEST_F(IcmpTest, SendsTheOptionsAndTimeoutAndReadsTheAnswer) {
    TICMP icmp(FakeLibrary);
    icmp.SetAddress("127.0.0.1");
    icmp.SetTTL(17);
    icmp.SetFlags(2);
    icmp.SetTimeout(1234);
    Script(1, IP_SUCCESS, 42, FALSE);

    EXPECT_EQ(icmp.Ping(), 1);

    const TSent sent = Sent();
    EXPECT_EQ(sent.Ttl, 17);
    EXPECT_EQ(sent.Flags, 2);
    EXPECT_EQ(sent.Timeout, 1234u);
    EXPECT_EQ(icmp.Reply().RoundTripTime, 42u);
    EXPECT_EQ(icmp.Reply().Address, inet_addr("127.0.0.1"));
    EXPECT_EQ(icmp.LastError(), 0);
}

struct TErrorReplyRow {
    const char* Name;
    ULONG Status;
};

class IcmpErrorReplyTest : public IcmpTest, public testing::WithParamInterface<TErrorReplyRow> {};

// The library reports one reply, but its status is an error. Ping still returns 0, OnEchoReply
// receives 0, and LastError and Reply().Status both hold that status.
TEST_P(IcmpErrorReplyTest, AnErrorMessageCountsAsNoAnswer) {
    TICMP icmp(FakeLibrary);
    int replied = -1;
    icmp.OnEchoReply = [&](TICMP&, int Error) { replied = Error; };
    icmp.SetAddress("127.0.0.1");
    // The service counts the ICMP error message as one reply, with a round-trip time.
    Script(1, GetParam().Status, 3, FALSE);

    EXPECT_EQ(icmp.Ping(), 0);

    EXPECT_EQ(replied, 0);
    EXPECT_EQ(icmp.LastError(), static_cast<int>(GetParam().Status));
    EXPECT_EQ(icmp.Reply().Status, GetParam().Status);
}

const TErrorReplyRow ErrorReplyRows[] = {
    {"HostUnreachable", IP_DEST_HOST_UNREACHABLE},
    {"NetUnreachable", IP_DEST_NET_UNREACHABLE},
    {"TtlExpiredInTransit", IP_TTL_EXPIRED_TRANSIT},
    {"SourceQuench", IP_SOURCE_QUENCH},
};

INSTANTIATE_TEST_SUITE_P(Rows, IcmpErrorReplyTest, testing::ValuesIn(ErrorReplyRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// A result of 0 makes the scripted library set the last error to the status, which LastError then
// returns.
TEST_F(IcmpTest, ATimeOutGivesNoAnswerAndTheServicesError) {
    TICMP icmp(FakeLibrary);
    icmp.SetAddress("127.0.0.1");
    Script(0, IP_REQ_TIMED_OUT, 0, FALSE);
    EXPECT_EQ(icmp.Ping(), 0);
    EXPECT_EQ(icmp.LastError(), IP_REQ_TIMED_OUT);
}

struct TCreateFailureRow {
    const char* Name;
    const char* Library;
    bool FailCreate;
    const char* Expected;
};

class IcmpCreateTest : public IcmpTest, public testing::WithParamInterface<TCreateFailureRow> {};

// Script runs before the constructor so that FailCreate takes effect. The rows fail at successive
// steps: the library cannot be loaded, version.dll lacks the ICMP functions, or the echo handle
// cannot be created.
TEST_P(IcmpCreateTest, AMissingServiceRaisesItsText) {
    Script(1, IP_SUCCESS, 0, GetParam().FailCreate);
    try {
        TICMP icmp(GetParam().Library);
        FAIL() << "no exception";
    } catch (const TICMPException& e) {
        EXPECT_EQ(e.Message(), GetParam().Expected);
    }
}

const TCreateFailureRow CreateFailureRows[] = {
    {"NoLibrary", "bdm_missing_icmp.dll", false, "Unable to register icmp.dll"},
    {"LibraryWithoutTheFunctions", "version.dll", false, "Error loading dll functions"},
    {"NoEchoHandle", FakeLibrary, true, "Unable to get ping handle"},
};

INSTANTIATE_TEST_SUITE_P(Rows, IcmpCreateTest, testing::ValuesIn(CreateFailureRows),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
