/*
 * Tests the scrolling helpers. TScrollView is a test control that passes every vertical scroll-bar
 * code through ScrollCodePosition and scrolls its client area by the difference. Its wheel handler
 * turns accumulated deltas into line codes. The scene tests drive the control with sent messages
 * or queued real input and read its window's own scroll bar back. The table tests call
 * ScrollCodePosition and TWheelAccumulator directly with fixed numbers. The last test checks
 * TWindowScrollBar on a form's bar, including how the system clamps the position and hides a bar
 * that has nothing to scroll.
 */
#include "gui/Scrolling.h"
#include "gui/CustomControl.h"
#include "gui/Form.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The size of one line, in scroll units: ScrollCodePosition takes it as the line step, and the
// wheel test expects one notch to move the view exactly this far.
constexpr int kLine = 5;

// A view over 300 lines of content with a vertical scroll bar: codes and the wheel move it.
class TScrollView : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    // Every code ScrollBarMessage received, in arrival order, so tests can count them or look for
    // SB_THUMBTRACK and SB_ENDSCROLL.
    std::vector<int> codes;

  protected:
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        // The window gets a vertical bar only because of this style; CreateWnd then fills in its
        // range.
        params.Style |= WS_VSCROLL;
    }
    void CreateWnd() override {
        TCustomControl::CreateWnd();
        // Range 0..299 with a page of 100 leaves positions 0..200. Starting at 50 lets line, page
        // and end codes all move in both directions.
        TWindowScrollBar(handle_, SB_VERT).SetInfo(0, 299, 100, 50);
    }
    // Reads the bar's current info and overwrites nTrackPos with the position the message carried,
    // so the thumb codes see the dragged place. It then computes the new position and scrolls the
    // client by the old minus the new position. Returning true marks the message handled.
    bool ScrollBarMessage(int bar, int code, int trackPosition) override {
        codes.push_back(code);
        TWindowScrollBar scroll(handle_, bar);
        SCROLLINFO info = scroll.Info();
        info.nTrackPos = trackPosition;
        int position = ScrollCodePosition(info, code, kLine);
        // This must use info.nPos before SetPosition replaces it. For example, from 50 a line down
        // gives 55, and the content scrolls by 50 - 55 = -5.
        ScrollClient(0, info.nPos - position);
        scroll.SetPosition(position);
        return true;
    }
    bool MouseWheel(TShiftState, int wheelDelta, POINT) override {
        // One line per notch: the fine deltas of a high-resolution wheel add up to it.
        int lines = wheel_.Add(wheelDelta, 1);
        // Only the sign of the accumulated lines is used, so a positive (upward) result sends one
        // SB_LINEUP and a negative one sends one SB_LINEDOWN.
        if (lines != 0) ScrollBarMessage(SB_VERT, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        return true;
    }

  private:
    // Keeps the partial delta from one wheel message to the next, which is what lets three 40-unit
    // deltas make a single line.
    TWheelAccumulator wheel_;
};

struct TViewScene {
    TForm form{nullptr};
    TScrollView* view = new TScrollView(&form);
    TViewScene() {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(100, 100, 200, 150);
        view->SetAlign(TAlign::alClient);
        view->SetParent(&form);
        form.Show();
        // Gives the shown form time to process its pending messages before a test starts sending
        // its own.
        PumpFor(50);
    }
    // Reads the bar from the window each time, so it reflects what ScrollBarMessage last stored.
    int Position() { return TWindowScrollBar(view->Handle(), SB_VERT).Position(); }
};

// Traced from 50: a line down gives 55, a line up 50, a page down 150, a page up 50. Bottom gives
// 299 - 100 + 1 = 200, and end-scroll keeps 200. Top gives 0, and a line up at 0 stays 0.
TEST(Scrolling, EachScrollCodeReachesTheControlAndMovesItsBar) {
    TViewScene scene;
    struct TRow {
        int code, expected;
    };
    // From 50, in the order a user might press them; range 0..299, page 100.
    const TRow rows[] = {
        {SB_LINEDOWN, 55}, {SB_LINEUP, 50},     {SB_PAGEDOWN, 150}, {SB_PAGEUP, 50},
        {SB_BOTTOM, 200},  {SB_ENDSCROLL, 200}, {SB_TOP, 0},        {SB_LINEUP, 0},
    };
    for (const TRow& row : rows) {
        SendMessageA(scene.view->Handle(), WM_VSCROLL, MAKEWPARAM(row.code, 0), 0);
        EXPECT_EQ(scene.Position(), row.expected) << "code " << row.code;
    }
    // Each code, SB_ENDSCROLL included, must reach the handler exactly once, so the count equals
    // the number of rows.
    EXPECT_EQ(scene.view->codes.size(), std::size(rows));
}

