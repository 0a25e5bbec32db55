// The HTTP client against the harness's nginx and tinyproxy on loopback.
#include "transport/HttpProt.h"

#include "tests/support/FullStream.h"
#include "tests/support/ServerEnv.h"
#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The byte at offset i of the generated files: not periodic in any block size.
char PatternByte(int64_t i) {
    // Multiplies in 64 bits and keeps bits 13 and up, cut down to one char, so offset 0 gives 0
    // and every test can recompute any byte from its offset alone.
    return static_cast<char>((i * 2654435761u) >> 13);
}

// Each test gets a fresh fixture: SetUp reads the harness settings and writes the shared redirect
// target, WriteFile and WriteLargeFile record every file they make, and TearDown deletes those
// files again.
class HttpCliTest : public testing::Test {
  protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test before its body runs, so no test ever sees an empty root.
        root_ = ServerEnv("BDM_NGINX_ROOT");
        ASSERT_FALSE(root_.empty()) << "run through the server harness";
        port_ = ServerEnv("BDM_NGINX_PORT");
        // Written for every test because the redirect, range, login and proxy tests all end at
        // this file and expect exactly "TARGET".
        WriteFile("redir-target.bin", "TARGET");
    }
    void TearDown() override {
        // Only files this test recorded are removed; the access log and anything else in the root
        // are left alone.
        for (const std::string& name : created_)
            std::remove((root_ + "\\" + name).c_str());
    }

    void WriteFile(const std::string& name, const std::string& content) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any request can read the file.
        std::ofstream(root_ + "\\" + name, std::ios::binary) << content;
        created_.push_back(name);
    }
    // A file of size bytes: the pattern, or zeros written as a sparse file when sparse.
    void WriteLargeFile(const std::string& name, int64_t size, bool sparse) {
        const std::string path = root_ + "\\" + name;
        // Recorded before writing, so a partly written file is still removed in TearDown.
        created_.push_back(name);
        if (sparse) {
            std::ofstream file(path, std::ios::binary);
            // Seeking to size-1 and writing one zero byte gives the file its full length; bytes
            // never written read back as zeros.
            file.seekp(size - 1);
            file.put('\0');
            return;
        }
        std::ofstream file(path, std::ios::binary);
        std::string block(1 << 20, '\0');
        // The buffer is refilled for each 1 MiB step with PatternByte(at+i), so the file equals
        // PatternByte over every offset; the last write is cut to size-at, and 100 MiB is exactly
        // 100 full blocks.
        for (int64_t at = 0; at < size; at += static_cast<int64_t>(block.size())) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = PatternByte(at + int64_t(i));
            file.write(block.data(), static_cast<std::streamsize>(
                                         std::min<int64_t>(int64_t(block.size()), size - at)));
        }
    }
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + port_ + path;
    }
    // Tests read only the last lines, taking them to be their own requests, since the log is
    // appended across tests.
    std::vector<std::string> AccessLog() const {
        std::ifstream log(ServerEnv("BDM_NGINX_ACCESS_LOG"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    // Runs one request; returns its error and counts OnRequestDone.
    int Run(THttpCli& client, const std::string& url, int* doneCount = nullptr,
            DWORD settleMs = 50) {
        // error starts at -1 so a request that never reports back does not look like success.
        int done = 0, error = -1;
        client.URL = url;
        // The handler captures done and error by reference, so it is cleared before returning;
        // otherwise a late call would write to locals of a finished Run.
        client.OnRequestDone = [&](THttpCli*, THttpRequest, uint16_t e) {
            ++done;
            error = e;
        };
        client.BeginGet();
        // A request that never finishes fails the test after 60 s, but Run still returns so the
        // caller's checks can report more.
        EXPECT_TRUE(PumpUntil([&] { return done > 0; }, 60000)) << url;
        // Long enough for a second OnRequestDone to show.
        if (settleMs) PumpFor(settleMs);
        // doneCount lets a test check that OnRequestDone fired exactly once, which the settle wait
        // makes visible.
        if (doneCount) *doneCount = done;
        client.OnRequestDone = nullptr;
        return error;
    }

    std::string root_, port_;
    std::vector<std::string> created_;
};

TEST_F(HttpCliTest, SmallFileByteIdentical) {
    std::string content(1 << 20, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = PatternByte(int64_t(i));
    WriteFile("one.bin", content);
    THttpCli client;
    TMemoryStream body;
    client.BodyStream = &body;
    EXPECT_EQ(Run(client, Url("/one.bin")), 0);
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(client.ReplyLength(), int64_t(content.size()));
    EXPECT_EQ(client.AcceptRanges(), "bytes");
    EXPECT_TRUE(body.DataString() == content);
}

// One full-disk scenario: whether a range is asked for and how many bytes the stream accepts
// before refusing.
struct TFullDiskCase {
    const char* Name;
    int64_t RangeBegin; // -1: no range asked for
    int64_t Room;       // bytes the body stream takes before its disk is full
};
// Room 0 fails on the very first body byte; RangeToTheEnd starts mid-file with a room that is not
// a whole number of 64 KiB blocks.
const TFullDiskCase FullDiskCases[] = {
    {"WholeFile", -1, 100000},
    {"FullAtTheFirstByte", -1, 0},
    {"RangeToTheEnd", 300000, 65537},
};

class HttpCliFullDiskTest : public HttpCliTest,
                            public testing::WithParamInterface<TFullDiskCase> {};

// Both BodyCount and OnDocData must stop at exactly Room bytes; for RangeToTheEnd the stream must
// hold bytes 300000 through 365536 of the file.
TEST_P(HttpCliFullDiskTest, RequestFailsAndCountsOnlyTheBytesWritten) {
    const TFullDiskCase& c = GetParam();
    const int64_t size = 1 << 20;
    std::string content(size, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = PatternByte(int64_t(i));
    WriteFile("full.bin", content);
    THttpCli client;
    TFullStream disk(c.Room);
    client.BodyStream = &disk;
    int64_t handedOn = 0;
    client.OnDocData = [&](THttpCli*, const void*, int len) { handedOn += len; };
    if (c.RangeBegin >= 0) client.SetContentRangeBegin(std::to_string(c.RangeBegin));
    int done = 0;
    EXPECT_EQ(Run(client, Url("/full.bin"), &done), httperrBodyWrite);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(client.BodyCount(), c.Room);
    EXPECT_EQ(handedOn, c.Room);
    const size_t from = c.RangeBegin >= 0 ? size_t(c.RangeBegin) : 0;
    EXPECT_TRUE(disk.DataString() == content.substr(from, size_t(c.Room)));
    // After the write failure the client must be back at hsIdle with no request in flight.
    EXPECT_EQ(client.State(), hsIdle);
}

// The case Name becomes the test name, so results read FullDisk/HttpCliFullDiskTest.WholeFile and
// so on.
INSTANTIATE_TEST_SUITE_P(FullDisk, HttpCliFullDiskTest, testing::ValuesIn(FullDiskCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HttpCliTest, PathWithBlanksAQueryAndAnAmpersandIsFetched) {
    WriteFile("a b.txt", "BLANK");
    THttpCli client;
    TMemoryStream body;
    client.BodyStream = &body;
    // The blank in the path and the & in the query must reach the server so that it still serves
    // the file "a b.txt".
    EXPECT_EQ(Run(client, Url("/a b.txt?x=1&y=2")), 0);
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(body.DataString(), "BLANK");
}

// 100 MiB with no BodyStream: every byte arrives only through OnDocData and is checked against
// PatternByte as it comes, so nothing is held in memory.
TEST_F(HttpCliTest, LargeFileByteIdentical) {
    const int64_t size = 100LL << 20;
    WriteLargeFile("hundred.bin", size, false);
    THttpCli client;
    int64_t at = 0, firstWrong = -1;
    client.OnDocData = [&](THttpCli*, const void* data, int len) {
        const char* bytes = static_cast<const char*>(data);
        // Checking stops at the first wrong byte, so firstWrong keeps its earliest offset.
        for (int i = 0; i < len && firstWrong < 0; ++i)
            if (bytes[i] != PatternByte(at + i)) firstWrong = at + i;
        at += len;
    };
    EXPECT_EQ(Run(client, Url("/hundred.bin")), 0);
    EXPECT_EQ(at, size);
    EXPECT_EQ(firstWrong, -1);
    EXPECT_EQ(client.BodyCount(), size);
}

TEST_F(HttpCliTest, OpenEndedRangeThenNoRange) {
    std::string content(20000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = PatternByte(int64_t(i));
    WriteFile("range.bin", content);
    THttpCli client;
    TMemoryStream body;
    client.BodyStream = &body;
    // Asks for bytes from 5000 to the end: 20000 - 5000 gives a ReplyLength of 15000, and the end
    // reported is 19999.
    client.SetContentRangeBegin("5000");
    EXPECT_EQ(Run(client, Url("/range.bin")), 0);
    EXPECT_EQ(client.ReplyStatus(), 206);
    EXPECT_EQ(client.ContentRangeBegin(), "5000");
    EXPECT_EQ(client.ContentRangeEnd(), "19999");
    EXPECT_EQ(client.ContentRangeTotal(), 20000);
    EXPECT_EQ(client.ReplyLength(), 15000);
    EXPECT_TRUE(body.DataString() == content.substr(5000));

    TMemoryStream whole;
    client.BodyStream = &whole;
    // No range is set for this second request, so a 200 with all 20000 bytes shows that the
    // earlier range did not carry over.
    EXPECT_EQ(Run(client, Url("/range.bin")), 0);
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(whole.Size(), 20000);
    const auto log = AccessLog();
    ASSERT_GE(log.size(), 2u);
    // The second-to-last log line is the ranged request and must show the "bytes=5000-" header it
    // sent.
    EXPECT_NE(log[log.size() - 2].find("\"bytes=5000-\""), std::string::npos)
        << log[log.size() - 2];
    EXPECT_NE(log.back().find(" 200 20000 \"-\""), std::string::npos) << log.back();
}

TEST_F(HttpCliTest, NotFoundIsAStatusNotData) {
    THttpCli client;
    int headerStatus = 0;
    // OnHeaderEnd fires before any body byte, so the status is already known there.
    client.OnHeaderEnd = [&](THttpCli* sender) { headerStatus = sender->ReplyStatus(); };
    // A 404 still completes with error 0; the failure is only in ReplyStatus.
    EXPECT_EQ(Run(client, Url("/missing.bin")), 0);
    EXPECT_EQ(headerStatus, 404) << "the caller knows before any body byte";
    EXPECT_EQ(client.ReplyStatus(), 404);
    EXPECT_EQ(client.ReplyReason(), "Not Found");
}

TEST_F(HttpCliTest, BasicLogin) {
    // The file sits in the auth subfolder, which the server guards with Basic login.
    WriteFile("auth\\secret.txt", "the secret");
    THttpCli client;
    TMemoryStream body;
    client.BodyStream = &body;
    EXPECT_EQ(Run(client, Url("/auth/secret.txt")), 0);
    // Without credentials the request still completes with 0, and the 401 brings its challenge
    // text.
    EXPECT_EQ(client.ReplyStatus(), 401);
    ASSERT_GE(client.AuthChallenges().Count(), 1);
    EXPECT_EQ(client.AuthChallenges()[0], "Basic realm=\"" + ServerEnv("BDM_NGINX_REALM") + "\"");

    TMemoryStream second;
    client.BodyStream = &second;
    client.Username = ServerEnv("BDM_NGINX_USER");
    client.Password = ServerEnv("BDM_NGINX_PASSWORD");
    // The same client object, now given credentials, is expected to log in on this request.
    EXPECT_EQ(Run(client, Url("/auth/secret.txt")), 0);
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(second.DataString(), "the secret");
}

TEST_F(HttpCliTest, RedirectsEndAtTheTarget) {
    struct Row {
        const char* name;
        std::string path;
        bool bodyless; // the 302 says "Content-Length: 0"
    };
    const Row rows[] = {{"relative Location", "/r/relative", false},
                        {"absolute Location with the port", "/r/absolute", false},
                        {"Location without a body", "/r/empty/redir-target.bin", true}};
    // Each row uses a new client so the counts and the bodyless flag start at zero.
    for (const Row& row : rows) {
        THttpCli client;
        TMemoryStream body;
        client.BodyStream = &body;
        int locationChanges = 0;
        bool bodyless = false;
        // Runs at the redirect, while the reply header lines are still those of the 302, so a
        // "Content-Length: 0" seen here belongs to it.
        client.OnLocationChange = [&](THttpCli* sender) {
            ++locationChanges;
            for (int i = 0; i < sender->ReplyHeaderLines().Count(); ++i)
                bodyless = bodyless || sender->ReplyHeaderLines()[i] == "Content-Length: 0";
        };
        int done = 0;
        EXPECT_EQ(Run(client, Url(row.path), &done), 0) << row.name;
        // Exactly one OnRequestDone and one OnLocationChange: the redirect is followed inside one
        // request.
        EXPECT_EQ(done, 1) << row.name;
        EXPECT_EQ(locationChanges, 1) << row.name;
        EXPECT_EQ(client.ReplyStatus(), 200) << row.name;
        EXPECT_EQ(body.DataString(), "TARGET") << row.name << ": no byte of the 302 page";
        EXPECT_EQ(client.EffectiveUrl(), Url("/redir-target.bin")) << row.name;
        EXPECT_EQ(bodyless, row.bodyless) << row.name;
    }
}

TEST_F(HttpCliTest, RedirectKeepsTheRequestedRange) {
    THttpCli client;
    TMemoryStream body;
    client.BodyStream = &body;
    // The range must survive the redirect: from offset 2 of "TARGET" the body is "RGET".
    client.SetContentRangeBegin("2");
    EXPECT_EQ(Run(client, Url("/r/absolute")), 0);
    EXPECT_EQ(client.ReplyStatus(), 206);
    EXPECT_EQ(body.DataString(), "RGET");
}

TEST_F(HttpCliTest, RedirectLoopEnds) {
    THttpCli client;
    int done = 0;
    // The client must stop following at its own limit, report httperrTooManyRedirects once and
    // return to hsIdle.
    EXPECT_EQ(Run(client, Url("/r/loop"), &done), httperrTooManyRedirects);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(client.State(), hsIdle);
}

TEST_F(HttpCliTest, LocationNamingTheRequestedUrlIsNotFollowed) {
    THttpCli client;
    int done = 0;
    // A Location equal to the URL just requested is not followed; the 302 itself becomes the reply
    // with error 0.
    EXPECT_EQ(Run(client, Url("/r/self"), &done), 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(client.ReplyStatus(), 302);
    EXPECT_EQ(client.EffectiveUrl(), Url("/r/self"));
}

TEST_F(HttpCliTest, LoginStaysWithItsHost) {
    THttpCli client;
    TMemoryStream body;
    client.BodyStream = &body;
    client.Username = "user";
    client.Password = "secret";
    EXPECT_EQ(Run(client, Url("/r/tohost2")), 0);
    EXPECT_EQ(body.DataString(), "TARGET");
    EXPECT_EQ(client.EffectiveUrl(), Url("/redir-target.bin", "127.0.0.2"));
    const auto log = AccessLog();
    ASSERT_GE(log.size(), 2u);
    const std::string& first = log[log.size() - 2];
    const std::string& second = log.back();
    EXPECT_NE(first.find("/r/tohost2"), std::string::npos) << first;
    // The first request, to the host the login was given for, must carry this Basic credential.
    EXPECT_NE(first.find("\"Basic dXNlcjpzZWNyZXQ=\""), std::string::npos) << first;
    EXPECT_NE(second.find("\"127.0.0.2\""), std::string::npos) << second;
    // On the other host the header field that held the credential on the first line must be "-".
    EXPECT_NE(second.find("\"-\" \"-\" \"127.0.0.2\""), std::string::npos)
        << "no Authorization to the other host: " << second;
}

TEST_F(HttpCliTest, ThroughTheProxyWithItsLogin) {
    THttpCli client;
    TMemoryStream body;
    client.BodyStream = &body;
    client.Proxy = "127.0.0.1";
    client.ProxyPort = ServerEnv("BDM_TINYPROXY_PORT");
    // Without proxy credentials the proxy itself answers 407, and the request completes with 0.
    EXPECT_EQ(Run(client, Url("/redir-target.bin")), 0);
    EXPECT_EQ(client.ReplyStatus(), 407);

    TMemoryStream second;
    client.BodyStream = &second;
    client.ProxyUsername = ServerEnv("BDM_TINYPROXY_USER");
    client.ProxyPassword = ServerEnv("BDM_TINYPROXY_PASSWORD");
    EXPECT_EQ(Run(client, Url("/redir-target.bin")), 0);
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(second.DataString(), "TARGET");
    std::ifstream log(ServerEnv("BDM_TINYPROXY_LOG"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The proxy log must show the full URL in the request line, as a request sent through a proxy.
    EXPECT_NE(text.find("GET " + Url("/redir-target.bin") + " HTTP/1.0"), std::string::npos)
        << text;

    // A redirect goes on through the proxy named with its own port.
    TMemoryStream third;
    client.BodyStream = &third;
    // The port written in Proxy names the proxy here rather than ProxyPort, and the relative
    // redirect must also go through it.
    client.Proxy = "127.0.0.1:" + ServerEnv("BDM_TINYPROXY_PORT");
    client.ProxyPort = "80";
    EXPECT_EQ(Run(client, Url("/r/relative")), 0);
    EXPECT_EQ(client.ReplyStatus(), 200);
    EXPECT_EQ(third.DataString(), "TARGET");
}

// Message-only windows are listed for every process of the session; count only ours, since
// other test programs run at the same time.
int MessageWindows() {
    int count = 0;
    // FindWindowExA with HWND_MESSAGE walks the message-only windows of class TMessageWindow; each
    // window is counted when its owning process is this one, the comparison adding 1.
    for (HWND w = nullptr; (w = FindWindowExA(HWND_MESSAGE, w, "TMessageWindow", nullptr));) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        count += process == GetCurrentProcessId();
    }
    return count;
}

TEST_F(HttpCliTest, ManySequentialRequestsLeaveNothingBehind) {
    WriteFile("small.txt", "small");
    const int windowsBefore = MessageWindows();
    DWORD handlesBefore = 0, handlesAfter = 0;
    {
        THttpCli client;
        // One request before the baseline, so handles the client creates on its first use are
        // already counted in handlesBefore.
        Run(client, Url("/small.txt"));
        GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);
        int failures = 0;
        for (int i = 0; i < 200; ++i) {
            TMemoryStream body;
            client.BodyStream = &body;
            failures +=
                Run(client, Url("/small.txt"), nullptr, 0) != 0 || body.DataString() != "small";
        }
        EXPECT_EQ(failures, 0);
        GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
        // Between requests the client must hold no open socket.
        EXPECT_EQ(client.Socket().HSocket(), TCustomWSocket::NoSocket);
        // While the client lives it owns exactly two windows; after its scope ends the count must
        // fall back to windowsBefore.
        EXPECT_EQ(MessageWindows(), windowsBefore + 2) << "the client's window and its socket's";
    }
    EXPECT_LE(handlesAfter, handlesBefore + 5) << "no socket handle left open";
    EXPECT_EQ(MessageWindows(), windowsBefore);
}

TEST_F(HttpCliTest, TwoLargeDownloadsShareTheThread) {
    const int64_t size = 200LL << 20;
    // 200 MiB of zeros, written sparse, so creating the file is quick; only byte counts are
    // checked here, not content.
    WriteLargeFile("big.bin", size, true);
    THttpCli first, second;
    int64_t got[2] = {0, 0};
    // The thread shares out turns, one block read per turn, so turns are what is compared: a turn
    // brings what the system holds for that connection, and its receive buffer grows with use, so
    // of two equal loopback downloads one may bring several times the bytes of the other per turn.
    int turns[2] = {0, 0};
    int endedTurns = -1, otherTurnsWhenFirstEnded = -1;
    int done = 0;
    int errors = 0;
    THttpCli* clients[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        clients[i]->OnDocData = [&got, &turns, i](THttpCli*, const void*, int len) {
            got[i] += len;
            ++turns[i];
        };
        // The first request to finish records both turn counts, which the fairness check compares.
        clients[i]->OnRequestDone = [&, i](THttpCli*, THttpRequest, uint16_t error) {
            if (++done == 1) {
                endedTurns = turns[i];
                otherTurnsWhenFirstEnded = turns[1 - i];
            }
            errors += error != 0;
        };
        clients[i]->URL = Url("/big.bin");
    }
    // A 100 ms timer on the same thread must keep its pace throughout.
    static DWORD lastTick, longestGap;
    lastTick = GetTickCount();
    longestGap = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        const DWORD now = GetTickCount();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    first.BeginGet();
    second.BeginGet();
    EXPECT_TRUE(PumpUntil([&] { return done == 2; }, 90000));
    KillTimer(nullptr, timer);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(got[0], size);
    EXPECT_EQ(got[1], size);
    // When the first download ends the other must have had at least half as many turns, e.g. 1000
    // turns against at least 500.
    EXPECT_GE(otherTurnsWhenFirstEnded, endedTurns / 2) << "the downloads took turns";
    // With 100 ms ticks, a gap over 250 ms means the downloads held the thread too long.
    EXPECT_LE(longestGap, 250u) << "the timer was starved";
}

} // namespace
