// Selection faults and decisions: removal of an absent entry, the focused column when
// column 0 is hidden, what ScrollIntoView reports, the band through the last row and over
// empty space, batch adds, ranges and the anchor.
#include "ListFixture.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Selection, RemovingANodeMissingFromTheArrayRemovesNoOtherEntry) {
    TestList list(5);
    list.tree.AddToSelection(list.Row(2));
    list.tree.AddToSelection(list.Row(4));
    // A flag without an entry: the binary search finds nothing to remove.
    SetNodeStates(list.Row(3), nsSelected);
    list.tree.RemoveFromSelection(list.Row(3));
    EXPECT_FALSE(list.tree.Selected(list.Row(3)));
    EXPECT_EQ(list.tree.SelectionEntries().size(), 2u);
    EXPECT_EQ(list.State(), "sel=2,4 focus=0 anchor=0");
}

TEST(Selection, TheFocusTakesAShownColumn) {
    struct Case {
        const char* Name;
        TColumnIndex Main;
        std::vector<bool> Visible;
        TColumnIndex Expected;
    };
    const Case cases[] = {
        {"main column shown", 0, {true, true, true}, 0},
        {"column 0 hidden", 0, {false, true, true}, 1},
        {"main column 2 shown", 2, {false, true, true}, 2},
        {"main column 2 hidden", 2, {true, false, false}, 0},
    };
    for (const Case& c : cases) {
        for (bool bySelection : {false, true}) {
            TestList list(3);
            for (bool visible : c.Visible) {
                TVirtualTreeColumn& column = list.tree.Header().Columns().Add();
                if (!visible)
                    column.SetOptions(column.Options() -
                                      TVTColumnOptions{TVTColumnOption::coVisible});
            }
            list.tree.Header().SetMainColumn(c.Main);
            if (bySelection)
                list.tree.SetSelected(list.Row(2), true);
            else
                list.tree.SetFocusedNode(list.Row(2));
            EXPECT_EQ(list.tree.FocusedColumn(), c.Expected)
                << c.Name << (bySelection ? " (selected)" : " (focused)");
        }
    }
}

// Setting the focused node always ends in OnFocusChanged with the focus as it then stands,
// also when it did not move: the owner refreshes what depends on the focused row.
TEST(Selection, SettingTheFocusedNodeAlwaysReportsTheFocus) {
    struct Case {
        const char* Name;
        int Focused; // 0: none
        int Target;  // 0: nil
        bool Refuse;
        int Reported; // 0: nil
    };
    const Case cases[] = {
        {"to another row", 1, 3, false, 3},
        {"to the focused row again", 2, 2, false, 2},
        {"nil with nothing focused", 0, 0, false, 0},
        {"to nil", 2, 0, false, 0},
        {"refused by OnFocusChanging", 1, 3, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestList list(4);
        if (c.Focused) list.tree.SetFocusedNode(list.Row(c.Focused));
        std::vector<PVirtualNode> reported;
        list.tree.OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex) {
            reported.push_back(Node);
        };
        list.tree.OnFocusChanging = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex,
                                        TColumnIndex, bool& Allowed) { Allowed = !c.Refuse; };
        list.tree.SetFocusedNode(c.Target ? list.Row(c.Target) : nullptr);
        const PVirtualNode expected = c.Reported ? list.Row(c.Reported) : nullptr;
        EXPECT_EQ(list.tree.FocusedNode(), expected);
        EXPECT_EQ(reported, std::vector<PVirtualNode>{expected});
    }
}

// A row scrolled up from below lands above the horizontal bar that rows wider than the window
// are about to bring.
TEST(Selection, ScrollIntoViewLeavesRoomForAComingHorizontalBar) {
    struct Case {
        const char* Name;
        int32_t ContentWidth;
        bool BarShown;
        int32_t Expected;
    };
    const Case cases[] = {
        {"narrow rows", 60, false, 100 - 180},
        {"wide rows, bar not shown yet", 400, false, 100 - 180 - 16},
        {"wide rows, bar shown", 400, true, 100 - 180},
    };
    for (const Case& c : cases) {
        TestList list(20);
        list.tree.ContentWidth = c.ContentWidth;
        // Initialised rows count for the range.
        for (PVirtualNode n = list.tree.GetFirst(); n; n = list.tree.GetNext(n)) {
        }
        list.tree.UpdateScrollBars(false);
        list.window.HorizontalBar = c.BarShown;
        EXPECT_TRUE(list.tree.ScrollIntoView(list.Row(10), false)) << c.Name;
        EXPECT_EQ(list.tree.OffsetY(), c.Expected) << c.Name;
    }
}

// A new focused column scrolls sideways only; the rows stay where they are.
TEST(Selection, AFocusedColumnScrollsSidewaysOnly) {
    TestList list(20);
    for (int i = 0; i < 3; ++i)
        list.tree.Header().Columns().Add().SetWidth(150);
    list.tree.SetFocusedNode(list.Row(10));
    list.tree.SetOffsetY(0);
    list.tree.SetFocusedColumn(2);
    EXPECT_EQ(list.tree.OffsetY(), 0);
    EXPECT_LT(list.tree.OffsetX(), 200 - 450 + 2) << "column 2 shown whole";
}

