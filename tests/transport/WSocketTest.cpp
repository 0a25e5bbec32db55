// The socket on loopback under Wine: event order, refusal, sending, closing inside a
// handler, look-ups, and the Winsock texts and resolvers.
#include "transport/WSocket.h"

#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records the socket's events in order.
struct TEventLog {
    // events holds each handler call as text in the order it came; received holds every byte that
    // OnDataAvailable read.
    std::vector<std::string> events;
    std::string received;

    // Attach overwrites four of the socket's handlers. A test that sets OnDataAvailable or
    // OnSessionConnected afterwards replaces the log's handler, and that event is then not logged.
    void Attach(TWSocket& socket) {
        socket.OnChangeState = [this](TCustomWSocket*, TSocketState, TSocketState now) {
            events.push_back("state " + std::to_string(now));
        };
        socket.OnSessionConnected = [this](TCustomWSocket*, uint16_t error) {
            events.push_back("connected " + std::to_string(error));
        };
        socket.OnSessionClosed = [this](TCustomWSocket*, uint16_t error) {
            events.push_back("closed " + std::to_string(error));
        };
        socket.OnDataAvailable = [this](TCustomWSocket* sender, uint16_t) {
            char buffer[4096];
            // At most 4096 bytes per event; anything more arrives through later events.
            const int n = sender->Receive(buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
        };
    }
    // Counts exact matches only, so "closed 0" does not count "closed 10061".
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

void ConnectTo(TWSocket& socket, const std::string& port) {
    socket.SetAddr("127.0.0.1");
    socket.SetPort(port);
    socket.SetProto("tcp");
    socket.Connect();
}

// A port nobody listens on.
std::string ClosedPort() {
    // The server is destroyed at the end of this block, so its port has no listener by the time it
    // is returned.
    std::string port;
    {
        TFakeServer server([](SOCKET, int) {});
        port = server.Port();
    }
    return port;
}

TEST(WSocketTest, ConnectReceiveAndPeerClose) {
    TFakeServer server([](SOCKET s, int) { SendAll(s, "hello from the peer"); });
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    ConnectTo(socket, server.Port());
    // Waits for the peer's close, then pumps 100 ms more, so that a late or repeated event would
    // still show in the compare below.
    ASSERT_TRUE(PumpUntil([&] { return log.Count("closed 0") > 0; }));
    PumpFor(100);
    // OnSessionClosed comes before the change to wsClosed.
    const std::vector<std::string> expected = {"state " + std::to_string(wsOpened),
                                               "state " + std::to_string(wsConnecting),
                                               "state " + std::to_string(wsConnected),
                                               "connected 0",
                                               "closed 0",
                                               "state " + std::to_string(wsClosed)};
    // Every byte came before OnSessionClosed.
    EXPECT_EQ(log.received, "hello from the peer");
    std::vector<std::string> order = log.events;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(socket.State(), wsClosed);
}

TEST(WSocketTest, RefusedConnectionReportsOnceEach) {
    const std::string port = ClosedPort();
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    ConnectTo(socket, port);
    // Waits for some event and the closed state, then pumps 200 ms more so that any second report
    // would be counted.
    ASSERT_TRUE(PumpUntil([&] { return !log.events.empty() && socket.State() == wsClosed; }));
    PumpFor(200);
    // The refusal arrives through OnSessionConnected with 10061, and exactly one event of any code
    // starts with "closed".
    EXPECT_EQ(log.Count("connected 10061"), 1);
    int closed = 0;
    for (const auto& e : log.events)
        closed += e.rfind("closed", 0) == 0;
    EXPECT_EQ(closed, 1);
}

TEST(WSocketTest, SendThenCloseDeliversEveryByte) {
    std::string got;
    std::atomic<bool> done{false};
    TFakeServer server([&](SOCKET s, int) {
        got = ReceiveAll(s);
        done = true;
    });
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    int sentEvents = 0;
    bool sentInsideSend = false, inSend = false;
    // Closing from OnDataSent must not cut off queued data. inSend records whether the event ever
    // came while Send was still running.
    socket.OnDataSent = [&](TCustomWSocket* sender, uint16_t) {
        ++sentEvents;
        sentInsideSend = sentInsideSend || inSend;
        sender->Close();
    };
    socket.OnSessionConnected = [&](TCustomWSocket* sender, uint16_t) {
        // Send must return the full 4 MiB at once even though delivery goes on later, and
        // OnDataSent must wait until after it returns.
        std::string data(4 * 1024 * 1024, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 131 >> 3);
        inSend = true;
        EXPECT_EQ(sender->Send(data.data(), static_cast<int>(data.size())),
                  static_cast<int>(data.size()));
        inSend = false;
    };
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 30000));
    ASSERT_EQ(got.size(), 4u * 1024 * 1024);
    // Checks every 4093rd byte rather than all 4 MiB.
    for (size_t i = 0; i < got.size(); i += 4093)
        ASSERT_EQ(got[i], static_cast<char>(i * 131 >> 3)) << i;
    EXPECT_EQ(sentEvents, 1);
    EXPECT_FALSE(sentInsideSend);
}

