// The snapping rules: rectangles dragged near the screen's edges and the taskbar.
#include "shell/components/Snapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// All snapping here uses a 1280 by 1024 screen.
constexpr int ScreenWidth = 1280, ScreenHeight = 1024;

// TSnapRect holds left, top, right and bottom, so this is a 200 by 100 rectangle with its top-left
// corner at the given point.
TSnapRect At(int left, int top) {
    return {left, top, left + 200, top + 100};
}

// WM_MOVING as the snapping form does it: the taskbar widens its band, then the rules.
TSnapRect Moved(TSnapRect rect, TSnapOptions options, const TSnapRect* taskbar) {
    // The bands are widened first so the snap can use them. Options come by value, so the widening
    // never reaches the options shared by the rows.
    WidenTaskbarMargins(options.Margin, taskbar, ScreenWidth, ScreenHeight);
    SnapMovingRect(rect, options, taskbar, ScreenWidth, ScreenHeight);
    return rect;
}

TEST(Snapping, ARectangleSnapsToTheScreensEdgesAndTheTaskbar) {
    // The taskbar's top is at 994, so a window's bottom edge snaps there.
    const TSnapRect bottomBar{0, 994, 1280, 1024}; // 30 pixels high
    const TSnapRect leftBar{0, 0, 60, 1024};
    const TSnapRect topBar{0, 0, 1280, 40};
    const TSnapRect rightBar{1220, 0, 1280, 1024};
    // An empty rectangle must count as no taskbar at all. It must not narrow the bands.
    const TSnapRect hidden{0, 0, 0, 0}; // Wine without a desktop window
    TSnapOptions plain;
    TSnapOptions detect;
    detect.DetectTaskbar = true;
    TSnapOptions onScreenOnly;
    onScreenOnly.Margin.Enabled = false;
    onScreenOnly.AlwaysOnScreen = true;
    const struct {
        const char* what;
        TSnapRect rect;
        // The rows hold references to the option sets above, which outlive the array.
        const TSnapOptions& options;
        const TSnapRect* taskbar;
        TSnapRect expected;
    } rows[] = {
        {"7 from the left snaps", At(7, 300), plain, nullptr, At(0, 300)},
        {"3 beyond the left snaps back", At(-3, 300), plain, nullptr, At(0, 300)},
        {"12 from the left stays", At(12, 300), plain, nullptr, At(12, 300)},
        {"near the top snaps", At(300, 9), plain, nullptr, At(300, 0)},
        {"near the right snaps", At(1075, 300), plain, nullptr, At(1080, 300)},
        {"near the bottom snaps", At(300, 918), plain, nullptr, At(300, 924)},
        {"in the middle stays", At(500, 500), plain, nullptr, At(500, 500)},
        {"an empty taskbar is none: 7 from the left still snaps", At(7, 300), detect, &hidden,
         At(0, 300)},
        {"an empty taskbar is none: near the top still snaps", At(300, 6), detect, &hidden,
         At(300, 0)},
        {"onto the taskbar at the bottom", At(300, 899), detect, &bottomBar, At(300, 894)},
        {"over the taskbar at the bottom", At(300, 910), detect, &bottomBar, At(300, 894)},
        {"the bottom taskbar ignored without detection", At(300, 910), plain, &bottomBar,
         At(300, 924)},
        {"beside the taskbar at the left", At(40, 300), detect, &leftBar, At(60, 300)},
        {"below the taskbar at the top", At(300, 20), detect, &topBar, At(300, 40)},
        {"beside the taskbar at the right", At(1030, 300), detect, &rightBar, At(1020, 300)},
        {"kept on screen with margins off", At(-50, 300), onScreenOnly, nullptr, At(0, 300)},
        {"kept on screen at the bottom right", At(1200, 1000), onScreenOnly, nullptr,
         At(1080, 924)},
        {"margins off: near the edge stays", At(7, 300), onScreenOnly, nullptr, At(7, 300)},
    };
    for (const auto& row : rows) {
        const TSnapRect moved = Moved(row.rect, row.options, row.taskbar);
        EXPECT_EQ(moved, row.expected) << row.what << ": at " << moved.Left << "," << moved.Top;
    }
}

