// The single-instance hand-off under Wine: one process stands for both starts, as a second
// manager of the same names behaves like a second process (the mutex already exists, the
// window is found by FindWindow); a stalled first instance runs on a thread of its own.
#include "shell/InstanceManager.h"

#include "shell/HandOff.h"
#include "tests/support/Peer.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Names of the test's own, so a running program or another test is never involved.
TInstanceNames TestNames() {
    // The process id goes into every name, so two test runs at the same time never share a mutex
    // or a window.
    const std::string id = std::to_string(GetCurrentProcessId());
    return {"BdmTestInstance" + id, "TBdmTestInstance" + id, "Brio Test Instance " + id};
}

// SendMessageA returns only after the receiving window has handled WM_COPYDATA, so the result is
// that window's own answer. The tests expect TRUE for accepted data and FALSE for a foreign
// dwData. const_cast is needed because lpData is not const.
LRESULT SendCopyData(HWND Window, ULONG_PTR DwData, const void* Data, DWORD Size) {
    COPYDATASTRUCT data{DwData, Size, const_cast<void*>(Data)};
    return SendMessageA(Window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

TEST(InstanceManager, FirstStartOwnsAWindowThatOtherProcessesFind) {
    const TInstanceNames names = TestNames();
    TInstanceManager first("", names);
    ASSERT_EQ(first.Role(), TInstanceRole::First);
    // Found by class and title, the same way a second process finds the first instance's window.
    EXPECT_EQ(FindWindowA(names.WindowClass.c_str(), names.WindowTitle.c_str()), first.Handle());
    EXPECT_FALSE(IsWindowVisible(first.Handle()));
    EXPECT_EQ(GetParent(first.Handle()), nullptr);

    std::vector<std::string> received;
    first.SetOnReceive([&](const std::string& text) { received.push_back(text); });
    // The text carries a space and query characters, so it must survive the peer's command-line
    // quoting unchanged.
    const TPeerResult peer = RunPeer("copydata " + names.WindowClass + " \"" + names.WindowTitle +
                                     "\" \"http://h/a b?x=1&y=2\"");
    EXPECT_EQ(peer.exitCode, 0u);
    EXPECT_EQ(peer.output, "1\n");
    // The text arrives only through message pumping, so the loop is pumped for up to 2000 ms.
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }, 2000));
    EXPECT_EQ(received, std::vector<std::string>{"http://h/a b?x=1&y=2"});
}

TEST(InstanceManager, SecondStartHandsItsArgumentOverOnce) {
    const TInstanceNames names = TestNames();
    TInstanceManager first("", names);
    std::vector<std::string> received;
    first.SetOnReceive([&](const std::string& text) { received.push_back(text); });
    {
        // The inner scope destroys the second manager before the first one pumps anything.
        TInstanceManager second("http://127.0.0.1/file.zip", names);
        EXPECT_EQ(second.Role(), TInstanceRole::HandedOver);
        EXPECT_EQ(second.Handle(), nullptr);
        // Delivered from the loop, not inside the sender's call.
        EXPECT_TRUE(received.empty());
    }
    // An empty argument is still handed over and arrives as "", after the earlier text, so the
    // order of the starts is kept.
    TInstanceManager empty("", names);
    EXPECT_EQ(empty.Role(), TInstanceRole::HandedOver);
    PumpFor(100);
    EXPECT_EQ(received, (std::vector<std::string>{"http://127.0.0.1/file.zip", ""}));
}

TEST(InstanceManager, TextsArrivingBeforeTheReceiverWaitForIt) {
    const TInstanceNames names = TestNames();
    TInstanceManager first("", names);
    // The temporaries hand over and are destroyed at once, before any receiver is set. PumpFor
    // lets their texts reach the first instance, which must hold them.
    TInstanceManager("http://h/1", names);
    TInstanceManager("http://h/2", names);
    PumpFor(50);
    std::vector<std::string> received;
    first.SetOnReceive([&](const std::string& text) { received.push_back(text); });
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }, 2000));
    EXPECT_EQ(received, (std::vector<std::string>{"http://h/1", "http://h/2"}));
}

