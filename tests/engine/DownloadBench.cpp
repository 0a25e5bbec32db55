// Throughput of one download on loopback, run by scripts/bench-download.sh (not a test):
//   download_bench engine <parts> <url> <size> <folder>
//   download_bench plain  <parts> <url> <size> <folder>
// "engine" runs the real controller and HTTP part downloaders; "plain" is the yardstick: a
// message-driven receive loop of its own (WSAAsyncSelect, 64 KiB reads, one connection per
// part with Range). Both join the parts into <folder>\target.bin the same way and print
// one line: mode, parts, MiB/s including the join, seconds fetching, seconds joining, CPU
// seconds. Exits 1 when the download or the join fails.
#include "engine/CombineParts.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/PartJoiner.h"
#include "engine/RegistryBackend.h"
#include "runtime/Application.h"
#include "runtime/FileNames.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "runtime/MessageWindow.h"
#include "runtime/Strings.h"
#include "runtime/WinApi.h"
#include "transport/SplitUrl.h"

#include <winsock2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Size of each recv in the plain mode and of its one shared receive buffer.
constexpr int ReadBlock = 64 * 1024;
// Private window message that WSAAsyncSelect posts for each socket event of the plain mode;
// WM_USER + 1 keeps it clear of system messages.
constexpr UINT WM_BENCH_SOCKET = WM_USER + 1;

// Wall-clock seconds from the performance counter; only the difference between two calls means
// anything, as the counter has no fixed origin.
double Seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Kernel plus user time the whole process has used so far; FILETIME counts 100-nanosecond units,
// hence the division by 1e7. main reads it once after the join, so it covers both the fetch and
// the join.
double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto value = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e7;
    };
    return value(kernel) + value(user);
}

// Joins the part files <base>.<start>; what both modes do after fetching. The combining
// thread's join, without the thread.
bool JoinParts(const std::string& base, const std::string& target, int64_t size) {
    const auto files = CreateWindowsJoinFiles();
    const TJoinResult joined = TPartJoiner(*files, target, base, size).Join({});
    if (joined.Error == TJoinError::None) return true;
    // On failure the result names the file the join stopped at.
    std::fprintf(stderr, "join failed: %s\n", joined.FileName.c_str());
    return false;
}

// Runs the real downloader for a record in an in-memory registry, with base as its temporary name,
// so JoinParts can later read the parts from base. Returns whether it finished rather than failed.
bool RunEngine(int parts, const std::string& url, const std::string& base) {
    SetRegistryBackend(std::make_unique<TMemoryRegistry>());
    TranslateConstants();
    TLocalDownloadinfo info(std::make_unique<TUrl>(url), base);
    // The record needs a target name, but the bench does its own join into target.bin after this
    // returns.
    info.LocalFileName = base + ".target";
    bool done = false, failed = false;
    TDownloader downloader(&info, parts, false, false, true, false);
    downloader.OnAllPartsDone = [&](TDownloader*) { done = true; };
    downloader.OnDownloadError = [&](TDownloader*) { failed = true; };
    downloader.StartDownload();
    // The downloader's callbacks arrive only while messages are handled here, so the loop pumps
    // until one of them sets a flag.
    while (!done && !failed)
        Application().HandleMessage();
    return done;
}

// State of one ranged connection in the plain mode: the socket, the part file it writes, the
// request sent on connect, the header bytes gathered until the blank line, and whether the body
// has begun or the socket is closed.
struct TConnection {
    SOCKET Socket = INVALID_SOCKET;
    std::unique_ptr<TFileStream> File;
    std::string Request;
    std::string Header;
    bool InBody = false;
    bool Closed = false;
};