// The bottom taskbar is 30 high, and its band grows to 31. The other three bands keep the default
// of 10.
TEST(Snapping, TheTaskbarWidensOnlyItsOwnSide) {
    TMargin margin;
    const TSnapRect bottomBar{0, 994, 1280, 1024};
    WidenTaskbarMargins(margin, &bottomBar, ScreenWidth, ScreenHeight);
    EXPECT_EQ(margin.BottomMax, 31);
    EXPECT_EQ(margin.LeftMax, 10);
    EXPECT_EQ(margin.TopMax, 10);
    EXPECT_EQ(margin.RightMax, 10);
    TMargin untouched;
    const TSnapRect hidden{};
    WidenTaskbarMargins(untouched, &hidden, ScreenWidth, ScreenHeight);
    WidenTaskbarMargins(untouched, nullptr, ScreenWidth, ScreenHeight);
    EXPECT_EQ(untouched.LeftMax, 10) << "a hidden taskbar shrinks no band";
    EXPECT_EQ(untouched.TopMax, 10);
}

TEST(Snapping, BorderBandsSizeAndTheClientAreaDrags) {
    // These values are the Windows hit-test codes (HTCLIENT, HTCAPTION, HTLEFT and so on). The
    // last argument of SnapHitTest is the value returned for the plain client area.
    constexpr int Client = 1, Caption = 2, Left = 10, Right = 11, Top = 12, TopLeft = 13;
    constexpr int TopRight = 14, Bottom = 15, BottomLeft = 16, BottomRight = 17;
    TResize resize;
    resize.Enabled = true;
    TResize fixed;
    const struct {
        const char* what;
        int x, y;
        const TResize& resize;
        bool moveable;
        int expected;
    } rows[] = {
        {"top left corner", 2, 2, resize, false, TopLeft},
        {"bottom left corner", 2, 97, resize, false, BottomLeft},
        {"left side", 2, 50, resize, false, Left},
        {"top right corner", 196, 2, resize, false, TopRight},
        {"bottom right corner", 196, 97, resize, false, BottomRight},
        {"right side", 195, 50, resize, false, Right},
        {"top side", 100, 4, resize, false, Top},
        {"bottom side", 100, 96, resize, false, Bottom},
        {"inside stays client", 100, 50, resize, false, Client},
        {"inside of a moveable window drags it", 100, 50, resize, true, Caption},
        {"no resizing: the band drags too", 2, 2, fixed, true, Caption},
        {"no resizing, not moveable", 2, 2, fixed, false, Client},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SnapHitTest(row.x, row.y, 200, 100, row.resize, row.moveable, Client),
                  row.expected)
            << row.what;
}

TEST(Snapping, ACornerDragKeepsTheAspectRatio) {
    // These are the WM_SIZING edge codes. The height stays fixed, and the width follows from it,
    // anchored at the side opposite the dragged corner.
    constexpr int LeftEdge = 1, TopLeft = 4, TopRight = 5, BottomLeft = 7, BottomRight = 8;
    TSnapRect rect{100, 100, 300, 300};
    KeepAspectRatio(rect, BottomRight, 1.5f);
    // For a height of 200 and a ratio of 1.5, the width is 300, so the right edge goes from 300 to
    // 400. At a ratio of 0.5 from the top-left, the width is 100, so the left edge moves to 200.
    EXPECT_EQ(rect, (TSnapRect{100, 100, 400, 300}));
    rect = {100, 100, 300, 300};
    KeepAspectRatio(rect, TopLeft, 0.5f);
    EXPECT_EQ(rect, (TSnapRect{200, 100, 300, 300}));
    rect = {100, 100, 300, 300};
    KeepAspectRatio(rect, TopRight, 2.0f);
    EXPECT_EQ(rect.Right, 500);
    rect = {100, 100, 300, 300};
    KeepAspectRatio(rect, BottomLeft, 2.0f);
    // At a ratio of 2.0 the width is 400. From the bottom left the right edge stays at 300, so the
    // left edge becomes -100.
    EXPECT_EQ(rect.Left, -100);
    rect = {100, 100, 300, 300};
    KeepAspectRatio(rect, LeftEdge, 2.0f);
    EXPECT_EQ(rect, (TSnapRect{100, 100, 300, 300})) << "a side drag is not corrected";
}

// The default width is 100, so a ratio of 1.5 gives a height of 66.67, rounded to 67. Setting both
// sides afterwards recomputes the ratio as 300 / 200.
TEST(Snapping, TheRatioFollowsItsSides) {
    TRatio ratio;
    ratio.SetAspectRatio(1.5f);
    EXPECT_EQ(ratio.Width(), 100);
    EXPECT_EQ(ratio.Height(), 67);
    ratio.SetWidth(300);
    ratio.SetHeight(200);
    EXPECT_FLOAT_EQ(ratio.AspectRatio(), 1.5f);
    // A ratio of zero leaves a height of 0.
    ratio.SetAspectRatio(0);
    EXPECT_EQ(ratio.Height(), 0);
}

} // namespace
