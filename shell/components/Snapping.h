#pragma once
// The rules of snapping windows, free of any window: where a window being dragged ends up
// near the screen's edges and the taskbar, which border band of a borderless window sizes
// it, and how a corner drag keeps the aspect ratio. TSnapForm (SnapForm.h) applies them.
#include <string>

// Screen pixels; Right and Bottom lie just outside, as in a window rectangle.
struct TSnapRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TSnapRect&) const = default;
};

// The snapping band of each side: a side snaps when its distance from the screen edge lies
// strictly between Min and Max (a negative Min snaps back from slightly beyond the edge).
struct TMargin {
    int LeftMin = -5, LeftMax = 10;
    int TopMin = -5, TopMax = 10;
    int RightMin = -5, RightMax = 10;
    int BottomMin = -5, BottomMax = 10;
    bool Enabled = true;
};

// Width : Height, kept while a corner is dragged.
class TRatio {
  public:
    bool Enabled = false;
    int Width() const { return width_; }
    void SetWidth(int value);
    int Height() const { return height_; }
    void SetHeight(int value);
    float AspectRatio() const { return aspectRatio_; }
    // Width becomes 100 and Height 100 / ratio, rounded (0 for a ratio of 0).
    void SetAspectRatio(float value);

  private:
    void Recompute();

    int width_ = 0, height_ = 0;
    float aspectRatio_ = 0;
};

struct TResize {
    bool Enabled = false;
    TRatio Ratio;
    int BorderWidth = 5; // the band along the client edges that sizes the window
};

struct TSnapOptions {
    TMargin Margin;
    bool AlwaysOnScreen = false;
    bool DetectTaskbar = false;
};

// The taskbar's side widens its band's Max to span the taskbar, on every move. An empty
// taskbar rectangle (a hidden taskbar, as under Wine without a desktop window) or none
// counts as no taskbar: it would otherwise shrink the left and top bands to a pixel.
void WidenTaskbarMargins(TMargin& margin, const TSnapRect* taskbar, int screenWidth,
                         int screenHeight);

// Where a window dragged to rect (WM_MOVING) goes on a primary screen of the given size,
// the taskbar as above.
void SnapMovingRect(TSnapRect& rect, const TSnapOptions& options, const TSnapRect* taskbar,
                    int screenWidth, int screenHeight);

// The answer to WM_NCHITTEST of a client point (x, y), HT* codes as their numbers, `answer`
// being what the window said itself: with resize on, the border bands size the window;
// with alwaysMoveable, the client area drags it (HTCLIENT becomes HTCAPTION).
int SnapHitTest(int x, int y, int clientWidth, int clientHeight, const TResize& resize,
                bool alwaysMoveable, int answer);

// WM_SIZING: a corner drag (WMSZ_TOPLEFT, WMSZ_TOPRIGHT, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT)
// makes the width follow the height by aspectRatio; side drags stay.
void KeepAspectRatio(TSnapRect& rect, int edge, float aspectRatio);
