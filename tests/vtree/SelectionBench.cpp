// Not a test: the cost of Ctrl+A and of a Shift+End range on the download list's row count,
// through the tree's key handling, each from one row focused and selected. The window side
// is a stand-in that only counts what it is asked, so the figures are the selection's own.
#include "vtree/VirtualTrees.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

class CountingWindow : public TVTWindow {
  public:
    int Requests = 0;
    bool HandleAllocated() const override { return true; }
    bool Visible() const override { return true; }
    int32_t ClientWidth() const override { return 1000; }
    int32_t ClientHeight() const override { return 600; }
    void Invalidate() override { ++Requests; }
    void InvalidateRect(const TVTRect&, bool) override { ++Requests; }
    void UpdateWindow() override {}
    void InvalidateHeader() override {}
    void UpdateScrollBars(bool) override {}
    void UpdateScrollBar(bool, bool) override {}
    void ScrollContent(int32_t, int32_t, const TVTRect*) override {}
    void HotTrackAtCursor() override {}
    bool HorizontalScrollBarShown() const override { return false; }
    int32_t HorizontalScrollBarHeight() const override { return 0; }
    void SetRedraw(bool) override {}
    void RecreateWindow() override {}
    void ThemeChanged() override {}
    void SetOLEDropTarget(bool) override {}
    void PrepareBitmaps(bool, bool) override {}
    void StartTimer(int, uint32_t) override {}
    void StopTimer(int) override {}
    void FlushClipboard() override {}
    void FinishCancelledEdit() override {}
    void CancelHint() override {}
    void ScrollToggleArea(int32_t, int32_t) override {}
    void ScrollColumnArea(int32_t, int32_t) override {}
};

// Key codes handed to HandleKeyDown: with Ctrl, VkA selects every row; with Shift, VkEnd extends
// the selection from the focused row to the last row.
constexpr uint16_t VkEnd = 35, VkA = 65;

// Converts a steady_clock duration to fractional milliseconds, so results under one millisecond
// keep their precision.
double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts the samples in place and then reads the median at index size/2. With the 21 samples that
// Run gives each key, that is index 10, the 11th fastest. The worst time is the last element.
void Report(const char* What, uint32_t Rows, std::vector<double>& Times) {
    std::sort(Times.begin(), Times.end());
    std::printf("%7u rows: %-10s median %.3f ms, worst %.3f ms\n", Rows, What,
                Times[Times.size() / 2], Times.back());
}

// Builds one tree of Rows root nodes and times each key 21 times. The two keys take turns, and
// each timing starts from the same state.
void Run(uint32_t Rows) {
    CountingWindow window;
    TBaseVirtualTree tree;
    tree.TreeOptions().SetSelectionOptions(
        TVTSelectionOptions{TVTSelectionOption::toMultiSelect, TVTSelectionOption::toExtendedFocus,
                            TVTSelectionOption::toFullRowSelect});
    // The tree is attached to the counting window before rows exist, so SetRootNodeCount and all
    // later calls report to it.
    tree.AttachWindow(&window);
    tree.SetRootNodeCount(Rows);
    std::vector<double> selectAll, range;
    // Rounds alternate the two keys. The reset at the top of the inner loop undoes whatever the
    // previous key selected.
    for (int round = 0; round < 21; ++round) {
        for (bool all : {true, false}) {
            // Each key starts from only the first row, focused and selected. Shift+End then
            // extends from row 1 to the last row, and Ctrl+A starts from one selected row.
            tree.ClearSelection();
            tree.SetFocusedNode(tree.GetFirst());
            tree.AddToSelection(tree.GetFirst());
            // Only HandleKeyDown is timed. The reset above and the check below fall outside the
            // measured span.
            auto start = std::chrono::steady_clock::now();
            if (all)
                tree.HandleKeyDown(VkA, TVTShiftState{TVTShift::ssCtrl});
            else
                tree.HandleKeyDown(VkEnd, TVTShiftState{TVTShift::ssShift});
            (all ? selectAll : range)
                .push_back(Milliseconds(std::chrono::steady_clock::now() - start));
            // Both keys should leave every row selected. Ctrl+A selects all of them, and Shift+End
            // covers first..last.
            if (tree.SelectedCount() != int32_t(Rows)) std::printf("wrong selection count\n");
        }
    }
    Report("Ctrl+A", Rows, selectAll);
    Report("Shift+End", Rows, range);
    // Detaches the window so the tree holds no pointer to it when the locals are destroyed.
    tree.AttachWindow(nullptr);
}

} // namespace

// Runs the same measurement at 10000 and 100000 rows, so the two reports show how the cost grows
// with the row count.
int main() {
    for (uint32_t rows : {10000u, 100000u})
        Run(rows);
    return 0;
}
