// Line mode of the socket under Wine against fake servers: one OnDataAvailable per line, the
// held rest, the last line at close, the line limit, line mode switched off inside the
// handler, small reads and the typed-line echo.
#include "transport/WSocket.h"

#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Each OnDataAvailable's bytes, read readSize at a time until the socket has no more for it.
struct TLineLog {
    std::vector<std::string> pieces;
    // Records "data" and "closed" in arrival order, so a test can check that the last line came
    // before the close.
    std::vector<std::string> events;
    int readSize = 4096;

    void Attach(TWSocket& socket) {
        // Reads once per event, at most readSize bytes; an event that yields nothing is not
        // logged.
        socket.OnDataAvailable = [this](TCustomWSocket* sender, uint16_t) {
            std::string buffer(static_cast<size_t>(readSize), '\0');
            const int n = sender->Receive(buffer.data(), readSize);
            if (n > 0) {
                pieces.push_back(buffer.substr(0, static_cast<size_t>(n)));
                events.push_back("data");
            }
        };
        socket.OnSessionClosed = [this](TCustomWSocket*, uint16_t) { events.push_back("closed"); };
    }
    std::string All() const {
        std::string all;
        for (const std::string& piece : pieces)
            all += piece;
        return all;
    }
};

void ConnectTo(TWSocket& socket, const std::string& port) {
    socket.SetAddr("127.0.0.1");
    socket.SetPort(port);
    socket.SetProto("tcp");
    socket.Connect();
}

TEST(LineModeTest, OneEventPerLineAndTheRestHeldUntilItsEnd) {
    std::atomic<bool> more{false};
    // The server sends "abc\r\nde" and then waits for more before finishing the line, so the held
    // rest can be checked alone.
    TFakeServer server([&](SOCKET s, int) {
        SendAll(s, "abc\r\nde");
        while (!more)
            Sleep(5);
        SendAll(s, "f\r\n");
        ReceiveAll(s);
    });
    TWSocket socket;
    TLineLog log;
    log.Attach(socket);
    socket.SetLineMode(true);
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !log.pieces.empty(); }));
    // Pumps a while longer so that a wrong extra event for "de" would have had time to arrive.
    PumpFor(150);
    EXPECT_EQ(log.pieces, (std::vector<std::string>{"abc\r\n"}));
    EXPECT_EQ(socket.RcvdCount(), 0); // "de" is held, not offered
    more = true;
    ASSERT_TRUE(PumpUntil([&] { return log.pieces.size() == 2; }));
    // The held "de" and the later "f\r\n" are offered as one line.
    EXPECT_EQ(log.pieces, (std::vector<std::string>{"abc\r\n", "def\r\n"}));
    socket.Close();
}

TEST(LineModeTest, LastLineWithoutEndComesBeforeTheClose) {
    // The script returns right after sending, and the fake server then closes the connection, so
    // "three" has no line end and must still be offered before the close.
    TFakeServer server([](SOCKET s, int) { SendAll(s, "one\r\ntwo\r\nthree"); });
    TWSocket socket;
    TLineLog log;
    log.Attach(socket);
    socket.SetLineMode(true);
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !log.events.empty() && log.events.back() == "closed"; }));
    EXPECT_EQ(log.pieces, (std::vector<std::string>{"one\r\n", "two\r\n", "three"}));
    EXPECT_EQ(log.events.back(), "closed");
}

TEST(LineModeTest, SmallReadsTakeTheLineInPiecesBeforeTheNext) {
    TFakeServer server([](SOCKET s, int) { SendAll(s, "first line\nsecond\n"); });
    TWSocket socket;
    TLineLog log;
    // Each event reads at most three bytes, so a line is taken in several reads; only the order of
    // the bytes and the read sizes are checked.
    log.readSize = 3;
    log.Attach(socket);
    // LineEnd is set before line mode is switched on.
    socket.LineEnd = "\n";
    socket.SetLineMode(true);
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !log.events.empty() && log.events.back() == "closed"; }));
    EXPECT_EQ(log.All(), "first line\nsecond\n");
    for (const std::string& piece : log.pieces)
        EXPECT_LE(piece.size(), 3u);
}

