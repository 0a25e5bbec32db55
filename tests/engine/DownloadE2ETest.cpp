// The HTTP part downloader and the download controller end to end under Wine: nginx on
// loopback (127.0.0.1, and 127.0.0.2 / 127.0.0.3 as mirrors), fake servers of our own for
// misbehaving ones, real part files, timers and the message loop.
#include "engine/CombineParts.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/HTTPPartDownloader.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/MirrorPing.h"
#include "engine/OptionsKeys.h"
#include "engine/PartJoiner.h"
#include "engine/Registry.h"
#include "engine/ResumePlan.h"
#include "engine/SiteManager.h"
#include "engine/SplitPlan.h"
#include "runtime/FileNames.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "runtime/OSError.h"
#include "runtime/Strings.h"
#include "tests/support/FileTimes.h"
#include "tests/support/FullStream.h"
#include "tests/support/NginxTestEnv.h"
#include "tests/support/ServerEnv.h"
#include "tests/support/TestBytes.h"
#include "tests/transport/NetTestSupport.h"
#include "transport/HttpRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int64_t MiB = 1024 * 1024;

// Bytes that differ at every offset, so a part joined at the wrong place shows.
void WriteTestFile(const std::string& path, int64_t size, uint32_t seed = 1) {
    TFileStream out(path, fmCreate | fmShareDenyWrite);
    std::vector<uint32_t> block(MiB / 4);
    uint32_t x = seed;
    for (int64_t written = 0; written < size;) {
        for (uint32_t& word : block)
            word = x = x * 1664525u + 1013904223u;
        const int64_t n = std::min<int64_t>(MiB, size - written);
        out.WriteBuffer(block.data(), n);
        written += n;
    }
}

bool SameFiles(const std::string& a, const std::string& b) {
    TFileStream x(a, fmOpenRead | fmShareDenyNone), y(b, fmOpenRead | fmShareDenyNone);
    if (x.Size() != y.Size()) return false;
    std::vector<char> bx(MiB), by(MiB);
    for (int64_t n; (n = x.Read(bx.data(), MiB)) > 0;) {
        if (y.Read(by.data(), MiB) != n) return false;
        if (memcmp(bx.data(), by.data(), static_cast<size_t>(n)) != 0) return false;
    }
    return true;
}

std::string ReadText(const std::string& path) {
    try {
        TFileStream in(path, fmOpenRead | fmShareDenyNone);
        std::string text(static_cast<size_t>(in.Size()), '\0');
        in.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
        return text;
    } catch (const EStreamError&) {
        return {};
    }
}

// The access log's lines for one path: remote "GET path HTTP/1.0" status bytes "range"
// "authorization" "host".
struct LogLine {
    int Status = 0;
    int64_t Bytes = 0;
    std::string Range;
    std::string Host;
};

std::vector<LogLine> LogFor(const std::string& path) {
    std::vector<LogLine> lines;
    const std::string text = ReadText(ServerEnv("BDM_NGINX_ACCESS_LOG"));
    const std::string marker = "\"GET " + path + " ";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        LogLine entry;
        size_t p = line.find("\" ") + 2;
        entry.Status = static_cast<int>(StrToIntDef(line.substr(p, 3), 0));
        p = line.find(' ', p) + 1;
        entry.Bytes = StrToIntDef(line.substr(p, line.find(' ', p) - p), 0);
        const size_t r = line.find('"', p) + 1;
        entry.Range = line.substr(r, line.find('"', r) - r);
        const size_t h = line.rfind("\"", line.size() - 2);
        entry.Host = line.substr(h + 1, line.size() - h - 2);
        lines.push_back(entry);
    }
    return lines;
}

// A 206 answer with the header lines given (each ending in CR LF) and Length bytes "x".
std::string PartialReply(const std::string& headers, size_t length) {
    return "HTTP/1.1 206 Partial Content\r\n" + headers +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n" + std::string(length, 'x');
}

// A 206 answer with the bytes from first to last of a file and a Content-Range whose total
// is written as given ("/1000", "/*" or nothing).
std::string RangeReply(const std::string& bytes, int64_t first, int64_t last,
                       const std::string& total) {
    return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
           std::to_string(last) + total +
           "\r\nContent-Length: " + std::to_string(last - first + 1) + "\r\n\r\n" +
           bytes.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
}

// The first byte and the last one (-1: to the end of the file) of a request's
// "Range: bytes=B-E"; -1 and -1 without one.
std::pair<int64_t, int64_t> RangeAsked(const std::string& request) {
    const std::string marker = "\r\nRange: bytes=";
    const size_t at = request.find(marker);
    if (at == std::string::npos) return {-1, -1};
    const size_t begin = at + marker.size();
    const size_t dash = request.find('-', begin);
    const size_t end = request.find("\r\n", dash);
    const std::string last = request.substr(dash + 1, end - dash - 1);
    return {StrToIntDef(request.substr(begin, dash - begin), -1),
            last.empty() ? -1 : StrToIntDef(last, -1)};
}

// The requests a fake server's threads received, in order.
class TReceivedRequests {
  public:
    std::string Receive(SOCKET connection) {
        std::string request = ReceiveRequest(connection);
        std::lock_guard<std::mutex> hold(FLock);
        FRequests.push_back(request);
        return request;
    }
    std::vector<std::string> All() {
        std::lock_guard<std::mutex> hold(FLock);
        return FRequests;
    }
    // The first byte of each request's range, in ascending order.
    std::vector<int64_t> FirstBytes() {
        std::vector<int64_t> firsts;
        for (const std::string& request : All())
            firsts.push_back(RangeAsked(request).first);
        std::sort(firsts.begin(), firsts.end());
        return firsts;
    }

  private:
    std::mutex FLock;
    std::vector<std::string> FRequests;
};

// Pings that never answer: every mirror stays at 9999, so parts spread by load alone
// whatever the order in which real echoes would come back.
class TSilentPinger : public IMirrorPinger {
  public:
    std::unique_ptr<TMirrorPingRequest> StartPing(const std::string&, TPingDone) override {
        return std::make_unique<TMirrorPingRequest>();
    }
};

