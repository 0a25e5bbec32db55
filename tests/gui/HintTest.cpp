/*
 * Checks when the application's hint window appears, what it shows and how it is drawn, using a
 * borderless form with three panels: one with a two-part hint and ShowHint on, one that answers
 * CM_HINTSHOW itself, and one with ShowHint off. THintScene builds that form, sets a 500 ms show
 * pause and a 700 ms hide pause, and records each OnHint report with its time. It then parks the
 * mouse over empty form area. Each test moves the real cursor and pumps messages, polling Shown()
 * with timeouts. The scene's destructor cancels any hint and drops the handler, because the hint
 * object is shared by every test.
 */
#include "gui/Form.h"
#include "gui/Hints.h"
#include "gui/Panel.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A hint window that draws itself: a green box, whatever the text.
class TGreenHint : public THintWindow {
  public:
    using THintWindow::THintWindow;

  protected:
    // Fills the whole client area lime whatever the caption, so a screen pixel can show that this
    // class, not the default hint painting, drew the window.
    void Paint() override {
        Canvas().Brush().SetColor(clLime);
        Canvas().FillRect(ClientRect());
    }
};

// A control that decides its own hints through CM_HINTSHOW.
class TDeciding : public TPanel {
  public:
    using TPanel::TPanel;
    // When true, the CM_HINTSHOW answer is nonzero, which the last test expects to stop the hint
    // from showing.
    bool refuse = false;

  protected:
    void WndProc(TMessage& message) override {
        if (message.Msg == CM_HINTSHOW) {
            // LParam points at the THintInfo for the hint about to show, and the handler edits it
            // in place.
            auto* info = reinterpret_cast<THintInfo*>(message.LParam);
            // The cursor's x, divided by 50, picks a cell: at x = 120, 120 / 50 = 2 gives "cell
            // 2", the caption the test expects.
            info->HintStr = "cell " + std::to_string(info->CursorPos.x / 50);
            // Hands over a factory rather than a window, and the hint system builds its window
            // from it.
            info->HintWindowClass = [] { return std::make_unique<TGreenHint>(nullptr); };
            // Returning here keeps TPanel::WndProc from seeing the message and changing the
            // answer.
            message.Result = refuse ? 1 : 0;
            return;
        }
        TPanel::WndProc(message);
    }
};

struct THintScene {
    TForm form{nullptr};
    TPanel* button = new TPanel(&form);
    TDeciding* deciding = new TDeciding(&form);
    TPanel* plain = new TPanel(&form);
    std::string reported;
    ULONGLONG reportedAt = 0; // when the mouse move that reported the hint was handled
    THintScene() {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(100, 100, 400, 200);
        button->SetBounds(10, 10, 100, 40);
        // The text before '|' is the short hint shown in the window, and the text after it is the
        // long hint reported through OnHint.
        button->SetHint("Add|Add a new URL to download");
        button->SetShowHint(true);
        button->SetParent(&form);
        deciding->SetBounds(150, 10, 200, 40);
        deciding->SetShowHint(true);
        deciding->SetParent(&form);
        plain->SetBounds(10, 100, 100, 40);
        plain->SetParent(&form);
        form.Show();
        TApplicationHints& hints = ApplicationHints();
        // The tests check against 450 and 600 ms rather than 500 and 700, which leaves room for
        // timer slack.
        hints.SetHintPause(500);
        hints.SetHintHidePause(700);
        // Captures this, so the destructor must clear it before the scene goes away.
        hints.OnHint = [this](TComponent*) {
            reported = ApplicationHints().Hint();
            reportedAt = GetTickCount64();
        };
        // Point (300, 150) is below both top panels and right of the plain one, so the mouse
        // starts over no control and each test's first move enters one.
        MoveMouse(form.ClientToScreen({300, 150}));
        PumpFor(50);
    }
    ~THintScene() {
        // Clears the shared hint state so a hint left showing or the dangling handler can't reach
        // the next test.
        ApplicationHints().CancelHint();
        ApplicationHints().OnHint = nullptr;
    }
};

THintWindow* Shown() {
    // Null whenever no hint window is showing.
    return ApplicationHints().HintWindow();
}