// 60 lines with the line limit on: 24 a turn of the loop, all of them delivered, one
// OnDataSent at the end; the close turns the limit off.
TEST(WSocketTest, LineLimitedSendDeliversEveryLine) {
    std::string got;
    std::atomic<bool> done{false};
    TFakeServer server([&](SOCKET s, int) {
        got = ReceiveAll(s);
        done = true;
    });
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    TWSocket socket;
    int sentEvents = 0;
    bool limitedAtTheEnd = false;
    socket.OnSessionConnected = [&](TCustomWSocket* sender, uint16_t) {
        // The limit is set before SendStr, so the whole 60-line text is sent under it.
        sender->SetLineLimitedSend(true);
        sender->SendStr(lines);
    };
    socket.OnDataSent = [&](TCustomWSocket* sender, uint16_t) {
        ++sentEvents;
        // Records the limit as it stands when the last bytes have gone; the Close that follows
        // must turn it off, as the test's last check expects.
        limitedAtTheEnd = sender->LineLimitedSend();
        sender->Close();
    };
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    EXPECT_EQ(got, lines);
    EXPECT_EQ(sentEvents, 1);
    EXPECT_TRUE(limitedAtTheEnd);
    EXPECT_FALSE(socket.LineLimitedSend());
}

TEST(WSocketTest, CloseInsideDataHandlerClosesOnce) {
    TFakeServer server([](SOCKET s, int) {
        // 200000 bytes, so more data is still waiting after the handler's first 100-byte read; the
        // Close inside the handler must stop any further data events.
        SendAll(s, std::string(200000, 'x'));
        ReceiveAll(s);
    });
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    int dataEvents = 0;
    socket.OnDataAvailable = [&](TCustomWSocket* sender, uint16_t) {
        ++dataEvents;
        char buffer[100];
        sender->Receive(buffer, sizeof buffer);
        sender->Close();
    };
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return log.Count("closed 0") > 0; }));
    PumpFor(200);
    // One data event despite the pending data, and one close.
    EXPECT_EQ(dataEvents, 1);
    EXPECT_EQ(log.Count("closed 0"), 1);
}

TEST(WSocketTest, FreedInsideItsOwnEvent) {
    TFakeServer server([](SOCKET s, int) { SendAll(s, std::string(300000, 'y')); });
    auto* socket = new TWSocket;
    bool freed = false;
    socket->OnDataAvailable = [&](TCustomWSocket* sender, uint16_t) {
        // The socket is deleted inside its own handler; the test holds if pumping 200 ms more
        // touches nothing of it.
        delete sender;
        freed = true;
    };
    ConnectTo(*socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return freed; }));
    PumpFor(200);
}

