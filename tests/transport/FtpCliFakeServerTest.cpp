// The FTP client against fake servers of the test's own, for what real servers do not do
// on demand: replies in either order with the data connection, a dropped control
// connection, a broken 227, a stranger on the active-mode port, an FTP proxy, listing lines
// cut between reads and uploads whose server misbehaves.
#include "tests/transport/FtpTestSupport.h"

#include <gtest/gtest.h>

#include <ws2tcpip.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace {

// Reads one byte at a time until LF and drops every CR, so "USER u\r\n" gives "USER u". It returns
// an empty string both when the peer closes or fails and when it sends a bare empty line, and
// callers treat either as the end of the session.
std::string ReadCommand(SOCKET s) {
    std::string line;
    char c;
    while (recv(s, &c, 1, 0) == 1) {
        if (c == '\n') break;
        if (c != '\r') line += c;
    }
    return line;
}

// A listening socket on 127.0.0.1 for a passive data connection; "227 ... (h,p)" names it.
struct TDataListener {
    // The socket is made in the member initializer, so it already exists when the constructor body
    // binds it and starts listening.
    SOCKET Socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    int Port = 0;
    TDataListener() {
        // The port returned here is the one Reply() announces, so it must be set before any PASV
        // is answered.
        Port = BindLoopback(Socket);
        listen(Socket, 4);
    }
    ~TDataListener() { closesocket(Socket); }
    std::string Reply() const {
        // The port goes out as two bytes, high then low. For example, port 50000 gives 50000 / 256
        // = 195 and 50000 % 256 = 80, so the reply ends "(127,0,0,1,195,80)".
        return "227 Entering Passive Mode (127,0,0,1," + std::to_string(Port / 256) + "," +
               std::to_string(Port % 256) + ")\r\n";
    }
};

SOCKET ConnectFrom(const char* local, int port) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = inet_addr(local);
    // Without this bind the connection would come from the default loopback address, and the
    // client could not tell the stranger from the server.
    bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<u_short>(port));
    connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return s;
}

