/*
 * Checks what the application does for its main form: hooks that see the main window's messages
 * first, minimize and restore events, system broadcasts passed on through the hidden application
 * window, and quitting when the main form closes. TMainScene shows a form, makes it the main form,
 * and installs a hook that logs every message and answers WM_USER + 77 with 77. Its destructor
 * unhooks, clears the events and unsets the main form. It does this before the form is freed, so
 * the next test starts with no main form.
 */
#include "gui/Form.h"
#include "runtime/Application.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A main form for one test; the application forgets it afterwards.
struct TMainScene {
    // Freed after the destructor body has run, so the application no longer names it main when it
    // goes.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    std::vector<UINT> seen;
    int hook = 0;
    TMainScene() {
        form->SetBounds(200, 200, 300, 200);
        SetMainForm(form.get());
        form->Show();
        PumpFor(50);
        // The returned id is what UnhookMainWindow takes; returning true means handled, and result
        // goes back to the sender.
        hook = Application().HookMainWindow([this](UINT m, WPARAM, LPARAM, LRESULT& result) {
            seen.push_back(m);
            // Any other message returns false and goes on to normal handling.
            if (m != WM_USER + 77) return false;
            result = 77;
            return true;
        });
    }
    ~TMainScene() {
        Application().UnhookMainWindow(hook);
        Application().OnMinimize = nullptr;
        Application().OnRestore = nullptr;
        SetMainForm(nullptr);
    }
    // Whether the hook logged m at any time since the log was last cleared.
    bool Saw(UINT m) const { return std::find(seen.begin(), seen.end(), m) != seen.end(); }
};

TEST(MainForm, HooksSeeTheMainWindowsMessagesFirst) {
    TMainScene scene;
    EXPECT_EQ(Application().MainWindow(), scene.form->Handle());
    // The hook's answer of 77 comes back as SendMessage's result.
    EXPECT_EQ(SendMessageA(scene.form->Handle(), WM_USER + 77, 0, 0), 77) << "a hook answered";
    SendMessageA(scene.form->Handle(), WM_USER + 78, 0, 0);
    EXPECT_TRUE(scene.Saw(WM_USER + 78));

    Application().UnhookMainWindow(scene.hook);
    scene.seen.clear();
    // With no hook, the form's own handling of this user message returns 0.
    EXPECT_EQ(SendMessageA(scene.form->Handle(), WM_USER + 77, 0, 0), 0) << "unhooked";
    EXPECT_TRUE(scene.seen.empty());

    // This form is not the main form, so its messages must not pass through the hook.
    TForm other(nullptr);
    other.Show();
    SendMessageA(other.Handle(), WM_USER + 78, 0, 0);
    EXPECT_TRUE(scene.seen.empty()) << "another form's messages pass no hook";
}

TEST(MainForm, MinimizeAndRestoreFireTheirEventsHoweverTheyHappen) {
    TMainScene scene;
    std::vector<std::string> events;
    Application().OnMinimize = [&] { events.push_back("minimize"); };
    Application().OnRestore = [&] { events.push_back("restore"); };

    // PumpFor lets the window state change settle before IsIconic is read.
    Application().Minimize();
    PumpFor(50);
    EXPECT_TRUE(IsIconic(scene.form->Handle()));
    EXPECT_TRUE(Application().Minimized());
    Application().Restore();
    PumpFor(50);
    EXPECT_FALSE(IsIconic(scene.form->Handle()));
    // The user's minimise box.
    SendMessageA(scene.form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpFor(50);
    // Restored through the window directly, bypassing Application().Restore.
    ShowWindow(scene.form->Handle(), SW_RESTORE);
    PumpFor(50);
    // Both the application's calls and the window-level paths fire the events, in the order they
    // happened.
    EXPECT_EQ(events, (std::vector<std::string>{"minimize", "restore", "minimize", "restore"}));
}

TEST(MainForm, BroadcastsReachTheHooksThroughTheApplicationWindow) {
    TMainScene scene;
    // Initialize creates the application window; the title then lets FindWindowA find it by the
    // class name "TApplication".
    Application().Initialize();
    Application().SetTitle("Brio Test Application");
    ASSERT_NE(Application().Handle(), nullptr);
    EXPECT_EQ(FindWindowA("TApplication", "Brio Test Application"), Application().Handle());
    EXPECT_FALSE(IsWindowVisible(Application().Handle()));

    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG with a 2000 ms limit keeps a hung top-level window elsewhere from stalling
    // the call.
    SendMessageTimeoutA(HWND_BROADCAST, Application().TaskbarCreatedMessage(), 0, 0,
                        SMTO_ABORTIFHUNG, 2000, &answer);
    EXPECT_TRUE(scene.Saw(Application().TaskbarCreatedMessage()));
    // Logging off: the system asks every top-level window, then tells it.
    for (UINT m : {WM_QUERYENDSESSION, WM_ENDSESSION}) {
        // wParam is TRUE only for WM_ENDSESSION, meaning the session really ends.
        SendMessageA(Application().Handle(), m, m == WM_ENDSESSION, 0);
        EXPECT_TRUE(scene.Saw(m)) << m;
    }
}

TEST(MainForm, ClosingTheMainFormEndsTheProgram) {
    TMainScene scene;
    TForm other(nullptr);
    other.Show();
    other.Close();
    MSG quit;
    // Closing a form that is not the main form must post no WM_QUIT.
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "not the main form";
    scene.form->Close();
    // Taken off the queue here, so that the test's loop goes on.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The closed main form is also hidden.
    EXPECT_FALSE(scene.form->Visible());
}

} // namespace
