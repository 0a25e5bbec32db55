// The memory benchmark (not a test; scripts/bench-memory.sh runs it under Wine beside the
// harness's nginx): the real program downloads N small files, handed to it 50 at a time as a
// second start of it hands a link over (WM_COPYDATA to its hand-off window), the limit of
// simultaneous downloads queueing the rest. The process's private memory at the peak of each
// batch and after it, its GDI and USER objects, handles and windows are printed every 50
// downloads, and again after 20 s idle. Twice: with no save-as or completion windows, and with
// each save-as window answered (Start) and each completion window closed as it opens. After
// the first downloads the figures should stay flat. With BDM_BENCH_CLASSES set, the windows
// are also counted by class.
// Usage: memory_bench <downloads> <folder>
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/WinApi.h"
#include "tests/shell/ProgramBench.h"
#include "tests/shell/ProgramRun.h"
#include "tests/support/ServerEnv.h"

#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int FileBytes = 300 * 1024;
constexpr int Batch = 50;
constexpr DWORD BatchTimeoutMs = 300000;
constexpr DWORD PollMs = 20;
// Long enough for the coordinator's 100 ms timer to free what finished downloads left.
constexpr DWORD SettleMs = 1000;
constexpr DWORD IdleMs = 20000;

std::string FileName(int Index) {
    char name[32];
    snprintf(name, sizeof(name), "memory-bench-%04d.bench", Index);
    return name;
}

// The files nginx serves, each under a name of its own so that each download has its own
// target.
void WriteServedFiles(const std::string& Root, int Count) {
    const std::string bytes(FileBytes, 'm');
    for (int i = 0; i < Count; ++i)
        std::ofstream(Root + FileName(i), std::ios::binary | std::ios::trunc) << bytes;
}

void EmptyFolder(const std::string& Folder) {
    ForceDirectories(Folder);
    for (TFileSearch search(Folder + "*"); search.Found(); search.Next())
        if (!search.Current().IsDirectory()) DeleteFile(Folder + search.Current().Name);
}

// The download's target, complete: the join renames it into place whole.
bool Downloaded(const std::string& Target) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(Target.c_str(), GetFileExInfoStandard, &data) &&
           data.nFileSizeLow == DWORD(FileBytes);
}

// Hands the URL to the running program as a second start of it would.
bool HandOver(const std::string& Url) {
    const HWND window = FindWindowA("TInstanceManager", "Download Manager");
    if (!window) return false;
    COPYDATASTRUCT data{};
    data.cbData = DWORD(Url.size() + 1);
    data.lpData = const_cast<char*>(Url.c_str());
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK,
                               10000, &answer);
}

// Counts the process's windows, message-only ones included, by class.
std::map<std::string, int> WindowClasses(DWORD ProcessId) {
    struct TCount {
        DWORD ProcessId;
        std::map<std::string, int> Classes;
    } count{ProcessId, {}};
    const WNDENUMPROC countOwn = [](HWND Window, LPARAM LParam) -> BOOL {
        auto& c = *reinterpret_cast<TCount*>(LParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(Window, &owner);
        if (owner != c.ProcessId) return TRUE;
        char name[64] = {};
        GetClassNameA(Window, name, sizeof(name));
        ++c.Classes[name];
        EnumChildWindows(
            Window,
            [](HWND Child, LPARAM Classes) -> BOOL {
                char name[64] = {};
                GetClassNameA(Child, name, sizeof(name));
                ++(*reinterpret_cast<std::map<std::string, int>*>(Classes))[name];
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&c.Classes));
        return TRUE;
    };
    EnumWindows(countOwn, reinterpret_cast<LPARAM>(&count));
    for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr))
        countOwn(window, reinterpret_cast<LPARAM>(&count));
    return count.Classes;
}

