// The header's portable half: width limits, display order, removing columns, the auto-size
// rule, hit tests, divider zones and the layout of a column button from injected sizes.
#include "FakeWindow.h"
#include "ListFixture.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

using O = TVTHeaderOption;

// A tree with columns of the given widths on a window ClientWidth pixels wide.
struct HeaderTree {
    // Window is destroyed before Tree (reverse member order), so the destructor detaches it first;
    // the tree then never holds a pointer to a destroyed window.
    NamedTree Tree;
    FakeWindow Window;
    explicit HeaderTree(std::initializer_list<int32_t> Widths, int32_t ClientWidth = 400) {
        // The width is set before attaching, so the tree sees it from the first layout on.
        Window.Width = ClientWidth;
        Tree.AttachWindow(&Window);
        for (int32_t w : Widths)
            Columns().Add().SetWidth(w);
    }
    ~HeaderTree() { Tree.AttachWindow(nullptr); }
    TVTHeader& Header() { return Tree.Header(); }
    TVirtualTreeColumns& Columns() { return Tree.Header().Columns(); }
    // Column indexes in display order, e.g. "0 2 1".
    std::string Order() {
        // Walks display positions 0..Count-1 and prints the column index found at each one.
        std::string s;
        for (int32_t p = 0; p < Columns().Count(); ++p)
            s += (p ? " " : "") + std::to_string(Columns().IndexFromPosition(p));
        return s;
    }
    // Every column has one place and Position agrees with the order.
    bool OrderIsPermutation() {
        // seen counts how often each index turns up. Any invalid index, any repeat, or a
        // Position() that disagrees with the walk fails the check.
        std::vector<int> seen(Columns().Count(), 0);
        for (int32_t p = 0; p < Columns().Count(); ++p) {
            TColumnIndex i = Columns().IndexFromPosition(p);
            // seen[i]++ is tested before the increment, so a second visit of the same index
            // returns false.
            if (!Columns().IsValidColumn(i) || seen[i]++ || Columns()[i].Position() != p)
                return false;
        }
        return true;
    }
};

} // namespace

// Each row starts on a fresh column of width 50 and sets minimum, then maximum, then width. The
// width is clamped into [min, max]. A negative minimum becomes 0, a maximum above 10000 becomes
// 10000, and a maximum under the minimum is raised to it.
TEST(Header, WidthLimits) {
    struct Row {
        const char* name;
        int32_t min, max, width, expected;
    } rows[] = {
        {"below the minimum takes the minimum", 10, 10000, 5, 10},
        {"above the maximum takes the maximum", 10, 10000, 20000, 10000},
        {"a width between the limits stays", 10, 300, 120, 120},
        {"a negative minimum is 0", -5, 10000, 0, 0},
        {"a maximum above 10000 is 10000", 10, 50000, 12000, 10000},
        {"a maximum below the minimum is the minimum", 40, 20, 100, 40},
    };
    // The invariant min <= max is checked after each row, including the row that gives max 20 with
    // min 40.
    for (const Row& r : rows) {
        HeaderTree h({50});
        TVirtualTreeColumn& c = h.Columns()[0];
        c.SetMinWidth(r.min);
        c.SetMaxWidth(r.max);
        c.SetWidth(r.width);
        EXPECT_EQ(c.Width(), r.expected) << r.name;
        EXPECT_LE(c.MinWidth(), c.MaxWidth()) << r.name;
    }
}

// Narrowing column 0 from 100 to 60 keeps 100 as its last width. The later lefts follow: column 1
// at 60, column 2 at 60 + 50 = 110, total 60 + 50 + 80 = 190.
TEST(Header, WidthChangeKeepsLastWidthAndMovesLeftEdges) {
    HeaderTree h({100, 50, 80});
    h.Columns()[0].SetWidth(60);
    EXPECT_EQ(h.Columns()[0].LastWidth(), 100);
    EXPECT_EQ(h.Columns()[1].Left(), 60);
    EXPECT_EQ(h.Columns()[2].Left(), 110);
    EXPECT_EQ(h.Columns().TotalWidth(), 190);
    h.Columns()[0].RestoreLastWidth();
    EXPECT_EQ(h.Columns()[0].Width(), 100);
}

