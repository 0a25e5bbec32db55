// The system's side of TSystemActions: the shell, CreateProcess, ExitWindowsEx and the
// foreground window.
#include "engine/GeneralFunctions.h"
#include "engine/RunFile.h"
#include "runtime/WinApi.h"

namespace {

class TWindowsSystemActions : public TSystemActions {
  public:
    void Open(const std::string& Target) override {
        ShellExecuteA(GetDesktopWindow(), "open", Target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    void Run(const std::string& CommandLine) override {
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process{};
        // CreateProcessA may write into the command line, so it gets a copy of its own.
        std::string command = CommandLine;
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }

    bool ShutDown(uint32_t Flags) override {
        SetPrivilege("SeShutdownPrivilege", true);
        const bool done = ExitWindowsEx(Flags, 0) != 0;
        if (!done) SetPrivilege("SeShutdownPrivilege", false);
        return done;
    }

    void ForceForegroundWindow(uintptr_t Window) override {
        ::ForceForegroundWindow(reinterpret_cast<HWND>(Window));
    }
};

} // namespace

std::unique_ptr<TSystemActions> CreateWindowsSystemActions() {
    return std::make_unique<TWindowsSystemActions>();
}