TEST(Selection, ScrollIntoViewReportsWhatChanged) {
    TestList list(20); // 360 pixels in a client 100 high
    TBaseVirtualTree& tree = list.tree;
    EXPECT_FALSE(tree.ScrollIntoView(list.Row(3), false)); // in view
    EXPECT_EQ(tree.OffsetY(), 0);
    EXPECT_TRUE(tree.ScrollIntoView(list.Row(10), false));
    EXPECT_EQ(tree.OffsetY(), 100 - 180);
    EXPECT_FALSE(tree.ScrollIntoView(list.Row(10), false));
    // Centring the last row is clamped at the end of the range, and then changes nothing.
    EXPECT_TRUE(tree.ScrollIntoView(list.Row(20), true));
    EXPECT_EQ(tree.OffsetY(), 100 - 360);
    EXPECT_FALSE(tree.ScrollIntoView(list.Row(20), true));
    EXPECT_FALSE(tree.ScrollIntoView(nullptr, true));
}

// A band dragged from (X0, Y0) through the given client points.
void Drag(TestList& List, int32_t X0, int32_t Y0, TVTShiftState Shift,
          std::initializer_list<TVTPoint> Points) {
    List.tree.ArmBandSelection(X0, Y0, Shift);
    bool started = false;
    for (TVTPoint p : Points) {
        bool changed = List.tree.UpdateBandRect(p.X, p.Y);
        if (!started) {
            List.tree.StartBandSelection();
            started = true;
        } else if (changed) {
            List.tree.HandleDrawSelection();
        }
    }
}

TEST(Band, ThroughTheLastRowSelectsExactlyTheRowsUnderIt) {
    TestList list(5); // rows 0..90, content 4..64
    Drag(list, 150, 95, {}, {{10, 40}});
    EXPECT_EQ(list.State(), "sel=3-5 focus=0 anchor=0");
    // Back down past the last row: the rows that left the band lose their flag too.
    list.tree.UpdateBandRect(10, 300);
    list.tree.HandleDrawSelection();
    EXPECT_EQ(list.State(), "sel= focus=0 anchor=0");
    list.tree.UpdateBandRect(10, 80);
    list.tree.HandleDrawSelection();
    EXPECT_EQ(list.State(), "sel=5 focus=0 anchor=0");
    EXPECT_EQ(CheckInvariants(list.tree), "");
    list.tree.EndBandSelection();
}

TEST(Band, DownOverThreeRowsAndBackUpOverOneLeavesTwo) {
    TestList list(5);
    Drag(list, 150, 2, {}, {{10, 20}, {10, 56}, {10, 40}});
    EXPECT_EQ(list.State(), "sel=1-3 focus=0 anchor=0");
    list.tree.UpdateBandRect(10, 30);
    list.tree.HandleDrawSelection();
    EXPECT_EQ(list.State(), "sel=1-2 focus=0 anchor=0");
}

TEST(Band, WithCtrlTheRowsItPassesFlip) {
    TestList list(5);
    list.tree.AddToSelection(list.Row(2));
    list.tree.AddToSelection(list.Row(4));
    Drag(list, 150, 2, TVTShiftState{TVTShift::ssCtrl}, {{10, 50}});
    EXPECT_EQ(list.State(), "sel=1,3-4 focus=0 anchor=0");
    // Row 3 left the band: it flips back.
    list.tree.UpdateBandRect(10, 20);
    list.tree.HandleDrawSelection();
    EXPECT_EQ(list.State(), "sel=1,4 focus=0 anchor=0");
}

TEST(Band, EmptySpaceRightOfShortContentSelectsNothing) {
    for (int32_t width : {60, 300}) {
        TestList list(5);
        list.tree.ContentWidth = width; // 300: the content fills the row
        Drag(list, 180, 95, {}, {{100, 40}});
        EXPECT_EQ(list.State(), width == 60 ? "sel= focus=0 anchor=0" : "sel=3-5 focus=0 anchor=0")
            << width;
    }
}

TEST(Band, RightToLeftContentLiesAtTheRightEdge) {
    struct Case {
        const char* name;
        int32_t fromX, toX;
        const char* expected;
    };
    const Case cases[] = {
        {"over the empty space at the left", 20, 100, "sel= focus=0 anchor=0"},
        {"over the content at the right", 190, 150, "sel=3-5 focus=0 anchor=0"},
    };
    for (const Case& c : cases) {
        TestList list(5);
        list.tree.SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        Drag(list, c.fromX, 95, {}, {{c.toX, 40}});
        EXPECT_EQ(list.State(), c.expected) << c.name;
    }
}

