/*
 * Wraps a window's standard scroll bars, which keep their own state, and works out scroll
 * positions from scroll bar codes and wheel deltas. Every setter goes through Set, which fills
 * cbSize and the mask so callers fill only the fields they change.
 */
#include "gui/Scrolling.h"

#include <algorithm>

SCROLLINFO TWindowScrollBar::Info() const {
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    // When the window has no such bar, a zeroed SCROLLINFO is returned, so Position and
    // TrackPosition read 0.
    if (!GetScrollInfo(window_, bar_, &info)) info = {sizeof(info), 0, 0, 0, 0, 0, 0};
    return info;
}

void TWindowScrollBar::Set(UINT mask, const SCROLLINFO& info, bool redraw) {
    SCROLLINFO copy = info;
    copy.cbSize = sizeof(copy);
    copy.fMask = mask;
    SetScrollInfo(window_, bar_, &copy, redraw);
}

void TWindowScrollBar::SetInfo(int min, int max, int page, int position, bool disableNoScroll,
                               bool redraw) {
    SCROLLINFO info{};
    info.nMin = min;
    info.nMax = max;
    // A negative page would wrap to a huge UINT, so it is clamped to 0.
    info.nPage = static_cast<UINT>(std::max(page, 0));
    info.nPos = position;
    Set(SIF_RANGE | SIF_PAGE | SIF_POS | (disableNoScroll ? SIF_DISABLENOSCROLL : 0), info, redraw);
}

void TWindowScrollBar::SetRange(int min, int max, bool redraw) {
    SCROLLINFO info{};
    info.nMin = min;
    info.nMax = max;
    Set(SIF_RANGE, info, redraw);
}

void TWindowScrollBar::SetPage(int page, bool redraw) {
    SCROLLINFO info{};
    info.nPage = static_cast<UINT>(std::max(page, 0));
    Set(SIF_PAGE, info, redraw);
}

void TWindowScrollBar::SetPosition(int position, bool redraw) {
    SCROLLINFO info{};
    info.nPos = position;
    Set(SIF_POS, info, redraw);
}

void TWindowScrollBar::Show(bool visible) {
    ShowScrollBar(window_, bar_, visible);
}

bool TWindowScrollBar::Visible() const {
    LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    return (style & (bar_ == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

// Example: min 0, max 99, page 10 make last 99 - 9 = 90, so SB_BOTTOM gives 90, and SB_LINEDOWN
// from 88 with lineSize 3 gives 90 too. With page 0 the last position is max.
int ScrollCodePosition(const SCROLLINFO& info, int code, int lineSize) {
    int page = static_cast<int>(info.nPage);
    int position = info.nPos;
    switch (code) {
    case SB_LINEUP:
        position -= lineSize;
        break;
    case SB_LINEDOWN:
        position += lineSize;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        break;
    }
    // The last position shows the last page: max - page + 1.
    int last = std::max(info.nMin, info.nMax - std::max(page - 1, 0));
    return std::clamp(position, info.nMin, last);
}

// Example with 3 units per notch: a delta of 30 adds 90, under 120, so 0 steps; another 30 makes
// 180, giving 1 step and keeping 60.
int TWheelAccumulator::Add(int delta, int unitsPerNotch) {
    if (unitsPerNotch != units_ || (rest_ < 0) != (delta < 0)) rest_ = 0;
    units_ = unitsPerNotch;
    rest_ += delta * unitsPerNotch;
    // Division truncates towards zero, so the rest keeps the sign of the turn.
    int steps = rest_ / WHEEL_DELTA;
    rest_ -= steps * WHEEL_DELTA;
    return steps;
}

int WheelScrollLines() {
    UINT lines = 0;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 3;
    // WHEEL_PAGESCROLL is UINT_MAX, which this cast turns into -1.
    return static_cast<int>(lines);
}