// SetPosition takes a column out of the order and inserts it at the new place, clamped into
// 0..Count-1. The columns in between shift by one.
TEST(Header, PositionMoves) {
    struct Row {
        const char* name;
        TColumnIndex column;
        int32_t position;
        const char* order;
    } rows[] = {
        {"right: the columns between shift left", 1, 4, "0 2 3 4 1"},
        {"left: the columns between shift right", 4, 1, "0 4 1 2 3"},
        {"the same place changes nothing", 2, 2, "0 1 2 3 4"},
        {"past the end is the last place", 0, 42, "1 2 3 4 0"},
        {"a negative (stored) position is the first place", 3, -7, "3 0 1 2 4"},
    };
    for (const Row& r : rows) {
        HeaderTree h({10, 20, 30, 40, 50});
        h.Columns()[r.column].SetPosition(r.position);
        EXPECT_EQ(h.Order(), r.order) << r.name;
        EXPECT_TRUE(h.OrderIsPermutation()) << r.name;
    }
    // Lefts follow the display order 2 0 1. Column 2 is at 0, column 0 at 30, and column 1 at 30 +
    // 10 = 40.
    HeaderTree h({10, 20, 30});
    h.Columns()[2].SetPosition(0);
    EXPECT_EQ(h.Columns()[2].Left(), 0);
    EXPECT_EQ(h.Columns()[0].Left(), 30);
    EXPECT_EQ(h.Columns()[1].Left(), 40);
}

// Traced: -5 keeps column 0 first. Column 1 to 3 gives 0 2 3 1. Column 2 to 3 gives 0 3 1 2.
// Column 3 to 99 clamps to the last place, giving 0 1 2 3.
TEST(Header, StoredPositionsOutOfRangeOrRepeatedStillGiveOneOrder) {
    // Positions read back from the settings, applied one after the other as the main
    // window does: each lands in range and the order stays a permutation.
    HeaderTree h({10, 20, 30, 40});
    // Two columns ask for the same position 3; the later call wins the place and the earlier one
    // is shifted.
    const int32_t stored[] = {-5, 3, 3, 99};
    for (TColumnIndex i = 0; i < 4; ++i) {
        h.Columns()[i].SetPosition(stored[i]);
        EXPECT_TRUE(h.OrderIsPermutation()) << "after column " << i;
    }
    EXPECT_EQ(h.Order(), "0 1 2 3");
    // FixPositions must keep an order that is already a permutation intact.
    h.Columns().FixPositions();
    EXPECT_TRUE(h.OrderIsPermutation());
}

// Before each deletion, column 1 is moved to position 3 (order 0 2 3 1), so removal must also
// repair a non-trivial display order. References to columns right of the removed one drop by one;
// a reference to the removed column is cleared, except the main column.
TEST(Header, RemovingColumnsKeepsReferencesOnTheirColumns) {
    struct Row {
        const char* name;
        TColumnIndex main, sort, autoSize, removed;
        TColumnIndex expMain, expSort, expAutoSize;
    } rows[] = {
        {"removing the main column 0 makes the next one main", 0, 2, 2, 0, 0, 1, 1},
        {"removing the sort column clears it", 1, 2, 0, 2, 1, -1, 0},
        {"removing a column left of all three moves them down", 3, 2, 1, 0, 2, 1, 0},
        {"removing a column right of all three keeps them", 0, 1, 2, 3, 0, 1, 2},
        {"removing the auto-size column clears it", 0, 1, 2, 2, 0, 1, -1},
    };
    for (const Row& r : rows) {
        HeaderTree h({10, 20, 30, 40});
        h.Header().SetMainColumn(r.main);
        h.Header().SetSortColumn(r.sort);
        h.Header().SetAutoSizeIndex(r.autoSize);
        // Applied after the main, sort and auto-size columns are set, so those references are
        // already in place when the order changes.
        h.Columns()[1].SetPosition(3);
        h.Columns().Delete(r.removed);
        EXPECT_EQ(h.Header().MainColumn(), r.expMain) << r.name;
        EXPECT_EQ(h.Header().SortColumn(), r.expSort) << r.name;
        EXPECT_EQ(h.Header().AutoSizeIndex(), r.expAutoSize) << r.name;
        EXPECT_TRUE(h.OrderIsPermutation()) << r.name;
        // The remaining columns are renumbered 0..2 with no gaps.
        for (TColumnIndex i = 0; i < 3; ++i)
            EXPECT_EQ(h.Columns()[i].Index(), i) << r.name;
    }
    // Traced: with order 2 0 1, deleting column 0 renames the old column 2 to 1 and the old 1 to
    // 0. The order becomes "1 0", and the width-30 column moves to left 0.
    HeaderTree h({10, 20, 30});
    h.Columns()[2].SetPosition(0); // order 2 0 1
    h.Columns().Delete(0);         // the former column 2 is column 1 now
    EXPECT_EQ(h.Order(), "1 0");
    EXPECT_EQ(h.Columns()[1].Width(), 30);
    EXPECT_EQ(h.Columns()[1].Left(), 0);
    // After Clear no column is left to be main, so the main column is NoColumn.
    h.Columns().Clear();
    EXPECT_EQ(h.Header().MainColumn(), NoColumn);
}