class DownloadE2E : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(Port.empty()); }
    void TearDown() override {
        Downloader.reset();
        PumpFor(50);
        if (PingsSilenced) SetMirrorPinger(std::move(OldPinger));
    }

    void WithoutPings() {
        OldPinger = SetMirrorPinger(std::make_unique<TSilentPinger>());
        PingsSilenced = true;
    }

    void WriteMirrorList() {
        TFileStream list(Folder + "mirrors.lst", fmCreate | fmShareDenyWrite);
        const std::string text = "a,b,grp,http://127.0.0.2:" + Port + "/\r\n" +
                                 "a,b,grp,http://127.0.0.3:" + Port + "/\r\n";
        list.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }

    const TFileMirror* MirrorOn(const std::string& host) const {
        for (const TFileMirror* mirror : Downloader->FMirrors.FItems)
            if (mirror->FUrl.FHost == host) return mirror;
        return nullptr;
    }

    std::string Url(const std::string& host, const std::string& file) const {
        return "http://" + host + ":" + Port + "/" + file;
    }

    TLocalDownloadinfo& Record(const std::string& url) {
        Info =
            std::make_unique<TLocalDownloadinfo>(std::make_unique<TUrl>(url), Folder + "ABCDEFGH");
        Info->LocalFileName = Folder + "target.bin";
        return *Info;
    }

    TDownloader& Start(int parts, bool tryMirrors = false) {
        Downloader =
            std::make_unique<TDownloader>(Info.get(), parts, tryMirrors, false, true, false);
        Downloader->OnAllPartsDone = [this](TDownloader*) { Done = true; };
        Downloader->OnDownloadError = [this](TDownloader*) { Failed = true; };
        Downloader->StartDownload();
        return *Downloader;
    }

    // Downloads url as a new record in one part until it is done, fails or asks the user for
    // a login (Asked).
    void RunUntilLoginSettles(const std::string& url) {
        Record(url);
        Done = Failed = Asked = false;
        Start(1);
        Downloader->OnAuthenticationRequired = [this](TDownloader*, TPartDownloadSlot*) {
            Asked = true;
        };
        ASSERT_TRUE(RunUntil([&] { return Done || Failed || Asked; }, 20000));
    }

    // Pumps, checking time-outs once a second as the main window does.
    bool RunUntil(const std::function<bool()>& done, DWORD ms) {
        ULONGLONG check = GetTickCount64() + 1000;
        return PumpUntil(
            [&] {
                if (GetTickCount64() >= check && Downloader) {
                    check += 1000;
                    Downloader->CheckSlotsForTimeOut(GetTickCount());
                }
                return done();
            },
            ms);
    }

    // Joins the part files into the target as the combining thread does.
    void JoinParts() {
        const auto files = CreateWindowsJoinFiles();
        const TJoinResult joined =
            TPartJoiner(*files, Info->LocalFileName, Info->TempFileName, Info->FileSize).Join({});
        EXPECT_EQ(joined.Error, TJoinError::None) << joined.FileName;
        EXPECT_EQ(joined.TargetName, Info->LocalFileName);
    }

    int PartFilesLeft() const {
        int count = 0;
        for (TFileSearch s(Info->TempFileName + ".*"); s.Found(); s.Next())
            if (Info->IsPartFileName(s.Current().Name)) ++count;
        return count;
    }

    TNginxTestEnv Env{"bdm_dl_"};
    const std::string& Port = Env.Port;
    const std::string& Root = Env.Root;
    const std::string& Folder = Env.Folder;
    const std::string Root3 = IncludeTrailingBackslash(ServerEnv("BDM_NGINX_ROOT3"));
    std::unique_ptr<IMirrorPinger> OldPinger;
    bool PingsSilenced = false;
    std::unique_ptr<TLocalDownloadinfo> Info;
    std::unique_ptr<TDownloader> Downloader;
    bool Done = false;
    bool Failed = false;
    bool Asked = false;
};

TEST_F(DownloadE2E, FileIn4PartsIsFetchedWithFourRangeRequestsAndJoinsIdentical) {
    WriteTestFile(Root3 + "big64.bin", 64 * MiB);
    Record(Url("127.0.0.3", "big64.bin"));
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 120000));
    ASSERT_TRUE(Done) << Info->Status;
    EXPECT_EQ(Info->FileSize, 64 * MiB);
    EXPECT_EQ(Info->NumOfParts, 4);
    EXPECT_EQ(Downloader->TransferCount(), 64 * MiB);
    Downloader.reset();
    JoinParts();
    EXPECT_TRUE(SameFiles(Root3 + "big64.bin", Info->LocalFileName));
    EXPECT_EQ(PartFilesLeft(), 0);
    const std::vector<LogLine> log = LogFor("/big64.bin");
    ASSERT_EQ(log.size(), 4u);
    int64_t total = 0;
    for (const LogLine& line : log) {
        EXPECT_EQ(line.Status, 206);
        EXPECT_EQ(line.Range.rfind("bytes=", 0), 0u) << line.Range;
        total += line.Bytes;
    }
    EXPECT_LE(total, 64 * MiB + 64 * MiB / 20);
}

TEST_F(DownloadE2E, PausedAt30PercentResumesWithANewControllerFetchingOnlyMissingBytes) {
    WriteTestFile(Root3 + "pause64.bin", 64 * MiB, 7);
    Record(Url("127.0.0.3", "pause64.bin"));
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Failed || Downloader->TransferCount() >= 64 * MiB * 3 / 10; },
                         120000));
    ASSERT_FALSE(Failed) << Info->Status;
    Downloader->Pause();
    ASSERT_TRUE(RunUntil([&] { return Downloader->FSlots.AllPaused(); }, 10000));
    Downloader.reset();
    PumpFor(100);
    int64_t onDisk = 0;
    for (TFileSearch s(Info->TempFileName + ".*"); s.Found(); s.Next())
        if (Info->IsPartFileName(s.Current().Name)) onDisk += s.Current().Size;
    EXPECT_LT(onDisk, 64 * MiB);
    // nginx logs a request when it ends; the paused ones must be in before counting on.
    PumpUntil([&] { return LogFor("/pause64.bin").size() >= size_t(Info->NumOfParts); }, 5000);
    const size_t paused = LogFor("/pause64.bin").size();

    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 120000));
    ASSERT_TRUE(Done) << Info->Status;
    Downloader.reset();
    JoinParts();
    EXPECT_TRUE(SameFiles(Root3 + "pause64.bin", Info->LocalFileName));
    // The new controller asks only for what the part files lack. (What nginx logged for the
    // paused requests also counts the bytes still in the sockets' buffers when they closed:
    // megabytes on a loaded machine, so the whole is no measure of the program.)
    const std::vector<LogLine> log = LogFor("/pause64.bin");
    int64_t resumed = 0;
    for (size_t i = paused; i < log.size(); ++i)
        resumed += log[i].Bytes;
    EXPECT_GE(resumed, 64 * MiB - onDisk);
    EXPECT_LE(resumed, (64 * MiB - onDisk) + (64 * MiB - onDisk) / 20);
}

// A download paused with a fifth of its file, whose file the server then replaces by other
// bytes of the same or another size (new validators, as a deployment gives).
struct ReplacedCase {
    const char* Name;
    int64_t NewSize;
};

