// The SOCKS layer of the socket under Wine against a fake SOCKS server of the test's own:
// the exact SOCKS 4A request, replies trickling in byte by byte, long-name and IPv6 bound
// addresses with the peer's first bytes in the same packet, a close during the login, and
// the settings' rules.
#include "transport/WSocket.h"

#include "tests/transport/NetTestSupport.h"
#include "tests/transport/SocksEventLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Records what the user of the socket sees, in order.
struct TSocksLog : TSocksEventLog {
    // Every byte the user read, appended across all OnDataAvailable calls, so a test can compare
    // the whole stream no matter how it was cut.
    std::string received;
    // How many bytes each OnDataAvailable asks Receive for; a small value such as 3 makes draining
    // one packet take several events.
    int readSize = 4096;

    // Each test calls this before Connect, so the first SOCKS event is already recorded; it adds
    // "sent" and "data" to the SOCKS and session events.
    void Attach(TWSocket& socket) {
        AttachSocksEvents(socket);
        socket.OnDataSent = [this](TCustomWSocket*, uint16_t) { events.push_back("sent"); };
        // Reads at most readSize bytes per event; a read of zero or less is ignored and adds
        // nothing.
        socket.OnDataAvailable = [this](TCustomWSocket* sender, uint16_t) {
            std::string buffer(static_cast<size_t>(readSize), '\0');
            const int n = sender->Receive(buffer.data(), readSize);
            if (n <= 0) return;
            // "data" is logged only for the first non-empty read, so the expected event lists hold
            // a single "data" however many reads the bytes took.
            if (received.empty()) events.push_back("data");
            received.append(buffer, 0, static_cast<size_t>(n));
        };
    }
    // Used as a wait condition when only the arrival of an event matters, not its position in the
    // log.
    bool Has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// Reads one byte per recv so it never takes bytes that belong to the next message; it returns
// fewer than count bytes if the client closes or recv fails.
std::string ReceiveExactly(SOCKET s, size_t count) {
    std::string data;
    char c;
    while (data.size() < count && recv(s, &c, 1, 0) == 1)
        data += c;
    return data;
}

// A SOCKS 5 connect request: header, counted name, port.
std::string ReceiveV5Request(SOCKET s) {
    // The five fixed bytes are version, command, reserved, address type and the name's length; the
    // name and the two port bytes follow. For "ftp.example.net" the length byte is 15, so 15 + 2 =
    // 17 more bytes are read.
    std::string head = ReceiveExactly(s, 5);
    // A header cut short by a close is returned as it is, so the test's comparison fails instead
    // of reading on.
    if (head.size() < 5) return head;
    // The cast keeps a length byte above 127, such as 255, from turning negative before the
    // addition.
    return head + ReceiveExactly(s, static_cast<unsigned char>(head[4]) + 2u);
}

// One send per byte with a 5 ms pause in between, so the client gets the reply over several reads
// and must put it together.
void SendByteByByte(SOCKET s, const std::string& data) {
    for (char c : data) {
        SendAll(s, std::string(1, c));
        Sleep(5);
    }
}

// Waits until the client has gone.
void AwaitClose(SOCKET s) {
    ReceiveAll(s);
}

// The socket connects to the fake server on loopback; addr and port only name the destination
// carried inside the SOCKS request.
void ConnectThrough(TWSocket& socket, const std::string& socksPort, const std::string& level,
                    const std::string& addr, const std::string& port) {
    socket.SetSocksServer("127.0.0.1");
    socket.SetSocksPort(socksPort);
    socket.SetSocksLevel(level);
    socket.SetAddr(addr);
    socket.SetPort(port);
    socket.SetProto("tcp");
    socket.Connect();
}

// A 4A grant followed at once by the peer's bytes in the same send must reach the user as ordinary
// data.
TEST(SocksFakeServerTest, Socks4ARequestIsExactAndDataFollowsTheReply) {
    std::string request;
    TFakeServer server([&](SOCKET s, int) {
        // Header, user code and name, each of the last two ended by a zero byte.
        request = ReceiveExactly(s, 8);
        // Reads byte by byte until the second zero byte; an empty read means the client closed,
        // which ends the loop early.
        for (int zeros = 0; zeros < 2;) {
            const std::string c = ReceiveExactly(s, 1);
            if (c.empty()) break;
            request += c;
            if (c[0] == '\0') ++zeros;
        }
        // The grant is the 8-byte reply with code 0x5a; the text after it stands for the peer's
        // first bytes.
        SendAll(s, "\x00\x5a\x00\x00\x00\x00\x00\x00"s + "hello through 4A");
        AwaitClose(s);
    });
    TWSocket socket;
    TSocksLog log;
    log.Attach(socket);
    socket.SocksUsercode = "bob";
    ConnectThrough(socket, server.Port(), "4a", "files.example", "8080");
    // The level was set as "4a" and reads back as "4A".
    EXPECT_EQ(socket.SocksLevel(), "4A");
    ASSERT_TRUE(PumpUntil([&] { return log.received == "hello through 4A"; }));
    socket.Close();
    EXPECT_EQ(request, "\x04\x01\x1f\x90\x00\x00\x00\x01"s + "bob" + '\0' + "files.example" + '\0');
    // The connection to the SOCKS server is reported first; "connected" only follows the grant.
    const std::vector<std::string> expected = {"socks connected 0", "connected 0", "data",
                                               "closed 0"};
    EXPECT_EQ(log.events, expected);
}

TEST(SocksFakeServerTest, Socks5RepliesArrivingByteByByte) {
    std::string greeting, connect;
    TFakeServer server([&](SOCKET s, int) {
        greeting = ReceiveExactly(s, 3);
        // The two-byte method reply (version 5, no login) arrives in two pieces.
        SendByteByByte(s, "\x05\x00"s);
        connect = ReceiveV5Request(s);
        SendByteByByte(s, "\x05\x00\x00\x01\x0a\x00\x00\x07\x04\x38"s);
        // The pause lets the peer's bytes arrive on their own, after the whole reply.
        Sleep(50);
        SendAll(s, "peer speaks");
        AwaitClose(s);
    });
    TWSocket socket;
    TSocksLog log;
    log.Attach(socket);
    ConnectThrough(socket, server.Port(), "5", "ftp.example.net", "21");
    ASSERT_TRUE(PumpUntil([&] { return log.received == "peer speaks"; }));
    EXPECT_EQ(greeting, "\x05\x01\x00"s);
    // Address type 3 is a name, 0x0f = 15 is its length, and 0x0015 is port 21.
    EXPECT_EQ(connect, "\x05\x01\x00\x03\x0f"s + "ftp.example.net" + "\x00\x15"s);
    EXPECT_EQ(socket.BoundAddr(), "10.0.0.7");
    EXPECT_EQ(socket.BoundPort(), "1080");
    // Addr and Port name the destination; the connection is the server's.
    EXPECT_EQ(socket.Addr(), "ftp.example.net");
    EXPECT_EQ(socket.Port(), "21");
    // The TCP connection itself goes to the fake SOCKS server, so the peer port is that server's.
    EXPECT_EQ(socket.PeerPort(), server.Port());
    // The negotiation's own requests raise no OnDataSent.
    const std::vector<std::string> expected = {"socks connected 0", "connected 0", "data"};
    EXPECT_EQ(log.events, expected);
    socket.Close();
}

TEST(SocksFakeServerTest, BoundAddressTypesWithThePeersBytesInTheSamePacket) {
    struct TRow {
        const char* name;
        std::string reply;
        std::string boundAddr, boundPort;
    };
    // A name of 255 bytes is the longest that its one-byte length count allows.
    const std::string longName(255, 'h');
    const std::vector<TRow> rows = {
        {"dotted", "\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50"s, "127.0.0.1", "80"},
        {"long name", "\x05\x00\x00\x03\xff"s + longName + "\x01\xbb"s, longName, "443"},
        {"IPv6", "\x05\x00\x00\x04"s + std::string(15, '\0') + "\x01\x1f\x90"s, "::1", "8080"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Reply and banner go out in one send, so the banner bytes are read along with the reply.
        TFakeServer server([&](SOCKET s, int) {
            ReceiveExactly(s, 3);
            SendAll(s, "\x05\x00"s);
            ReceiveV5Request(s);
            // Nothing more comes: the peer's bytes reach the user only from what was read
            // with the reply.
            SendAll(s, row.reply + "220 banner\r\n");
            AwaitClose(s);
        });
        TWSocket socket;
        TSocksLog log;
        // Reading three bytes at a time makes the socket deliver the banner held back from the
        // reply over several events.
        log.readSize = 3;
        log.Attach(socket);
        ConnectThrough(socket, server.Port(), "5", "example.org", "21");
        EXPECT_TRUE(PumpUntil([&] { return log.received == "220 banner\r\n"; }, 5000))
            << log.received;
        EXPECT_EQ(socket.BoundAddr(), row.boundAddr);
        EXPECT_EQ(socket.BoundPort(), row.boundPort);
        // Still only one "data", because the log records only the first read.
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"socks connected 0", "connected 0", "data"}));
        socket.Close();
    }
}

