#include "runtime/MessageWindow.h"

#include "runtime/Exception.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT WM_PING = WM_USER + 7;

// Message-only windows of every process are listed together; look for this one among them.
bool IsMessageOnly(HWND window) {
    for (HWND w = nullptr; (w = FindWindowExA(HWND_MESSAGE, w, "TMessageWindow", nullptr));)
        if (w == window) return true;
    return false;
}

void PumpUntil(const bool& flag) {
    MSG msg;
    for (int i = 0; i < 1000 && !flag; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (!flag) Sleep(1);
    }
}

TEST(MessageWindowTest, IsMessageOnlyAndDeliversPostedMessages) {
    bool got = false;
    WPARAM seen = 0;
    TMessageWindow window([&](UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (m != WM_PING) return false;
        got = true;
        seen = w;
        return true;
    });
    EXPECT_TRUE(IsMessageOnly(window.Handle()));
    window.Post(WM_PING, 42);
    PumpUntil(got);
    EXPECT_TRUE(got);
    EXPECT_EQ(seen, 42u);
}

TEST(MessageWindowTest, AnExceptionInTheHandlerIsReportedAndTheLoopGoesOn) {
    std::string reported;
    auto previous = SetErrorSink([&](const std::string& s, const std::string&) { reported = s; });
    int calls = 0;
    bool second = false;
    TMessageWindow window([&](UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_PING) return false;
        if (++calls == 1) throw Exception("inside the window procedure");
        second = true;
        return true;
    });
    window.Post(WM_PING);
    window.Post(WM_PING);
    PumpUntil(second);
    SetErrorSink(previous);
    EXPECT_TRUE(second);
    EXPECT_EQ(reported, "function TMessageWindow.WindowProc");
}

} // namespace
