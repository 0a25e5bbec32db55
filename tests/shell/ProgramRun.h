#pragma once
// Runs the real program (BrioDownloader.exe, built beside the tests) as a process of its own
// in the test's Wine prefix, and looks at it from outside: its main window, its exit, its
// question boxes. The test process shares the registry with it.
#include "runtime/Handle.h"
#include "runtime/WinApi.h"

#include <string>
#include <vector>

class TProgramRun {
  public:
    // Starts the program with the command-line text (already quoted as needed).
    explicit TProgramRun(const std::string& Arguments);
    // Ends it when it still runs.
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    bool Started() const { return FProcess.Valid(); }
    bool Running() const;
    // Waits for the end; its exit code, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit(DWORD TimeoutMs);
    void Kill();

    // The program's visible main window, waiting up to TimeoutMs; null when none shows.
    HWND WaitForMainWindow(DWORD TimeoutMs) const;
    // The main window whether visible or not; null when it has none.
    HWND MainWindow() const;
    // A question box of the program, waiting up to TimeoutMs; null when none shows.
    HWND WaitForQuestion(DWORD TimeoutMs) const;
    // A visible window of the class that belongs to the program (other programs on the
    // display may show one of the same class), waiting up to TimeoutMs; null when none shows.
    HWND WaitForOwnWindow(const char* ClassName, DWORD TimeoutMs) const;
    // What the program shows, for a failing wait's message: each visible window's class and
    // caption, and the texts inside a dialog box (a message box says why it waits).
    std::string VisibleWindows() const;
    // The program's windows of the class, in the system's order (the topmost first).
    std::vector<HWND> OwnWindows(const char* ClassName, bool VisibleOnly) const;

  private:
    HWND FindOwnWindow(const char* ClassName, bool VisibleOnly) const;

    THandle FProcess;
    DWORD FProcessId = 0;
};

// The program file, beside the folder of the test executables.
std::string ProgramPath();
