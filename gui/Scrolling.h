#pragma once
// Scrolling helpers: one of a window's own scroll bars read and written through SCROLLINFO,
// the position a scroll bar code moves to, and the wheel's deltas summed until they make
// whole steps (high-resolution wheels send deltas far below one notch of WHEEL_DELTA).
#include "runtime/WinApi.h"

// The horizontal (SB_HORZ) or vertical (SB_VERT) scroll bar of a window. Holds no state of
// its own: every call asks or tells the window.
class TWindowScrollBar {
  public:
    TWindowScrollBar(HWND window, int bar) : window_(window), bar_(bar) {}

    // Range, page, position and track position (SIF_ALL).
    SCROLLINFO Info() const;
    // Sets range, page and position at once; with disableNoScroll a bar that has nothing to
    // scroll stays visible but disabled instead of hiding.
    void SetInfo(int min, int max, int page, int position, bool disableNoScroll = false,
                 bool redraw = true);
    void SetRange(int min, int max, bool redraw = true);
    void SetPage(int page, bool redraw = true);
    int Position() const { return Info().nPos; }
    void SetPosition(int position, bool redraw = true);
    // Where the thumb is while the user drags it; 32-bit, unlike the position of the
    // WM_HSCROLL and WM_VSCROLL messages.
    int TrackPosition() const { return Info().nTrackPos; }
    void Show(bool visible);
    bool Visible() const;

  private:
    void Set(UINT mask, const SCROLLINFO& info, bool redraw);

    HWND window_;
    int bar_;
};

// The position a scroll bar code (SB_LINEUP ... SB_ENDSCROLL) moves to from info: a line
// or a page (info.nPage) up or down, the ends, or the thumb's track position; clamped so the
// page stays inside the range. SB_ENDSCROLL keeps the position.
int ScrollCodePosition(const SCROLLINFO& info, int code, int lineSize);

// Sums wheel deltas and gives back whole steps, keeping the rest for the next delta.
// unitsPerNotch is how many steps one notch (WHEEL_DELTA) makes: the system's wheel lines
// for line scrolling, 1 for notches. A turn of direction or another unit drops the rest.
class TWheelAccumulator {
  public:
    int Add(int delta, int unitsPerNotch);
    void Reset() { rest_ = 0; }

  private:
    int rest_ = 0; // delta x units not yet given back
    int units_ = 0;
};

// The system's lines per wheel notch (SPI_GETWHEELSCROLLLINES); 3 when it does not say,
// -1 when a notch scrolls a page (WHEEL_PAGESCROLL).
int WheelScrollLines();