// On a 300-pixel client with widths 50, 50 and 50, auto-size column 1 takes 300 - 50 - 50 = 200.
// Any width set on it directly is overridden.
TEST(Header, AutoSize) {
    HeaderTree h({50, 50, 50}, 300);
    h.Header().SetAutoSizeIndex(1);
    h.Header().SetOptions(h.Header().Options() + TVTHeaderOptions{O::hoAutoResize});
    // The auto-size width is applied as soon as hoAutoResize is switched on.
    EXPECT_EQ(h.Columns()[1].Width(), 200) << "the rest of the client width";
    h.Columns()[1].SetWidth(80);
    EXPECT_EQ(h.Columns()[1].Width(), 200) << "the auto-size column keeps its width";
    h.Columns()[0].SetWidth(100);
    // Column 0 grows by 50, so column 1 shrinks to 300 - 100 - 50 = 150.
    EXPECT_EQ(h.Columns()[1].Width(), 150) << "a column left of it takes from it";
    h.Columns()[2].SetWidth(70);
    // A change right of the auto-size column does not touch it; the total becomes 100 + 150 + 70 =
    // 320, past the client width.
    EXPECT_EQ(h.Columns()[1].Width(), 150) << "a column right of it: nothing follows it";
    h.Columns()[0].SetOptions(h.Columns()[0].Options() -
                              TVTColumnOptions{TVTColumnOption::coVisible});
    // With column 0 hidden, column 1 gets 300 - 70 = 230.
    EXPECT_EQ(h.Columns()[1].Width(), 230) << "hidden columns leave their room";
    h.Columns()[1].SetMaxWidth(120);
    h.Header().AdjustAutoSize();
    EXPECT_EQ(h.Columns()[1].Width(), 120) << "limited by its maximum";
    h.Window.Width = 50;
    h.Header().AdjustAutoSize();
    // A 50-pixel client leaves less than nothing. The width stops at 10, which the test takes as
    // the column's minimum.
    EXPECT_EQ(h.Columns()[1].Width(), 10) << "and by its minimum";

    // A column at or right of the auto-size column hands the rest to its right neighbour.
    HeaderTree g({50, 50, 50}, 300);
    // With auto-size index 0, column 0 takes 300 - 100 = 200.
    g.Header().SetAutoSizeIndex(0);
    g.Header().SetOptions(g.Header().Options() + TVTHeaderOptions{O::hoAutoResize});
    ASSERT_EQ(g.Columns()[0].Width(), 200);
    g.Columns()[1].SetWidth(20);
    // Column 1 shrinks to 20, and its right neighbour takes the rest: 300 - 200 - 20 = 80.
    EXPECT_EQ(g.Columns()[2].Width(), 80);
    EXPECT_EQ(g.Columns()[0].Width(), 200);

    // An auto-size index out of range means the last column.
    HeaderTree k({50, 50}, 300);
    // Index 7 is past the last column, so column 1 is sized: 300 - 50 = 250.
    k.Header().SetAutoSizeIndex(7);
    k.Header().SetOptions(k.Header().Options() + TVTHeaderOptions{O::hoAutoResize});
    EXPECT_EQ(k.Columns()[1].Width(), 250);
}

