// The SOCKS 4, 4A and 5 negotiation as a pure state machine: the requests byte for byte and
// every reply fed whole, split at each byte and byte by byte.
#include "transport/SocksNegotiation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using TSplit = std::function<std::vector<std::string>(const std::string&)>;

// A SOCKS 5 request with no login by default; the user code and password are used only when login
// is chosen.
TSocksRequest V5(TSocksAuthentication authentication = socksNoAuthentication) {
    TSocksRequest request;
    request.Level = "5";
    request.Authentication = authentication;
    request.Usercode = "alice";
    request.Password = "pw";
    request.Addr = "example.org";
    // Encoded in the request as the bytes 0x00 0x15, as in V5Connect.
    request.Port = 21;
    return request;
}

// Level "4" or "4A"; port 0x1F90 = 8080 is sent as the bytes 0x1f 0x90.
TSocksRequest V4(const std::string& level) {
    TSocksRequest request;
    request.Level = level;
    request.Usercode = "bob";
    request.Addr = "files.example";
    request.Port = 0x1F90;
    request.Ipv4 = 0x0100007F; // 127.0.0.1 in network order
    return request;
}

// What one negotiation did.
struct TTranscript {
    // Every request in order, beginning with what Start returned.
    std::vector<std::string> sent;
    std::vector<TSocksAuthState> auth;
    // Play also sets "stuck" when Feed takes no bytes and asks for more.
    std::string end; // "granted", "failed" or "need more"
    int error = 0;
    std::string message;
    std::string boundAddr, boundPort;
    // The bytes after the final reply, which belong to the peer; they are kept only when the
    // negotiation is granted.
    std::string leftOver;
};

// Plays the server's replies, one per request sent, each cut into pieces by split.
TTranscript Play(const TSocksRequest& request, const std::vector<std::string>& replies,
                 const TSplit& split) {
    TTranscript t;
    TSocksNegotiation negotiation(request);
    t.sent.push_back(negotiation.Start());
    for (const std::string& reply : replies) {
        const std::vector<std::string> pieces = split(reply);
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Feed may take only part of a piece, so the rest is fed again until the piece is used
            // up.
            std::string_view rest = pieces[i];
            while (!rest.empty()) {
                const TSocksNegotiation::TStep step = negotiation.Feed(rest);
                rest.remove_prefix(step.Consumed);
                if (step.HasAuthState) t.auth.push_back(step.AuthState);
                switch (step.Outcome) {
                case TSocksNegotiation::NeedMore:
                    // Without this check, a step that takes no bytes would make the while loop run
                    // forever.
                    if (step.Consumed == 0) {
                        t.end = "stuck";
                        return t;
                    }
                    // Some bytes were taken; the loop goes on with the rest, or with the next
                    // piece once this one is empty.
                    continue;
                // A further request, such as the login after the method reply or the connect
                // request.
                case TSocksNegotiation::Send:
                    t.sent.push_back(step.Data);
                    continue;
                case TSocksNegotiation::Failed:
                    t.end = "failed";
                    t.error = step.Error;
                    t.message = step.Message;
                    return t;
                case TSocksNegotiation::Granted:
                    t.end = "granted";
                    t.boundAddr = negotiation.BoundAddr();
                    t.boundPort = negotiation.BoundPort();
                    // The rest of this piece plus the later pieces of the same reply; replies that
                    // come after this one are not counted.
                    t.leftOver = std::string(rest);
                    for (size_t j = i + 1; j < pieces.size(); ++j)
                        t.leftOver += pieces[j];
                    return t;
                }
            }
        }
    }
    // The replies ran out before the negotiation was granted or failed.
    t.end = "need more";
    return t;
}

// The whole reply, then byte by byte, then one two-piece cut at each position from 1 to the length
// minus 1. A longest reply of 10 bytes gives 2 + 9 = 11 splits.
std::vector<TSplit> Splits(const std::string& longest) {
    std::vector<TSplit> splits;
    splits.push_back([](const std::string& s) { return std::vector<std::string>{s}; });
    splits.push_back([](const std::string& s) {
        std::vector<std::string> bytes;
        for (char c : s)
            bytes.emplace_back(1, c);
        return bytes;
    });
    for (size_t at = 1; at < longest.size(); ++at)
        splits.push_back([at](const std::string& s) {
            // A reply shorter than the cut position is left whole.
            if (at >= s.size()) return std::vector<std::string>{s};
            return std::vector<std::string>{s.substr(0, at), s.substr(at)};
        });
    return splits;
}

