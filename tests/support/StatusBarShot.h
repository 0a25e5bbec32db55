#pragma once
// What a status bar shows, printed into a bitmap on white, and where its dark (text) pixels
// lie.
#include "gui/Bars.h"
#include "gui/Bitmap.h"

#include <utility>

inline void PrintStatusBar(TStatusBar& bar, TBitmap& into) {
    into.SetSize(bar.Width(), bar.Height());
    into.Canvas().Brush().SetColor(clWhite);
    into.Canvas().FillRect({0, 0, bar.Width(), bar.Height()});
    SendMessageA(bar.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(into.Canvas().Handle()),
                 PRF_CLIENT);
}

// The leftmost and rightmost columns within [from, to) that hold a dark (text) pixel, or -1.
inline std::pair<int, int> InkColumns(TBitmap& shot, int from, int to) {
    int first = -1, last = -1;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < shot.Height(); ++y)
            if ((shot.ScanLine(y)[x] & 0xFF) < 0x40) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}
