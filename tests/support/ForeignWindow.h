/*
 * Keeps a window of another thread in the foreground while the object lives. A thread creates a
 * visible popup, makes it the foreground window and pumps its messages every 10 ms until the
 * destructor sets done_. The destructor then joins that thread, which destroys the window itself:
 * only the creating thread can destroy it.
 */
#pragma once
// A window of another thread in the foreground, as another program's would be, for as long
// as the object lives.
#include "tests/support/Pump.h"

#include <atomic>
#include <thread>

class TForeignWindow {
  public:
    TForeignWindow() {
        // The lambda captures this, so the object must stay where it is; copying is deleted below.
        thread_ = std::thread([this] {
            HWND window = CreateWindowExA(0, "STATIC", "elsewhere", WS_POPUP | WS_VISIBLE, 600, 600,
                                          100, 100, nullptr, nullptr, nullptr, nullptr);
            SetForegroundWindow(window);
            window_ = window;
            while (!done_) {
                MSG msg;
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageA(&msg);
                Sleep(10);
            }
            DestroyWindow(window);
        });
        // window_ is set only after SetForegroundWindow, and a non-null handle alone does not show
        // that the window won the foreground, so both are checked. After 3 s the constructor
        // returns anyway, whatever the outcome.
        PumpUntil([this] { return window_ && GetForegroundWindow() == window_; }, 3000);
    }
    ~TForeignWindow() {
        done_ = true;
        thread_.join();
    }
    TForeignWindow(const TForeignWindow&) = delete;
    TForeignWindow& operator=(const TForeignWindow&) = delete;

    HWND Handle() const { return window_; }

  private:
    std::atomic<bool> done_ = false;
    std::atomic<HWND> window_ = nullptr;
    std::thread thread_;
};