TEST(Scrolling, DraggingTheThumbTracksIt) {
    TViewScene scene;
    RECT window;
    GetWindowRect(scene.view->Handle(), &window);
    TWindowScrollBar bar(scene.view->Handle(), SB_VERT);
    bar.SetPosition(0);
    // The thumb sits below the up arrow; the drag runs in the system's own loop, so the
    // whole gesture is queued before the loop starts.
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // Horizontally this is the middle of the bar at the window's right edge. Vertically it is 4
    // pixels below the up arrow, which lands on the thumb because the position was just set to 0.
    POINT thumb{window.right - GetSystemMetrics(SM_CXVSCROLL) / 2, window.top + arrow + 4};
    MoveMouse(thumb);
    INPUT input[3]{};
    for (INPUT& i : input)
        i.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    // Absolute input coordinates are scaled to 0..65535 across the screen. The drag ends 40 pixels
    // below the press point.
    input[1].mi.dx = MulDiv(thumb.x, 65536, GetSystemMetrics(SM_CXSCREEN));
    input[1].mi.dy = MulDiv(thumb.y + 40, 65536, GetSystemMetrics(SM_CYSCREEN));
    input[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // The press, move and release are queued together, so the system's drag loop finds the whole
    // gesture waiting.
    SendInput(3, input, sizeof(INPUT));
    // SB_ENDSCROLL closes a drag, so once it has arrived every code from the gesture has been
    // recorded.
    ASSERT_TRUE(PumpUntil([&] {
        auto& c = scene.view->codes;
        return std::find(c.begin(), c.end(), SB_ENDSCROLL) != c.end();
    }));
    auto& codes = scene.view->codes;
    EXPECT_NE(std::find(codes.begin(), codes.end(), SB_THUMBTRACK), codes.end());
    EXPECT_GT(scene.Position(), 0) << "the view followed the thumb";
}

// Each delta of 40 is a third of a 120-unit notch. The first two leave the position alone, and the
// third moves the view up by kLine from 50 to 45.
TEST(Scrolling, FineWheelDeltasAddUpToOneLine) {
    TViewScene scene;
    POINT at = scene.view->ClientToScreen({10, 10});
    for (int i = 0; i < 3; ++i) {
        int before = scene.Position();
        SendMessageA(scene.view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 40),
                     MAKELPARAM(at.x, at.y));
        EXPECT_EQ(scene.Position(), i < 2 ? before : before - kLine) << "delta " << i + 1;
    }
}

TEST(Scrolling, TheHorizontalWheelReachesItsOwnEvent) {
    TViewScene scene;
    int vertical = 0, horizontal = 0;
    POINT where{};
    scene.form.OnMouseWheel = [&](TComponent*, TShiftState, int delta, POINT, bool& handled) {
        vertical += delta;
        handled = true;
    };
    scene.form.OnMouseHWheel = [&](TComponent*, TShiftState, int delta, POINT at, bool& handled) {
        horizontal += delta;
        where = at;
        handled = true;
    };
    const POINT at = scene.form.ClientToScreen({20, 30});
    SendMessageA(scene.form.Handle(), WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                 MAKELPARAM(at.x, at.y));
    SendMessageA(scene.form.Handle(), WM_MOUSEHWHEEL, MAKEWPARAM(0, -40), MAKELPARAM(at.x, at.y));
    // 120 + (-40) = 80: both tilts reach the handler with their signs kept.
    EXPECT_EQ(horizontal, WHEEL_DELTA - 40) << "a tilt to the right is positive";
    // The vertical handler must not see horizontal deltas.
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(where.x, at.x);
    EXPECT_EQ(where.y, at.y);
}