// In line mode, the bytes that came with the reply must be cut into lines, and the incomplete last
// line must be held until the rest arrives.
TEST(SocksFakeServerTest, LineModeCutsThePeersBytesThatCameWithTheReply) {
    TFakeServer server([&](SOCKET s, int) {
        ReceiveExactly(s, 3);
        SendAll(s, "\x05\x00"s);
        ReceiveV5Request(s);
        // Two full lines and the first "2" of the third line come right behind the reply.
        SendAll(s, "\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x15"s + "220-a\r\n220 b\r\n2");
        // The rest of the third line arrives separately; it must join the held "2" to form "221
        // c\r\n".
        SendAll(s, "21 c\r\n");
        AwaitClose(s);
    });
    TWSocket socket;
    std::vector<std::string> lines;
    // Each event reads one delivered line, so lines holds one entry per line.
    socket.OnDataAvailable = [&](TCustomWSocket* sender, uint16_t) {
        char buffer[256];
        const int n = sender->Receive(buffer, sizeof buffer);
        if (n > 0) lines.emplace_back(buffer, static_cast<size_t>(n));
    };
    socket.SetLineMode(true);
    ConnectThrough(socket, server.Port(), "5", "example.org", "21");
    ASSERT_TRUE(PumpUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(lines, (std::vector<std::string>{"220-a\r\n", "220 b\r\n", "221 c\r\n"}));
    socket.Close();
}

TEST(SocksFakeServerTest, CloseDuringLoginReportsAuthFailure) {
    std::string login;
    TFakeServer server([&](SOCKET s, int) {
        ReceiveExactly(s, 3);
        // The server selects method 2, the user code and password login.
        SendAll(s, "\x05\x02"s);
        // Login subnegotiation: version and user code length (2), "alice" (5), password length
        // (1), "secret" (6).
        login = ReceiveExactly(s, 2 + 5 + 1 + 6);
        // The server closes without answering the login.
        shutdown(s, SD_BOTH);
    });
    TWSocket socket;
    TSocksLog log;
    log.Attach(socket);
    socket.SocksAuthentication = socksAuthenticateUsercode;
    socket.SocksUsercode = "alice";
    socket.SocksPassword = "secret";
    ConnectThrough(socket, server.Port(), "5", "example.org", "21");
    ASSERT_TRUE(PumpUntil([&] { return log.Has("closed 0"); }));
    EXPECT_EQ(login, "\x01\x05"s + "alice" + "\x06"s + "secret");
    // The close during the login gives no "connected" event; after the auth start comes the
    // failure, then the close with error 0.
    const std::vector<std::string> expected = {
        "socks connected 0", "auth " + std::to_string(socksAuthStart),
        "auth " + std::to_string(socksAuthFailure), "closed 0"};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(socket.State(), wsClosed);
}

TEST(SocksFakeServerTest, NoAcceptableMethodClosesWithItsError) {
    TFakeServer server([&](SOCKET s, int) {
        ReceiveExactly(s, 3);
        // 0xff means none of the offered methods is acceptable.
        SendAll(s, "\x05\xff"s);
        AwaitClose(s);
    });
    TWSocket socket;
    TSocksLog log;
    log.Attach(socket);
    ConnectThrough(socket, server.Port(), "5", "example.org", "21");
    ASSERT_TRUE(PumpUntil([&] { return log.Has("closed 20003"); }));
    // The SOCKS error comes first; "connected" and "closed" then both carry the same error.
    const std::vector<std::string> expected = {
        "socks connected 0", "socks error 20003 authentification method not acceptable",
        "connected 20003", "closed 20003"};
    EXPECT_EQ(log.events, expected);
    // A close returns the SOCKS settings to their defaults.
    EXPECT_EQ(socket.SocksServer(), "");
    EXPECT_EQ(socket.SocksLevel(), "5");
}

TEST(SocksFakeServerTest, RefusalFollowedByTheServersCloseReportsOneClose) {
    std::atomic<bool> requested{false};
    TFakeServer server([&](SOCKET s, int) {
        ReceiveExactly(s, 3);
        SendAll(s, "\x05\x00"s);
        ReceiveV5Request(s);
        requested = true;
        // Reply code 5 is the refusal; shutdown then gives the client the close right behind it.
        SendAll(s, "\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00"s);
        shutdown(s, SD_BOTH);
    });
    TWSocket socket;
    TSocksLog log;
    log.Attach(socket);
    ConnectThrough(socket, server.Port(), "5", "example.org", "21");
    ASSERT_TRUE(PumpUntil([&] { return requested.load(); }));
    // Reply and close both wait before the socket sees either; the close is handed over
    // first, as Winsock may report it while the reply is still unread.
    Sleep(200);
    // A FD_CLOSE notice is sent straight to the socket's window before it has handled any read;
    // the refusal must still be reported, and the close must carry the refusal's error.
    SendMessageA(socket.Handle(), WM_ASYNCSELECT, socket.HSocket(), MAKELPARAM(FD_CLOSE, 0));
    ASSERT_TRUE(PumpUntil([&] { return log.Has("closed 20008"); }));
    // Gives a second close event time to appear, which would make the list below differ.
    PumpFor(100);
    const std::vector<std::string> expected = {"socks connected 0",
                                               "socks error 20008 connection refused",
                                               "connected 20008", "closed 20008"};
    EXPECT_EQ(log.events, expected);
}

TEST(SocksFakeServerTest, ReadErrorDuringTheNegotiationEndsIt) {
    std::atomic<bool> greeted{false};
    TFakeServer server([&](SOCKET s, int) {
        ReceiveExactly(s, 3);
        greeted = true;
        AwaitClose(s);
    });
    TWSocket socket;
    TSocksLog log;
    log.Attach(socket);
    ConnectThrough(socket, server.Port(), "5", "example.org", "21");
    ASSERT_TRUE(PumpUntil([&] { return greeted.load(); }));
    // A simulated read notice carrying WSAECONNRESET (10054), while the socket waits for the
    // method reply.
    SendMessageA(socket.Handle(), WM_ASYNCSELECT, socket.HSocket(),
                 MAKELPARAM(FD_READ, WSAECONNRESET));
    // SendMessageA has handled the notice before it returns, so every event is already logged
    // without pumping.
    const std::vector<std::string> expected = {"socks connected 0",
                                               "socks error 10054 data receive error",
                                               "connected 10054", "closed 10054"};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(socket.State(), wsClosed);
}

TEST(SocksFakeServerTest, UnreachableSocksServerReportsTheConnectError) {
    // The port of a server that is destroyed when the lambda returns, so connecting there is
    // expected to fail.
    const std::string closedPort = [] {
        TFakeServer gone([](SOCKET, int) {});
        return gone.Port();
    }();
    TWSocket socket;
    TSocksLog log;
    log.Attach(socket);
    ConnectThrough(socket, closedPort, "5", "example.org", "21");
    ASSERT_TRUE(PumpUntil([&] { return socket.State() == wsClosed; }));
    // Lets any late events arrive before the log is checked.
    PumpFor(100);
    // Only the first two events are checked; what follows them is left open.
    ASSERT_GE(log.events.size(), 2u);
    // 10061 is the Winsock code for a refused connection, passed on to both events.
    EXPECT_EQ(log.events[0], "socks connected 10061");
    EXPECT_EQ(log.events[1], "connected 10061");
    EXPECT_FALSE(log.Has("data"));
}

TEST(SocksFakeServerTest, SettingsRules) {
    // Returns the text of an ESocketException, or "no error" if the action throws none.
    const auto message = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const ESocketException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    TWSocket socket;
    EXPECT_EQ(message([&] { socket.SetSocksLevel("4B"); }),
              "Invalid socks level. Must be 4, 4A or 5.");
    // A rejected level leaves the default "5" in place.
    EXPECT_EQ(socket.SocksLevel(), "5");
    // Spaces around the server name are trimmed.
    socket.SetSocksServer("  127.0.0.1 ");
    EXPECT_EQ(socket.SocksServer(), "127.0.0.1");
    EXPECT_EQ(message([&] { socket.Listen(); }), "Listening is not supported thru socks server");
    socket.SetAddr("example.org");
    socket.SetPort("21");
    socket.SetProto("udp");
    EXPECT_EQ(message([&] { socket.Connect(); }),
              "tcp is the only protocol supported thru socks server");
    socket.SetProto("tcp");
    // One byte too long for the SOCKS 5 length count; the error comes from Connect itself.
    socket.SetAddr(std::string(256, 'a'));
    socket.SetSocksPort("1");
    EXPECT_EQ(message([&] { socket.Connect(); }),
              "connect: socks: host name longer than 255 bytes");
    // The refused Connect leaves the socket closed, so the SOCKS settings can still be changed.
    EXPECT_EQ(socket.State(), wsClosed);

    // A server that only waits, so the socket stays connected while the settings are tried.
    TFakeServer server([](SOCKET s, int) { AwaitClose(s); });
    socket.SetAddr("example.org");
    socket.SetSocksPort(server.Port());
    socket.Connect();
    // With the socket no longer closed, the level, the server and the port are each locked.
    EXPECT_EQ(message([&] { socket.SetSocksLevel("4"); }),
              "Can't change socks level if not closed");
    EXPECT_EQ(message([&] { socket.SetSocksServer("x"); }),
              "Can't change socks server if not closed");
    EXPECT_EQ(message([&] { socket.SetSocksPort("1"); }), "Can't change socks port if not closed");
    socket.Close();
}

} // namespace
