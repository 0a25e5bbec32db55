// The tray icon under Wine: what goes to the shell (which accepts it with no visible tray),
// the events of posted callback messages, its menu, the taskbar's re-creation and
// minimising to the tray.
#include "shell/components/TrayIcon.h"

#include "gui/Form.h"
#include "gui/ImageList.h"
#include "gui/Menus.h"
#include "gui/Screen.h"
#include "runtime/Application.h"
#include "runtime/Timer.h"
#include "tests/support/ForeignWindow.h"
#include "tests/support/Input.h"
#include "tests/support/MenuWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each entry holds a copy of the data as sent and whether the shell accepted it, since the tray
// may change its own data later.
struct TShellCall {
    DWORD message;
    NOTIFYICONDATAA data;
    BOOL accepted;
};

// Records what goes to the shell and passes it on to the real one.
class TrayIcon : public ::testing::Test {
  protected:
    void SetUp() override {
        Application().Initialize();
        // The hook goes in before the tray exists, so its first add is recorded too. The real
        // Shell_NotifyIconA still runs, so accepted reflects the shell.
        old_ = TTrayIcon::SetShellNotify([this](DWORD message, NOTIFYICONDATAA& data) {
            const BOOL accepted = Shell_NotifyIconA(message, &data);
            calls.push_back({message, data, accepted});
            return accepted;
        });
        tray = std::make_unique<TTrayIcon>(nullptr);
        tray->Icon().SetHandle(LoadIconA(nullptr, IDI_APPLICATION));
    }
    void TearDown() override {
        // The tray is destroyed while the recording hook is still in place. Only then does the
        // previous hook go back.
        tray.reset();
        TTrayIcon::SetShellNotify(old_);
    }
    // The icon's callback message as the shell posts it.
    void Post(UINT mouseMessage) {
        // wParam 1 matches the icon's uID of 1, and lParam carries the mouse message. Posting and
        // then pumping sends it through the queue, as the shell does.
        PostMessageA(tray->Handle(), TTrayIcon::WM_TRAYNOTIFY, 1, mouseMessage);
        PumpFor(30);
    }

    std::vector<TShellCall> calls;
    std::unique_ptr<TTrayIcon> tray;

  private:
    TTrayIcon::TShellNotify old_;
};