// A tree whose window side is 300 pixels wide and coloured, with no window made yet.
class SizedTree : public NamedTree {
  public:
    // Both values come from the tree itself, so a test can use them before any window is attached.
    int32_t TreeWidth() const override { return 300; }
    TVTColor TreeColor() const override { return 0x123456; }
};

// With no window the tree's own 300 pixels are the room. Column 0 takes 300 - 50 = 250.
TEST(Header, AutoSizeBeforeTheWindowUsesTheTreesWidth) {
    SizedTree t;
    TVirtualTreeColumns& columns = t.Header().Columns();
    columns.Add().SetWidth(50);
    columns.Add().SetWidth(50);
    t.Header().SetOptions(t.Header().Options() + TVTHeaderOptions{O::hoAutoResize});
    // Column 0 is the one resized here, under the auto-size index the header starts with.
    EXPECT_EQ(columns[0].Width(), 250);
}

// A new column takes the tree's colour from TreeColor().
TEST(Header, NewColumnTakesTheTreesColour) {
    SizedTree t;
    TVirtualTreeColumn& parent = t.Header().Columns().Add();
    EXPECT_EQ(parent.Color(), 0x123456);
    TVirtualTreeColumn& own = t.Header().Columns().Add();
    // Setting an explicit colour keeps that colour and drops coParentColor.
    own.SetColor(0x00FF00);
    EXPECT_EQ(own.Color(), 0x00FF00);
    EXPECT_FALSE(own.Options().Contains(TVTColumnOption::coParentColor));
}

// A column's button in window coordinates, and the redraw of one button as it shows now.
TEST(Header, ColumnRectAndItsRedraw) {
    // The header band starts at (2, 2). Column 1 covers header x 300..500, so its button lies at
    // 302..502, and it takes its height from the band.
    HeaderTree h({300, 200, 100}, 400);
    h.Header().SetOptions(h.Header().Options() + TVTHeaderOptions{O::hoVisible});
    h.Window.HeaderBand = {2, 2, 418, 19};
    // TVTRect is compared as a whole, so all four coordinates must match.
    EXPECT_EQ(h.Columns()[1].GetRect(), (TVTRect{302, 2, 502, 19}));
    h.Tree.SetOffsetX(-30);
    ASSERT_EQ(h.Tree.OffsetX(), -30);
    // GetRect ignores the horizontal scroll.
    EXPECT_EQ(h.Columns()[1].GetRect(), (TVTRect{302, 2, 502, 19})) << "without the offset";
    struct Case {
        const char* Name;
        TColumnIndex Column;
        bool ExpandToBorder;
        const char* Logged;
    };
    // Invalidate applies the scroll: 302 - 30 = 272 and 502 - 30 = 472. Expanding to the border
    // takes the band's right edge, 418. NoColumn asks for the whole header.
    const Case cases[] = {
        {"one button, scrolled", 1, false, "InvalidateHeaderArea 272 2 472 19"},
        {"to the right border", 1, true, "InvalidateHeaderArea 272 2 418 19"},
        {"no column: all of it", NoColumn, false, "InvalidateHeader"},
    };
    for (const Case& c : cases) {
        h.Window.Log.clear();
        h.Header().Invalidate(c.Column, c.ExpandToBorder);
        EXPECT_EQ(h.Window.Log, std::vector<std::string>{c.Logged}) << c.Name;
    }
    // A resized column redraws from its button to the right border: the others moved.
    h.Window.Log.clear();
    // A width change moves every button right of column 1. The redraw must run from column 1's
    // scrolled left edge to the border.
    h.Columns()[1].SetWidth(150);
    EXPECT_NE(
        std::find(h.Window.Log.begin(), h.Window.Log.end(), "InvalidateHeaderArea 272 2 418 19"),
        h.Window.Log.end());
    h.Header().SetOptions(h.Header().Options() - TVTHeaderOptions{O::hoVisible});
    h.Window.Log.clear();
    h.Header().Invalidate(1, false);
    // With hoVisible removed, Invalidate issues no window call at all.
    EXPECT_TRUE(h.Window.Log.empty()) << "a hidden header draws nothing";
}