// Takes the socket's queued events off the queue until the stack has queued its close, and
// puts them all back in order. Returns whether the close came.
bool AwaitQueuedClose(TWSocket& socket) {
    // Only WM_ASYNCSELECT messages for the socket's window are taken off the queue, polling every
    // 5 ms for up to 10 s.
    std::vector<MSG> queued;
    const ULONGLONG deadline = GetTickCount64() + 10000;
    bool closed = false;
    while (!closed && GetTickCount64() < deadline) {
        MSG m;
        while (PeekMessageA(&m, socket.Handle(), WM_ASYNCSELECT, WM_ASYNCSELECT, PM_REMOVE)) {
            queued.push_back(m);
            closed = closed || (WSAGETSELECTEVENT(m.lParam) & FD_CLOSE);
        }
        if (!closed) Sleep(5);
    }
    // Re-posting in the original order leaves these now-stale events queued for whatever socket
    // gets the same handle number next.
    for (const MSG& m : queued)
        PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
    return closed;
}

// Winsock may give a new socket the number of one just aborted (Wine does): the events still
// queued for the aborted connection, its connect, write and the peer's close, never reach
// the next connection.
TEST(WSocketTest, EventsQueuedForAnAbortedConnectionNeverReachTheNextOnTheSameHandle) {
    std::atomic<bool> release{false};
    // The first connection shuts down its sending side, so the stack queues FD_CLOSE for it; the
    // second sends "hello".
    TFakeServer server([&](SOCKET s, int index) {
        if (index == 0)
            shutdown(s, SD_SEND);
        else
            SendAll(s, "hello");
        // Connections held open keep the process's handle numbers still meanwhile.
        while (!release)
            Sleep(10);
    });
    // Sets the release flag when the test leaves this scope, even through a failed ASSERT, so the
    // server's connection handlers return.
    struct TRelease {
        std::atomic<bool>& flag;
        ~TRelease() { flag = true; }
    } releaseAtEnd{release};
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    ConnectTo(socket, server.Port());
    // The first connection's connect, write and close events are all queued before the abort.
    ASSERT_TRUE(AwaitQueuedClose(socket));
    const uintptr_t first = socket.HSocket();
    socket.Abort();
    log.events.clear();
    ConnectTo(socket, server.Port());
    // Only a reused handle number exposes stale events, so the test fails early with this message
    // when the number differs.
    ASSERT_EQ(socket.HSocket(), first) << "another handle number: nothing to show";
    ASSERT_TRUE(PumpUntil([&] { return log.received == "hello"; }));
    PumpFor(200);
    // The stale connect and close must be dropped: one connect, no close, and the socket still
    // connected.
    EXPECT_EQ(log.Count("connected 0"), 1);
    EXPECT_EQ(log.Count("closed 0"), 0);
    EXPECT_EQ(socket.State(), wsConnected);
    socket.Abort();
}

TEST(WSocketTest, SendWhenNotConnected) {
    TWSocket socket;
    // With no OnError handler set, Send throws, and the text gives the code, the function and the
    // error's text.
    try {
        socket.Send("x", 1);
        FAIL() << "no exception";
    } catch (const ESocketException& e) {
        EXPECT_STREQ(e.what(), "Error 10057 in function Send\r\nSocket is not connected");
    }
    // With OnError set, the same failure returns -1, calls the handler once and leaves 10057 in
    // LastError.
    int errors = 0;
    socket.OnError = [&](TCustomWSocket*) { ++errors; };
    EXPECT_EQ(socket.Send("x", 1), -1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(socket.LastError(), 10057);
}

TEST(WSocketTest, SettersWhileConnected) {
    TFakeServer server([](SOCKET s, int) { ReceiveAll(s); });
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return log.Count("connected 0") > 0; }));
    // Setting the same address while connected is accepted, but another address throws and leaves
    // the connection's peer address unchanged.
    socket.SetAddr("127.0.0.1"); // the same value: accepted silently
    EXPECT_THROW(
        {
            try {
                socket.SetAddr("127.0.0.2");
            } catch (const ESocketException& e) {
                EXPECT_STREQ(e.what(), "Cannot change Addr if not closed");
                throw;
            }
        },
        ESocketException);
    EXPECT_EQ(socket.PeerAddr(), "127.0.0.1");
    EXPECT_EQ(socket.PeerPort(), server.Port());
    socket.Close();
}

