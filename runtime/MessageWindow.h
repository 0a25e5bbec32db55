#pragma once
// A hidden message-only window (parent HWND_MESSAGE) that hands every message to one
// handler: the carrier of socket notifications, timers and work posted from threads.
// The one window another process must find (the single-instance hand-off) is a hidden
// top-level window instead, of a class name and title of its own: message-only windows are
// not found by FindWindow. Create, use and destroy it on one thread; it is not copyable.
#include "runtime/WinApi.h"

#include <functional>
#include <string>

class TMessageWindow {
  public:
    // Returns true when it handled the message and set result; otherwise the default
    // window procedure answers. Exceptions are reported and dropped at the window procedure.
    using THandler =
        std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

    explicit TMessageWindow(THandler handler);
    // The hidden top-level window that FindWindow(className, title) finds; the class is
    // registered on first use. Throws EOSError when the class or the window cannot be made.
    TMessageWindow(const std::string& className, const std::string& title, THandler handler);
    ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    HWND Handle() const { return handle_; }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Removes this window's posted messages of that number and wParam from the thread's
    // queue; the others of that number keep their order among themselves.
    void DropPosted(UINT message, WPARAM wParam) const;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    THandler handler_;
    HWND handle_ = nullptr;
};