const ReplacedCase ReplacedCases[] = {
    {"SameSize", 20 * MiB},
    {"Larger", 20 * MiB + 12345},
    {"Smaller", 20 * MiB - 12345},
};

TEST_F(DownloadE2E, ResumeOnAReplacedFileStartsOverAndJoinsTheNewFileByteForByte) {
    for (const ReplacedCase& c : ReplacedCases) {
        SCOPED_TRACE(c.Name);
        Done = Failed = false;
        const std::string name = std::string("replaced-") + c.Name + ".bin";
        WriteTestFile(Root + name, 20 * MiB, 21);
        BackdateAnHour(Root + name);
        Record(Url("127.0.0.1", name));
        Start(4);
        ASSERT_TRUE(
            RunUntil([&] { return Failed || Downloader->TransferCount() >= 4 * MiB; }, 60000));
        ASSERT_FALSE(Failed) << Info->Status;
        Downloader->Pause();
        ASSERT_TRUE(RunUntil([&] { return Downloader->FSlots.AllPaused(); }, 10000));
        Downloader.reset();
        PumpFor(100);
        ASSERT_GT(PartFilesLeft(), 1);
        ASSERT_TRUE(Info->Version.Known());

        WriteTestFile(Root + name, c.NewSize, 22);
        Start(4);
        ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 60000));
        ASSERT_TRUE(Done) << Info->Status;
        EXPECT_EQ(Info->FileSize, c.NewSize);
        Downloader.reset();
        JoinParts();
        EXPECT_TRUE(SameFiles(Root + name, Info->LocalFileName));
        EXPECT_EQ(PartFilesLeft(), 0);
        DeleteFileA(Info->LocalFileName.c_str());
        Info->DeleteDatFile();
    }
}

// A URL's login against a server that asks for Basic "user:right".
struct UrlLoginCase {
    const char* Name;
    const char* Login; // in the URL
    size_t Requests;
    bool UserAsked;
    bool Done;
};

const UrlLoginCase UrlLoginCases[] = {
    {"RightLoginGoesAfterTheFirst401", "user:right", 2, false, true},
    {"WrongLoginGoesOnceThenTheUserIsAsked", "user:wrong", 2, true, false},
    {"NoLoginAsksTheUserAtOnce", "", 1, true, false},
};

TEST_F(DownloadE2E, UrlLoginGoesOnlyOnceTheHostAskedForOne) {
    const std::string right = "Authorization: Basic " + Base64Encode("user:right");
    for (const UrlLoginCase& c : UrlLoginCases) {
        SCOPED_TRACE(c.Name);
        SiteManager->FAuthInfos.clear();
        TReceivedRequests received;
        TFakeServer guarded([&](SOCKET connection, int) {
            const std::string request = received.Receive(connection);
            if (request.find(right) != std::string::npos)
                SendAll(connection,
                        "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'x'));
            else
                SendAll(connection, "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic "
                                    "realm=\"Files\"\r\nContent-Length: 0\r\n\r\n");
        });
        const std::string login = *c.Login ? std::string(c.Login) + "@" : "";
        ASSERT_NO_FATAL_FAILURE(
            RunUntilLoginSettles("http://" + login + "127.0.0.1:" + guarded.Port() + "/login.bin"));
        PumpFor(300);
        EXPECT_EQ(Asked, c.UserAsked);
        EXPECT_EQ(Done, c.Done) << Info->Status;
        const std::vector<std::string> requests = received.All();
        ASSERT_EQ(requests.size(), c.Requests);
        EXPECT_EQ(requests[0].find("Authorization:"), std::string::npos) << requests[0];
        if (c.Requests > 1) {
            EXPECT_NE(requests[1].find("Authorization: Basic " + Base64Encode(c.Login)),
                      std::string::npos)
                << requests[1];
        }
        Downloader.reset();
        PumpFor(50);
        Info->DeletePartFiles();
        Info->DeleteDatFile();
    }
}

// The text with every character but letters and digits written as "%XX".
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const unsigned char c : text) {
        if (std::isalnum(c)) {
            escaped += static_cast<char>(c);
            continue;
        }
        char hex[4];
        snprintf(hex, sizeof hex, "%%%02X", c);
        escaped += hex;
    }
    return escaped;
}

// Logins of nginx's /auth/ (the harness's login and its ODD_LOGINS), written in the URL.
struct EscapedLoginCase {
    const char* User;
    const char* Password;
};

const EscapedLoginCase EscapedLoginCases[] = {
    {"user", "secret"}, {"slash", "pa/ss"},     {"query", "pa?ss"}, {"at", "x@evil.example/"},
    {"colon", "pa:ss"}, {"percent", "pa%41ss"}, {"blank", "pa ss"}, {"me/you?", "se:cr@t/"},
};

TEST_F(DownloadE2E, LoginWrittenInTheUrlIsSentDecodedAndTheUrlStaysAsWritten) {
    uint32_t seed = 40;
    for (const EscapedLoginCase& c : EscapedLoginCases) {
        SCOPED_TRACE(std::string(c.User) + ":" + c.Password);
        SiteManager->FAuthInfos.clear();
        const std::string name = "url-login-" + std::to_string(seed) + ".bin";
        WriteTestFile(Root + "auth\\" + name, 300000, seed++);
        const std::string url = "http://" + Escaped(c.User) + ":" + Escaped(c.Password) +
                                "@127.0.0.1:" + Port + "/auth/" + name;
        ASSERT_NO_FATAL_FAILURE(RunUntilLoginSettles(url));
        EXPECT_TRUE(Done) << Info->Status;
        EXPECT_FALSE(Asked);
        EXPECT_EQ(Info->Url->FUrl, url);
        Downloader.reset();
        PumpFor(50);
        if (Done) {
            JoinParts();
            EXPECT_TRUE(SameFiles(Root + "auth\\" + name, Info->LocalFileName));
            DeleteFileA(Info->LocalFileName.c_str());
        }
        Info->DeletePartFiles();
        Info->DeleteDatFile();
    }
    SiteManager->FAuthInfos.clear();
}

// The range of a first part's answer as servers in use write it.
const char* const FirstPartRanges[] = {
    "bytes 0-/1000",
    "bytes 0-1000/1000",
    "bytes=0-999/1000",
};

TEST_F(DownloadE2E, FirstPartIsTakenWithItsRangeAsServersWriteIt) {
    for (const char* range : FirstPartRanges) {
        SCOPED_TRACE(range);
        TFakeServer server([range](SOCKET connection, int) {
            ReceiveRequest(connection);
            SendAll(connection,
                    PartialReply("Content-Range: " + std::string(range) + "\r\n", 1000));
        });
        ASSERT_NO_FATAL_FAILURE(
            RunUntilLoginSettles("http://127.0.0.1:" + server.Port() + "/ranged.bin"));
        EXPECT_TRUE(Done) << Info->Status;
        EXPECT_EQ(Info->FileSize, 1000);
        Downloader.reset();
        PumpFor(50);
        EXPECT_TRUE(ReadText(Info->TempFileName + ".0") == std::string(1000, 'x'));
        Info->DeletePartFiles();
        Info->DeleteDatFile();
    }
}

