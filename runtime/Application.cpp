/*
 * Runs the main thread's message loop and frees objects handed to Release only once no handler is
 * running. ProcessMessage takes one message, running idle work first when the queue is empty, and
 * offers it to the filter. If the filter does not handle it, the message is dispatched. Overdue
 * timers then fire, and at handler depth 0 released objects are freed. Release queues objects
 * under releaseLock_ and posts at most one WM_RELEASE to window_ per batch. That message's handler
 * frees the batch only at depth 1, when the WM_RELEASE handler is the only one running.
 */
#include "runtime/Application.h"

#include "runtime/Exception.h"
#include "runtime/HandlerDepth.h"
#include "runtime/IdleWork.h"
#include "runtime/Timer.h"

#include <utility>

namespace {

constexpr UINT WM_RELEASE = WM_USER + 1;

} // namespace

TApplication::TApplication()
    : window_([this](UINT message, WPARAM, LPARAM, LRESULT&) {
          if (message != WM_RELEASE) return false;
          {
              std::lock_guard guard(releaseLock_);
              // Cleared before any freeing, so a Release made during or after this batch posts a
              // message of its own.
              releasePosted_ = false;
          }
          // Taken by a loop nested in a handler: ProcessMessage frees once that handler
          // returned.
          if (HandlerDepth() == 1) FreeReleased();
          return true;
      }) {}

void TApplication::Run() {
    while (!terminated_)
        Guarded("procedure TApplication.Run", [this] { HandleMessage(); });
}

void TApplication::HandleMessage() {
    if (!ProcessMessage()) WaitMessage();
}

void TApplication::ProcessMessages() {
    while (ProcessMessage()) {
    }
}

bool TApplication::HelpContext(int Context) {
    return OnHelp && OnHelp(Context);
}

void TApplication::Terminate() {
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage() {
    MSG message;
    // Idle work may post (a socket resuming its reads): that message is queued now.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) &&
        !(RunIdleWork() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)))
        return false;
    // WM_QUIT is never dispatched; terminated_ ends Run's loop, and ProcessMessages goes on until
    // the queue is empty.
    if (message.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    bool handled = false;
    if (filter_) {
        Guarded("function TApplication.ProcessMessage", [&] { handled = filter_(message); });
    }
    if (!handled) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (message.message != WM_TIMER)
        Guarded("function TApplication.ProcessMessage", FireOverdueTimers);
    // Depth 0 means no handler of ours is running, so objects released while handling this message
    // are freed now rather than waiting for WM_RELEASE.
    if (HandlerDepth() == 0) FreeReleased();
    return true;
}

void TApplication::Release(std::shared_ptr<void> object) {
    bool post = false;
    {
        std::lock_guard guard(releaseLock_);
        released_.push_back(std::move(object));
        // exchange returns the old flag, so only the first Release since the last WM_RELEASE was
        // taken posts: three Releases in a row post one message.
        post = !std::exchange(releasePosted_, true);
    }
    if (post) window_.Post(WM_RELEASE);
}

void TApplication::FreeReleased() {
    std::vector<std::shared_ptr<void>> batch;
    {
        std::lock_guard guard(releaseLock_);
        batch.swap(released_);
    }
    // Destructors may release further objects; those get a message of their own.
    batch.clear();
}

TApplication::TMessageFilter TApplication::SetMessageFilter(TMessageFilter filter) {
    return std::exchange(filter_, std::move(filter));
}

TApplication& Application() {
    static TApplication application;
    return application;
}