TEST(WSocketTest, LookUps) {
    TWSocket socket;
    std::vector<int> done;
    socket.OnDnsLookupDone = [&](TCustomWSocket*, uint16_t error) { done.push_back(error); };
    // A dotted address is answered before DnsLookup returns, with an empty DnsResultList.
    socket.DnsLookup("127.0.0.1");
    ASSERT_EQ(done, std::vector<int>{0}) << "a dotted address answers before DnsLookup returns";
    EXPECT_EQ(socket.DnsResult(), "127.0.0.1");
    EXPECT_EQ(socket.DnsResultList().Count(), 0);

    done.clear();
    // A name is answered later, so the loop must be pumped.
    socket.DnsLookup("localhost");
    ASSERT_TRUE(PumpUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<int>{0});
    EXPECT_EQ(socket.DnsResult().rfind("127.", 0), 0u) << socket.DnsResult();

    done.clear();
    socket.DnsLookup("localhost");
    // Cancelling reports 10004 through OnDnsLookupDone at once, and the 300 ms of pumping after it
    // show that the real answer is dropped.
    socket.CancelDnsLookup();
    EXPECT_EQ(done, std::vector<int>{10004});
    PumpFor(300);
    EXPECT_EQ(done, std::vector<int>{10004}) << "no answer after the cancel";
}

// A look-up still on its way when its socket is freed: its answer goes nowhere near the
// socket's memory, and the socket library stays loaded until the answer has come.
TEST(WSocketTest, LookUpPendingWhenItsSocketIsFreed) {
    // Each round builds the socket in local storage, starts a look-up, destroys the socket and
    // fills its memory with 0xA5. The library must still be loaded right after the destruction and
    // unloaded within 5 s, and every byte must still read 0xA5 afterwards.
    const auto loaded = [] { return GetModuleHandleA("wsock32.dll") != nullptr; };
    for (int round = 0; round < 5; ++round) {
        alignas(TWSocket) unsigned char storage[sizeof(TWSocket)];
        auto* socket = new (storage) TWSocket;
        socket->DnsLookup("localhost");
        socket->~TWSocket();
        std::memset(storage, 0xA5, sizeof storage);
        EXPECT_TRUE(loaded()) << "round " << round;
        EXPECT_TRUE(PumpUntil([&] { return !loaded(); }, 5000)) << "round " << round;
        PumpFor(50);
        EXPECT_EQ(std::count(storage, storage + sizeof storage, 0xA5), long(sizeof storage))
            << "round " << round;
    }
}

// Frees the socket in place and fills its memory: the caller must touch nothing of it after.
// Takes its arguments by value, as the handler that calls it is freed with the socket.
void FreeInPlace(TCustomWSocket* socket, unsigned char* storage, size_t size, bool* freed) {
    *freed = true; // before: the destructor's close fires the handler again
    // Explicit destructor call followed by the fill, so any later write into the socket's memory
    // breaks the 0xA5 count the callers check.
    socket->~TCustomWSocket();
    std::memset(storage, 0xA5, size);
}

