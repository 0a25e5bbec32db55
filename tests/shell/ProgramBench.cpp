/*
 * Shared helpers for the benchmarks. WriteBenchRecords fills a folder with generated record files,
 * WriteBenchOptions sets the settings a run depends on, and DeleteBenchOptions removes them again.
 * PrivateMiB and AwaitsPaint inspect another process's window from outside. Every name
 * WriteBenchOptions writes is listed in BenchOptions, so DeleteBenchOptions clears all of them
 * along with any extra names it is given.
 */
#include "tests/shell/ProgramBench.h"

#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/Files.h"

#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

void WriteBenchRecords(const std::string& Folder, int Count,
                       const std::vector<const char*>& Statuses) {
    // Every file is deleted first, so records left by an earlier, larger Count do not survive.
    // Folder must end in a backslash, because names are appended to it directly.
    for (TFileSearch search(Folder + "*"); search.Found(); search.Next())
        if (!search.Current().IsDirectory()) DeleteFile(Folder + search.Current().Name);
    for (int i = 0; i < Count; ++i) {
        char base[16];
        // Each base is B plus seven digits: i = 42 gives B0000042.
        snprintf(base, sizeof(base), "B%07d", i);
        std::ofstream dat(Folder + base + ".dat", std::ios::binary | std::ios::trunc);
        // Statuses cycle by i % size, so the list must not be empty. The int64 product keeps i ×
        // 7919 from overflowing, and days run from 1 to 28, so every date is valid in any month.
        dat << "[Options]\r\n"
            << "URL=http://127.0.0.1:9/files/bench-" << i << ".zip\r\n"
            << "LocalFileName=C:\\Download\\bench-" << i << ".zip\r\n"
            << "Status=" << Statuses[i % Statuses.size()] << "\r\n"
            << "FileSize=" << (int64_t(i) * 7919 % 5000000000LL) << "\r\n"
            << "NumOfParts=4\r\n"
            << "Category=\r\n"
            << "LastActivity=12/" << (1 + i % 28) << "/2026 10:00:00 AM\r\n"
            << "Created=11/" << (1 + i % 28) << "/2026 9:00:00 AM\r\n"
            << "Description=\r\n";
    }
}

double PrivateMiB(HWND Window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(Window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return -1;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof(counters));
    CloseHandle(process);
    // PagefileUsage is divided by 2^20, so 52428800 bytes reads as 50.0. The handle is closed
    // before either result is returned.
    return read ? double(counters.PagefileUsage) / (1024.0 * 1024.0) : -1;
}

bool AwaitsPaint(HWND Window) {
    if (GetUpdateRect(Window, nullptr, FALSE)) return true;
    bool waiting = false;
    EnumChildWindows(
        Window,
        [](HWND Child, LPARAM LParam) -> BOOL {
            // Hidden children and children with nothing to paint are skipped. Returning FALSE
            // stops the walk at the first child found waiting.
            if (!IsWindowVisible(Child) || !GetUpdateRect(Child, nullptr, FALSE)) return TRUE;
            *reinterpret_cast<bool*>(LParam) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&waiting));
    return waiting;
}

namespace {

const char* const BenchOptions[] = {"ShowSaveDialog",
                                    "CheckForUpdates",
                                    "StartMinimized",
                                    "MinimizeToTray",
                                    "RemoveUnexistingFilesFromList",
                                    "PartialDownloadsDirectory"};

} // namespace

void WriteBenchOptions(const std::string& Folder) {
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteBool(OptionsSection, "CheckForUpdates", false);
    WriteBool(OptionsSection, "StartMinimized", false);
    WriteBool(OptionsSection, "MinimizeToTray", false);
    // The records' targets are not on disk; such "Done" records would be dropped at start.
    WriteBool(OptionsSection, "RemoveUnexistingFilesFromList", false);
    WriteString(OptionsSection, "PartialDownloadsDirectory", Folder);
}

void DeleteBenchOptions(std::initializer_list<const char*> Others) {
    HKEY key = nullptr;
    const std::string path = std::string(SettingsKey + 1) + OptionsSection;
    // If the key is missing there is nothing to delete. A value that is already gone is passed
    // over, because RegDeleteValueA's result is not checked.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (const char* name : BenchOptions)
        RegDeleteValueA(key, name);
    for (const char* name : Others)
        RegDeleteValueA(key, name);
    RegCloseKey(key);
}
