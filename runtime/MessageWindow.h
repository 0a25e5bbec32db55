#pragma once
// A hidden message-only window (parent HWND_MESSAGE) that hands every message to one
// handler: the carrier of socket notifications, timers and work posted from threads.
// Create, use and destroy it on one thread; it is not copyable.
#include "runtime/WinApi.h"

#include <functional>

class TMessageWindow {
public:
    // Returns true when it handled the message and set result; otherwise the default
    // window procedure answers. Exceptions are reported and dropped at the window procedure.
    using THandler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

    explicit TMessageWindow(THandler handler);
    ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    HWND Handle() const { return handle_; }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    THandler handler_;
    HWND handle_ = nullptr;
};