// A window can be shown a moment before its first paint reaches the screen.
bool ScreenTurns(POINT at, COLORREF colour) {
    // Takes and releases the screen DC on each poll and reads the pixel at that screen point.
    auto pixel = [at] {
        HDC screen = GetDC(nullptr);
        COLORREF value = GetPixel(screen, at.x, at.y);
        ReleaseDC(nullptr, screen);
        return value;
    };
    // Pumps messages and polls for up to 1000 ms, so a late first paint still counts.
    return PumpUntil([&] { return pixel() == colour; }, 1000);
}

TEST(Hints, AHintShowsAfterThePauseAndHidesAfterTheHidePause) {
    THintScene scene;
    POINT at = scene.button->ClientToScreen({30, 20});
    MoveMouse(at);
    // The long part is reported during the move itself, before any pause.
    EXPECT_EQ(scene.reported, "Add a new URL to download") << "the long part, at once";
    EXPECT_EQ(Shown(), nullptr) << "not before the pause";
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 3000));
    EXPECT_GE(GetTickCount64() - scene.reportedAt, 450u);
    THintWindow* window = Shown();
    EXPECT_EQ(window->Caption(), "Add") << "the short part";
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    RECT rect;
    GetWindowRect(window->Handle(), &rect);
    EXPECT_GT(rect.top, at.y) << "below the cursor";
    // The hint window must not take the foreground from the form.
    EXPECT_EQ(GetForegroundWindow() == window->Handle(), false) << "never activated";
    EXPECT_TRUE(ScreenTurns({rect.left + 1, rect.top + 1}, ColorToRGB(clInfoBk))) << "painted in the hint colour";
    const ULONGLONG shown = GetTickCount64();
    ASSERT_TRUE(PumpUntil([] { return Shown() == nullptr; }, 3000));
    EXPECT_GE(GetTickCount64() - shown, 600u);
    // The mouse has not moved, so the hint must not come back by itself after hiding.
    PumpFor(400);
    EXPECT_EQ(Shown(), nullptr) << "not again while the mouse stays";
}

// A control without ShowHint still reports its hint through OnHint but shows no window.
TEST(Hints, ControlsWithoutShowHintOnlyReportTheirHint) {
    THintScene scene;
    scene.plain->SetHint("Pause all selected downloads");
    MoveMouse(scene.plain->ClientToScreen({30, 20}));
    EXPECT_EQ(scene.reported, "Pause all selected downloads");
    PumpFor(500);
    EXPECT_EQ(Shown(), nullptr);
    MoveMouse(scene.form.ClientToScreen({300, 150}));
    // Leaving for empty form area reports an empty hint; polling covers a report that arrives
    // later.
    EXPECT_TRUE(PumpUntil([&] { return scene.reported.empty(); }, 2000)) << "left: no hint";
}

TEST(Hints, APressEndsTheHint) {
    THintScene scene;
    MoveMouse(scene.button->ClientToScreen({30, 20}));
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 3000));
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    // Checked without pumping: the press ends the hint at once.
    EXPECT_EQ(Shown(), nullptr);
}

TEST(Hints, AControlChoosesItsHintAndWindowOrRefuses) {
    THintScene scene;
    // x = 120 in the panel's client area falls in cell 2.
    MoveMouse(scene.deciding->ClientToScreen({120, 20}));
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 3000));
    EXPECT_EQ(Shown()->Caption(), "cell 2");
    ASSERT_NE(dynamic_cast<TGreenHint*>(Shown()), nullptr);
    RECT rect;
    GetWindowRect(Shown()->Handle(), &rect);
    EXPECT_TRUE(ScreenTurns({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, RGB(0, 255, 0)))
        << "drawn by its own Paint";
    // Cancelled first so that the next move starts a fresh hint, which the control then refuses.
    ApplicationHints().CancelHint();
    scene.deciding->refuse = true;
    MoveMouse(scene.deciding->ClientToScreen({20, 20}));
    // 600 ms is longer than the 500 ms pause, so a hint would have appeared by now.
    PumpFor(600);
    EXPECT_EQ(Shown(), nullptr);
}

} // namespace
