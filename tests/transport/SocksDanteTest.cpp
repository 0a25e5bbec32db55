// The SOCKS layer of the socket under Wine against dante on loopback (started by the test
// harness): SOCKS 4 and 5 to a banner server of the test's own, the username/password login
// and its refusal, and the refusals of the server with their error codes.
#include "transport/WSocket.h"

#include "tests/support/ServerEnv.h"
#include "tests/transport/NetTestSupport.h"
#include "tests/transport/SocksEventLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct TDanteLog : TSocksEventLog {
    // Every byte that comes through the tunnel, joined in order.
    std::string received;

    void Attach(TWSocket& socket) {
        AttachSocksEvents(socket);
        socket.OnDataAvailable = [this](TCustomWSocket* sender, uint16_t) {
            char buffer[4096];
            const int n = sender->Receive(buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
        };
    }
    bool Ended() const {
        // True once any event starts with "closed"; rfind at position 0 works as a prefix test.
        return std::any_of(events.begin(), events.end(),
                           [](const std::string& e) { return e.rfind("closed", 0) == 0; });
    }
};

// Greets with a banner and answers each line it gets with "echo: " and the line.
TFakeServer BannerServer() {
    // Reads one byte at a time and answers after each "\n", so each line gets one "echo: " reply.
    return TFakeServer([](SOCKET s, int) {
        SendAll(s, "220 banner server\r\n");
        std::string line;
        char c;
        while (recv(s, &c, 1, 0) == 1) {
            line += c;
            if (c != '\n') continue;
            SendAll(s, "echo: " + line);
            line.clear();
        }
    });
}

struct TThrough {
    std::string socksPort;
    // Defaults are SOCKS 5 with no login; Open and Login fill in the rest from the harness
    // variables.
    std::string level = "5";
    TSocksAuthentication authentication = socksNoAuthentication;
    std::string user, password;
};

// Sets the SOCKS server first, then the target, which is reached through the proxy on loopback.
void ConnectThrough(TWSocket& socket, const TThrough& through, const std::string& port) {
    socket.SetSocksServer("127.0.0.1");
    socket.SetSocksPort(through.socksPort);
    socket.SetSocksLevel(through.level);
    socket.SocksAuthentication = through.authentication;
    socket.SocksUsercode = through.user;
    socket.SocksPassword = through.password;
    socket.SetAddr("127.0.0.1");
    socket.SetPort(port);
    socket.SetProto("tcp");
    socket.Connect();
}

TThrough Open(const std::string& level = "5") {
    TThrough through;
    through.socksPort = ServerEnv("BDM_DANTE_PORT");
    through.level = level;
    return through;
}

TThrough Login(const std::string& password) {
    TThrough through;
    // The login cases use dante's second port, where a username and password are required.
    through.socksPort = ServerEnv("BDM_DANTE_AUTH_PORT");
    through.authentication = socksAuthenticateUsercode;
    through.user = ServerEnv("BDM_DANTE_USER");
    through.password = password;
    return through;
}

class SocksDanteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dante ports come only from the harness's environment, so without them every test
        // fails here.
        ASSERT_FALSE(ServerEnv("BDM_DANTE_PORT").empty()) << "run through the test harness";
    }
};

TEST_F(SocksDanteTest, TunnelsStandAndCarryDataBothWays) {
    struct TRow {
        const char* name;
        TThrough through;
        std::vector<std::string> negotiation;
    };
    const std::vector<TRow> rows = {
        {"SOCKS 4", Open("4"), {"socks connected 0", "connected 0"}},
        {"SOCKS 5 without login", Open("5"), {"socks connected 0", "connected 0"}},
        {"SOCKS 5 with login",
         Login(ServerEnv("BDM_DANTE_PASSWORD")),
         {"socks connected 0", "auth " + std::to_string(socksAuthStart),
          "auth " + std::to_string(socksAuthSuccess), "connected 0"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TFakeServer server = BannerServer();
        TWSocket socket;
        TDanteLog log;
        log.Attach(socket);
        ConnectThrough(socket, row.through, server.Port());
        // The banner arriving shows the tunnel reached the target; the negotiation events logged
        // before it are checked next.
        ASSERT_TRUE(PumpUntil([&] { return log.received == "220 banner server\r\n"; }))
            << log.received;
        EXPECT_EQ(log.events, row.negotiation);
        socket.SendStr("hello\r\n");
        ASSERT_TRUE(
            PumpUntil([&] { return log.received == "220 banner server\r\necho: hello\r\n"; }));
        // BoundAddr is checked only for SOCKS 5.
        if (row.through.level == "5") {
            EXPECT_EQ(socket.BoundAddr(), "127.0.0.1");
        }
        socket.Close();
    }
}

TEST_F(SocksDanteTest, RefusalsCloseWithTheirErrors) {
    struct TRow {
        const char* name;
        TThrough through;
        std::string port;
        std::vector<std::string> events;
    };
    // A refusal logs the SOCKS error with its code and text, and then the connect and close
    // carrying the same code.
    const auto refused = [](int code, const std::string& text) {
        const std::string c = std::to_string(code);
        return std::vector<std::string>{"socks error " + c + " " + text, "connected " + c,
                                        "closed " + c};
    };
    const auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The fake server is created and at once destroyed, so its port is left free and connections
    // to it are refused.
    const std::string closedPort = [] {
        TFakeServer gone([](SOCKET, int) {});
        return gone.Port();
    }();
    // A port the harness names as one dante's ruleset refuses.
    const std::string blocked = ServerEnv("BDM_DANTE_BLOCKED_PORT");
    const std::vector<TRow> rows = {
        {"SOCKS 5 connection refused", Open("5"), closedPort,
         with({"socks connected 0"}, refused(20008, "connection refused"))},
        {"SOCKS 4 connection refused", Open("4"), closedPort,
         with({"socks connected 0"}, refused(20016, "request rejected or failed"))},
        {"SOCKS 5 blocked by the ruleset", Open("5"), blocked,
         with({"socks connected 0"}, refused(20005, "connection not allowed by ruleset"))},
        {"SOCKS 5 wrong password", Login("not the password"), blocked,
         with({"socks connected 0", "auth " + std::to_string(socksAuthStart)},
              refused(20015, "socks authentication failed"))},
        {"SOCKS 5 without login where one is required",
         [] {
             // The login port with no method offered, so the server finds no method it accepts.
             TThrough through = Login("");
             through.authentication = socksNoAuthentication;
             return through;
         }(),
         blocked,
         with({"socks connected 0"}, refused(20003, "authentification method not acceptable"))},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TWSocket socket;
        TDanteLog log;
        log.Attach(socket);
        ConnectThrough(socket, row.through, row.port);
        // Every refusal must end in a close; the full event order and the closed state are checked
        // after it.
        ASSERT_TRUE(PumpUntil([&] { return log.Ended(); }));
        EXPECT_EQ(log.events, row.events);
        EXPECT_EQ(socket.State(), wsClosed);
    }
}

} // namespace
