#pragma once
// The application object: the main thread's message loop and its end, and the deferred free
// of objects that must not be freed inside their own event (freed from a posted message,
// after the message being handled). Main thread only, except Release, which any thread
// may call.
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

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value) { title_ = value; }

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

    // Frees object from the message loop, after the message being handled. Pass a
    // std::unique_ptr (moved) or a std::shared_ptr.
    void Release(std::shared_ptr<void> object);

    // Installs the filter and returns the one it replaces, so a caller can chain to it.
    TMessageFilter SetMessageFilter(TMessageFilter filter);

  private:
    void FreeReleased();

    std::string title_;
    bool terminated_ = false;
    TMessageFilter filter_;
    std::mutex releaseLock_;
    std::vector<std::shared_ptr<void>> released_;
    bool releasePosted_ = false;
    TMessageWindow window_; // last: its messages reach the members above
};

// The program's application object, made by the first call (on the main thread).
TApplication& Application();