// The GDI objects of the process: the used entries of the GDI handle table its PEB points
// to, its own and the shared ones (Wine counts none through GetGuiResources).
int CountGdiObjects(HANDLE Process, DWORD ProcessId) {
    struct TGdiEntry {
        uint64_t Object;
        uint32_t Owner; // the process id in the low 16 bits; 0 for shared ones, and under Wine
        uint16_t Unique;
        uint8_t Type;
        uint8_t Flags;
        uint64_t UserPointer;
    };
    constexpr size_t GdiTableOffset = 0xF8; // PEB.GdiSharedHandleTable, x64
    constexpr size_t GdiEntries = 0x10000;
    PROCESS_BASIC_INFORMATION basic{};
    if (NtQueryInformationProcess(Process, ProcessBasicInformation, &basic, sizeof(basic),
                                  nullptr) != 0)
        return -1;
    uint64_t table = 0;
    if (!ReadProcessMemory(
            Process,
            static_cast<const char*>(static_cast<const void*>(basic.PebBaseAddress)) +
                GdiTableOffset,
            &table, sizeof(table), nullptr) ||
        !table)
        return -1;
    std::vector<TGdiEntry> entries(GdiEntries);
    SIZE_T read = 0;
    ReadProcessMemory(Process, reinterpret_cast<const void*>(table), entries.data(),
                      entries.size() * sizeof(TGdiEntry), &read);
    int count = 0;
    for (size_t i = 0; i < read / sizeof(TGdiEntry); ++i)
        if (entries[i].Type &&
            ((entries[i].Owner & 0xFFFF) == (ProcessId & 0xFFFF) || !(entries[i].Owner & 0xFFFF)))
            ++count;
    return count;
}

// The handles the process holds (Wine answers GetProcessHandleCount with 0).
int CountHandles(DWORD ProcessId) {
    ULONG size = 1 << 20;
    std::vector<char> buffer;
    NTSTATUS status;
    do {
        buffer.resize(size *= 2);
        status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(), size, &size);
    } while (status == LONG(0xC0000004)); // STATUS_INFO_LENGTH_MISMATCH
    if (status != 0) return -1;
    for (size_t at = 0;;) {
        const auto* process =
            reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
        if (uintptr_t(process->UniqueProcessId) == ProcessId) return int(process->HandleCount);
        if (!process->NextEntryOffset) return -1;
        at += process->NextEntryOffset;
    }
}

void PrintFigures(const char* When, int Downloads, HWND Window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(Window, &processId);
    DWORD user = 0;
    int gdi = -1;
    if (HANDLE process =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId)) {
        gdi = CountGdiObjects(process, processId);
        user = GetGuiResources(process, GR_USEROBJECTS);
        CloseHandle(process);
    }
    int windows = 0;
    const auto classes = WindowClasses(processId);
    for (const auto& [name, count] : classes)
        windows += count;
    printf("%-12s %4d downloads: private %6.1f MiB, GDI %4d, USER %4lu, handles %4d, "
           "windows %4d\n",
           When, Downloads, PrivateMiB(Window), gdi, user, CountHandles(processId), windows);
    if (getenv("BDM_BENCH_CLASSES"))
        for (const auto& [name, count] : classes)
            printf("    %s %d\n", name.c_str(), count);
    fflush(stdout);
}

// The program's loop has taken everything posted so far, and its timers had time to run.
void Settle(HWND Window) {
    Sleep(SettleMs);
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(Window, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &answer);
}