TEST(Scrolling, ScrollCodesMoveWithinTheRange) {
    struct TRow {
        const char* name;
        int position, code, expected;
    };
    // Range 0..99, a page of 10 (last position 90), lines of 5, thumb dragged to 70.
    const TRow rows[] = {
        {"line up", 50, SB_LINEUP, 45},
        {"line down", 50, SB_LINEDOWN, 55},
        {"page up", 50, SB_PAGEUP, 40},
        {"page down", 50, SB_PAGEDOWN, 60},
        {"thumb track", 50, SB_THUMBTRACK, 70},
        {"thumb position", 50, SB_THUMBPOSITION, 70},
        {"top", 50, SB_TOP, 0},
        {"bottom shows the last page", 50, SB_BOTTOM, 90},
        {"end of scrolling keeps the place", 50, SB_ENDSCROLL, 50},
        {"page up stops at the start", 2, SB_PAGEUP, 0},
        {"page down stops at the last page", 88, SB_PAGEDOWN, 90},
        {"line down at the end stays", 90, SB_LINEDOWN, 90},
    };
    for (const TRow& row : rows) {
        // The fields are cbSize, fMask, nMin 0, nMax 99, nPage 10, nPos and nTrackPos 70. The last
        // position is 99 - 10 + 1 = 90, so a page down from 88 stops at 90 and a page up from 2
        // stops at 0.
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 10, row.position, 70};
        EXPECT_EQ(ScrollCodePosition(info, row.code, 5), row.expected) << row.name;
    }
}

TEST(Scrolling, WheelDeltasAddUpToWholeSteps) {
    struct TRow {
        const char* name;
        int unitsPerNotch;
        std::vector<int> deltas;
        std::vector<int> steps;
    };
    // In "a turn", 80 is held, and then -40 reverses direction, dropping the 80 and leaving -40.
    // Adding -80 then reaches -120, which is one line up. In "more than a notch", 200 gives one
    // line and keeps 80, and 80 + 40 makes another line.
    const TRow rows[] = {
        {"three fine deltas make one line", 1, {40, 40, 40}, {0, 0, 1}},
        {"a notch makes the system's lines", 3, {120}, {3}},
        {"a third of a notch makes one of three lines", 3, {40, 40, 40}, {1, 1, 1}},
        {"upwards the same", 1, {-40, -40, -40}, {0, 0, -1}},
        {"a turn drops what was summed", 1, {80, -40, -80}, {0, 0, -1}},
        {"more than a notch keeps the rest", 1, {200, 40}, {1, 1}},
    };
    for (const TRow& row : rows) {
        TWheelAccumulator wheel;
        std::vector<int> steps;
        for (int delta : row.deltas)
            steps.push_back(wheel.Add(delta, row.unitsPerNotch));
        EXPECT_EQ(steps, row.steps) << row.name;
    }
}

TEST(Scrolling, AWindowsScrollBarHoldsWhatWasSet) {
    TForm form(nullptr);
    form.SetBounds(20, 20, 200, 150);
    TWindowScrollBar bar(form.Handle(), SB_VERT);
    // Range 0..299, page 100, position 120.
    bar.SetInfo(0, 299, 100, 120);
    SCROLLINFO info = bar.Info();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 299);
    EXPECT_EQ(info.nPage, 100u);
    EXPECT_EQ(bar.Position(), 120);
    EXPECT_TRUE(bar.Visible());
    // 500 is beyond the range, so the system clamps it to 299 - 100 + 1 = 200.
    bar.SetPosition(500);
    EXPECT_EQ(bar.Position(), 200) << "the system keeps the page inside the range";
    // A range of 0..50 fits inside a page of 100. With the last argument true the bar stays shown
    // but disabled; without it the bar hides.
    bar.SetInfo(0, 50, 100, 0, true);
    EXPECT_TRUE(bar.Visible()) << "nothing to scroll, but the bar is kept, disabled";
    bar.SetInfo(0, 50, 100, 0);
    EXPECT_FALSE(bar.Visible()) << "nothing to scroll hides the bar";
    bar.Show(true);
    EXPECT_TRUE(bar.Visible());
}

} // namespace