// Version 5, connect, reserved, type 3 (name), length 0x0b = 11, "example.org", port 0x0015 = 21.
const std::string V5Connect = "\x05\x01\x00\x03\x0b"s + "example.org" + "\x00\x15"s;
const std::string Granted1080 = "\x05\x00\x00\x01\x0a\x01\x02\x03\x04\x38"s;

struct TCase {
    const char* name;
    TSocksRequest request;
    std::vector<std::string> replies;
    TTranscript expected;
};

using TSent = std::vector<std::string>;
using TAuth = std::vector<TSocksAuthState>;

// error, message and the other fields keep their defaults, matching a transcript that Play ends
// with "granted".
TTranscript Granted(TSent sent, TAuth auth, std::string addr, std::string port,
                    std::string leftOver) {
    TTranscript t;
    t.sent = std::move(sent);
    t.auth = std::move(auth);
    t.end = "granted";
    t.boundAddr = std::move(addr);
    t.boundPort = std::move(port);
    t.leftOver = std::move(leftOver);
    return t;
}

// The bound address, the bound port and the bytes left over stay empty, as Play leaves them on
// failure.
TTranscript Failed(TSent sent, TAuth auth, int error, std::string message) {
    TTranscript t;
    t.sent = std::move(sent);
    t.auth = std::move(auth);
    t.end = "failed";
    t.error = error;
    t.message = std::move(message);
    return t;
}

std::vector<TCase> Cases() {
    const std::string longName(255, 'n');
    const std::string greeting = "\x05\x01\x00"s;
    // Offers only method 2, the user code and password login.
    const std::string loginGreeting = "\x05\x01\x02"s;
    // Login version 1, then length 5 with "alice" and length 2 with "pw".
    const std::string login = "\x01\x05"s + "alice" + "\x02"s + "pw";
    const std::string v4Request = "\x04\x01\x1f\x90\x7f\x00\x00\x01"s + "bob" + '\0';
    const std::string v4Reply = "\x00\x5a\x00\x00\x00\x00\x00\x00"s;
    // A v4 refusal is eight bytes: a zero byte, the code, then six zero bytes.
    const auto v4Refusal = [](char code) { return "\x00"s + code + std::string(6, '\0'); };
    // Ten bytes in the IPv4 form, with the code in the second byte and zero address and port.
    const auto v5Refusal = [](char code) {
        return "\x05"s + code + "\x00\x01"s + std::string(6, '\0');
    };
    // The 255-byte name reply is 4 + 1 + 255 + 2 = 262 bytes, so the "x" after it is left over;
    // the 0x5f code appears in its message as 95; the unknown address type fails on a 7-byte
    // reply.
    return {
        {"v5 without login, IPv4 bound address",
         V5(),
         {"\x05\x00"s, Granted1080},
         Granted({greeting, V5Connect}, {}, "10.1.2.3", "1080", "")},
        {"v5 peer data behind the reply is left over",
         V5(),
         {"\x05\x00"s, Granted1080 + "220 ready\r\n"},
         Granted({greeting, V5Connect}, {}, "10.1.2.3", "1080", "220 ready\r\n")},
        {"v5 bound name of 255 bytes fills the 262-byte reply",
         V5(),
         {"\x05\x00"s, "\x05\x00\x00\x03\xff"s + longName + "\x01\xbb"s + "x"},
         Granted({greeting, V5Connect}, {}, longName, "443", "x")},
        {"v5 IPv6 bound address",
         V5(),
         {"\x05\x00"s,
          "\x05\x00\x00\x04\x20\x01\x0d\xb8"s + std::string(11, '\0') + "\x01\x00\x50"s},
         Granted({greeting, V5Connect}, {}, "2001:db8::1", "80", "")},
        {"v5 login accepted",
         V5(socksAuthenticateUsercode),
         {"\x05\x02"s, "\x01\x00"s, Granted1080},
         Granted({loginGreeting, login, V5Connect}, {socksAuthStart, socksAuthSuccess}, "10.1.2.3",
                 "1080", "")},
        {"v5 login refused",
         V5(socksAuthenticateUsercode),
         {"\x05\x02"s, "\x01\x01"s},
         Failed({loginGreeting, login}, {socksAuthStart}, 20015, "socks authentication failed")},
        {"v5 login offered but not required",
         V5(socksAuthenticateUsercode),
         {"\x05\x00"s, Granted1080},
         Granted({loginGreeting, V5Connect}, {socksAuthNotRequired}, "10.1.2.3", "1080", "")},
        {"v5 no acceptable method",
         V5(),
         {"\x05\xff"s},
         Failed({greeting}, {}, 20003, "authentification method not acceptable")},
        {"v5 method reply of another version",
         V5(),
         {"\x04\x00"s},
         Failed({greeting}, {}, 20002, "socks version error")},
        {"v5 login reply of another version",
         V5(socksAuthenticateUsercode),
         {"\x05\x02"s, "\x05\x00"s},
         Failed({loginGreeting, login}, {socksAuthStart}, 20002, "socks version error")},
        {"v5 connect reply of another version",
         V5(),
         {"\x05\x00"s, "\x04\x00\x00\x01\x00\x00\x00\x00\x00\x00"s},
         Failed({greeting, V5Connect}, {}, 20002, "socks version error")},
        {"v5 ruleset refusal",
         V5(),
         {"\x05\x00"s, v5Refusal(2)},
         Failed({greeting, V5Connect}, {}, 20005, "connection not allowed by ruleset")},
        {"v5 unassigned reply code",
         V5(),
         {"\x05\x00"s, v5Refusal(9)},
         Failed({greeting, V5Connect}, {}, 20012, "unassigned error #9")},
        {"v5 unknown address type",
         V5(),
         {"\x05\x00"s, "\x05\x00\x00\x07\x00\x00\x00"s},
         Failed({greeting, V5Connect}, {}, 20011, "address type not supported")},
        {"v4 granted, the peer's data stays behind the 8-byte reply",
         V4("4"),
         {v4Reply + "banner"},
         Granted({v4Request}, {}, "", "", "banner")},
        {"v4A request carries the name",
         V4("4A"),
         {v4Reply},
         Granted({"\x04\x01\x1f\x90\x00\x00\x00\x01"s + "bob" + '\0' + "files.example" + '\0'}, {},
                 "", "", "")},
        {"v4 request rejected",
         V4("4"),
         {v4Refusal(0x5b)},
         Failed({v4Request}, {}, 20016, "request rejected or failed")},
        {"v4 identd unreachable",
         V4("4"),
         {v4Refusal(0x5c)},
         Failed({v4Request}, {}, 20008, "connection refused")},
        {"v4 identd user mismatch",
         V4("4"),
         {v4Refusal(0x5d)},
         Failed({v4Request}, {}, 20015, "authentification failed")},
        {"v4 unassigned reply code",
         V4("4"),
         {v4Refusal(0x5f)},
         Failed({v4Request}, {}, 20012, "unassigned error #95")},
        {"v4 reply of another version",
         V4("4"),
         {"\x04\x5a\x00\x00\x00\x00\x00\x00"s},
         Failed({v4Request}, {}, 20002, "socks version error")},
    };
}