// Clicks the window's button that reads Text, as the user would.
void Click(HWND Window, const char* Text) {
    struct TSearch {
        const char* Text;
        HWND Found;
    } search{Text, nullptr};
    EnumChildWindows(
        Window,
        [](HWND Child, LPARAM LParam) -> BOOL {
            auto& s = *reinterpret_cast<TSearch*>(LParam);
            char text[64] = {};
            GetWindowTextA(Child, text, sizeof(text));
            if (std::string(text) != s.Text) return TRUE;
            s.Found = Child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.Found) PostMessageA(search.Found, BM_CLICK, 0, 0);
}

// The windows a download opens that the bench answers: the save-as window by its Start, the
// completion window by closing it. Those not asked for are switched off.
struct TAnswered {
    const char* Title;
    bool SaveAs;
    bool Completion;
};

// Answers the windows that wait; the number answered.
int Answer(const TProgramRun& Program, const TAnswered& Windows, std::set<HWND>& Answered) {
    int count = 0;
    if (Windows.SaveAs)
        for (const HWND saveAs : Program.OwnWindows("TForm_DownloadFileInfo", true))
            if (Answered.insert(saveAs).second) Click(saveAs, "Start");
    if (Windows.Completion)
        for (const HWND complete : Program.OwnWindows("TForm_DownloadComplete", true))
            if (Answered.insert(complete).second) {
                PostMessageA(complete, WM_CLOSE, 0, 0);
                ++count;
            }
    return count;
}

// One run of the program over Count downloads, handed over a batch at a time as a user
// adds several links at once; the limit of simultaneous downloads queues the rest.
bool Run(const TAnswered& Windows, int Count, const std::string& Port, const std::string& Records,
         const std::string& Targets) {
    EmptyFolder(Records);
    EmptyFolder(Targets);
    WriteBool(OptionsSection, "ShowSaveDialog", Windows.SaveAs);
    WriteBool(OptionsSection, "ShowCompletedDialog", Windows.Completion);
    TProgramRun program("");
    const HWND window = program.WaitForMainWindow(120000);
    if (!window) {
        printf("the program did not show its window\n");
        return false;
    }
    printf("%s, %d downloads of %d KB, %d at a time:\n", Windows.Title, Count, FileBytes / 1024,
           Batch);
    Settle(window);
    PrintFigures("start:", 0, window);
    std::set<HWND> answered;
    for (int first = 0; first < Count; first += Batch) {
        const int last = std::min(first + Batch, Count);
        for (int i = first; i < last; ++i)
            if (!HandOver("http://127.0.0.1:" + Port + "/" + FileName(i))) {
                printf("the program took no URL\n");
                return false;
            }
        const ULONGLONG start = GetTickCount64();
        double peak = 0;
        int closed = Windows.Completion ? 0 : last - first;
        for (int done = first; done < last || closed < last - first;) {
            if (GetTickCount64() - start > BatchTimeoutMs) {
                printf("download %d did not end; the program shows:%s\n", done + 1,
                       program.VisibleWindows().c_str());
                return false;
            }
            peak = std::max(peak, PrivateMiB(window));
            closed += Answer(program, Windows, answered);
            while (done < last && Downloaded(Targets + FileName(done)))
                ++done;
            Sleep(PollMs);
        }
        Settle(window);
        printf("%-12s %4d downloads: private %6.1f MiB at the peak of the batch\n", "", last, peak);
        PrintFigures("downloaded:", last, window);
    }
    Sleep(IdleMs);
    Settle(window);
    PrintFigures("idle 20 s:", Count, window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (program.WaitForExit(30000) == STILL_ACTIVE) program.Kill();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::string port = ServerEnv("BDM_NGINX_PORT");
    const std::string root = ServerEnv("BDM_NGINX_ROOT");
    if (port.empty() || root.empty()) {
        printf("no nginx: run it through scripts/bench-memory.sh\n");
        return 1;
    }
    const std::string folder =
        IncludeTrailingBackslash(argc > 2 ? argv[2] : GetTempDirectory() + "bdm_bench_memory");
    const std::string records = folder + "records\\";
    const std::string targets = folder + "files\\";
    WriteServedFiles(IncludeTrailingBackslash(root), count);
    WriteBenchOptions(ExcludeTrailingBackslash(records));
    WriteString(OptionsSection, "DefaultDownloadDirectory", ExcludeTrailingBackslash(targets));
    const TAnswered runs[] = {
        {"no save-as or completion windows", false, false},
        {"the save-as windows answered, the completion windows closed", true, true},
    };
    bool ran = true;
    for (const TAnswered& run : runs)
        ran = ran && Run(run, count, port, records, targets);
    DeleteBenchOptions({"DefaultDownloadDirectory", "ShowCompletedDialog"});
    return ran ? 0 : 1;
}