TEST_F(TrayIcon, IsAddedModifiedAndDeletedWithItsTipCutToTheField) {
    const std::string eighty(80, 'x');
    // The 80-character hint is longer than the tip field, which is what the cut checked below
    // exercises.
    tray->SetHint(eighty);
    tray->SetShowHint(true);
    tray->Loaded();
    tray->SetHint("Brio Downloader: 2 downloads");
    tray->SetIconVisible(false);
    // Loaded adds the icon, the hint change modifies it, and hiding deletes it: exactly three
    // calls in that order.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].message, DWORD(NIM_ADD));
    EXPECT_EQ(calls[1].message, DWORD(NIM_MODIFY));
    EXPECT_EQ(calls[2].message, DWORD(NIM_DELETE));
    for (const TShellCall& call : calls)
        EXPECT_TRUE(call.accepted) << call.message;
    const NOTIFYICONDATAA& added = calls[0].data;
    // 104 bytes is the size of the original NOTIFYICONDATAA layout on x86-64. Its szTip field
    // holds 64 characters, terminator included.
    EXPECT_EQ(added.cbSize, 104u) << "the first layout's size on x86-64";
    EXPECT_EQ(added.hWnd, tray->Handle());
    EXPECT_EQ(added.uID, 1u);
    EXPECT_EQ(added.uFlags, UINT(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(added.uCallbackMessage, TTrayIcon::WM_TRAYNOTIFY);
    EXPECT_EQ(added.hIcon, tray->Icon().Handle());
    // 63 characters plus the terminator fill the 64-character field.
    EXPECT_EQ(std::string(added.szTip), std::string(63, 'x')) << "cut to 63 characters";
    EXPECT_STREQ(calls[1].data.szTip, "Brio Downloader: 2 downloads");
    tray->SetShowHint(false);
    // Changing the hint option of a hidden icon sends nothing to the shell.
    EXPECT_EQ(calls.size(), 3u) << "a hidden icon is not modified";
}

TEST_F(TrayIcon, ClicksAndDoubleClicksComeFromTheCallbackMessages) {
    std::vector<std::string> events;
    tray->OnMouseDown = [&](TComponent*, TMouseButton button, TShiftState, int, int) {
        events.push_back(button == TMouseButton::mbLeft ? "left down" : "other down");
    };
    tray->OnMouseUp = [&](TComponent*, TMouseButton button, TShiftState, int, int) {
        events.push_back(button == TMouseButton::mbLeft ? "left up" : "other up");
    };
    tray->OnClick = [&](TComponent*) { events.push_back("click"); };
    tray->OnDblClick = [&](TComponent*) { events.push_back("double click"); };
    TPopupMenu menu(nullptr);
    auto* open = new TMenuItem(&menu);
    open->SetCaption("&Open");
    open->SetDefault(true);
    open->OnClick = [&](TComponent*) { events.push_back("default item"); };
    // An untitled item comes first, so the default item is found without being first in the menu.
    menu.Items()->Add(new TMenuItem(&menu));
    menu.Items()->Add(open);
    tray->SetPopupMenu(&menu);

    Post(WM_LBUTTONDOWN);
    Post(WM_LBUTTONUP);
    // The click fires between the button-down and button-up events, and only after a down.
    EXPECT_EQ(events, (std::vector<std::string>{"left down", "click", "left up"}));
    events.clear();
    Post(WM_LBUTTONUP);
    EXPECT_EQ(events, (std::vector<std::string>{"left up"})) << "a release alone is no click";
    events.clear();
    Post(WM_LBUTTONDBLCLK);
    // A double click fires OnDblClick and then runs the menu's default item.
    EXPECT_EQ(events, (std::vector<std::string>{"double click", "default item"}));
    events.clear();
    Post(WM_MBUTTONDOWN);
    Post(WM_MBUTTONUP);
    EXPECT_EQ(events, (std::vector<std::string>{"other down", "other up"}));
    events.clear();
    // While disabled, the tray fires no events for callback messages.
    tray->SetEnabled(false);
    Post(WM_LBUTTONDOWN);
    EXPECT_TRUE(events.empty()) << "disabled: ignored";
}

TEST_F(TrayIcon, TheMenuOpensAtTheCursorAndClosesOnAClickElsewhere) {
    MoveMouse({600, 500});
    TPopupMenu menu(nullptr);
    auto* exit = new TMenuItem(&menu);
    exit->SetCaption("E&xit");
    bool chosen = false;
    exit->OnClick = [&](TComponent*) { chosen = true; };
    menu.Items()->Add(exit);
    POINT at{};
    TComponent* component = nullptr;
    bool closedByGuard = false;
    TTimer guard;
    // The guard ends the menu after 3 seconds if the click never lands. A menu the guard had to
    // close fails the check below.
    guard.SetInterval(3000);
    guard.OnTimer = [&](TTimer* sender) {
        sender->SetEnabled(false);
        closedByGuard = true;
        EndMenu();
    };
    // Once the menu is up: a click far from it.
    TTimer click;
    click.SetEnabled(false);
    click.SetInterval(200);
    // Started 200 ms after the menu appears, this clicks at 5, 5, far from the cursor at 600, 500
    // where the menu opened.
    click.OnTimer = [](TTimer* sender) {
        sender->SetEnabled(false);
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, {5, 5});
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
    };
    // The timers start only once the menu is up. Post does not return until the menu has closed,
    // because the menu runs inside its pumping.
    menu.OnPopup = [&](TComponent*) {
        at = menu.PopupPoint();
        component = menu.PopupComponent();
        guard.SetEnabled(true);
        click.SetEnabled(true);
    };
    tray->SetPopupMenu(&menu);
    Post(WM_RBUTTONDOWN);
    // The guard is stopped so it cannot fire after the menu has closed.
    guard.SetEnabled(false);
    EXPECT_EQ(component, tray.get());
    // The popup point is the cursor position, allowed to differ by one pixel.
    EXPECT_NEAR(at.x, 600, 1);
    EXPECT_NEAR(at.y, 500, 1);
    EXPECT_FALSE(closedByGuard) << "the click elsewhere closed the menu";
    EXPECT_FALSE(chosen);
}

TEST_F(TrayIcon, TheMenuBringsTheActiveFormToTheFrontWithTheFocus) {
    TForm form(nullptr);
    form.SetBounds(200, 200, 300, 200);
    form.Show();
    PumpUntil([&] { return Screen.ActiveForm() == &form; }, 2000);
    ASSERT_EQ(Screen.ActiveForm(), &form);
    // Another program's window has the foreground, as when the tray is clicked.
    TForeignWindow elsewhere;
    ASSERT_EQ(GetForegroundWindow(), elsewhere.Handle());
    TPopupMenu menu(nullptr);
    menu.Items()->Add(new TMenuItem(&menu));
    HWND foreground = nullptr;
    HWND focus = nullptr;
    TTimer watcher;
    watcher.SetInterval(100);
    // The timer polls every 100 ms until the tray's menu window exists. It records the foreground
    // and focus at that moment, then ends the menu.
    watcher.OnTimer = [&](TTimer* Sender) {
        if (!OwnMenuWindow()) return;
        Sender->SetEnabled(false);
        foreground = GetForegroundWindow();
        focus = GetFocus();
        EndMenu();
    };
    watcher.SetEnabled(true);
    tray->SetPopupMenu(&menu);
    Post(WM_RBUTTONDOWN);
    EXPECT_EQ(foreground, form.Handle());
    EXPECT_EQ(focus, form.Handle());
}

TEST_F(TrayIcon, IsAddedAgainWhenTheTaskbarIsMadeAnew) {
    tray->Loaded();
    ASSERT_EQ(calls.size(), 1u);
    // The taskbar-created message sent to the application window makes the visible icon add itself
    // again.
    SendMessageA(Application().Handle(), TApplication::TaskbarCreatedMessage(), 0, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, DWORD(NIM_ADD));
    tray->SetIconVisible(false);
    const size_t before = calls.size();
    SendMessageA(Application().Handle(), TApplication::TaskbarCreatedMessage(), 0, 0);
    // A hidden icon is not added back when the taskbar is rebuilt.
    EXPECT_EQ(calls.size(), before) << "a hidden icon stays away";
}

TEST_F(TrayIcon, MinimisingTheMainFormToTheTrayHidesItAndShowsTheIcon) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(200, 200, 300, 200);
    SetMainForm(form.get());
    form->Show();
    PumpFor(50);
    // The icon starts hidden and the record is cleared, so any add seen afterwards comes from
    // minimising alone.
    tray->SetIconVisible(false);
    calls.clear();
    tray->SetMinimizeToTray(true);
    Application().Minimize();
    PumpUntil([&] { return !IsWindowVisible(form->Handle()); }, 3000);
    // Minimising to the tray hides the main form instead of leaving a taskbar button, and it adds
    // the icon.
    EXPECT_FALSE(IsWindowVisible(form->Handle())) << "no taskbar button";
    EXPECT_TRUE(tray->IconVisible());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().message, DWORD(NIM_ADD));
    // The main form is cleared before the form is destroyed at the end of the test.
    SetMainForm(nullptr);
}

TEST_F(TrayIcon, TheCycleStepsThroughTheImageList) {
    TImageList images(nullptr, 16, 16);
    for (int i = 0; i < 2; ++i) {
        TIcon icon;
        // Two copies of stock icons give the image list its indexes 0 and 1.
        icon.SetHandle(CopyIcon(LoadIconA(nullptr, i ? IDI_WARNING : IDI_INFORMATION)));
        images.AddIcon(&icon);
    }
    tray->Loaded();
    tray->SetIconList(&images);
    std::vector<int> steps;
    tray->OnCycle = [&](TComponent*, int current) { steps.push_back(current); };
    // Every 20 ms the cycle moves to the next image. After the last one it wraps to 0, which gives
    // the steps 0, 1, 0.
    tray->SetCycleInterval(20);
    tray->SetCycleIcons(true);
    PumpUntil([&] { return steps.size() >= 3; }, 3000);
    tray->SetCycleIcons(false);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0], 0);
    EXPECT_EQ(steps[1], 1);
    EXPECT_EQ(steps[2], 0);
    // Each step changes the shown icon with a modify call.
    EXPECT_EQ(calls.back().message, DWORD(NIM_MODIFY));
}

} // namespace