// Opens one connection per part, each asking for its byte range over HTTP/1.0, so the server marks
// the end of each body by closing the connection; open counts the connections still running and
// the loop below pumps until it reaches zero.
bool RunPlain(int parts, const std::string& url, int64_t size, const std::string& base) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const TSplitUrl split = SplitUrl(url);
    std::vector<TConnection> connections(static_cast<size_t>(parts));
    std::vector<char> buffer(ReadBlock);
    int open = parts;
    TMessageWindow window([&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message != WM_BENCH_SOCKET) return false;
        result = 0;
        for (TConnection& c : connections) {
            // wParam is the socket that raised the event; a closed connection is skipped so a late
            // event for its handle does nothing.
            if (c.Socket != static_cast<SOCKET>(wParam) || c.Closed) continue;
            const int event = WSAGETSELECTEVENT(lParam);
            // After WSAAsyncSelect the socket is non-blocking, so connect returned at once and the
            // request is sent only when this event reports the connection made.
            if (event == FD_CONNECT) {
                send(c.Socket, c.Request.data(), static_cast<int>(c.Request.size()), 0);
                return true;
            }
            for (;;) {
                const int n = recv(c.Socket, buffer.data(), ReadBlock, 0);
                if (n > 0) {
                    const char* body = buffer.data();
                    int length = n;
                    if (!c.InBody) {
                        c.Header.append(buffer.data(), static_cast<size_t>(n));
                        const size_t end = c.Header.find("\r\n\r\n");
                        if (end == std::string::npos) return true;
                        c.InBody = true;
                        // Header.size() - n is how many header bytes were held before this read,
                        // so end + 4 minus that is where the body starts in this buffer; with 100
                        // bytes held, a 500-byte read and the blank line at 150, the body starts
                        // at 54 and 446 body bytes are written.
                        const size_t skip = end + 4 - (c.Header.size() - static_cast<size_t>(n));
                        body += skip;
                        length -= static_cast<int>(skip);
                    }
                    c.File->WriteBuffer(body, length);
                }
                // One read per FD_READ, as a message-driven loop does; at the close, all.
                if (event == FD_READ || n < 0) return true;
                if (n == 0) {
                    closesocket(c.Socket);
                    c.File.reset();
                    c.Closed = true;
                    --open;
                    return true;
                }
            }
        }
        return true;
    });
    // Each part gets size / parts bytes and the last also takes the remainder: for size 10 and 3
    // parts the ranges are 0-2, 3-5 and 6-9.
    const int64_t share = size / parts;
    for (int i = 0; i < parts; ++i) {
        TConnection& c = connections[static_cast<size_t>(i)];
        const int64_t start = share * i;
        const int64_t end = i == parts - 1 ? size - 1 : start + share - 1;
        // Part files are named by their start offset, as in <base>.0 and <base>.3, the names
        // JoinParts reads.
        c.File = std::make_unique<TFileStream>(base + "." + IntToStr(start),
                                               fmCreate | fmShareDenyWrite);
        c.Request = "GET " + split.Path + " HTTP/1.0\r\nHost: " + split.Host +
                    "\r\nRange: bytes=" + IntToStr(start) + "-" + IntToStr(end) + "\r\n\r\n";
        c.Socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        WSAAsyncSelect(c.Socket, window.Handle(), WM_BENCH_SOCKET, FD_CONNECT | FD_READ | FD_CLOSE);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr(split.Host.c_str());
        address.sin_port = htons(static_cast<u_short>(StrToInt(split.Port)));
        connect(c.Socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    MSG message;
    // GetMessageA returning 0 or -1 also ends the loop.
    while (open > 0 && GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    WSACleanup();
    return true;
}

} // namespace

// Times the fetch and the join from one starting point; exits 2 on a wrong argument count.
int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: download_bench engine|plain <parts> <url> <size> <folder>\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int parts = static_cast<int>(StrToInt(argv[2]));
    const std::string url = argv[3];
    // The plain mode divides its ranges by size, and the join takes it as the whole file's length.
    const int64_t size = StrToInt(argv[4]);
    // Both modes write their parts under this same base name, so the join step that follows is the
    // same for both.
    const std::string base = IncludeTrailingBackslash(argv[5]) + "BENCHBAS";
    const std::string target = IncludeTrailingBackslash(argv[5]) + "target.bin";

    const double start = Seconds();
    const bool ok =
        mode == "engine" ? RunEngine(parts, url, base) : RunPlain(parts, url, size, base);
    const double fetched = Seconds();
    if (!ok) {
        std::fprintf(stderr, "download failed\n");
        return 1;
    }
    if (!JoinParts(base, target, size)) return 1;
    const double joined = Seconds();
    // The rate divides the byte count by 2^20 and by the whole time from start to the end of the
    // join, so the join is part of the throughput.
    std::printf("%-8s %d parts  %7.1f MiB/s  fetch %6.2f s  join %5.2f s  cpu %6.2f s\n",
                mode.c_str(), parts, static_cast<double>(size) / (1 << 20) / (joined - start),
                fetched - start, joined - fetched, CpuSeconds());
    return 0;
}
