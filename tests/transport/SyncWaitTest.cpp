// The socket's synchronous wait under Wine: a connect waited for, the time-out with its
// error, a wait that sleeps on the message queue instead of spinning, the application's
// filter and idle work, the end of the application, and a socket freed by a handler during
// the wait.
#include "transport/WSocket.h"

#include "runtime/Application.h"
#include "runtime/IdleWork.h"
#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

namespace {

// CPU time of this thread in milliseconds.
int64_t ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME& t) {
        return static_cast<int64_t>((uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000);
    };
    return ms(kernel) + ms(user);
}

void ConnectTo(TWSocket& socket, const std::string& port) {
    socket.SetAddr("127.0.0.1");
    socket.SetPort(port);
    socket.SetProto("tcp");
    socket.Connect();
}

TEST(SyncWaitTest, SynchronizeWaitsForTheConnect) {
    TFakeServer server([](SOCKET s, int) { ReceiveAll(s); });
    TWSocket socket;
    bool connected = false;
    socket.OnSessionConnected = [&](TCustomWSocket*, uint16_t) { connected = true; };
    socket.Timeout = 5000;
    EXPECT_EQ(socket.Synchronize([&] { ConnectTo(socket, server.Port()); }, connected), 0);
    EXPECT_TRUE(connected);
    EXPECT_EQ(socket.State(), wsConnected);
    socket.Close();
}

TEST(SyncWaitTest, TimeOutEndsWithItsErrorInTime) {
    TWSocket socket;
    socket.Timeout = 200;
    bool never = false;
    const DWORD start = GetTickCount();
    EXPECT_EQ(socket.WaitForState(never), TCustomSyncWSocket::WaitAborted);
    EXPECT_EQ(TCustomSyncWSocket::WaitAborted, 12001);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 190u);
    // Bounded, with room for a loaded machine.
    EXPECT_LT(elapsed, 1000u);
}

TEST(SyncWaitTest, WaitingSleepsInsteadOfSpinning) {
    // The measurement itself: a spinning thread shows its CPU time.
    // Spins for CPU time, not wall time: a loaded machine gives the thread only a share.
    int64_t before = ThreadCpuMs();
    for (const DWORD start = GetTickCount();
         ThreadCpuMs() - before < 100 && GetTickCount() - start < 10000;) {
    }
    ASSERT_GE(ThreadCpuMs() - before, 100);

    TWSocket socket;
    socket.Timeout = 500;
    bool never = false;
    before = ThreadCpuMs();
    EXPECT_EQ(socket.WaitForState(never), TCustomSyncWSocket::WaitAborted);
    EXPECT_LT(ThreadCpuMs() - before, 150);
}

TEST(SyncWaitTest, FlagSetByAPostedMessageEndsTheWait) {
    bool done = false;
    TMessageWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message != WM_USER + 7) return false;
        done = true;
        return true;
    });
    TWSocket socket;
    SetTimer(window.Handle(), 1, 50, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        PostMessageA(hwnd, WM_USER + 7, 0, 0);
    });
    EXPECT_EQ(socket.WaitForState(done), 0);
    EXPECT_TRUE(done);
}

// A wait pumps as the application's loop does: its message filter and its idle work run.
TEST(SyncWaitTest, AWaitRunsTheApplicationsFilterAndIdleWork) {
    constexpr UINT WM_FILTERED = WM_USER + 8;
    TMessageWindow window([](UINT, WPARAM, LPARAM, LRESULT&) { return false; });
    bool filtered = false, idle = false;
    const TApplication::TMessageFilter previous = Application().SetMessageFilter([&](MSG& message) {
        if (message.message != WM_FILTERED) return false;
        filtered = true;
        return true;
    });
    window.Post(WM_FILTERED);
    RunWhenIdle([&] { idle = true; });
    TWSocket socket;
    socket.Timeout = 2000;
    EXPECT_EQ(socket.WaitForState(idle), 0);
    Application().SetMessageFilter(previous);
    EXPECT_TRUE(filtered);
}

TEST(SyncWaitTest, QuitEndsAWaitWithoutLimitAndStaysQueued) {
    TWSocket socket;
    socket.Timeout = 0;
    bool never = false;
    PostQuitMessage(3);
    EXPECT_EQ(socket.WaitForState(never), TCustomSyncWSocket::WaitAborted);
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 3u);
}

TEST(SyncWaitTest, SocketFreedDuringTheWait) {
    TFakeServer server([](SOCKET s, int) { ReceiveAll(s); });
    auto* socket = new TWSocket;
    bool connected = false;
    socket->OnSessionConnected = [&](TCustomWSocket* sender, uint16_t) {
        TCustomWSocket::Release(std::unique_ptr<TCustomWSocket>(sender));
    };
    ConnectTo(*socket, server.Port());
    EXPECT_EQ(socket->WaitForState(connected), TCustomSyncWSocket::WaitAborted);
    EXPECT_FALSE(connected);
}

} // namespace
