/*
 * Starts the program as a child process, holds its process handle and id, and observes it only
 * from outside. Running, WaitForExit and Kill work on the handle and return early when
 * CreateProcessA failed. The window searches enumerate top-level windows and keep those whose
 * owning process id matches FProcessId. The waits poll these searches until a visible window
 * appears, the process ends or the timeout passes.
 */
#include "tests/shell/ProgramRun.h"

#include <utility>

namespace {

// Pause between two window searches in WaitForOwnWindow.
constexpr DWORD PollMs = 50;

} // namespace

std::string ProgramPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Keeps everything up to and including the last slash or backslash; with no separator, npos +
    // 1 wraps to 0 and the folder becomes empty.
    folder.resize(folder.find_last_of("\\/") + 1);
    return folder + "..\\..\\shell\\BrioDownloader.exe";
}

TProgramRun::TProgramRun(const std::string& Arguments) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Quotes the path so that spaces in it do not split the command line.
    std::string commandLine = "\"" + ProgramPath() + "\"";
    if (!Arguments.empty()) commandLine += " " + Arguments;
    // On failure FProcess stays empty, so Started() is false and the other methods do nothing.
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    FProcess.Reset(process.hProcess);
    // Only the process handle is needed; the thread handle is closed at once.
    CloseHandle(process.hThread);
    FProcessId = process.dwProcessId;
}

TProgramRun::~TProgramRun() {
    if (Running()) Kill();
}

bool TProgramRun::Running() const {
    // A zero timeout only polls: WAIT_TIMEOUT means the handle is not yet signalled, so the
    // process still runs.
    return FProcess && WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT;
}

DWORD TProgramRun::WaitForExit(DWORD TimeoutMs) {
    if (!FProcess) return STILL_ACTIVE;
    // The wait result is ignored: a process that still runs reports STILL_ACTIVE as its exit code,
    // which is how a timeout shows.
    WaitForSingleObject(FProcess.Get(), TimeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(FProcess.Get(), &code);
    return code;
}

void TProgramRun::Kill() {
    if (!FProcess) return;
    TerminateProcess(FProcess.Get(), 9);
    // TerminateProcess returns before the process is gone; the wait lets Running() report false
    // afterwards.
    WaitForSingleObject(FProcess.Get(), 10000);
}

std::vector<HWND> TProgramRun::OwnWindows(const char* ClassName, bool VisibleOnly) const {
    struct TSearch {
        DWORD ProcessId;
        const char* ClassName;
        bool VisibleOnly;
        std::vector<HWND> Found;
    } search{FProcessId, ClassName, VisibleOnly, {}};
    EnumWindows(
        [](HWND Window, LPARAM LParam) -> BOOL {
            auto& s = *reinterpret_cast<TSearch*>(LParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(Window, &owner);
            char name[64] = {};
            GetClassNameA(Window, name, sizeof(name));
            // Class names longer than 63 characters are cut off here, so they never match.
            // Returning TRUE keeps the enumeration going.
            if (owner != s.ProcessId || std::string(name) != s.ClassName) return TRUE;
            if (s.VisibleOnly && !IsWindowVisible(Window)) return TRUE;
            s.Found.push_back(Window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND TProgramRun::FindOwnWindow(const char* ClassName, bool VisibleOnly) const {
    const std::vector<HWND> found = OwnWindows(ClassName, VisibleOnly);
    return found.empty() ? nullptr : found.front();
}

std::string TProgramRun::VisibleWindows() const {
    struct TList {
        DWORD ProcessId;
        std::string Text;
    } list{FProcessId, ""};
    EnumWindows(
        [](HWND Window, LPARAM LParam) -> BOOL {
            auto& l = *reinterpret_cast<TList*>(LParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(Window, &owner);
            if (owner != l.ProcessId || !IsWindowVisible(Window)) return TRUE;
            char name[64] = {};
            GetClassNameA(Window, name, sizeof(name));
            char caption[256] = {};
            GetWindowTextA(Window, caption, sizeof(caption));
            l.Text += std::string("\n  ") + name + " \"" + caption + "\"";
            // Only standard dialog boxes ("#32770") have their child controls' texts appended,
            // such as a message box's text and buttons.
            if (std::string(name) != "#32770") return TRUE;
            for (HWND child = GetWindow(Window, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                char text[512] = {};
                SendMessageA(child, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
                if (*text) l.Text += std::string(" | ") + text;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    // The leading space lets the text follow a caller's message directly.
    return list.Text.empty() ? " none" : list.Text;
}

HWND TProgramRun::WaitForOwnWindow(const char* ClassName, DWORD TimeoutMs) const {
    const ULONGLONG deadline = GetTickCount64() + TimeoutMs;
    for (;;) {
        // The search runs before the deadline check, so a window found at the last poll is still
        // returned.
        if (HWND window = FindOwnWindow(ClassName, true)) return window;
        // Stops early once the process has ended, because no window can appear after that.
        if (!Running() || GetTickCount64() > deadline) return nullptr;
        Sleep(PollMs);
    }
}

HWND TProgramRun::WaitForMainWindow(DWORD TimeoutMs) const {
    return WaitForOwnWindow("TForm_Main", TimeoutMs);
}

HWND TProgramRun::MainWindow() const {
    return FindOwnWindow("TForm_Main", false);
}

HWND TProgramRun::WaitForQuestion(DWORD TimeoutMs) const {
    return WaitForOwnWindow("#32770", TimeoutMs);
}
