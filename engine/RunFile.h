#pragma once
// Handing things to the system: opening a URL or document with the shell, running a
// command line, and shutting Windows down. The engine reaches them only through
// TSystemActions, so tests record the calls instead of acting. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSystemActions {
  public:
    virtual ~TSystemActions() = default;
    // The shell's "open" verb, normal show state, the desktop as parent.
    virtual void Open(const std::string& Target) = 0;
    // Starts the command line with the normal show state and does not wait for it.
    virtual void Run(const std::string& CommandLine) = 0;
    // Exits Windows with the ExitWindowsEx flags, the shut-down privilege held for the call.
    virtual bool ShutDown(uint32_t Flags) = 0;
    // Brings the window (its handle) to the front even while another program has the focus.
    virtual void ForceForegroundWindow(uintptr_t Window) = 0;
};

// Keeps every call as a line ("open <target>", "run <command line>", "exit <flags>",
// "foreground <handle>").
class TRecordingSystemActions : public TSystemActions {
  public:
    void Open(const std::string& Target) override { Calls.push_back("open " + Target); }
    void Run(const std::string& CommandLine) override { Calls.push_back("run " + CommandLine); }
    bool ShutDown(uint32_t Flags) override;
    void ForceForegroundWindow(uintptr_t Window) override {
        Calls.push_back("foreground " + std::to_string(Window));
    }

    std::vector<std::string> Calls;
    bool ExitResult = true;
};

// The actions of the process: the ones installed last, else the system's on Windows;
// nothing on other systems until a test installs some.
TSystemActions* SystemActions();
std::unique_ptr<TSystemActions> SetSystemActions(std::unique_ptr<TSystemActions> Actions);
// Made by the Windows implementation.
std::unique_ptr<TSystemActions> CreateWindowsSystemActions();

// Opens a web page, the statistics page, the help file or a document.
void Callbrowser(const std::string& strURL);
// Runs a command line (the antivirus run after combining) without waiting.
void RunFile(const std::string& ShellFile);

class TWinReboot {
  public:
    // Shut down and power off, as the coordinator asks when the last download ends.
    static constexpr int ShutdownAndPowerOff = 9;
    static bool WinExit(int flags);
};