// Columns of 100, 50 and 80 on a 100-pixel client put the column starts at x 0, 100 and 150, and
// the last column ends at 230. A scroll of -60 maps x 39 to content x 99 (column 0) and x 40 to
// 100 (column 1). With these 40 nodes, y 100 counts as inside the tree and y 101 does not.
TEST(Header, ColumnHitTests) {
    struct Row {
        const char* name;
        int32_t x, y, offset;
        TColumnIndex expected;
    } rows[] = {
        {"inside the first column", 0, 5, 0, 0},
        {"the last pixel of the second column", 149, 5, 0, 1},
        {"the first pixel of the third column", 150, 5, 0, 2},
        {"past the last column", 230, 5, 0, InvalidColumn},
        {"a negative x", -1, 5, 0, InvalidColumn},
        {"a negative y", 10, -1, 0, InvalidColumn},
        {"scrolled by 60: x 39 is still the first column", 39, 5, -60, 0},
        {"scrolled by 60: x 40 is the second column", 40, 5, -60, 1},
        {"the tree's last pixel row", 10, 100, 0, 0},
        {"below the tree", 10, 101, 0, InvalidColumn},
    };
    // Each row gets a fresh tree, so offsets do not carry over between rows.
    for (const Row& r : rows) {
        HeaderTree h({100, 50, 80}, 100);
        for (int i = 0; i < 40; ++i)
            h.Tree.Add(nullptr, "N");
        h.Tree.SetOffsetX(r.offset);
        ASSERT_EQ(h.Tree.OffsetX(), r.offset);
        // Misses return InvalidColumn, not NoColumn.
        EXPECT_EQ(h.Columns().ColumnFromPosition({r.x, r.y}), r.expected) << r.name;
    }
    // With order 1 2 0, column 1 covers 0..50, column 2 covers 50..130, and column 0 covers
    // 130..230.
    HeaderTree h({100, 50, 80});
    h.Columns()[0].SetPosition(2); // order 1 2 0
    int32_t left, right;
    // x 100 falls in column 2, and its bounds come back as 50 and 130.
    EXPECT_EQ(h.Columns().GetColumnAndBounds({100, 0}, left, right), 2);
    EXPECT_EQ(left, 50);
    EXPECT_EQ(right, 130);
    // Only right is checked for NoColumn; it is the 400-pixel client width.
    h.Columns().GetColumnBounds(NoColumn, left, right);
    EXPECT_EQ(right, 400) << "no column: the client width";
}

// Order 3 0 1 2 with column 1 hidden. Plain neighbours follow display order and include hidden
// columns; the visible variants skip column 1.
TEST(Header, Neighbours) {
    HeaderTree h({10, 20, 30, 40});
    h.Columns()[3].SetPosition(0); // order 3 0 1 2
    h.Columns()[1].SetOptions(h.Columns()[1].Options() -
                              TVTColumnOptions{TVTColumnOption::coVisible});
    // Column 3 is first in display order, column 2 last.
    EXPECT_EQ(h.Columns().GetFirstVisibleColumn(), 3);
    EXPECT_EQ(h.Columns().GetLastVisibleColumn(), 2);
    // Stepping past either end of the display order gives InvalidColumn.
    EXPECT_EQ(h.Columns().GetNextColumn(2), InvalidColumn);
    EXPECT_EQ(h.Columns().GetPreviousColumn(3), InvalidColumn);
    EXPECT_EQ(h.Columns().GetNextColumn(0), 1);
    // From column 0 the next visible column skips hidden column 1 and lands on 2.
    EXPECT_EQ(h.Columns().GetNextVisibleColumn(0), 2);
    EXPECT_EQ(h.Columns().GetPreviousVisibleColumn(2), 0);
    EXPECT_EQ(h.Columns().GetNextVisibleColumn(-1), InvalidColumn);
    EXPECT_EQ(h.Columns().IndexFromPosition(4), NoColumn);
    // Hidden column 1 (width 20) is left out: 40 + 10 + 30 = 80.
    EXPECT_EQ(h.Columns().TotalWidth(), 80);
}

