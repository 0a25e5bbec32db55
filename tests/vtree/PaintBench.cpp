// Not a test: the cost of a full repaint of a 1,280 x 1,000 download list of nine columns
// with grid lines, a selection and the focus, each cell drawing its text in OnDrawNode; at
// 10,000 and 100,000 rows and scrolled to the middle, to show that a paint costs the
// same whatever the total row count.
#include "BenchList.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int Paints = 50;

void Run(uint32_t Rows, bool Text) {
    TForm form(nullptr);
    TVirtualDrawTree* tree = MakeBenchList(form, Rows, Text);
    TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
    paint.Include(TVTPaintOption::toShowHorzGridLines).Include(TVTPaintOption::toShowVertGridLines);
    tree->TreeOptions().SetPaintOptions(paint);
    tree->SetOffsetY(-int32_t(Rows / 2) * 18);
    PVirtualNode top = tree->GetTopNode();
    tree->SetSelected(top, true);
    tree->SetFocusedNode(top);
    form.Show();

    TBitmap target;
    target.SetSize(ListWidth, ListHeight);
    RECT window{0, 0, ListWidth, ListHeight};
    OffsetRect(&window, -tree->OffsetX(), -tree->OffsetY());
    tree->PaintTree(target.Canvas(), window, {0, 0}, WindowPaintOptions); // warm-up
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Paints; ++i)
        tree->PaintTree(target.Canvas(), window, {0, 0}, WindowPaintOptions);
    double offscreen =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        Paints;

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < Paints; ++i)
        RedrawWindow(tree->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    double window_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        Paints;
    std::printf("%7u rows, %s: %.2f ms per paint into a bitmap, %.2f ms per window repaint\n", Rows,
                Text ? "cells with text" : "empty cells", offscreen, window_ms);
}

} // namespace

int main() {
    for (bool text : {true, false}) {
        Run(10000, text);
        Run(100000, text);
    }
    return 0;
}