// How a server writes the Content-Range of a range without naming the file's size.
struct TUntoldRangeForm {
    const char* Name;
    const char* Total; // after "bytes B-E"
};

const TUntoldRangeForm UntoldRangeForms[] = {
    {"star total", "/*"},
    {"no total", ""},
    {"unreadable total", "/abc"},
};

// A download split in four, paused at half of each part, resumes against a server that
// answers every range with the right bytes but names no size: each part goes on where its
// file stands and the joined file is the server's, with no part file cut.
TEST_F(DownloadE2E, SplitDownloadResumedAgainstRangesNamingNoSizeEndsIdenticalWithoutStartingOver) {
    const int64_t size = MiB;
    const std::string bytes = TestBytes(static_cast<size_t>(size), 21);
    const int64_t parts[] = {0, size / 4, size / 2, 3 * size / 4};
    for (const TUntoldRangeForm& form : UntoldRangeForms) {
        SCOPED_TRACE(form.Name);
        TReceivedRequests received;
        TFakeServer server([&](SOCKET connection, int) {
            const auto [first, asked] = RangeAsked(received.Receive(connection));
            const int64_t last = asked < 0 ? size - 1 : std::min(asked, size - 1);
            if (first < 0 || first > last) return;
            SendAll(connection, RangeReply(bytes, first, last, form.Total));
        });
        Record("http://127.0.0.1:" + server.Port() + "/untold.bin");
        Info->FileSize = size;
        Info->NumOfParts = 4;
        std::vector<int64_t> resumedFrom;
        for (const int64_t start : parts) {
            const int64_t half = size / 8;
            TFileStream file(Info->TempFileName + "." + std::to_string(start),
                             fmCreate | fmShareDenyWrite);
            file.WriteBuffer(bytes.data() + start, half);
            resumedFrom.push_back(start + half);
        }
        Done = Failed = false;
        Start(4);
        ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 30000));
        ASSERT_TRUE(Done) << Info->Status;
        EXPECT_EQ(Info->FileSize, size);
        EXPECT_EQ(Info->NumOfParts, 4);
        Downloader.reset();
        PumpFor(50);
        EXPECT_EQ(received.FirstBytes(), resumedFrom) << "a part started over";
        JoinParts();
        EXPECT_TRUE(ReadText(Info->LocalFileName) == bytes);
        DeleteFile(Info->LocalFileName);
        Info->DeleteDatFile();
    }
}

// How a server says that no bytes follow where the download stands.
struct TNoMoreForm {
    const char* Name;
    std::function<std::string(int64_t held)> Answer;
};

const TNoMoreForm NoMoreForms[] = {
    {"416 naming the length held",
     [](int64_t held) {
         return "HTTP/1.1 416 Requested Range Not Satisfiable\r\nContent-Range: bytes */" +
                std::to_string(held) + "\r\nContent-Length: 0\r\n\r\n";
     }},
    {"range of no bytes",
     [](int64_t held) {
         return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(held) +
                "-/*\r\nContent-Length: 0\r\n\r\n";
     }},
};

// A server that names no size answers the first request with its first 1000 bytes only,
// and later ones with at most 256 KiB: the download asks for the rest from where it stands
// until the server says there is no more, and ends "Done" only with the whole file.
TEST_F(DownloadE2E, FirstRangeNamingNoSizeEndsDoneOnlyWithTheWholeFile) {
    const int64_t size = 2 * MiB + 77;
    const std::string bytes = TestBytes(static_cast<size_t>(size), 22);
    for (const TNoMoreForm& form : NoMoreForms) {
        SCOPED_TRACE(form.Name);
        TReceivedRequests received;
        TFakeServer server([&](SOCKET connection, int) {
            const int64_t first = RangeAsked(received.Receive(connection)).first;
            if (first < 0) return;
            if (first >= size) return SendAll(connection, form.Answer(size));
            const int64_t length = std::min<int64_t>(first == 0 ? 1000 : 256 * 1024, size - first);
            SendAll(connection, RangeReply(bytes, first, first + length - 1, "/*"));
        });
        Record("http://127.0.0.1:" + server.Port() + "/cut.bin");
        Done = Failed = false;
        int64_t heldAtDone = -1;
        Start(4);
        Downloader->OnAllPartsDone = [&](TDownloader*) {
            Done = true;
            heldAtDone = FileSize(Info->TempFileName + ".0");
        };
        ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 30000));
        ASSERT_TRUE(Done) << Info->Status;
        EXPECT_EQ(heldAtDone, size);
        EXPECT_EQ(Info->FileSize, size) << "the length it ended with, told by no answer";
        Downloader.reset();
        PumpFor(50);
        EXPECT_EQ(received.All().size(), 10u) << "the first 1000 bytes, eight ranges, then none";
        JoinParts();
        EXPECT_TRUE(ReadText(Info->LocalFileName) == bytes);
        DeleteFile(Info->LocalFileName);
        Info->DeleteDatFile();
    }
}

// How a server refuses a range from the end of the file.
const TNoMoreForm RefusalForms[] = {
    NoMoreForms[0],
    {"416 without Content-Range",
     [](int64_t) {
         return std::string("HTTP/1.1 416 Requested Range Not Satisfiable\r\n"
                            "Content-Length: 0\r\n\r\n");
     }},
};

// A download of unknown size whose part already holds the whole file asks from its end; the
// server's 416, naming that length or none, says there is no more, and it ends "Done" with
// its bytes as they were.
TEST_F(DownloadE2E, UnknownSizeHeldWholeIsDoneWhenTheRangeFromItsEndIsRefused) {
    const int64_t size = 300000;
    const std::string bytes = TestBytes(static_cast<size_t>(size), 23);
    for (const TNoMoreForm& form : RefusalForms)
        for (const int parts : {-1, 1}) {
            SCOPED_TRACE(std::string(form.Name) + ", parts " + std::to_string(parts));
            TReceivedRequests received;
            TFakeServer server([&](SOCKET connection, int) {
                received.Receive(connection);
                SendAll(connection, form.Answer(size));
            });
            Record("http://127.0.0.1:" + server.Port() + "/held.bin");
            Info->FileSize = -1;
            Info->NumOfParts = parts;
            {
                TFileStream part(Info->TempFileName + ".0", fmCreate | fmShareDenyWrite);
                part.WriteBuffer(bytes.data(), size);
            }
            Done = Failed = false;
            Start(4);
            ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 20000));
            ASSERT_TRUE(Done) << Info->Status;
            Downloader.reset();
            PumpFor(50);
            const std::vector<std::string> requests = received.All();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(RangeAsked(requests[0]).first, size);
            JoinParts();
            EXPECT_TRUE(ReadText(Info->LocalFileName) == bytes);
            DeleteFile(Info->LocalFileName);
            Info->DeleteDatFile();
        }
}