// The rows a band gathers are added as one batch, which names a single row; the band's own
// report of no particular node follows.
TEST(Band, ReportsTheRowItAddsAloneThenNoNode) {
    TestList list(5);
    std::vector<PVirtualNode> reported;
    list.tree.OnChange = [&](TBaseVirtualTree*, PVirtualNode Node) { reported.push_back(Node); };
    Drag(list, 150, 95, {}, {{10, 80}});
    ASSERT_EQ(list.State(), "sel=5 focus=0 anchor=0");
    EXPECT_EQ(reported, (std::vector<PVirtualNode>{list.Row(5), nullptr}));
    reported.clear();
    list.tree.UpdateBandRect(10, 40);
    list.tree.HandleDrawSelection();
    ASSERT_EQ(list.State(), "sel=3-5 focus=0 anchor=0");
    EXPECT_EQ(reported, (std::vector<PVirtualNode>{nullptr, nullptr}))
        << "two rows: the batch names none";
    list.tree.EndBandSelection();
}

TEST(Band, ArmingAloneSelectsNothingAndTheBandFollowsTheMouse) {
    TestList list(5);
    list.tree.ArmBandSelection(150, 10, {});
    EXPECT_TRUE(list.tree.BandSelectionPending());
    EXPECT_TRUE(list.tree.UpdateBandRect(20, 50));
    EXPECT_EQ(list.tree.BandRect(), (TVTRect{150, 10, 20, 50}));
    EXPECT_FALSE(list.tree.HandleDrawSelection()); // pending: nothing yet
    EXPECT_EQ(list.State(), "sel= focus=0 anchor=0");
    // Clamped to the client area below the rows.
    list.tree.UpdateBandRect(-20, 500);
    EXPECT_EQ(list.tree.BandRect(), (TVTRect{150, 10, 0, 100}));
}

TEST(Selection, ABatchAddReportsOneChange) {
    TestList list(5);
    int changes = 0;
    PVirtualNode reported = list.Row(5);
    list.tree.OnChange = [&](TBaseVirtualTree*, PVirtualNode Node) {
        ++changes;
        reported = Node;
    };
    PVirtualNode items[] = {list.Row(4), list.Row(1), list.Row(4), list.Row(2)};
    list.tree.AddToSelection(items, 4);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(reported, nullptr);
    EXPECT_EQ(list.State(), "sel=1-2,4 focus=0 anchor=0");
    list.tree.AddToSelection(items, 1); // already selected
    EXPECT_EQ(changes, 1);
    PVirtualNode one[] = {list.Row(5)};
    list.tree.AddToSelection(one, 1);
    EXPECT_EQ(reported, list.Row(5));
}

TEST(Selection, SelectAllNeedsMultiSelect) {
    TestList list(5);
    list.tree.TreeOptions().SetSelectionOptions({});
    list.tree.SelectAll(true);
    EXPECT_EQ(list.tree.SelectedCount(), 0);
}

TEST(Selection, AShiftClickWithoutAnAnchorStartsAtTheFirstRow) {
    TestList list(5);
    list.tree.HandleClickSelection(nullptr, list.Row(3), TVTShiftState{TVTShift::ssShift});
    EXPECT_EQ(list.State(), "sel=1-3 focus=0 anchor=1");
}

TEST(Selection, DeletingTheAnchorResetsItToTheFocus) {
    TestList list(5);
    list.Run("click 2 S+click 4");
    list.tree.DeleteNode(list.Row(2));
    EXPECT_EQ(list.State(), "sel=3-4 focus=4 anchor=4");
    list.Run("S+click 5");
    EXPECT_EQ(list.State(), "sel=4-5 focus=5 anchor=4");
    list.tree.DeleteSelectedNodes();
    EXPECT_EQ(list.State(), "sel= focus=0 anchor=0");
    EXPECT_EQ(CheckInvariants(list.tree), "");
}

TEST(Selection, LevelDifferencesAndPositions) {
    NamedTree tree;
    PVirtualNode a = tree.Add(nullptr, "a");
    PVirtualNode a1 = tree.Add(a, "a1");
    PVirtualNode a11 = tree.Add(a1, "a11");
    PVirtualNode b = tree.Add(nullptr, "b");
    EXPECT_EQ(tree.CountLevelDifference(a, a1), 1);
    EXPECT_EQ(tree.CountLevelDifference(a1, a11), 1);
    EXPECT_EQ(tree.CountLevelDifference(a, b), 0);
    EXPECT_EQ(tree.CountLevelDifference(a11, b), -2);
    EXPECT_EQ(tree.CountLevelDifference(a1, b), -1);
    EXPECT_THROW(tree.CountLevelDifference(a11, nullptr), EAssertionFailed);
    EXPECT_EQ(tree.CompareNodePositions(a, a1), -1);
    EXPECT_EQ(tree.CompareNodePositions(b, a), 1);
    EXPECT_EQ(tree.CompareNodePositions(a11, b), -1);
}

} // namespace
