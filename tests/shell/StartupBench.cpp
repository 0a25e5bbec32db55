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
#include "tests/shell/ProgramRun.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

constexpr DWORD PaintPollMs = 5;

// Records as the program writes them: a mix of statuses, sizes and ages. The records of an
// earlier run with more of them go first.
void WriteRecords(const std::string& Folder, int Count) {
    for (TFileSearch search(Folder + "*"); search.Found(); search.Next())
        if (!search.Current().IsDirectory()) DeleteFile(Folder + search.Current().Name);
    static const char* const statuses[] = {"Done", "Paused", "Done", "Scheduled", "Done"};
    for (int i = 0; i < Count; ++i) {
        char base[16];
        snprintf(base, sizeof(base), "B%07d", i);
        std::ofstream dat(Folder + base + ".dat", std::ios::binary | std::ios::trunc);
        dat << "[Options]\r\n"
            << "URL=http://127.0.0.1:9/files/bench-" << i << ".zip\r\n"
            << "LocalFileName=C:\\Download\\bench-" << i << ".zip\r\n"
            << "Status=" << statuses[i % 5] << "\r\n"
            << "FileSize=" << (int64_t(i) * 7919 % 5000000000LL) << "\r\n"
            << "NumOfParts=4\r\n"
            << "Category=\r\n"
            << "LastActivity=12/" << (1 + i % 28) << "/2026 10:00:00 AM\r\n"
            << "Created=11/" << (1 + i % 28) << "/2026 9:00:00 AM\r\n"
            << "Description=\r\n";
    }
}

// Whether the window or a window inside it still waits for its paint.
bool AwaitsPaint(HWND Window) {
    if (GetUpdateRect(Window, nullptr, FALSE)) return true;
    bool waiting = false;
    EnumChildWindows(
        Window,
        [](HWND Child, LPARAM LParam) -> BOOL {
            if (!IsWindowVisible(Child) || !GetUpdateRect(Child, nullptr, FALSE)) return TRUE;
            *reinterpret_cast<bool*>(LParam) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&waiting));
    return waiting;
}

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
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (HANDLE process =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId)) {
        // The committed private bytes (Wine leaves PrivateUsage at 0).
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (GetProcessMemoryInfo(process, &counters, sizeof(counters)))
            figures.PrivateMiB = double(counters.PagefileUsage) / (1024.0 * 1024.0);
        CloseHandle(process);
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (program.WaitForExit(30000) == STILL_ACTIVE) program.Kill();
    return figures;
}

// The prefix is shared with scripts/run.sh: the settings the benchmark changed go back to
// their defaults, so the program does not find its records again.
void DeleteSettings(std::initializer_list<const char*> Names) {
    HKEY key = nullptr;
    const std::string path = std::string(SettingsKey + 1) + OptionsSection;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (const char* name : Names)
        RegDeleteValueA(key, name);
    RegCloseKey(key);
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
    WriteRecords(full, count);
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteBool(OptionsSection, "CheckForUpdates", false);
    WriteBool(OptionsSection, "StartMinimized", false);
    WriteBool(OptionsSection, "MinimizeToTray", false);
    // The records' targets are not on disk; such "Done" records would be dropped at start.
    WriteBool(OptionsSection, "RemoveUnexistingFilesFromList", false);

    WriteString(OptionsSection, "PartialDownloadsDirectory", ExcludeTrailingBackslash(empty));
    const TStartFigures none = StartOnce();
    WriteString(OptionsSection, "PartialDownloadsDirectory", ExcludeTrailingBackslash(full));
    // The first start reads every record file; later ones find what they held in its cache.
    const TStartFigures cold = StartOnce();
    const TStartFigures some = StartOnce();
    DeleteSettings({"ShowSaveDialog", "CheckForUpdates", "StartMinimized", "MinimizeToTray",
                    "RemoveUnexistingFilesFromList", "PartialDownloadsDirectory"});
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