// A divider counts from 2 pixels left to 4 pixels right of a column's right edge. The last edge is
// at 230, so 228..234 hit and 227 and 235 miss. The split column is the one whose right edge was
// hit.
TEST(Header, DividerZones) {
    struct Row {
        const char* name;
        int32_t x;
        bool hit;
        TColumnIndex split;
    } rows[] = {
        {"2 pixels left of the last edge", 228, true, 2},
        {"4 pixels right of the last edge", 234, true, 2},
        {"3 pixels left is outside", 227, false, NoColumn},
        {"5 pixels right is outside", 235, false, NoColumn},
        {"on the first divider", 100, true, 0},
        {"inside a button", 120, false, NoColumn},
    };
    // Every row gets a fresh tree, and each call also writes Marks.SplitColumn, which is checked
    // even when there is no hit.
    for (const Row& r : rows) {
        HeaderTree h({100, 50, 80});
        EXPECT_EQ(h.Header().DetermineSplitterIndex({r.x, 5}), r.hit) << r.name;
        EXPECT_EQ(h.Columns().Marks.SplitColumn, r.split) << r.name;
    }
    // Column 1 at width 3 puts edges at 100 and 103, whose zones 98..104 and 101..107 overlap at x
    // 101.
    HeaderTree h({100, 10, 80});
    h.Columns()[1].SetMinWidth(0);
    h.Columns()[1].SetWidth(3);
    // Width 3 is only allowed because the minimum was lowered to 0 first.
    EXPECT_TRUE(h.Header().DetermineSplitterIndex({101, 5}));
    EXPECT_EQ(h.Columns().Marks.SplitColumn, 1) << "overlapping zones: the rightmost wins";
    // The track origin is the left edge of the split column, 100.
    EXPECT_EQ(h.Header().TrackOrigin(), 100);
    h.Columns()[1].SetOptions(h.Columns()[1].Options() -
                              TVTColumnOptions{TVTColumnOption::coResizable});
    // A column without coResizable offers no divider, even in the overlapping zone.
    EXPECT_FALSE(h.Header().DetermineSplitterIndex({101, 5})) << "not resizable";
}

// There are nine columns, indexes 0..8. A sort column past the end becomes the last one, and any
// negative value becomes -1 (none). A negative main column becomes 0.
TEST(Header, ClampsOfHeaderSettings) {
    HeaderTree h({10, 10, 10, 10, 10, 10, 10, 10, 10});
    h.Header().SetSortColumn(42);
    // 42 is past the last index, so the sort column clamps to 8.
    EXPECT_EQ(h.Header().SortColumn(), 8);
    h.Header().SetSortColumn(-7);
    EXPECT_EQ(h.Header().SortColumn(), -1);
    h.Header().SetMainColumn(-3);
    EXPECT_EQ(h.Header().MainColumn(), 0);
}

TEST(Header, DisplayName) {
    HeaderTree h({10, 10, 10, 10});
    h.Columns()[0].SetText(L"Gr\u00f6\u00dfe");
    h.Columns()[3].SetText(L"\u0416ile");
    EXPECT_EQ(h.Columns()[0].DisplayName(), L"Gr\u00f6\u00dfe");
    EXPECT_EQ(h.Columns()[1].DisplayName(), L"");
    EXPECT_EQ(h.Columns()[3].DisplayName(), L"Column 3");
}