TEST(LineModeTest, LineLimitClearsOrKeepsAsTheHandlerSays) {
    struct TRow {
        const char* name;
        bool clear;
        std::string expected;
    };
    const std::vector<TRow> rows = {
        {"cleared by default", true, "ok\r\n"},
        {"kept when the handler says so", false, std::string(25, 'x') + "ok\r\n"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> more{false};
        TFakeServer server([&](SOCKET s, int) {
            SendAll(s, std::string(25, 'x'));
            while (!more)
                Sleep(5);
            SendAll(s, "ok\r\n");
            ReceiveAll(s);
        });
        TWSocket socket;
        TLineLog log;
        log.Attach(socket);
        std::vector<int> exceeded;
        socket.LineLimit = 10;
        socket.OnLineLimitExceeded = [&](TCustomWSocket*, int length, bool& clearData) {
            // clearData arrives true, so clearing is what happens unless the handler changes it.
            EXPECT_TRUE(clearData);
            exceeded.push_back(length);
            clearData = row.clear;
        };
        socket.SetLineMode(true);
        ConnectTo(socket, server.Port());
        // The rest is sent only after the limit was reported, so the report is for exactly the 25
        // bytes.
        ASSERT_TRUE(PumpUntil([&] { return !exceeded.empty(); }));
        EXPECT_EQ(exceeded.front(), 25);
        more = true;
        ASSERT_TRUE(PumpUntil([&] { return !log.pieces.empty(); }));
        EXPECT_EQ(log.pieces, (std::vector<std::string>{row.expected}));
        socket.Close();
    }
}

TEST(LineModeTest, SwitchedOffInsideTheHandlerTheRestFlowsPlain) {
    std::atomic<bool> more{false};
    TFakeServer server([&](SOCKET s, int) {
        SendAll(s, "first\r\nsecond\r\nrest");
        while (!more)
            Sleep(5);
        SendAll(s, "more\r\n");
        ReceiveAll(s);
    });
    TWSocket socket;
    std::vector<std::string> pieces;
    socket.OnDataAvailable = [&](TCustomWSocket* sender, uint16_t) {
        char buffer[4096];
        const int n = sender->Receive(buffer, sizeof buffer);
        if (n <= 0) return;
        pieces.emplace_back(buffer, static_cast<size_t>(n));
        // Switching line mode off is done on TWSocket, hence the cast; it happens only in the
        // handler that took the first line.
        if (pieces.size() == 1) static_cast<TWSocket*>(sender)->SetLineMode(false);
    };
    socket.SetLineMode(true);
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] {
        std::string all;
        // After the switch, the bytes may come in any number of pieces, so everything after the
        // first piece is joined before comparing.
        for (size_t i = 1; i < pieces.size(); ++i)
            all += pieces[i];
        return all == "second\r\nrest";
    }));
    EXPECT_EQ(pieces.front(), "first\r\n");
    more = true;
    ASSERT_TRUE(PumpUntil([&] { return pieces.back().find("more") != std::string::npos; }));
    std::string after;
    for (size_t i = 1; i < pieces.size(); ++i)
        after += pieces[i];
    // "rest" and "more\r\n" run together, which shows that no line splitting happens any more.
    EXPECT_EQ(after, "second\r\nrestmore\r\n");
    socket.Close();
}

TEST(LineModeTest, TypedLineEditedAndEchoed) {
    std::string echo;
    {
        TFakeServer server([&](SOCKET s, int) {
            // With editing on, the \b removes b, c lands at column 2 and the tab pads six spaces
            // to column 8, giving "ac      d\r\n".
            SendAll(s, "ab\bc\td\r\n");
            // Runs on the server's thread and reads until the socket closes, so echo holds every
            // byte the socket echoed.
            echo = ReceiveAll(s);
        });
        TWSocket socket;
        TLineLog log;
        log.Attach(socket);
        socket.LineEdit = true;
        socket.LineEcho = true;
        socket.SetLineMode(true);
        ConnectTo(socket, server.Port());
        ASSERT_TRUE(PumpUntil([&] { return !log.pieces.empty(); }));
        EXPECT_EQ(log.pieces.front(), "ac      d\r\n");
        // Gives the socket time to send its echo before Close.
        PumpFor(100);
        socket.Close();
    } // the server has read everything once the socket is gone
    EXPECT_EQ(echo, "ab\b \bc      d\r\n");
}

} // namespace
