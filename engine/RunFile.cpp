/*
 * Routes the engine's shell actions to the installed TSystemActions, falls back to the Windows
 * implementation, and records the calls in tests. Callbrowser, RunFile and WinExit each make their
 * call inside Guarded under their own name. Actions throws when no implementation exists, as on
 * other systems before a test installs one.
 */
#include "engine/RunFile.h"

#include "runtime/Exception.h"
#include "runtime/Strings.h"

#include <utility>

namespace {

std::unique_ptr<TSystemActions>& Installed() {
    static std::unique_ptr<TSystemActions> actions;
    return actions;
}

TSystemActions& Actions() {
    TSystemActions* actions = SystemActions();
    if (!actions) throw Exception("no system actions");
    return *actions;
}

} // namespace

bool TRecordingSystemActions::ShutDown(uint32_t Flags) {
    // The flags are recorded in decimal, as "exit 9"; the result is whatever the test set in
    // ExitResult.
    Calls.push_back("exit " + IntToStr(Flags));
    return ExitResult;
}

TSystemActions* SystemActions() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    static const std::unique_ptr<TSystemActions> system = CreateWindowsSystemActions();
    return system.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<TSystemActions> SetSystemActions(std::unique_ptr<TSystemActions> Actions) {
    return std::exchange(Installed(), std::move(Actions));
}

void Callbrowser(const std::string& strURL) {
    Guarded("procedure Callbrowser(strURL: string)", [&] { Actions().Open(strURL); });
}

void RunFile(const std::string& ShellFile) {
    Guarded("procedure RunFile(ShellFile: string)", [&] { Actions().Run(ShellFile); });
}

bool TWinReboot::WinExit(int flags) {
    // Stays false unless ShutDown returns inside the guarded block.
    bool result = false;
    Guarded("function TWinReboot.WinExit(flags: integer): boolean",
            [&] { result = Actions().ShutDown(static_cast<uint32_t>(flags)); });
    return result;
}