// A server that answers every range with at most 1000 bytes and the right total (some cap
// their ranges): each part asks for the rest from where it stands at once, no part fails,
// no byte is asked for twice, and the joined file is the server's.
TEST_F(DownloadE2E, ServerCappingEveryRangeEndsIdenticalWithoutAFailedPart) {
    const int64_t size = 204877;
    const std::string bytes = TestBytes(static_cast<size_t>(size), 24);
    TReceivedRequests received;
    TFakeServer server([&](SOCKET connection, int) {
        const auto [first, asked] = RangeAsked(received.Receive(connection));
        if (first < 0 || first >= size) return;
        const int64_t last = std::min({first + 999, asked < 0 ? size - 1 : asked, size - 1});
        SendAll(connection, RangeReply(bytes, first, last, "/" + std::to_string(size)));
    });
    Record("http://127.0.0.1:" + server.Port() + "/capped.bin");
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 60000));
    ASSERT_TRUE(Done) << Info->Status;
    EXPECT_EQ(Info->NumOfParts, 4);
    for (const auto& slots : {&Downloader->FSlots.FActive, &Downloader->FSlots.FFinished})
        for (const auto& slot : *slots)
            EXPECT_FALSE(slot->FMirrorFailed) << "the part from " << slot->FStartByte << " failed";
    Downloader.reset();
    PumpFor(50);
    const std::vector<int64_t> asked = received.FirstBytes();
    EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end())
        << "a byte was asked for twice";
    JoinParts();
    EXPECT_TRUE(ReadText(Info->LocalFileName) == bytes);
}

// The first answer is an error of a busy server (503): the download fails before its size is
// known, and after its retry it splits as after a first answer, each part asking for its
// own range, and ends identical.
TEST_F(DownloadE2E, FirstAnswerFailedSplitsAfterTheRetryAndEndsIdentical) {
    const int64_t size = MiB;
    const std::string bytes = TestBytes(static_cast<size_t>(size), 25);
    TReceivedRequests received;
    TFakeServer server([&](SOCKET connection, int index) {
        const auto [first, asked] = RangeAsked(received.Receive(connection));
        if (index == 0)
            return SendAll(connection,
                           "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        if (first < 0 || first >= size) return;
        const int64_t last = asked < 0 ? size - 1 : std::min(asked, size - 1);
        const std::string reply = RangeReply(bytes, first, last, "/" + std::to_string(size));
        // The split follows the header of the request for the whole file; no body goes out
        // before the three parts asked, so no part is absorbed before it asks.
        const size_t body = asked < 0 ? reply.find("\r\n\r\n") + 4 : 0;
        SendAll(connection, reply.substr(0, body));
        for (int wait = 0; wait < 1000 && received.All().size() < 5; ++wait)
            Sleep(10);
        SendAll(connection, reply.substr(body));
    });
    Record("http://127.0.0.1:" + server.Port() + "/busy.bin");
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 20000));
    ASSERT_TRUE(Failed);
    Failed = false;
    // As the coordinator retries when the countdown ends.
    Downloader->RestartDownload();
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 30000));
    ASSERT_TRUE(Done) << Info->Status;
    Downloader.reset();
    PumpFor(50);
    std::vector<std::pair<int64_t, int64_t>> asked;
    for (const std::string& request : received.All())
        asked.push_back(RangeAsked(request));
    const std::vector<TPartRange> plan = PlanSplit(size, 0, 4);
    ASSERT_EQ(plan.size(), 4u);
    for (size_t k = 1; k < plan.size(); ++k)
        EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(plan[k].Start, plan[k].End)),
                  asked.end())
            << "part " << k << " was never asked for";
    JoinParts();
    EXPECT_TRUE(ReadText(Info->LocalFileName) == bytes);
}

TEST_F(DownloadE2E, PausedAndStartedAgainAtOnceOpensItsPartsAndKeepsItsMirror) {
    WriteTestFile(Root3 + "again64.bin", 64 * MiB, 11);
    Record(Url("127.0.0.3", "again64.bin"));
    Start(4);
    ASSERT_TRUE(RunUntil(
        [&] {
            return Failed ||
                   (Downloader->FSlots.NumberOfSlots() == 4 && Downloader->TransferCount() >= MiB);
        },
        60000));
    ASSERT_FALSE(Failed) << Info->Status;
    // As the scheduler does: paused, and a new controller started before the paused parts'
    // request ends come from the loop.
    Downloader->Pause();
    std::unique_ptr<TDownloader> paused = std::move(Downloader);
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 120000));
    ASSERT_TRUE(Done) << Info->Status;
    const TFileMirror* mirror = MirrorOn("127.0.0.3");
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->FError, fmeNone);
    paused.reset();
    Downloader.reset();
    JoinParts();
    EXPECT_TRUE(SameFiles(Root3 + "again64.bin", Info->LocalFileName));
}

TEST_F(DownloadE2E, TwoMirrorsFromTheMirrorListBothServeParts) {
    WriteTestFile(Root + "mirrored.bin", 8 * MiB, 3);
    WriteTestFile(Root3 + "mirrored.bin", 8 * MiB, 3);
    WriteMirrorList();
    WithoutPings();
    Record(Url("127.0.0.2", "mirrored.bin"));
    Start(4, true);
    ASSERT_EQ(Downloader->FMirrors.Count(), 2);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 60000));
    ASSERT_TRUE(Done) << Info->Status;
    Downloader.reset();
    JoinParts();
    EXPECT_TRUE(SameFiles(Root + "mirrored.bin", Info->LocalFileName));
    int second = 0, third = 0;
    for (const LogLine& line : LogFor("/mirrored.bin")) {
        if (line.Host.rfind("127.0.0.2", 0) == 0) ++second;
        if (line.Host.rfind("127.0.0.3", 0) == 0) ++third;
    }
    EXPECT_GT(second, 0);
    EXPECT_GT(third, 0);
}

TEST_F(DownloadE2E, PartsOfAMirrorAnswering404MoveToTheOther) {
    WriteTestFile(Root + "only2.bin", 32 * MiB, 4);
    WriteMirrorList();
    WithoutPings();
    Record(Url("127.0.0.2", "only2.bin"));
    Start(4, true);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 60000));
    ASSERT_TRUE(Done) << Info->Status;
    const TFileMirror* third = MirrorOn("127.0.0.3");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->FError, fmeFileNotFound);
    Downloader.reset();
    JoinParts();
    EXPECT_TRUE(SameFiles(Root + "only2.bin", Info->LocalFileName));
    bool saw404 = false;
    for (const LogLine& line : LogFor("/only2.bin"))
        saw404 = saw404 || (line.Status == 404 && line.Host.rfind("127.0.0.3", 0) == 0);
    EXPECT_TRUE(saw404);
}

