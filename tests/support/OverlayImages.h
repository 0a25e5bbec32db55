#pragma once
// A 16 x 16 image list for overlay tests: image 0 a blue square (2 to 13 on both axes),
// image 1 a red corner mark (x 0 to 5, y 10 to 15) to be used as an overlay.
#include "gui/Bitmap.h"
#include "gui/ImageList.h"

struct TOverlayList {
    TImageList list{nullptr};
    TOverlayList() {
        TBitmap square, corner;
        for (auto* b : {&square, &corner}) {
            b->SetSize(16, 16);
            b->Canvas().Brush().SetColor(clFuchsia);
            b->Canvas().FillRect({0, 0, 16, 16});
        }
        square.Canvas().Brush().SetColor(clBlue);
        square.Canvas().FillRect({2, 2, 14, 14});
        corner.Canvas().Brush().SetColor(clRed);
        corner.Canvas().FillRect({0, 10, 6, 16});
        list.AddMasked(&square, clFuchsia);
        list.AddMasked(&corner, clFuchsia);
    }
};
