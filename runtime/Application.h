#pragma once
// The application object: the main thread's message loop and its end, and the deferred free
// of objects that must not be freed inside their own event. Main thread only, except
// Release, which any thread may call.
//
// Deferred frees: the object's one owner hands its std::unique_ptr over (moved; nothing wraps
// a plain pointer it does not own, nor `this`). The object is freed once no handler of ours
// runs any more: after the message being handled, by the outermost loop. A loop nested
// inside a handler (a message box, a menu, a modal form, a synchronous wait) never frees, so
// a handler that asks a question finds its objects still there afterwards.
#include "runtime/MessageWindow.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TApplication {
  public:
    // The class library's look at each message before it is dispatched: the dialog keys of
    // the active modeless window (IsDialogMessage), menu accelerators. Returns true when it
    // handled the message, which is then not dispatched.
    using TMessageFilter = std::function<bool(MSG& message)>;

    TApplication();

    // The program's name: the title of the application window.
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value);

    // The application window: a hidden top-level window made by Initialize (the program
    // calls it first, on the main thread). System broadcasts reach it (the taskbar's
    // "TaskbarCreated", WM_QUERYENDSESSION, WM_ENDSESSION, WM_SETTINGCHANGE), as they reach
    // no message-only window. nullptr before Initialize.
    void Initialize();
    HWND Handle() const { return appWindow_ ? appWindow_->Handle() : nullptr; }
    // The message the taskbar broadcasts when it is made again (after Explorer restarts):
    // tray icons must be added again then.
    static UINT TaskbarCreatedMessage();

    // The main form's window, kept by the class library; its messages pass the hooks first.
    HWND MainWindow() const { return mainWindow_; }
    void SetMainWindow(HWND value) { mainWindow_ = value; }

    // Hooks see every message of the application window and of the main window before
    // they are handled; one that returns true has handled it (with result set), and the
    // rest do not see it. Returns an id for Unhook. Hooks are called in the order added.
    using TWindowHook =
        std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;
    int HookMainWindow(TWindowHook hook);
    void UnhookMainWindow(int id);
    // The main window's procedure (and the application window's) calls this first; true
    // when a hook handled the message.
    bool MainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT& result);

    // Minimises (restores) the main window; OnMinimize (OnRestore) fires however the window
    // got there, the user's minimise box included.
    void Minimize();
    void Restore();
    bool Minimized() const { return minimized_; }
    std::function<void()> OnMinimize; // WM_SIZE SIZE_MINIMIZED of the main window
    std::function<void()> OnRestore;  // WM_SIZE after a minimise

    // Handles messages until Terminated; an exception that escapes one message is reported
    // and the loop goes on.
    void Run();
    // Handles one message, waiting for one when none is queued.
    void HandleMessage();
    // Handles the messages queued now and returns.
    void ProcessMessages();
    // Handles one queued message. With none queued it first runs the thread's idle work
    // (runtime/IdleWork.h); false when still none is queued.
    bool ProcessMessage();
    // Posts WM_QUIT; Terminated turns true when the loop takes it.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Frees object once no handler runs (see above). A std::shared_ptr passed here must be
    // the only reference, as when it came from a std::unique_ptr.
    void Release(std::shared_ptr<void> object);

    // Installs the filter and returns the one it replaces, so a caller can chain to it.
    TMessageFilter SetMessageFilter(TMessageFilter filter);

    // Shows the help topic Context through OnHelp, the program's help service; false when
    // there is none (the program ships no help file) or it did not show the topic.
    bool HelpContext(int Context);
    std::function<bool(int Context)> OnHelp;

  private:
    void FreeReleased();

    std::string title_;
    bool terminated_ = false;
    std::unique_ptr<TMessageWindow> appWindow_;
    HWND mainWindow_ = nullptr;
    struct THookEntry {
        int id;
        TWindowHook hook;
    };
    std::vector<THookEntry> hooks_;
    int lastHookId_ = 0;
    bool minimized_ = false;
    TMessageFilter filter_;
    std::mutex releaseLock_;
    std::vector<std::shared_ptr<void>> released_;
    bool releasePosted_ = false;
    TMessageWindow window_; // last: its messages reach the members above
};

// The program's application object, made by the first call (on the main thread).
TApplication& Application();
