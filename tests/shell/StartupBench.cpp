// The start-up benchmark (not a test; scripts/bench-startup.sh runs it under Wine): the
// program is started with N records on disk, and timed from its process start to its main
// window shown with its loop idle (the moment before the list's first paint) and on to the
// list painted; a start as every start after the first is, and the first (the records just
// written, no cache of them yet). Its private memory is read then, with N records and with
// none, for the memory per record.
// Usage: startup_bench <records> <folder>
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/WinApi.h"
#include "tests/shell/ProgramBench.h"
#include "tests/shell/ProgramRun.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD PaintPollMs = 5;

struct TStartFigures {
    double Seconds = -1;     // to the first painted list
    double IdleSeconds = -1; // to the window shown with its loop idle, before it paints
    double PrivateMiB = -1;
};

TStartFigures StartOnce() {
    TStartFigures figures;
    const ULONGLONG start = GetTickCount64();
    TProgramRun program("");
    HWND window = program.WaitForMainWindow(120000);
    if (!window) return figures;
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &answer);
    // Painting comes after every other message: the list is on the screen once nothing in
    // the window awaits its paint any more.
    const ULONGLONG idle = GetTickCount64();
    while (AwaitsPaint(window) && GetTickCount64() - idle < 60000)
        Sleep(PaintPollMs);
    figures.Seconds = double(GetTickCount64() - start) / 1000.0;
    figures.IdleSeconds = double(idle - start) / 1000.0;
    figures.PrivateMiB = PrivateMiB(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (program.WaitForExit(30000) == STILL_ACTIVE) program.Kill();
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::string folder =
        IncludeTrailingBackslash(argc > 2 ? argv[2] : GetTempDirectory() + "bdm_bench_startup");
    const std::string empty = folder + "empty\\";
    const std::string full = folder + "records\\";
    ForceDirectories(empty);
    ForceDirectories(full);
    // A mix of statuses, sizes and ages.
    WriteBenchRecords(full, count, {"Done", "Paused", "Done", "Scheduled", "Done"});
    WriteBenchOptions(ExcludeTrailingBackslash(empty));
    const TStartFigures none = StartOnce();
    WriteString(OptionsSection, "PartialDownloadsDirectory", ExcludeTrailingBackslash(full));
    // The first start reads every record file; later ones find what they held in its cache.
    const TStartFigures cold = StartOnce();
    const TStartFigures some = StartOnce();
    DeleteBenchOptions();
    if (none.Seconds < 0 || cold.Seconds < 0 || some.Seconds < 0) {
        printf("the program did not show its window\n");
        return 1;
    }
    printf("start-up with no records:       %.2f s (idle at %.2f s), %.1f MiB private\n",
           none.Seconds, none.IdleSeconds, none.PrivateMiB);
    printf("start-up with %d records:    %.2f s (idle at %.2f s), %.1f MiB private\n", count,
           some.Seconds, some.IdleSeconds, some.PrivateMiB);
    printf("  the first, without the cache: %.2f s (idle at %.2f s)\n", cold.Seconds,
           cold.IdleSeconds);
    printf("memory per idle record:         %.1f KiB\n",
           (some.PrivateMiB - none.PrivateMiB) * 1024.0 / count);
    return 0;
}
