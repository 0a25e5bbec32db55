/*
 * Checks TMessageWindow, which passes each message, its wParam and lParam, and a result slot to a
 * handler that returns whether it took the message. Without a name the window is message-only;
 * with a class and title it is a hidden top-level window that another process can find. Posted
 * messages are handled only when PumpUntil dispatches the thread's queue.
 */
#include "runtime/MessageWindow.h"

#include "runtime/Exception.h"
#include "runtime/OSError.h"
#include "tests/support/Peer.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT WM_PING = WM_USER + 7;

// Message-only windows of every process are listed together; look for this one among them.
bool IsMessageOnly(HWND window) {
    // Each FindWindowExA call continues after the previous window found. This walks the
    // message-only windows of the TMessageWindow class until the call returns null.
    for (HWND w = nullptr; (w = FindWindowExA(HWND_MESSAGE, w, "TMessageWindow", nullptr));)
        if (w == window) return true;
    return false;
}

// At most 1000 rounds with a short sleep between them, so a message that never arrives ends the
// wait instead of hanging the test.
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
    // SetErrorSink returns the sink it replaces, which is put back after pumping.
    auto previous = SetErrorSink([&](const std::string& s, const std::string&) { reported = s; });
    int calls = 0;
    bool second = false;
    TMessageWindow window([&](UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_PING) return false;
        // The first message throws. The second still reaching the handler shows the window keeps
        // handling messages after the report.
        if (++calls == 1) throw Exception("inside the window procedure");
        second = true;
        return true;
    });
    window.Post(WM_PING);
    window.Post(WM_PING);
    PumpUntil(second);
    SetErrorSink(previous);
    EXPECT_TRUE(second);
    // The sink receives where the error happened, not the exception's own text.
    EXPECT_EQ(reported, "function TMessageWindow.WindowProc");
}

// The single-instance hand-off: a second process finds the window by class and title and
// hands it a text with WM_COPYDATA.
TEST(MessageWindowTest, ANamedWindowIsFoundAndAnsweredByAnotherProcess) {
    std::string received;
    TMessageWindow window("TBdmHandOffTest", "Hand-off test",
                          [&](UINT m, WPARAM, LPARAM l, LRESULT& result) {
                              if (m != WM_COPYDATA) return false;
                              const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
                              // cbData counts every byte the peer sent, its NUL included, so the
                              // copy keeps the NUL. The result 1 is what the peer prints back.
                              received.assign(static_cast<const char*>(data->lpData), data->cbData);
                              result = 1;
                              return true;
                          });
    EXPECT_FALSE(IsMessageOnly(window.Handle()));
    EXPECT_FALSE(IsWindowVisible(window.Handle()));
    EXPECT_EQ(GetParent(window.Handle()), nullptr);

    TPeerResult peer = RunPeer("copydata TBdmHandOffTest \"Hand-off test\" http://x/a.zip");
    EXPECT_EQ(peer.exitCode, 0u) << peer.output;
    EXPECT_EQ(peer.output, "1\n") << "the answer reached the peer";
    EXPECT_EQ(received, std::string("http://x/a.zip\0", 15)) << "the text with its NUL";

    // The peer exits with 2 when no window matches both the class and the title.
    EXPECT_EQ(RunPeer("copydata TBdmHandOffTest \"Other title\" x").exitCode, 2u)
        << "the title is part of the search";
}

TEST(MessageWindowTest, TwoNamedWindowsMayShareTheirClass) {
    auto none = [](UINT, WPARAM, LPARAM, LRESULT&) { return false; };
    // Registering the same class for the second window must not fail. FindWindowA tells the two
    // windows apart by title.
    TMessageWindow first("TBdmSharedClass", "one", none);
    TMessageWindow second("TBdmSharedClass", "two", none);
    EXPECT_EQ(FindWindowA("TBdmSharedClass", "two"), second.Handle());
}

TEST(MessageWindowTest, AClassNameTakenByAnotherWindowProcedureIsRefused) {
    // Its window would never reach the handler.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TBdmTakenClass";
    ASSERT_TRUE(RegisterClassA(&wc));
    auto none = [](UINT, WPARAM, LPARAM, LRESULT&) { return false; };
    EXPECT_THROW(TMessageWindow("TBdmTakenClass", "x", none), EOSError);
}

} // namespace