// A handler of OnChangeState frees the socket in each state change of each operation: the
// operation stops there, writing and calling nothing of the freed socket.
TEST(WSocketTest, FreedByItsStateChangeHandler) {
    TFakeServer server([](SOCKET s, int) { ReceiveAll(s); });
    // tcp only sets the address, port and protocol; connected goes on to connect and pumps until
    // the socket is wsConnected.
    const auto tcp = [&](TWSocket& socket) {
        socket.SetAddr("127.0.0.1");
        socket.SetPort(server.Port());
        socket.SetProto("tcp");
    };
    const auto connected = [&](TWSocket& socket) {
        tcp(socket);
        socket.Connect();
        ASSERT_TRUE(PumpUntil([&] { return socket.State() == wsConnected; }));
    };
    const auto anyPort = [](TWSocket& socket) {
        socket.SetAddr("127.0.0.1");
        socket.SetPort("0");
    };
    // Handle made by the Dup row; it is closed after that row and reset, so later rows skip the
    // close.
    SOCKET adopted = INVALID_SOCKET;
    struct Row {
        const char* name;
        std::function<void(TWSocket&)> prepare, act;
        TSocketState freeAt;
    };
    // Each row frees the socket at one state change of one operation; the SOCKS row names the fake
    // server as its SOCKS server.
    const Row rows[] = {
        {"connect, opened", tcp, [](TWSocket& s) { s.Connect(); }, wsOpened},
        {"connect, connecting", tcp, [](TWSocket& s) { s.Connect(); }, wsConnecting},
        {"datagram connect, connected",
         [&](TWSocket& s) {
             tcp(s);
             s.SetProto("udp");
         },
         [](TWSocket& s) { s.Connect(); }, wsConnected},
        {"connect through a SOCKS server, connecting",
         [&](TWSocket& s) {
             tcp(s);
             s.SetSocksServer("127.0.0.1");
             s.SetSocksPort(server.Port());
         },
         [](TWSocket& s) { s.Connect(); }, wsConnecting},
        {"listen, opened", anyPort, [](TWSocket& s) { s.Listen(); }, wsOpened},
        {"listen, bound", anyPort, [](TWSocket& s) { s.Listen(); }, wsBound},
        {"listen, listening", anyPort, [](TWSocket& s) { s.Listen(); }, wsListening},
        {"dup over a connection, closed", connected,
         [&](TWSocket& s) {
             adopted = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
             s.Dup(adopted);
         },
         wsClosed},
        {"close, closed", connected, [](TWSocket& s) { s.Close(); }, wsClosed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        alignas(TWSocket) unsigned char storage[sizeof(TWSocket)];
        auto* socket = new (storage) TWSocket;
        bool freed = false;
        row.prepare(*socket);
        // Frees only at the row's state and only once, because the destructor's close changes
        // state again and calls this handler.
        socket->OnChangeState = [&freed, &storage, freeAt = row.freeAt](
                                    TCustomWSocket* sender, TSocketState, TSocketState now) {
            if (now == freeAt && !freed) FreeInPlace(sender, storage, sizeof storage, &freed);
        };
        row.act(*socket);
        ASSERT_TRUE(freed);
        // Every byte still 0xA5 shows that the operation wrote nothing into the freed socket after
        // the handler returned.
        EXPECT_EQ(std::count(storage, storage + sizeof storage, 0xA5), long(sizeof storage));
        // std::exchange closes the adopted handle and resets it in one step.
        if (adopted != INVALID_SOCKET) closesocket(std::exchange(adopted, INVALID_SOCKET));
        PumpFor(50);
    }
}

// A handler of OnError or OnDnsLookupDone frees the socket inside an operation: the
// operation stops there, writing and calling nothing of the freed socket.
TEST(WSocketTest, FreedByItsErrorOrLookUpHandler) {
    TFakeServer server([](SOCKET s, int) { ReceiveAll(s); });
    const auto lookUpPending = [](TWSocket& s) { s.DnsLookup("localhost"); };
    struct Row {
        const char* name;
        std::function<void(TWSocket&)> prepare, act;
        bool byLookUp; // freed by OnDnsLookupDone (the cancel's 10004), else by OnError
    };
    const Row rows[] = {
        {"a look-up over a pending one", lookUpPending,
         [](TWSocket& s) { s.DnsLookup("localhost"); }, true},
        {"a reverse look-up over a pending one", lookUpPending,
         [](TWSocket& s) { s.ReverseDnsLookup("127.0.0.1"); }, true},
        {"an abort with a look-up pending", lookUpPending, [](TWSocket& s) { s.Abort(); }, true},
        {"a connect from a local port that is taken",
         [&](TWSocket& s) {
             s.SetAddr("127.0.0.1");
             s.SetPort(server.Port());
             s.SetProto("tcp");
             s.SetLocalAddr("127.0.0.1");
             s.SetLocalPort(server.Port());
         },
         [](TWSocket& s) { s.Connect(); }, false},
        {"a dup of a handle that is no socket", [](TWSocket&) {},
         [](TWSocket& s) { s.Dup(0x7FF0); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        alignas(TWSocket) unsigned char storage[sizeof(TWSocket)];
        auto* socket = new (storage) TWSocket;
        bool freed = false;
        row.prepare(*socket);
        // Each handler captures freeIt by value; freeIt itself refers to this row's freed flag and
        // storage.
        const auto freeIt = [&freed, &storage](TCustomWSocket* sender) {
            if (!freed) FreeInPlace(sender, storage, sizeof storage, &freed);
        };
        if (row.byLookUp)
            socket->OnDnsLookupDone = [freeIt](TCustomWSocket* sender, uint16_t) {
                freeIt(sender);
            };
        else
            socket->OnError = [freeIt](TCustomWSocket* sender) { freeIt(sender); };
        row.act(*socket);
        ASSERT_TRUE(freed);
        EXPECT_EQ(std::count(storage, storage + sizeof storage, 0xA5), long(sizeof storage));
        PumpFor(50);
    }
}

TEST(WSocketTest, ListenPassesThroughTheOpenedState) {
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    socket.SetAddr("127.0.0.1");
    socket.SetPort("0");
    socket.SetProto("tcp");
    socket.Listen();
    // Listen reports exactly three state changes, printed as the enumerators' numbers.
    EXPECT_EQ(log.events, (std::vector<std::string>{"state 1", "state 2", "state 6"}));
    socket.Close();
}

// One FD_READ hands out all that waits, one OnDataAvailable per pass, unless
// wsoNoReceiveLoop makes each FD_READ one pass (and Winsock posts the next).
TEST(WSocketTest, AnFdReadLoopsOverWhatWaitsUnlessTheOptionSaysOnce) {
    const struct {
        const char* Name;
        unsigned Options;
        bool SeveralPassesInOneMessage;
    } rows[] = {{"loop", 0, true}, {"no receive loop", wsoNoReceiveLoop, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TFakeServer server([](SOCKET s, int) {
            SendAll(s, std::string(1000, 'r'));
            ReceiveAll(s);
        });
        TWSocket socket;
        socket.ComponentOptions = row.Options;
        // The message being dispatched when each pass came.
        int message = 0;
        std::vector<int> passes;
        std::string received;
        socket.OnDataAvailable = [&](TCustomWSocket* sender, uint16_t) {
            char buffer[100];
            const int n = sender->Receive(buffer, sizeof buffer);
            if (n <= 0) return;
            received.append(buffer, static_cast<size_t>(n));
            passes.push_back(message);
        };
        ConnectTo(socket, server.Port());
        const ULONGLONG deadline = GetTickCount64() + 10000;
        // A hand-made pump, so that each dispatched message can be counted.
        while (received.size() < 1000 && GetTickCount64() < deadline) {
            MSG m;
            if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                Sleep(5);
                continue;
            }
            ++message;
            DispatchMessageA(&m);
        }
        ASSERT_EQ(received, std::string(1000, 'r'));
        // With 1000 bytes read 100 at a time, there are at least 10 passes; two adjacent passes
        // with the same message number mean one message gave several passes.
        const bool shared = std::adjacent_find(passes.begin(), passes.end()) != passes.end();
        EXPECT_EQ(shared, row.SeveralPassesInOneMessage);
        socket.Close();
    }
}

TEST(WSocketTest, SocketAddressesCompareByFamilyAddressAndPort) {
    // Pad fills the Zero padding, so the "padding aside" row differs from the base only there.
    const auto address = [](uint16_t Family, const char* Addr, uint16_t Port, char Pad = 0) {
        TSockAddrIn sin;
        sin.Family = Family;
        sin.Addr = inet_addr(Addr);
        sin.Port = htons(Port);
        sin.Zero.fill(Pad);
        return sin;
    };
    const TSockAddrIn base = address(AF_INET, "127.0.0.1", 8080);
    const struct {
        const char* Name;
        TSockAddrIn Other;
        bool Host, Port, Same;
    } rows[] = {
        {"the same", address(AF_INET, "127.0.0.1", 8080), true, true, true},
        {"padding aside", address(AF_INET, "127.0.0.1", 8080, 'x'), true, true, true},
        {"another port", address(AF_INET, "127.0.0.1", 8081), true, false, false},
        {"another address", address(AF_INET, "127.0.0.2", 8080), false, true, false},
        {"another family", address(AF_UNSPEC, "127.0.0.1", 8080), false, true, false},
    };
    TWSocket socket;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A different family makes the host compare false but leaves the port compare true, and
        // SameSockAddr needs all three to match.
        EXPECT_EQ(SameSockAddrHost(base, row.Other), row.Host);
        EXPECT_EQ(SameSockAddrPort(base, row.Other), row.Port);
        EXPECT_EQ(socket.SameSockAddr(base, row.Other), row.Same);
        // Checked in both argument orders, so the compare must be symmetric.
        EXPECT_EQ(socket.SameSockAddr(row.Other, base), row.Same);
    }
}

TEST(WSocketTest, Resolvers) {
    TWSocket socket; // keeps Winsock loaded
    EXPECT_EQ(WSocketResolvePort("80", "tcp"), 80);
    EXPECT_EQ(WSocketResolvePort("21abc", "tcp"), 21);
    // The result is in network byte order, as inet_addr gives it.
    EXPECT_EQ(WSocketResolveHost("127.0.0.1"), 0x0100007Fu);
    // inet_addr returns INADDR_NONE, all ones, for this valid address too, so the resolver must
    // not treat that value as failure here.
    EXPECT_EQ(WSocketResolveHost("255.255.255.255"), 0xFFFFFFFFu);
    EXPECT_EQ(WSocketResolveProto("6"), 6);
    struct Row {
        std::function<void()> call;
        const char* text;
    };
    // Each empty argument must throw with its own text.
    const Row rows[] = {
        {[] { WSocketResolveHost(""); }, "WSocketResolveHost: '' Invalid Hostname."},
        {[] { WSocketResolvePort("", "tcp"); }, "WSocketResolvePort: Invalid Port."},
        {[] { WSocketResolvePort("80", ""); }, "WSocketResolvePort: Invalid Proto."},
        {[] { WSocketResolveProto(""); }, "WSocketResolveProto: Invalid Protocol."},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            // ADD_FAILURE rather than FAIL, so the remaining rows still run.
            ADD_FAILURE() << "no exception for " << row.text;
        } catch (const ESocketException& e) {
            EXPECT_STREQ(e.what(), row.text);
        }
    }
}

} // namespace

namespace {

TEST(WSocketTest, EmptySendStillReportsDataSentLater) {
    TFakeServer server([](SOCKET s, int) { ReceiveAll(s); });
    TWSocket socket;
    TEventLog log;
    log.Attach(socket);
    int sent = 0;
    socket.OnDataSent = [&](TCustomWSocket*, uint16_t error) {
        EXPECT_EQ(error, 0);
        ++sent;
    };
    ConnectTo(socket, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return log.Count("connected 0") > 0; }));
    // An empty Send returns 0 and does not call OnDataSent inside the call; the event comes only
    // once the loop has been pumped.
    EXPECT_EQ(socket.Send("", 0), 0);
    EXPECT_EQ(sent, 0);
    ASSERT_TRUE(PumpUntil([&] { return sent > 0; }));
    socket.Close();
}

} // namespace
