#pragma once
// A window's pixels as the screen shows them, for tests that read back what a pop-up drew.
#include "gui/Bitmap.h"

#include <cstdint>
#include <vector>

// The window's pixels (0x00RRGGBB), row by row, its frame included.
inline std::vector<uint32_t> ScreenPixels(HWND Window) {
    RECT r;
    GetWindowRect(Window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    HDC dc = GetWindowDC(Window);
    BitBlt(bitmap.Canvas().Handle(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ReleaseDC(Window, dc);
    GdiFlush();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(bitmap.ScanLine(y)[x] & 0xFFFFFF);
    return pixels;
}