// The client spans x 10..110, so the margin of 4 starts content at 14 and ends it at 106. The
// caption's bounds come out 42 wide for the 40-wide caption. A glyph's y is 2 + (13 - 5) / 2 = 6.
// In the right-aligned row with a glyph, the glyph sits at 110 - 4 - 8 = 98 and the caption ends a
// spacing before it, at 94. At width 40 the glyph stays at 50 - 4 - 8 = 38, and the caption is cut
// to end at 34.
TEST(Header, ButtonLayout) {
    using A = TVTAlignment;
    using Lay = TVTHeaderColumnLayout;
    // A 100 x 13 button client at (10, 2); caption 40 x 13, image 16 x 16 (a 13 high band
    // centres it at -1), sort glyph 8 x 5; margin and spacing 4.
    struct Row {
        const char* name;
        A alignment;
        Lay layout;
        bool text, image, glyph, rtl;
        int32_t width;
        TVTRect textBounds;
        TVTPoint imagePos, glyphPos;
    } rows[] = {
        // clang-format off
        {"left: caption at the margin", A::taLeftJustify, Lay::blGlyphLeft,
         true, false, false, false, 100, {14, 2, 56, 15}, {}, {}},
        {"left with glyph: glyph a spacing after the caption", A::taLeftJustify, Lay::blGlyphLeft,
         true, false, true, false, 100, {14, 2, 56, 15}, {}, {60, 6}},
        {"left with image left: image, then the caption", A::taLeftJustify, Lay::blGlyphLeft,
         true, true, false, false, 100, {34, 2, 76, 15}, {14, 1}, {}},
        {"left with image right", A::taLeftJustify, Lay::blGlyphRight,
         true, true, false, false, 100, {14, 2, 56, 15}, {60, 1}, {}},
        {"right: caption ends at the margin", A::taRightJustify, Lay::blGlyphLeft,
         true, false, false, false, 100, {64, 2, 106, 15}, {}, {}},
        {"right with glyph: glyph at the margin", A::taRightJustify, Lay::blGlyphLeft,
         true, false, true, false, 100, {52, 2, 94, 15}, {}, {98, 6}},
        {"centre", A::taCenter, Lay::blGlyphLeft,
         true, false, false, false, 100, {37, 2, 79, 15}, {}, {}},
        {"only a glyph: centred", A::taLeftJustify, Lay::blGlyphLeft,
         false, false, true, false, 100, {}, {}, {56, 6}},
        {"narrow: the glyph keeps its place, the caption is cut before it", A::taLeftJustify,
         Lay::blGlyphLeft, true, false, true, false, 40, {14, 2, 34, 15}, {}, {38, 6}},
        {"right to left, left aligned: mirrored to the right", A::taLeftJustify, Lay::blGlyphLeft,
         true, false, true, true, 100, {64, 2, 106, 15}, {}, {52, 6}},
        // clang-format on
    };
    // Each row fills a fresh input; only the parts the row enables are compared.
    for (const Row& r : rows) {
        TVTHeaderLayoutInput in;
        // The client is 13 high (2..15) and as wide as the row says.
        in.Client = {10, 2, 10 + r.width, 15};
        in.HasText = r.text;
        in.TextSize = r.text ? TVTPoint{40, 13} : TVTPoint{};
        in.UseImage = r.image;
        in.ImageSize = {16, 16};
        in.UseSortGlyph = r.glyph;
        in.SortGlyphSize = {8, 5};
        in.Alignment = r.alignment;
        in.Layout = r.layout;
        in.RightToLeft = r.rtl;
        // ComputeHeaderLayout works from the sizes given in the input alone, with no tree or
        // window.
        TVTHeaderLayout out = ComputeHeaderLayout(in);
        if (r.text) {
            EXPECT_EQ(out.TextBounds, r.textBounds) << r.name;
        }
        if (r.image) {
            EXPECT_EQ(out.ImagePos, r.imagePos) << r.name;
        }
        if (r.glyph) {
            EXPECT_EQ(out.SortGlyphPos, r.glyphPos) << r.name;
        }
    }
}

// While the mouse drags a divider the rows are repainted with each move; a width set any other
// way waits for the next paint.
TEST(Header, AResizeUnderTheMouseRepaintsAtOnce) {
    // The same width change is made with and without hsTracking. UpdateWindow is logged only while
    // tracking.
    for (bool tracking : {false, true}) {
        HeaderTree h({100, 50});
        if (tracking) h.Header().States.Include(TVTHeaderState::hsTracking);
        h.Window.Log.clear();
        // The log is cleared just before, so only calls caused by SetWidth are seen.
        h.Columns()[0].SetWidth(120);
        const bool updated = std::find(h.Window.Log.begin(), h.Window.Log.end(), "UpdateWindow") !=
                             h.Window.Log.end();
        EXPECT_EQ(updated, tracking) << (tracking ? "tracking" : "set in code");
    }
}