TEST_F(DownloadE2E, MirrorWithAnotherFileSizeFailsWithMismatchAndTheTargetIsRight) {
    WriteTestFile(Root + "version.bin", 64 * MiB, 5);
    WriteTestFile(Root3 + "version.bin", 64 * MiB + 1, 6);
    WriteMirrorList();
    WithoutPings();
    Record(Url("127.0.0.2", "version.bin"));
    Start(2, true);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 60000));
    ASSERT_TRUE(Done) << Info->Status;
    const TFileMirror* third = MirrorOn("127.0.0.3");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->FError, fmeFilesizeMismatch);
    Downloader.reset();
    JoinParts();
    EXPECT_TRUE(SameFiles(Root + "version.bin", Info->LocalFileName));
}

TEST_F(DownloadE2E, SilentServerTimesOut) {
    WriteInteger(OptionsSection, "TimeOutTime", 2000);
    TFakeServer silent([](SOCKET connection, int) {
        ReceiveRequest(connection);
        ReceiveAll(connection); // until the client gives up
    });
    Record("http://127.0.0.1:" + silent.Port() + "/silent.bin");
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 20000));
    EXPECT_TRUE(Failed);
    EXPECT_EQ(Info->Status, StatusTimeout);
    EXPECT_EQ(Info->State, StateFailed);
    Downloader.reset();
    PumpFor(100);
}

// A redirect without a body ("Content-Length: 0", as many servers send one) leads the
// download to its target like one with a body.
TEST_F(DownloadE2E, RedirectWithoutABodyIsFollowedAndJoinsIdentical) {
    WriteTestFile(Root + "empty-redir.bin", 8 * MiB, 12);
    Record(Url("127.0.0.1", "r/empty/empty-redir.bin"));
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 60000));
    ASSERT_TRUE(Done) << Info->Status;
    EXPECT_EQ(Info->FileSize, 8 * MiB);
    Downloader.reset();
    JoinParts();
    EXPECT_TRUE(SameFiles(Root + "empty-redir.bin", Info->LocalFileName));
    const std::vector<LogLine> redirects = LogFor("/r/empty/empty-redir.bin");
    ASSERT_FALSE(redirects.empty());
    for (const LogLine& line : redirects) {
        EXPECT_EQ(line.Status, 302);
        EXPECT_EQ(line.Bytes, 0);
    }
}

// The answer of a server that sends content chunked to an HTTP/1.0 request: chunks of 32 KiB
// with an extension on the first and a trailer behind the last. With ranges, the Range asked
// for is answered 206 with its bytes and their Content-Range.
std::string ChunkedReply(const std::string& request, const std::string& content, bool ranges) {
    const int64_t size = static_cast<int64_t>(content.size());
    int64_t begin = 0, end = size - 1;
    std::string header = "HTTP/1.1 200 OK\r\n";
    const std::string asked = "Range: bytes=";
    const size_t range = request.find(asked);
    if (ranges && range != std::string::npos) {
        const size_t from = range + asked.size();
        const size_t dash = request.find('-', from);
        const size_t lineEnd = request.find("\r\n", dash);
        begin = StrToIntDef(request.substr(from, dash - from), 0);
        end = std::min(end, StrToIntDef(request.substr(dash + 1, lineEnd - dash - 1), end));
        header = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(begin) +
                 "-" + std::to_string(end) + "/" + std::to_string(size) + "\r\n";
    }
    std::string body;
    for (int64_t at = begin; at <= end; at += 0x8000) {
        const int64_t length = std::min<int64_t>(0x8000, end + 1 - at);
        char hex[20];
        snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(length));
        body += std::string(hex) + (at == begin ? ";first" : "") + "\r\n" +
                content.substr(static_cast<size_t>(at), static_cast<size_t>(length)) + "\r\n";
    }
    return header + "Transfer-Encoding: chunked\r\n\r\n" + body + "0\r\nX-Sum: none\r\n\r\n";
}

// Chunk framing never lands in the file: a chunked answer ends at its last chunk, even with
// the connection left open, and a split download of chunked 206 answers joins identical.
TEST_F(DownloadE2E, ChunkedAnswersAreDecodedAndJoinIdentical) {
    WriteTestFile(Folder + "source.bin", 3 * MiB + 12345, 13);
    const std::string content = ReadText(Folder + "source.bin");
    for (const bool ranges : {false, true}) {
        SCOPED_TRACE(ranges ? "206 for each range" : "200 without ranges");
        TNginxTestEnv::EmptyFolder(Folder);
        TReceivedRequests requests;
        TFakeServer server([&](SOCKET connection, int) {
            const std::string reply = ChunkedReply(requests.Receive(connection), content, ranges);
            // Paced, so the download splits before its first answer has ended.
            for (size_t at = 0; at < reply.size(); at += 256 * 1024) {
                SendAll(connection, reply.substr(at, 256 * 1024));
                Sleep(20);
            }
            ReceiveAll(connection);
        });
        Done = Failed = false;
        Record("http://127.0.0.1:" + server.Port() + "/chunked.bin");
        Start(4);
        const bool ended = RunUntil([&] { return Done || Failed; }, 60000);
        // The server's connections end with the controller, before the server.
        Downloader.reset();
        ASSERT_TRUE(ended && Done) << Info->Status;
        // Without ranges the size is the length the whole file ended with.
        EXPECT_EQ(Info->FileSize, static_cast<int64_t>(content.size()));
        EXPECT_EQ(requests.All().size() > 1, ranges) << "split only with ranges";
        JoinParts();
        EXPECT_TRUE(ReadText(Info->LocalFileName) == content)
            << FileSize(Info->LocalFileName) << " bytes for " << content.size();
    }
}

