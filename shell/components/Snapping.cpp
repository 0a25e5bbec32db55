/*
 * Holds the snapping rules used by the form component, working only on plain rectangles and screen
 * sizes. It repeats the few window-manager constants it needs. TRatio keeps a width, a height and
 * their quotient in step. A taskbar's side is found from which screen edges its rectangle stops
 * short of. The move rule pulls each edge to the screen's or taskbar's edge when it falls inside
 * the margin band.
 */
#include "shell/components/Snapping.h"

#include <cmath>

namespace {

// The hit-test codes and sizing edges of the window manager (winuser.h), so the rules need
// no Windows header.
constexpr int HtClient = 1, HtCaption = 2;
constexpr int HtLeft = 10, HtRight = 11, HtTop = 12, HtTopLeft = 13, HtTopRight = 14;
constexpr int HtBottom = 15, HtBottomLeft = 16, HtBottomRight = 17;
constexpr int WmszTopLeft = 4, WmszTopRight = 5, WmszBottomLeft = 7, WmszBottomRight = 8;

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

void TRatio::SetWidth(int value) {
    width_ = value;
    Recompute();
}

void TRatio::SetHeight(int value) {
    height_ = value;
    Recompute();
}

void TRatio::Recompute() {
    // A zero height gives a ratio of 0, which KeepAspectRatio takes as keeping nothing.
    aspectRatio_ = height_ != 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 0;
}

void TRatio::SetAspectRatio(float value) {
    aspectRatio_ = value;
    width_ = 100;
    // Stores the ratio as given, with a height rounded to fit it, so 1.5 gives 100 by 67 while
    // AspectRatio stays 1.5.
    height_ = value != 0 ? Round(100.0 / value) : 0;
}

namespace {

// Which side of the screen a taskbar rectangle stands at; none for an empty one.
struct TTaskbarSides {
    bool Left = false, Right = false, Top = false, Bottom = false;
    TTaskbarSides(const TSnapRect* taskbar, int screenWidth, int screenHeight) {
        // For example, a bar {0,0,60,768} on a 1024x768 screen stops short only on the right, so
        // only Left is set. WidenTaskbarMargins then makes LeftMax 0+60+1 = 61.
        if (!taskbar || taskbar->Empty()) return;
        Left = taskbar->Right < screenWidth;
        Right = taskbar->Left > 0;
        Top = taskbar->Bottom < screenHeight;
        Bottom = taskbar->Top > 0;
    }
};

} // namespace

void WidenTaskbarMargins(TMargin& margin, const TSnapRect* taskbar, int screenWidth,
                         int screenHeight) {
    const TTaskbarSides at(taskbar, screenWidth, screenHeight);
    if (at.Left) margin.LeftMax = taskbar->Left + taskbar->Right + 1;
    if (at.Right) margin.RightMax = taskbar->Right - taskbar->Left + 1;
    if (at.Top) margin.TopMax = taskbar->Top + taskbar->Bottom + 1;
    if (at.Bottom) margin.BottomMax = taskbar->Bottom - taskbar->Top + 1;
}

void SnapMovingRect(TSnapRect& rect, const TSnapOptions& options, const TSnapRect* taskbar,
                    int screenWidth, int screenHeight) {
    const TTaskbarSides at(taskbar, screenWidth, screenHeight);
    const TSnapRect t = at.Left || at.Right || at.Top || at.Bottom ? *taskbar : TSnapRect{};
    const TMargin& m = options.Margin;
    const int width = rect.Width(), height = rect.Height();
    const bool detect = options.DetectTaskbar;
    const bool onScreen = options.AlwaysOnScreen;
    // Left and top are tested first and bottom and right last. With AlwaysOnScreen, a rectangle
    // larger than the screen therefore ends with its bottom and right on the screen's edges. Each
    // move keeps the width and height.
    if ((m.Enabled && m.LeftMin < rect.Left && rect.Left < m.LeftMax) ||
        (onScreen && rect.Left < 0)) {
        rect.Left = detect && at.Left ? t.Right : 0;
        rect.Right = rect.Left + width;
    }
    if ((m.Enabled && m.TopMin < rect.Top && rect.Top < m.TopMax) || (onScreen && rect.Top < 0)) {
        rect.Top = detect && at.Top ? t.Bottom : 0;
        rect.Bottom = rect.Top + height;
    }
    if ((m.Enabled && screenHeight - m.BottomMax < rect.Bottom &&
         rect.Bottom + m.BottomMin < screenHeight) ||
        (onScreen && rect.Bottom > screenHeight)) {
        rect.Bottom = detect && at.Bottom ? t.Top : screenHeight;
        rect.Top = rect.Bottom - height;
    }
    if ((m.Enabled && screenWidth - m.RightMax < rect.Right &&
         rect.Right + m.RightMin < screenWidth) ||
        (onScreen && rect.Right > screenWidth)) {
        rect.Right = detect && at.Right ? t.Left : screenWidth;
        rect.Left = rect.Right - width;
    }
}

int SnapHitTest(int x, int y, int clientWidth, int clientHeight, const TResize& resize,
                bool alwaysMoveable, int answer) {
    if (resize.Enabled) {
        const int b = resize.BorderWidth;
        // With b=5 on a 200x100 client, x=197 and y=2 fall in the right and top bands and give
        // HtTopRight.
        const bool top = y<b, bottom = y + b> clientHeight;
        if (x < b)
            answer = top ? HtTopLeft : bottom ? HtBottomLeft : HtLeft;
        else if (x + b >= clientWidth)
            answer = top ? HtTopRight : bottom ? HtBottomRight : HtRight;
        else if (top)
            answer = HtTop;
        else if (bottom)
            answer = HtBottom;
    }
    // Only a plain client answer becomes a caption answer, so the sizing bands keep precedence.
    return answer == HtClient && alwaysMoveable ? HtCaption : answer;
}

void KeepAspectRatio(TSnapRect& rect, int edge, float aspectRatio) {
    if (aspectRatio == 0) return;
    // Width follows height: a height of 300 with ratio 1.5 gives a width of 450. Only the four
    // corner edges move a side; any other edge leaves the rectangle unchanged.
    const int width = Round(rect.Height() * static_cast<double>(aspectRatio));
    if (edge == WmszBottomRight || edge == WmszTopRight)
        rect.Right = rect.Left + width;
    else if (edge == WmszBottomLeft || edge == WmszTopLeft)
        rect.Left = rect.Right - width;
}