// Fitting counts what stands before the content: the main column's indentation (with the
// root's level) and the margin on both sides.
TEST(Header, AutoFitCountsIndentationAndMargins) {
    // Fitting a column takes the widest node content plus Margin() on both sides. In the main
    // column, one 18-pixel indentation step is added per level, counting the child's level 1 plus
    // the root's.
    ListTree tree; // every node 60 wide
    FakeWindow window;
    window.Width = 400;
    tree.AttachWindow(&window);
    tree.SetNodeDataSize(4);
    for (int i = 0; i < 2; ++i)
        tree.Header().Columns().Add().SetWidth(100);
    // A tree without nodes gives 0 for column 0.
    EXPECT_EQ(tree.GetMaxColumnWidth(0), 0) << "no nodes";
    PVirtualNode a = tree.InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast);
    tree.InsertNode(a, TVTNodeAttachMode::amAddChildLast);
    tree.ToggleNode(a);
    // Margin() counts once on the left and once on the right.
    const int32_t margins = 2 * tree.Margin();
    // 2 * 18 + 60 + margins: two indentation steps before the 60-pixel node.
    EXPECT_EQ(tree.GetMaxColumnWidth(0), 2 * 18 + 60 + margins) << "the child: level 1, root";
    EXPECT_EQ(tree.GetMaxColumnWidth(1), 60 + margins);
    tree.Header().AutoFitColumns();
    EXPECT_EQ(tree.Header().Columns()[0].Width(), 2 * 18 + 60 + margins);
    EXPECT_EQ(tree.Header().Columns()[1].Width(), 60 + margins);
    tree.AttachWindow(nullptr);
}

// The source has texts, a colour, a hidden column, the order 1 2 0 and non-default header
// settings. The target starts with one column and must end with the source's three.
TEST(Header, AssignCopiesColumnsOrderAndSettings) {
    HeaderTree from({40, 50, 60});
    const wchar_t* texts[] = {L"One", L"Two", L"Three"};
    for (int i = 0; i < 3; ++i)
        from.Columns()[i].SetText(texts[i]);
    from.Columns()[2].SetColor(0x123456);
    from.Columns()[1].SetOptions(from.Columns()[1].Options() -
                                 TVTColumnOptions{TVTColumnOption::coVisible});
    from.Columns()[0].SetPosition(2); // order 1 2 0
    from.Header().SetHeight(23);
    from.Header().SetStyle(TVTHeaderStyle::hsPlates);
    from.Header().SetAutoSizeIndex(2);
    from.Header().SetOptions({O::hoColumnResize, O::hoShowImages, O::hoVisible});

    HeaderTree to({10});
    // The target's single column is replaced, not kept.
    to.Header().Assign(from.Header());
    ASSERT_EQ(to.Columns().Count(), 3);
    EXPECT_EQ(to.Order(), "1 2 0");
    EXPECT_TRUE(to.OrderIsPermutation());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(to.Columns()[i].Text(), texts[i]);
        EXPECT_EQ(to.Columns()[i].Width(), from.Columns()[i].Width());
        EXPECT_EQ(to.Columns()[i].Options(), from.Columns()[i].Options());
        // The lefts follow the copied order and visibility, so they match the source column by
        // column.
        EXPECT_EQ(to.Columns()[i].Left(), from.Columns()[i].Left()) << "column " << i;
    }
    EXPECT_EQ(to.Columns()[2].Color(), 0x123456);
    EXPECT_EQ(to.Header().Height(), 23u);
    EXPECT_EQ(to.Header().Style(), TVTHeaderStyle::hsPlates);
    EXPECT_EQ(to.Header().AutoSizeIndex(), 2);
    EXPECT_EQ(to.Header().Options(), from.Header().Options());
}

// A column that starts to follow the tree's colour takes it at once.
TEST(Header, AddingParentColorTakesTheTreesColour) {
    // The column starts with an explicit colour, so it does not follow the tree.
    HeaderTree h({40});
    TVirtualTreeColumn& c = h.Columns()[0];
    c.SetColor(0x00FF00);
    ASSERT_FALSE(c.Options().Contains(TVTColumnOption::coParentColor));
    // Adding coParentColor alone, with no SetColor call, switches the colour to the tree's at
    // once.
    c.SetOptions(c.Options() + TVTColumnOptions{TVTColumnOption::coParentColor});
    EXPECT_EQ(c.Color(), h.Tree.TreeColor());
}