TEST_F(DownloadE2E, SparseFileOf3GiBIsSplitWithPartsAbove2To31) {
    const int64_t size = 3221225472LL;
    {
        TFileStream sparse(Root + "sparse3g.bin", fmCreate | fmShareDenyWrite);
        sparse.SetSize(size);
    }
    Record(Url("127.0.0.1", "sparse3g.bin"));
    Start(4);
    ASSERT_TRUE(RunUntil([&] { return Failed || Downloader->FSlots.NumberOfSlots() == 4; }, 20000));
    ASSERT_FALSE(Failed) << Info->Status;
    EXPECT_EQ(Info->FileSize, size);
    TPartDownloadSlot* last = Downloader->FSlots.GetSlot(3);
    EXPECT_EQ(last->FStartByte, 2415919104LL);
    EXPECT_EQ(last->FEndByte, size - 1);
    EXPECT_EQ(last->FPartFileName, Info->TempFileName + ".2415919104");
    // Data flowing into the last part means its request went out.
    ASSERT_TRUE(RunUntil([&] { return Failed || last->TransferCount() > 0; }, 20000));
    Downloader->Abort();
    PumpFor(200);
    Downloader.reset();
    PumpUntil([&] { return LogFor("/sparse3g.bin").size() >= 4; }, 5000);
    bool asked = false;
    for (const LogLine& line : LogFor("/sparse3g.bin"))
        asked = asked || line.Range == "bytes=2415919104-3221225471";
    EXPECT_TRUE(asked);
    EXPECT_EQ(PartFilesLeft(), 0);
    DeleteFile(Root + "sparse3g.bin");
}

TEST_F(DownloadE2E, PausingAndFreeingWithPingsOutstanding50TimesIsSafe) {
    {
        TFileStream list(Folder + "mirrors.lst", fmCreate | fmShareDenyWrite);
        const std::string text = "a,b,grp,http://127.0.0.1:" + Port + "/\r\n" +
                                 "a,b,grp,http://127.0.0.2:" + Port + "/\r\n" +
                                 "a,b,grp,http://unresolvable.invalid:" + Port + "/\r\n";
        list.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }
    WriteTestFile(Root + "pinged.bin", MiB, 10);
    for (int round = 0; round < 50; ++round) {
        Record(Url("127.0.0.1", "pinged.bin"));
        Start(4, true);
        ASSERT_EQ(Downloader->FMirrors.Count(), 3);
        Downloader->Pause();
        Downloader.reset();
        PumpFor(round % 10 == 0 ? 20 : 0);
    }
    PumpFor(1500);
}

// The HTTP part downloader alone.
class HttpPartE2E : public DownloadE2E {
  protected:
    std::unique_ptr<THTTPPartDownloader> Part(const std::string& url, int64_t start, int64_t end) {
        auto part = std::make_unique<THTTPPartDownloader>(url, Folder + "PART", start, end);
        part->FOnChange = [this](TPartDownloader*, TPartDownloaderState state) {
            States.push_back(state);
        };
        return part;
    }
    bool Ended() const {
        return !States.empty() && (States.back() == pdsComplete || States.back() == pdsError ||
                                   States.back() == pdsLoginRequired ||
                                   States.back() == pdsAborted || States.back() == pdsPaused);
    }
    // A part that asked for a login waits for it as the controller has it wait: the host's
    // record for the realm is made then, with the login that url carries.
    void WaitForLogin(const THTTPPartDownloader& part, const std::string& url) {
        SiteManager->AddWaiting(TUrl(url), part.FMessage, nullptr);
        SiteManager->TakeWaiting(TUrl(url), part.FMessage);
    }
    // Starts the part again on url, as its slot does.
    void GetAgain(THTTPPartDownloader& part, const std::string& url) {
        States.clear();
        part.SetUrl(url);
        part.Get();
    }
    // A part that asked for a login gets one typed by the user, as the controller and the
    // login dialog give it, and asks again.
    void TypeLoginAndGetAgain(THTTPPartDownloader& part, const std::string& url,
                              const std::string& password, const std::string& user) {
        WaitForLogin(part, url);
        SiteManager->SetAuth(TUrl(url), part.FMessage, password, user);
        part.FCredentialsGiven = true;
        GetAgain(part, url);
    }
    std::vector<TPartDownloaderState> States;
};

TEST_F(HttpPartE2E, RedirectedFileIsTransferredOnceAndTheFinalUrlAdopted) {
    WriteTestFile(Root + "redir-target.bin", 3 * MiB, 8);
    auto part = Part(Url("127.0.0.1", "r/absolute"), 0, 0);
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsComplete);
    EXPECT_EQ(part->FRemoteSize, 3 * MiB);
    EXPECT_EQ(part->FUrl->FUrl, Url("127.0.0.1", "redir-target.bin"));
    EXPECT_EQ(FileSize(part->FFileName), 3 * MiB);
    EXPECT_EQ(LogFor("/redir-target.bin").size(), 1u);
    EXPECT_TRUE(SameFiles(Root + "redir-target.bin", part->FFileName));
}

TEST_F(HttpPartE2E, NotFoundKeepsNoneOfTheErrorPage) {
    auto part = Part(Url("127.0.0.1", "missing.bin"), 0, 0);
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsError);
    EXPECT_EQ(part->FError, fmeFileNotFound);
    EXPECT_EQ(part->FErrorText, StatusFileNotFound);
    EXPECT_EQ(FileSize(part->FFileName), 0);
}

TEST_F(HttpPartE2E, FullDiskFailsThePartAsAFaultOfThisComputerWithTheSystemsReason) {
    WriteTestFile(Root + "fulldisk.bin", MiB, 11);
    THTTPPartDownloader part(Url("127.0.0.1", "fulldisk.bin"), FullDiskFile, 0, 0);
    part.FOnChange = [this](TPartDownloader*, TPartDownloaderState state) {
        States.push_back(state);
    };
    part.Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsError);
    EXPECT_EQ(part.FError, fmeLocalWrite);
    EXPECT_EQ(part.FErrorText, WriteFailureStatus(SysErrorMessage(ERROR_DISK_FULL)));
    EXPECT_EQ(part.FBytesInFile, 0);
}

TEST_F(HttpPartE2E, LaterPartAnnouncesTheWholeSizeFromContentRange) {
    WriteTestFile(Root + "ranged.bin", 2 * MiB, 9);
    auto part = Part(Url("127.0.0.1", "ranged.bin"), MiB, 2 * MiB - 1);
    part->FKnownSize = 2 * MiB;
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsComplete);
    EXPECT_EQ(part->FRemoteSize, 2 * MiB);
    EXPECT_EQ(FileSize(part->FFileName), MiB);
}

TEST_F(HttpPartE2E, ServerIgnoringTheRangeCannotResume) {
    TFakeServer ignoring([](SOCKET connection, int) {
        ReceiveRequest(connection);
        SendAll(connection,
                "HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n" + std::string(10000, 'x'));
    });
    {
        TFileStream existing(Folder + "PART.0", fmCreate | fmShareDenyWrite);
        existing.WriteBuffer(std::string(5000, 'a').data(), 5000);
    }
    auto part = Part("http://127.0.0.1:" + ignoring.Port() + "/f.bin", 0, 0);
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsError);
    EXPECT_EQ(part->FError, fmeResumeNotSupported);
    EXPECT_EQ(FileSize(part->FFileName), 5000);
}