TEST(SocksNegotiationTest, EveryReplyWholeSplitAndByteByByte) {
    for (const TCase& c : Cases()) {
        std::string longest;
        for (const std::string& reply : c.replies)
            if (reply.size() > longest.size()) longest = reply;
        int splitIndex = 0;
        for (const TSplit& split : Splits(longest)) {
            // Split 0 is the whole reply, 1 is byte by byte, and from 2 on the cut falls at 1, 2,
            // and so on.
            SCOPED_TRACE(std::string(c.name) + ", split " + std::to_string(splitIndex++));
            const TTranscript t = Play(c.request, c.replies, split);
            EXPECT_EQ(t.sent, c.expected.sent);
            EXPECT_EQ(t.auth, c.expected.auth);
            EXPECT_EQ(t.end, c.expected.end);
            EXPECT_EQ(t.error, c.expected.error);
            EXPECT_EQ(t.message, c.expected.message);
            EXPECT_EQ(t.boundAddr, c.expected.boundAddr);
            EXPECT_EQ(t.boundPort, c.expected.boundPort);
            EXPECT_EQ(t.leftOver, c.expected.leftOver);
        }
    }
}

TEST(SocksNegotiationTest, EveryV5ReplyCodeHasItsError) {
    const std::vector<std::pair<int, std::string>> expected = {
        {20004, "general SOCKS server failure"}, {20005, "connection not allowed by ruleset"},
        {20006, "network unreachable"},          {20007, "host unreachable"},
        {20008, "connection refused"},           {20009, "time to live expired"},
        {20010, "command not supported"},        {20011, "address type not supported"},
    };
    // Codes 1 to 8 map in order to errors 20004 to 20011, that is 20003 + code.
    for (int code = 1; code <= 8; ++code) {
        TSocksNegotiation negotiation(V5());
        negotiation.Start();
        negotiation.Feed("\x05\x00"s);
        // Only the first two bytes of the connect reply are fed: the code alone must decide the
        // failure.
        const auto step = negotiation.Feed("\x05"s + static_cast<char>(code));
        EXPECT_EQ(step.Outcome, TSocksNegotiation::Failed) << code;
        EXPECT_EQ(std::make_pair(step.Error, step.Message), expected[code - 1]) << code;
        // After the failure State is 0, while Start had left it at 1.
        EXPECT_EQ(negotiation.State(), 0);
    }
}