// The connection the server makes to the active-mode port: a retrieval's keeps the
// listener's linger (on, 10 s); an upload's turns it off and reads its send buffer size.
TEST(FtpDataChannelTest, ActiveConnectionOfAnUploadLingersNotAndKnowsItsSendBuffer) {
    // Each row gives the expected linger state, plus whether the channel reads its send buffer
    // size, for one direction of transfer.
    const struct {
        const char* name;
        bool upload;
        u_short lingerOn;
        bool sendBufferRead;
    } rows[] = {
        {"retrieval", false, 1, false},
        {"upload", true, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new channel is made for each row, so nothing from the retrieval row carries into the
        // upload row.
        TFtpDataChannel channel;
        channel.Upload = row.upload;
        bool connected = false;
        channel.OnConnected = [&](uint16_t error) { connected = error == 0; };
        // Listen returns the port the channel waits on, and the test then connects to it as an FTP
        // server does in active mode.
        const uint16_t port = channel.Listen(inet_addr("127.0.0.1"));
        const SOCKET server = ConnectFrom("127.0.0.1", port);
        // The options are read only after OnConnected has reported error 0, because they are set
        // on the accepted connection, not on the listener.
        ASSERT_TRUE(PumpUntil([&] { return connected; }));
        linger option{};
        int length = sizeof option;
        ASSERT_EQ(getsockopt(static_cast<SOCKET>(channel.Socket().HSocket()), SOL_SOCKET, SO_LINGER,
                             reinterpret_cast<char*>(&option), &length),
                  0);
        // Checks the option as the operating system holds it, not only the component's own field
        // on the next line.
        EXPECT_EQ(option.l_onoff != 0, row.lingerOn != 0);
        EXPECT_EQ(channel.Socket().LingerOnOff, row.lingerOn ? wsLingerOn : wsLingerOff);
        EXPECT_EQ(channel.Socket().LingerTimeout, 10);
        int sendBuffer = 0;
        length = sizeof sendBuffer;
        getsockopt(static_cast<SOCKET>(channel.Socket().HSocket()), SOL_SOCKET, SO_SNDBUF,
                   reinterpret_cast<char*>(&sendBuffer), &length);
        // A retrieval never reads the buffer size, so its SendBufferSize stays 0. An upload must
        // match what getsockopt reports.
        EXPECT_EQ(channel.SendBufferSize(), row.sendBufferRead ? sendBuffer : 0);
        EXPECT_GT(sendBuffer, 0);
        channel.Reset();
        closesocket(server);
    }
}

// Plays the login and answers each later command through transfer(); stops when it
// returns false or the client goes.
void PlayFtp(SOCKET s, const std::function<bool(const std::string& cmd)>& transfer) {
    // USER is answered 230 straight away, so the client never sends PASS, and the login ends after
    // one command.
    SendAll(s, "220 fake\r\n");
    for (;;) {
        const std::string cmd = ReadCommand(s);
        // An empty command means the client closed the connection, or sent a line with nothing on
        // it; either way the session ends here.
        if (cmd.empty()) return;
        // rfind with position 0 only matches at the start, so this is a prefix test on the verb.
        if (cmd.rfind("USER", 0) == 0)
            SendAll(s, "230 in\r\n");
        else if (cmd.rfind("TYPE", 0) == 0)
            SendAll(s, "200 ok\r\n");
        else if (cmd == "QUIT")
            return SendAll(s, "221 bye\r\n");
        else if (!transfer(cmd))
            return;
    }
}

// PlayFtp with a passive data listener of its own, announced to PASV.
void PlayPassiveFtp(
    SOCKET s,
    const std::function<bool(const std::string& cmd, TDataListener& listener)>& transfer) {
    // The listener lives for the whole session, so every PASV in it announces the same port.
    TDataListener listener;
    PlayFtp(s, [&](const std::string& cmd) {
        // Every command other than PASV goes to the caller's handler, with the listener passed
        // along so the handler can accept the data connection.
        if (cmd != "PASV") return transfer(cmd, listener);
        SendAll(s, listener.Reply());
        return true;
    });
}

class FtpCliFakeServerTest : public testing::Test {
  protected:
    // Points the client at the fake server with fixed credentials and file names. Any background
    // exception's text is appended to exceptions_, so a test can check that none was raised.
    void Use(TFtpRecorder& r, const std::string& port, bool passive) {
        r.Client.HostName = "127.0.0.1";
        r.Client.Port = port;
        r.Client.UserName = "u";
        r.Client.PassWord = "p";
        r.Client.HostFileName = "f.bin";
        r.Client.LocalFileName = FtpTempFile("fake.part");
        r.Client.SetPassive(passive);
        r.Client.OnBgException = [this](TCustomFtpCli*, const std::exception& e, bool&) {
            exceptions_ += e.what();
        };
    }
    std::string exceptions_;
};

struct TOrderCase {
    const char* Name;
    bool ReplyFirst; // 226 before the data connection closes
};
const TOrderCase OrderCases[] = {{"ReplyBeforeClose", true}, {"CloseBeforeReply", false}};

class FtpCliOrderTest : public FtpCliFakeServerTest,
                        public testing::WithParamInterface<TOrderCase> {};

TEST_P(FtpCliOrderTest, OneRequestEndAfterBothReplyAndClose) {
    // 200000 bytes is large enough to arrive in several reads, so the client sees the data spread
    // out around the 226 reply.
    const std::string data = FtpPattern(0, 200000);
    TFakeServer server([&](SOCKET s, int) {
        PlayPassiveFtp(s, [&](const std::string&, TDataListener& listener) {
            SendAll(s, "150 here\r\n");
            // Blocks until the client opens the data connection it was told about in the 227
            // reply.
            const SOCKET d = accept(listener.Socket, nullptr, nullptr);
            // With ReplyFirst the 226 is sent before any data. The two 200 ms sleeps keep the
            // reply and the close apart in time, so the client really does see them in the order
            // under test.
            if (GetParam().ReplyFirst) SendAll(s, "226 done\r\n");
            Sleep(200);
            SendAll(d, data);
            closesocket(d);
            Sleep(200);
            if (!GetParam().ReplyFirst) SendAll(s, "226 done\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    ASSERT_EQ(r.Run([&] { r.Client.Retrieve(); }), 0);
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == data);
    // Waits a little longer so that a second end notice, if one arrived late, would be counted.
    // Two Dones mean exactly one each for ConnectLogin and Retrieve.
    PumpFor(300);
    EXPECT_EQ(r.Dones.size(), 2u);
    r.Client.Abort();
}

INSTANTIATE_TEST_SUITE_P(Orders, FtpCliOrderTest, testing::ValuesIn(OrderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FtpCliFakeServerTest, ControlDroppedAfterUserEndsTheLoginWithAnError) {
    // The server welcomes the client, reads only the USER line and then drops the connection, so
    // the login is cut off while it waits for a reply.
    TFakeServer server([](SOCKET s, int) {
        SendAll(s, "220 fake\r\n");
        ReadCommand(s);
        shutdown(s, SD_BOTH);
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    // The dropped control connection ends the login with 421. The client must be disconnected
    // afterwards and give exactly one end notice.
    EXPECT_EQ(r.Run([&] { r.Client.ConnectLogin(); }, 1000), 421);
    EXPECT_FALSE(r.Client.Connected());
    EXPECT_EQ(r.Dones.size(), 1u);
}

TEST_F(FtpCliFakeServerTest, ControlDroppedDuringTheTransferEndsItWithAnError) {
    TFakeServer server([](SOCKET s, int) {
        // The control connection is shut down while the data connection stays open for another 2
        // s. The end of the request must therefore come from the loss of the control connection,
        // not from the data connection closing.
        PlayPassiveFtp(s, [&](const std::string&, TDataListener& listener) {
            SendAll(s, "150 here\r\n");
            const SOCKET d = accept(listener.Socket, nullptr, nullptr);
            SendAll(d, "some");
            shutdown(s, SD_BOTH);
            Sleep(2000);
            closesocket(d);
            // Returning false ends PlayFtp, since the control connection is already gone.
            return false;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    EXPECT_EQ(r.Run([&] { r.Client.Retrieve(); }, 1000), 421);
    // The state is compared as int, so a failure prints a number.
    EXPECT_EQ(int(r.Client.State()), int(fsReady));
    // The local file is closed: nothing else could open it while the client held it.
    const HANDLE file = CreateFileA(r.Client.LocalFileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

TEST_F(FtpCliFakeServerTest, EmptyHostNameEndsTheRequest) {
    TFtpRecorder r;
    Use(r, "21", true);
    // With no host name, connecting fails before anything is dialled.
    r.Client.HostName = "";
    // The Winsock error code itself is the request's result, and LastReply wraps it in a 500 line
    // that keeps the code.
    EXPECT_EQ(r.Run([&] { r.Client.ConnectLogin(); }, 2000), 10022);
    EXPECT_EQ(r.Client.State(), fsReady);
    EXPECT_EQ(r.Client.LastReply(), "500 Invalid argument (Winsock error #10022)");
}

// The time-out is for a transfer that stalls: one whose data keeps coming goes on past it.
TEST_F(FtpCliFakeServerTest, DataFlowingMovesTheWaitsDeadlineOn) {
    const std::string data = FtpPattern(0, 8000);
    TFakeServer server([&](SOCKET s, int) {
        PlayPassiveFtp(s, [&](const std::string&, TDataListener& listener) {
            SendAll(s, "150 here\r\n");
            const SOCKET d = accept(listener.Socket, nullptr, nullptr);
            // Sends eight blocks of 1000 bytes, 250 ms apart. The transfer lasts about two seconds
            // in all, so with Timeout = 1 it can only finish if each block that arrives moves the
            // deadline on.
            for (size_t at = 0; at < data.size(); at += 1000) {
                SendAll(d, data.substr(at, 1000));
                Sleep(250);
            }
            closesocket(d);
            SendAll(s, "226 done\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    r.Client.Timeout = 1;
    ASSERT_TRUE(r.Client.Synchronize([&] { r.Client.ConnectLogin(); }));
    // Synchronize returns false when the request fails, and ErrorMessage then says why.
    EXPECT_TRUE(r.Client.Synchronize([&] { r.Client.Retrieve(); })) << r.Client.ErrorMessage();
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == data);
    r.Client.Abort();
}

// The end of an aborted request, still on its way, is not the end of the one started next.
TEST_F(FtpCliFakeServerTest, ARequestStartedRightAfterAbortHearsOnlyItsOwnEnd) {
    TFakeServer server([](SOCKET s, int index) {
        // The first connection only swallows what it is sent and never sends a welcome, so the
        // first login stays pending until Abort. The second connection logs in and ends the
        // session at any later command.
        if (index == 0) return (void)ReceiveAll(s);
        PlayFtp(s, [](const std::string&) { return false; });
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    // Started without Run, so the test does not wait: Abort cuts this login off while it is still
    // waiting for the welcome.
    r.Client.ConnectLogin();
    r.Client.Abort();
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    PumpFor(200);
    // Exactly one end notice, and it is the second login's 230. The aborted login's end must never
    // be reported in its place.
    ASSERT_EQ(r.Dones.size(), 1u);
    EXPECT_EQ(r.Dones[0].Kind, ftpConnectLogin);
    EXPECT_EQ(r.Dones[0].ReplyCode, 230);
    r.Client.Abort();
}

TEST_F(FtpCliFakeServerTest, MalformedPassiveReplyEndsTheRequestWithAnError) {
    TFakeServer server([](SOCKET s, int) {
        PlayFtp(s, [&](const std::string& cmd) {
            if (cmd != "PASV") return false;
            // The port bytes x and y are not numbers, so converting the reply fails.
            SendAll(s, "227 Entering Passive Mode (127,0,0,1,x,y)\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    // The failed conversion ends the request with 550, and its message names EConvertError. RETR
    // is never sent, so PASV stays the last command, and nothing reaches OnBgException.
    EXPECT_EQ(r.Run([&] { r.Client.Retrieve(); }, 2000), 550);
    EXPECT_EQ(r.Client.ReplyCode(), 550);
    EXPECT_NE(r.Client.ErrorMessage().find("EConvertError"), std::string::npos);
    EXPECT_EQ(r.Commands.back(), "PASV");
    EXPECT_EQ(int(r.Client.State()), int(fsReady));
    EXPECT_EQ(exceptions_, "");
}

TEST_F(FtpCliFakeServerTest, ActiveModeRefusesAStrangerAndTakesTheServer) {
    const std::string data = FtpPattern(0, 100000);
    TFakeServer server([&](SOCKET s, int) {
        int port = 0;
        PlayFtp(s, [&](const std::string& cmd) {
            if (cmd.rfind("PORT ", 0) == 0) {
                int h[6] = {};
                sscanf(cmd.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &h[4],
                       &h[5]);
                // The last two numbers of PORT give the port, high byte first. For example, "PORT
                // 127,0,0,1,195,80" gives 195 * 256 + 80 = 50000.
                port = h[4] * 256 + h[5];
                SendAll(s, "200 ok\r\n");
                return true;
            }
            SendAll(s, "150 here\r\n");
            // Another host reaches the announced port first.
            const SOCKET stranger = ConnectFrom("127.0.0.2", port);
            SendAll(stranger, "EVIL BYTES");
            // The pause gives the client time to deal with the stranger before the real server
            // connects.
            Sleep(300);
            const SOCKET d = ConnectFrom("127.0.0.1", port);
            SendAll(d, data);
            closesocket(d);
            closesocket(stranger);
            SendAll(s, "226 done\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), false);
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    EXPECT_EQ(r.Run([&] { r.Client.Retrieve(); }), 0);
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == data);
    r.Client.Abort();
}

// Answers PORT and reads the port it names.
bool AnswerPort(SOCKET s, const std::string& cmd, int& port) {
    // Returns false for every other command, so the caller goes on to handle the transfer itself.
    if (cmd.rfind("PORT ", 0) != 0) return false;
    int h[6] = {};
    sscanf(cmd.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &h[4], &h[5]);
    port = h[4] * 256 + h[5];
    SendAll(s, "200 ok\r\n");
    return true;
}

struct TProxyCase {
    const char* Name;
    const char* Port;
    const char* User;
};
const TProxyCase ProxyCases[] = {
    {"DefaultPortLeftOut", "ftp", "USER u@127.0.0.5"},
    {"Port21LeftOut", "21", "USER u@127.0.0.5"},
    {"OtherPortWritten", "2121", "USER u@127.0.0.5:2121"},
};

class FtpCliProxyTest : public FtpCliFakeServerTest,
                        public testing::WithParamInterface<TProxyCase> {};

// The proxy is dialled in place of the host, learns the host from USER and carries the data
// passively, whatever mode was asked for.
TEST_P(FtpCliProxyTest, LoginNamesTheHostAndTheDataGoesPassively) {
    const std::string data = FtpPattern(0, 50000);
    TFakeServer proxy([&](SOCKET s, int) {
        PlayPassiveFtp(s, [&](const std::string& cmd, TDataListener& listener) {
            // CWD gets 250 so that the change to HostDirName succeeds. Every other command that
            // reaches here is treated as the retrieval.
            if (cmd.rfind("CWD", 0) == 0) {
                SendAll(s, "250 ok\r\n");
                return true;
            }
            SendAll(s, "150 here\r\n");
            const SOCKET d = accept(listener.Socket, nullptr, nullptr);
            SendAll(d, data);
            closesocket(d);
            SendAll(s, "226 done\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, GetParam().Port, false);
    // Only the proxy is dialled; the host is named to it in USER.
    r.Client.HostName = "127.0.0.5"; // named to the proxy, never dialled
    r.Client.HostDirName = "/pub";
    r.Client.SetConnectionType(ftpProxy);
    r.Client.ProxyServer = "127.0.0.1";
    r.Client.ProxyPort = proxy.Port();
    // Active mode is asked for, but with a proxy the client still reports, and uses, passive mode.
    r.Client.SetPassive(false);
    EXPECT_TRUE(r.Client.Passive());
    ASSERT_EQ(r.Run([&] { r.Client.FullRetrieve(); }), 0) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Commands[0], GetParam().User);
    // There is no PASS in the list because the fake answers USER with 230. QUIT comes last because
    // FullRetrieve also logs out.
    const std::vector<std::string> verbs = {"USER", "CWD", "TYPE", "PASV", "RETR", "QUIT"};
    EXPECT_EQ(r.Verbs(), verbs);
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == data);
    EXPECT_EQ(r.Client.ReplyCode(), 226);
}

INSTANTIATE_TEST_SUITE_P(Proxy, FtpCliProxyTest, testing::ValuesIn(ProxyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FtpCliFakeServerTest, ConnectionTypeCannotChangeWhileConnected) {
    // Answers true to every later command without replying, so the session stays open as long as
    // the client keeps it.
    TFakeServer server([](SOCKET s, int) { PlayFtp(s, [](const std::string&) { return true; }); });
    TFtpRecorder r;
    Use(r, server.Port(), false);
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    std::string reported;
    r.Client.OnError = [&](TCustomFtpCli*, std::string& msg) { reported = msg; };
    // A change of connection type while connected is refused through OnError. It leaves the direct
    // type, and the mode that was set, untouched.
    r.Client.SetConnectionType(ftpSocks5);
    EXPECT_EQ(reported, "FTP component connected");
    EXPECT_EQ(r.Client.ConnectionType(), ftpDirect);
    EXPECT_FALSE(r.Client.Passive());
    r.Client.Abort();
}

// A listing sent in three pieces, each cutting a line, shown by lines (a line cut between
// two reads arrives whole) or as the blocks read.
TEST_F(FtpCliFakeServerTest, DisplayedListingArrivesByLinesOrAsBlocks) {
    // The three pieces cut the listing at "line t|wo\r|\n". Lines mode joins the parts across
    // reads and drops the empty line. Blocks mode hands on each read exactly as it came.
    const struct {
        const char* Name;
        TCustomFtpCli::TDisplayFileMode Mode;
        std::vector<std::string> Shown;
    } rows[] = {
        {"lines", TCustomFtpCli::dfmLines, {"line one", "line two", "last line without an end"}},
        {"blocks",
         TCustomFtpCli::dfmBlocks,
         {"line one\r\n\r\nline t", "wo\r", "\nlast line without an end"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TFakeServer server([](SOCKET s, int) {
            PlayPassiveFtp(s, [&](const std::string&, TDataListener& listener) {
                SendAll(s, "150 here\r\n");
                const SOCKET d = accept(listener.Socket, nullptr, nullptr);
                SendAll(d, "line one\r\n\r\nline t");
                // The 300 ms gaps make each piece arrive as a read of its own, which the expected
                // blocks rely on.
                Sleep(300);
                SendAll(d, "wo\r");
                Sleep(300);
                SendAll(d, "\nlast line without an end");
                closesocket(d);
                SendAll(s, "226 done\r\n");
                return true;
            });
        });
        TFtpRecorder r;
        Use(r, server.Port(), true);
        r.Client.DisplayFileFlag = true;
        r.Client.DisplayFileMode = row.Mode;
        // With both names empty, LIST goes out with no argument and nothing is written locally;
        // the listing reaches only OnDisplayFile.
        r.Client.LocalFileName = "";
        r.Client.HostFileName = "";
        std::vector<std::string> shown;
        r.Client.OnDisplayFile = [&](TCustomFtpCli*, std::string& text) { shown.push_back(text); };
        ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
        ASSERT_EQ(r.Run([&] { r.Client.ListDir(); }), 0) << r.Client.ErrorMessage();
        EXPECT_EQ(shown, row.Shown);
        EXPECT_EQ(r.Commands.back(), "LIST");
        r.Client.Abort();
    }
}

struct TUploadOrderCase {
    const char* Name;
    bool ReplyFirst; // 150 before the server connects
};
const TUploadOrderCase UploadOrderCases[] = {{"ReplyBeforeConnection", true},
                                             {"ConnectionBeforeReply", false}};

class FtpCliUploadOrderTest : public FtpCliFakeServerTest,
                              public testing::WithParamInterface<TUploadOrderCase> {};

// Active mode: nothing is sent before the server has both accepted STOR and connected.
TEST_P(FtpCliUploadOrderTest, SendingStartsAfterBothReplyAndConnection) {
    const std::string data = FtpPattern(0, 100000);
    std::string received;
    TFakeServer server([&](SOCKET s, int) {
        int port = 0;
        PlayFtp(s, [&](const std::string& cmd) {
            if (AnswerPort(s, cmd, port)) return true;
            SOCKET d = INVALID_SOCKET;
            // With ReplyFirst, 150 goes out before the server connects. Otherwise the server
            // connects first and holds the reply back while it checks for data.
            if (GetParam().ReplyFirst) SendAll(s, "150 go\r\n");
            d = ConnectFrom("127.0.0.1", port);
            if (!GetParam().ReplyFirst) {
                // Bytes sent before the reply would be here now.
                Sleep(300);
                u_long waiting = 0;
                // FIONREAD gives how many bytes are waiting unread. Any at all means the client
                // sent before the 150, and the "early bytes" prefix then makes the comparison
                // below fail.
                ioctlsocket(d, FIONREAD, &waiting);
                if (waiting != 0) received = "early bytes";
                SendAll(s, "150 go\r\n");
            }
            received += ReceiveAll(d);
            closesocket(d);
            SendAll(s, "226 stored\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), false);
    WriteWholeFile(r.Client.LocalFileName, data);
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    ASSERT_EQ(r.Run([&] { r.Client.Store(); }), 0) << r.Client.ErrorMessage();
    EXPECT_TRUE(received == data) << received.size();
    // The byte count the client reports must equal the file size exactly.
    EXPECT_EQ(r.Client.TransferCount(), int64_t(data.size()));
    r.Client.Abort();
}

INSTANTIATE_TEST_SUITE_P(Orders, FtpCliUploadOrderTest, testing::ValuesIn(UploadOrderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// With no local file named, a stream of the caller's takes the received data from the local
// offset, or gives the data to send.
TEST_F(FtpCliFakeServerTest, ACallersStreamStandsInForTheLocalFile) {
    const std::string data = FtpPattern(0, 50000);
    std::string received;
    TFakeServer server([&](SOCKET s, int) {
        // The same handler serves both requests: for RETR it sends data, and for any other command
        // (STOR here) it receives.
        PlayPassiveFtp(s, [&](const std::string& cmd, TDataListener& listener) {
            SendAll(s, "150 here\r\n");
            const SOCKET d = accept(listener.Socket, nullptr, nullptr);
            if (cmd.rfind("RETR", 0) == 0)
                SendAll(d, data);
            else
                received = ReceiveAll(d);
            closesocket(d);
            SendAll(s, "226 done\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    r.Client.LocalFileName = "";
    TMemoryStream stream;
    // "kept" fills the stream's first four bytes. LocalOffset = 4 makes the retrieved data land
    // after them, so the stream ends up as "kept" followed by data.
    stream.WriteBuffer("kept", 4);
    r.Client.SetLocalStream(&stream);
    r.Client.LocalOffset = 4;
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    ASSERT_EQ(r.Run([&] { r.Client.Retrieve(); }), 0) << r.Client.ErrorMessage();
    EXPECT_TRUE(stream.DataString() == "kept" + data) << stream.Size();

    // Without a restart offset the stream is sent from where the caller put it.
    stream.SetPosition(4);
    ASSERT_EQ(r.Run([&] { r.Client.Store(); }), 0) << r.Client.ErrorMessage();
    EXPECT_TRUE(received == data) << received.size();
    r.Client.Abort();
}

// A server that drops the upload's connection and still answers 226 has a cut file.
TEST_F(FtpCliFakeServerTest, UploadConnectionDroppedByTheServerIsNoSuccess) {
    TFakeServer server([](SOCKET s, int) {
        PlayPassiveFtp(s, [&](const std::string&, TDataListener& listener) {
            // The data connection is accepted before 150 is sent, and the server stops after
            // reading part of the file.
            const SOCKET d = accept(listener.Socket, nullptr, nullptr);
            SendAll(s, "150 go\r\n");
            ReceiveAll(d, 10000);
            closesocket(d);
            SendAll(s, "226 stored\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    Use(r, server.Port(), true);
    // Two million bytes cannot all leave before the server closes, so the upload really is cut
    // short.
    WriteWholeFile(r.Client.LocalFileName, FtpPattern(0, 2000000));
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    // Even though the server says 226, the client ends the store with 426, because its local file
    // was not sent to the end.
    EXPECT_EQ(r.Run([&] { r.Client.Store(); }), 426);
    EXPECT_EQ(r.Client.State(), fsReady);
    EXPECT_EQ(r.Client.ErrorMessage(), "426 Upload ended before the end of the local file");
    r.Client.Abort();
}

// A SOCKS 4A server and FTP server in one: each connection first hears a 4A request, which
// it grants, then the first one plays FTP and the second carries the file.
TEST_F(FtpCliFakeServerTest, Socks4ANamesTheServerForBothConnections) {
    const std::string data = FtpPattern(0, 40000);
    std::mutex lock;
    std::vector<std::string> requests;
    // The data connection's thread sets this once all the data is out. The control thread waits on
    // it before sending 226, so the file is whole when the request ends.
    std::atomic<bool> sent{false};
    TFakeServer server([&](SOCKET s, int index) {
        std::string request;
        char c;
        // The first 8 bytes are the fixed header, whose port and address may hold zeros, so zeros
        // are counted only after it. The first NUL after the header ends the user id and the
        // second ends the host name.
        for (int zeros = 0; zeros < 2 && recv(s, &c, 1, 0) == 1;) {
            request += c;
            if (c == '\0' && request.size() > 8) ++zeros;
        }
        {
            // The two connections run in threads of their own, so the requests they record are
            // guarded by the mutex.
            const std::lock_guard<std::mutex> guard(lock);
            requests.push_back(request);
        }
        // This is the 8-byte grant, after which the connection carries the traffic that was asked
        // for.
        SendAll(s, std::string("\0\x5A\0\0\0\0\0\0", 8));
        if (index == 1) {
            SendAll(s, data);
            sent = true;
            return;
        }
        PlayFtp(s, [&](const std::string& cmd) {
            if (cmd == "PASV") {
                SendAll(s, "227 Entering Passive Mode (10,1,2,3,10,20)\r\n");
                return true;
            }
            SendAll(s, "150 here\r\n");
            while (!sent)
                Sleep(10);
            SendAll(s, "226 done\r\n");
            return true;
        });
    });
    TFtpRecorder r;
    // Port 2100 is what the first SOCKS request asks for, and it appears there as the bytes 0x08
    // 0x34.
    Use(r, "2100", false);
    r.Client.SetConnectionType(ftpSocks4A);
    r.Client.SocksServer = "127.0.0.1";
    r.Client.SocksPort = server.Port();
    r.Client.SocksUserCode = "socksuser";
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0) << r.Client.ErrorMessage();
    ASSERT_EQ(r.Run([&] { r.Client.Retrieve(); }), 0) << r.Client.ErrorMessage();
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == data);
    const std::string zero(1, '\0');
    const std::string head("\x04\x01", 2);
    const std::string tail = zero + zero + zero + "\x01" + "socksuser" + zero + "127.0.0.1" + zero;
    // Port 2100 for the control connection, 10 * 256 + 20 from the 227 reply for the data.
    const std::vector<std::string> expected = {head + "\x08\x34" + tail, head + "\x0A\x14" + tail};
    EXPECT_EQ(requests, expected);
    r.Client.Abort();
}

TEST_F(FtpCliFakeServerTest, MisuseRaisesFtpException) {
    TFtpClient client;
    // A command sent without a connection is raised as FtpException instead of being queued.
    EXPECT_THROW(client.User(), FtpException); // not connected
    client.UserName = "";
    std::string reported;
    client.OnError = [&](TCustomFtpCli*, std::string& msg) { reported = msg; };
    // With OnError set, Cwd reports the problem through it instead of raising.
    client.Cwd();
    EXPECT_EQ(reported, "HostDirName emtpy");
}

} // namespace

namespace {

TEST(FtpClientWaitTest, SynchronizeWaitsForTheEndAndTimesOut) {
    TFakeServer server([](SOCKET s, int index) {
        // The first connection logs in and ends the session at any later command. The second waits
        // 2.5 s without a welcome, longer than the wait allowed below.
        if (index == 0) return PlayFtp(s, [](const std::string&) { return false; });
        // The second connection never hears a welcome.
        Sleep(2500);
    });
    TFtpClient client;
    client.HostName = "127.0.0.1";
    client.Port = server.Port();
    client.UserName = "u";
    client.PassWord = "p";
    EXPECT_TRUE(client.Synchronize([&] { client.ConnectLogin(); }));
    EXPECT_EQ(client.ReplyCode(), 230);
    client.Abort();

    client.Timeout = 1;
    // With Timeout = 1 the wait gives up: Synchronize returns false, the error is "426 Timeout"
    // and the client is back in fsReady.
    EXPECT_FALSE(client.Synchronize([&] { client.ConnectLogin(); }));
    EXPECT_EQ(client.ErrorMessage(), "426 Timeout");
    EXPECT_EQ(client.ReplyCode(), 426);
    EXPECT_EQ(client.State(), fsReady);
}

} // namespace

namespace {

struct TMisuseCase {
    const char* Name;
    bool WithOnError;
};
// The same misuse is tried once with OnError set and once without, in which case it is raised and
// caught through OnBgException.
const TMisuseCase MisuseCases[] = {{"ReportedThroughOnError", true}, {"Raised", false}};

class FtpCliMisuseTest : public testing::TestWithParam<TMisuseCase> {};

TEST_P(FtpCliMisuseTest, AStepThatCannotRunEndsItsSequence) {
    TFakeServer server([](SOCKET s, int) { PlayFtp(s, [](const std::string&) { return true; }); });
    TFtpRecorder r;
    r.Client.HostName = "127.0.0.1";
    r.Client.Port = server.Port();
    std::string reported;
    if (GetParam().WithOnError)
        r.Client.OnError = [&](TCustomFtpCli*, std::string& msg) { reported = msg; };
    r.Client.OnBgException = [&](TCustomFtpCli*, const std::exception& e, bool&) {
        reported = e.what();
    };
    // UserName is never set, so the login step cannot run. The sequence ends with 500 and the
    // message "UserName emtpy" whichever way it was reported.
    EXPECT_EQ(r.Run([&] { r.Client.ConnectLogin(); }, 2000), 500);
    EXPECT_EQ(reported, "UserName emtpy");
    EXPECT_EQ(r.Client.State(), fsReady);
    r.Client.Abort();
}

INSTANTIATE_TEST_SUITE_P(Misuse, FtpCliMisuseTest, testing::ValuesIn(MisuseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Transfers that come and go hold no receive block of their own: freed one by one, such
// blocks left the heap keeping their pages once what stays took their place between them.
TEST(FtpDataChannelTest, ChannelsShareOneReceiveBlock) {
    // The heap taken by eight more channels, as HeapBytesOfMore reports it, must be below one
    // FtpDataBlock, which would not hold if each channel kept a block of its own.
    EXPECT_LT(HeapBytesOfMore<TFtpDataChannel>(8), size_t(FtpDataBlock));
}

} // namespace