// A server (or proxy) that answers a range request with 206 and the file's first bytes, but
// with no Content-Range that places them where the part goes on.
const char* const UnplacedPartialHeaders[] = {
    "",
    "Content-Range: 0-855420047466554/*\r\n",
    "Content-Range: bytes 0-9999/1234567890123456789\r\n",
};

TEST_F(HttpPartE2E, PartialWithoutAReadableStartLeavesThePartFileAsItWas) {
    for (const char* range : UnplacedPartialHeaders) {
        SCOPED_TRACE(range);
        TFakeServer unplaced([range](SOCKET connection, int) {
            ReceiveRequest(connection);
            SendAll(connection, PartialReply(range, 10000));
        });
        {
            TFileStream existing(Folder + "PART.0", fmCreate | fmShareDenyWrite);
            existing.WriteBuffer(std::string(5000, 'a').data(), 5000);
        }
        States.clear();
        auto part = Part("http://127.0.0.1:" + unplaced.Port() + "/f.bin", 0, 0);
        part->Get();
        ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
        EXPECT_EQ(States.back(), pdsError);
        EXPECT_EQ(part->FError, fmeResumeNotSupported);
        EXPECT_EQ(FileSize(part->FFileName), 5000);
        part.reset();
        PumpFor(50);
    }
}

TEST_F(HttpPartE2E, OpenPartCutShortIsNotComplete) {
    TFakeServer shortServer([](SOCKET connection, int) {
        ReceiveRequest(connection);
        SendAll(connection, "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 0-999/1000\r\n"
                            "Content-Length: 1000\r\n\r\n" +
                                std::string(500, 'x'));
    });
    auto part = Part("http://127.0.0.1:" + shortServer.Port() + "/f.bin", 0, 0);
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsError);
    EXPECT_EQ(part->FError, fmeLostConnection);
    EXPECT_EQ(FileSize(part->FFileName), 500);
}

TEST_F(HttpPartE2E, TimeOutWhileTheHeaderIsAwaitedIsATimeOut) {
    WriteInteger(OptionsSection, "TimeOutTime", 2000);
    TFakeServer stalled([](SOCKET connection, int) {
        ReceiveRequest(connection);
        SendAll(connection, "HTTP/1.0 200 OK\r\n");
        ReceiveAll(connection); // the rest of the header never comes
    });
    Record("http://127.0.0.1:" + stalled.Port() + "/stalled.bin");
    Start(1);
    ASSERT_TRUE(RunUntil([&] { return Done || Failed; }, 20000));
    EXPECT_TRUE(Failed);
    EXPECT_EQ(Info->Status, StatusTimeout);
    Downloader.reset();
    PumpFor(100);
}

TEST_F(HttpPartE2E, LocationNamingTheRequestedUrlIsNoRedirect) {
    std::string port;
    TFakeServer self([&](SOCKET connection, int) {
        ReceiveRequest(connection);
        SendAll(connection, "HTTP/1.0 200 OK\r\nLocation: http://127.0.0.1:" + port +
                                "/self.bin\r\nContent-Length: 1000\r\n\r\n" +
                                std::string(1000, 'x'));
    });
    port = self.Port();
    auto part = Part("http://127.0.0.1:" + port + "/self.bin", 0, 0);
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsComplete) << part->FErrorText;
    EXPECT_EQ(part->FRemoteSize, 1000);
    EXPECT_EQ(FileSize(part->FFileName), 1000);
}

TEST_F(HttpPartE2E, LoginTypedByTheUserWinsOverTheUrlsLogin) {
    TReceivedRequests received;
    TFakeServer guarded([&](SOCKET connection, int) {
        received.Receive(connection);
        SendAll(connection, "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic "
                            "realm=\"Typed\"\r\nContent-Length: 0\r\n\r\n");
    });
    const std::string url = "http://inurl:urlpass@127.0.0.1:" + guarded.Port() + "/login.bin";
    auto part = Part(url, 0, 0);
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    ASSERT_EQ(States.back(), pdsLoginRequired);
    TypeLoginAndGetAgain(*part, url, "typedpass", "typed");
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    const std::vector<std::string> requests = received.All();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("Authorization: Basic " + Base64Encode("typed:typedpass")),
              std::string::npos)
        << requests[1];
}

TEST_F(HttpPartE2E, LoginTypedByTheUserIsSentAsTypedPercentIncluded) {
    WriteTestFile(Root + "auth\\typed.bin", 100000, 12);
    SiteManager->FAuthInfos.clear();
    const std::string url = Url("127.0.0.1", "auth/typed.bin");
    auto part = Part(url, 0, 0);
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    ASSERT_EQ(States.back(), pdsLoginRequired);
    TypeLoginAndGetAgain(*part, url, "pa%41ss", "percent");
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsComplete) << part->FErrorText;
    EXPECT_TRUE(SameFiles(Root + "auth\\typed.bin", part->FFileName));
    SiteManager->FAuthInfos.clear();
}

// The controller lengthens a part that reached the next one before that one got a byte; the
// part then asks for the rest with a second request of its own, with the same login.
TEST_F(HttpPartE2E, LengthenedPartAsksForTheRestWithTheUrlsLoginAsTheRecordKeepsIt) {
    WriteTestFile(Root + "auth\\lengthened.bin", 2 * MiB, 13);
    SiteManager->FAuthInfos.clear();
    // The password "pa%41ss", its "%" written as "%25".
    const std::string url = "http://percent:pa%2541ss@127.0.0.1:" + Port + "/auth/lengthened.bin";
    auto part = Part(url, 0, MiB - 1);
    part->FKnownSize = 2 * MiB;
    part->Get();
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    ASSERT_EQ(States.back(), pdsLoginRequired);
    WaitForLogin(*part, url);
    // Full at its first MiB, the part takes in the rest of the file, as the controller has it.
    part->FOnChange = [this](TPartDownloader* Sender, TPartDownloaderState state) {
        States.push_back(state);
        if (state == pdsPartFull && Sender->FEndB < 2 * MiB - 1) {
            Sender->FEndB = 2 * MiB - 1;
            Sender->FState = pdsDownloading;
        }
    };
    GetAgain(*part, url);
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }, 20000));
    EXPECT_EQ(States.back(), pdsComplete) << part->FErrorText;
    EXPECT_TRUE(SameFiles(Root + "auth\\lengthened.bin", part->FFileName));
    const std::vector<LogLine> requests = LogFor("/auth/lengthened.bin");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].Range,
              "bytes=" + std::to_string(MiB) + "-" + std::to_string(2 * MiB - 1));
    EXPECT_EQ(SiteManager->GetPassword(TUrl(url), part->FMessage), "pa%41ss");
    SiteManager->FAuthInfos.clear();
}

} // namespace