// One byte too many after the method or the login reply is an error, unlike the connect reply,
// whose extra bytes are left over for the peer.
TEST(SocksNegotiationTest, ReplyWithExtraBytesIsTooMuchData) {
    struct TRow {
        const char* name;
        TSocksAuthentication authentication;
        std::vector<std::string> replies;
    };
    const TRow rows[] = {
        {"method reply", socksNoAuthentication, {"\x05\x00\x05"s}},
        {"login reply", socksAuthenticateUsercode, {"\x05\x02"s, "\x01\x00\x00"s}},
    };
    for (const TRow& row : rows) {
        TSocksNegotiation negotiation(V5(row.authentication));
        negotiation.Start();
        TSocksNegotiation::TStep step;
        // Only the step from the last Feed is checked.
        for (const std::string& reply : row.replies)
            step = negotiation.Feed(reply);
        EXPECT_EQ(step.Outcome, TSocksNegotiation::Failed) << row.name;
        EXPECT_EQ(step.Error, 20001) << row.name;
        EXPECT_EQ(step.Message, "too much data availaible") << row.name;
    }
}

// Room is how many bytes may be read next; it counts down as parts of the reply are fed.
TEST(SocksNegotiationTest, ReadRoomStopsAtTheReply) {
    TSocksNegotiation v4(V4("4"));
    v4.Start();
    EXPECT_EQ(v4.Room(), 8u);
    v4.Feed("\x00\x5a\x00"s);
    // Three of the eight reply bytes were fed, so 8 - 3 = 5 remain.
    EXPECT_EQ(v4.Room(), 5u);

    TSocksNegotiation v5(V5());
    EXPECT_EQ(v5.Start(), "\x05\x01\x00"s);
    EXPECT_EQ(v5.State(), 1);
    // 262 equals the largest SOCKS 5 reply: 4 header bytes, a length byte, a 255-byte name and 2
    // port bytes.
    EXPECT_EQ(v5.Room(), 262u);
}

// SocksRequestProblem returns empty text for a request that can be sent; a length over 255 doesn't
// fit a one-byte count, and a zero byte inside a 4 or 4A field would end that field early.
TEST(SocksNegotiationTest, FieldsThatWouldShiftTheServersParseAreRefused) {
    struct TRow {
        const char* name;
        TSocksRequest request;
        bool refused;
    };
    std::vector<TRow> rows;
    rows.push_back({"v5 name of 255 bytes fits", V5(), false});
    rows.back().request.Addr.assign(255, 'a');
    rows.push_back({"v5 name of 256 bytes", V5(), true});
    rows.back().request.Addr.assign(256, 'a');
    rows.push_back({"v5 password of 256 bytes", V5(socksAuthenticateUsercode), true});
    rows.back().request.Password.assign(256, 'p');
    // The password is checked only when login is chosen.
    rows.push_back({"v5 long password unused without login", V5(), false});
    rows.back().request.Password.assign(256, 'p');
    rows.push_back({"v4 zero byte in user code", V4("4"), true});
    // The s suffix keeps the zero byte in the string.
    rows.back().request.Usercode = "a\0b"s;
    rows.push_back({"v4A zero byte in name", V4("4A"), true});
    rows.back().request.Addr = "evil\0host"s;
    rows.push_back({"v4A plain", V4("4A"), false});
    for (const TRow& row : rows)
        EXPECT_EQ(!SocksRequestProblem(row.request).empty(), row.refused) << row.name;
}

// The longest run of zero groups becomes "::", the first of two equal runs wins, a single zero
// group is written as 0, and a trailing run ends the text with "::".
TEST(SocksNegotiationTest, Ipv6Texts) {
    struct TRow {
        const char* name;
        std::string bytes;
        const char* text;
    };
    const std::vector<TRow> rows = {
        {"loopback", std::string(15, '\0') + "\x01", "::1"},
        {"all zero", std::string(16, '\0'), "::"},
        {"leading groups", "\x20\x01\x0d\xb8"s + std::string(11, '\0') + "\x01", "2001:db8::1"},
        {"single zero group stays",
         "\x20\x01\x00\x00\x00\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06"s, "2001:0:1:2:3:4:5:6"},
        {"first of two equal runs",
         "\x00\x01\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x03\x00\x04"s, "1::2:0:0:3:4"},
        {"trailing run", "\xfe\x80"s + std::string(14, '\0'), "fe80::"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(SocksIpv6Text(reinterpret_cast<const unsigned char*>(row.bytes.data())), row.text)
            << row.name;
}

} // namespace