TEST(InstanceManager, CopyDataIsReadWithinItsSizeAndOnlyWithDwDataZero) {
    const TInstanceNames names = TestNames();
    TInstanceManager first("", names);
    std::vector<std::string> received;
    first.SetOnReceive([&](const std::string& text) { received.push_back(text); });
    const char noNul[] = {'h', 't', 't', 'p', ':', '/', '/', 'h', '/', 'a', 'X', 'Y'};
    EXPECT_EQ(SendCopyData(first.Handle(), 0, noNul, 10), TRUE);
    // A foreign dwData is answered FALSE and nothing is delivered.
    EXPECT_EQ(SendCopyData(first.Handle(), 42, "http://h/other", 15), FALSE);
    const std::string tooLong(MaxHandOffText + 10, 'x');
    // The window answers TRUE, but the text is over the limit and is dropped, so received ends
    // with the first text alone.
    EXPECT_EQ(SendCopyData(first.Handle(), 0, tooLong.c_str(), DWORD(tooLong.size() + 1)), TRUE);
    PumpFor(100);
    EXPECT_EQ(received, std::vector<std::string>{"http://h/a"});
}

TEST(InstanceManager, AMutexWithoutAWindowIsTakenOver) {
    // What a start that died between making the mutex and its window, or a run-alone
    // instance, leaves behind: every later start must still work.
    const TInstanceNames names = TestNames();
    // The test creates the mutex without owning it and makes no window, so the next start finds
    // the mutex but no window to send to.
    THandle orphan(CreateMutexA(nullptr, FALSE, names.Mutex.c_str()));
    ASSERT_TRUE(orphan);
    TInstanceManager start("http://h/f", names);
    EXPECT_EQ(start.Role(), TInstanceRole::First);
    EXPECT_EQ(FindWindowA(names.WindowClass.c_str(), names.WindowTitle.c_str()), start.Handle());
    TInstanceManager next("", names);
    EXPECT_EQ(next.Role(), TInstanceRole::HandedOver);
}

TEST(InstanceManager, AStalledFirstInstanceTimesTheSendOut) {
    const TInstanceNames names = TestNames();
    std::atomic<bool> made{false}, done{false};
    std::thread stalled([&] {
        TInstanceManager first("", names);
        // Set only after the constructor returns, so the main thread starts the second manager
        // once the window exists.
        made = true;
        // Takes no message until the test is over.
        while (!done)
            Sleep(10);
    });
    while (!made)
        Sleep(5);
    const ULONGLONG start = GetTickCount64();
    // The stalled thread never pumps messages, so the hand-off can only end by timing out. The
    // elapsed time must stay under 3000 ms even though 5000 is passed.
    TInstanceManager second("http://h/f", names, 5000, 300);
    const ULONGLONG took = GetTickCount64() - start;
    // Must be set before the join, or the stalled thread loops forever.
    done = true;
    stalled.join();
    EXPECT_EQ(second.Role(), TInstanceRole::NoAnswer);
    EXPECT_LT(took, 3000u);
}

TEST(InstanceManager, AStartHoldingTheMutexTooLongEndsTheWait) {
    const TInstanceNames names = TestNames();
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        // Created owned, so this thread holds the mutex until done is set. ReleaseMutex runs on
        // the same thread, which is the one that owns it.
        THandle mutex(CreateMutexA(nullptr, TRUE, names.Mutex.c_str()));
        held = true;
        while (!done)
            Sleep(10);
        ReleaseMutex(mutex.Get());
    });
    while (!held)
        Sleep(5);
    // The mutex stays held for the whole call, so the second start ends with Busy instead of
    // handing over.
    TInstanceManager second("http://h/f", names, 200, 300);
    done = true;
    holder.join();
    EXPECT_EQ(second.Role(), TInstanceRole::Busy);
}

} // namespace
