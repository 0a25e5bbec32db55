// Mouse presses as the download list gets them (full-row select, extended focus,
// multi-select, right-click select, a popup menu, automatic drags): selection, focus, band
// and drag for each kind of press, the deferred clearing at release, and hot tracking.
#include "FakeWindow.h"
#include "PressTable.h"

#include "vtree/VirtualTrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A bare tree driven without real input. It is attached to a FakeWindow, every node is TextWidth
// wide, drags start automatically, every press has a popup menu, and input focus lives in
// focused_. Capture and drag arming are recorded in the public flags the tests read.
class ClickTree : public TBaseVirtualTree {
  public:
    ClickTree() {
        SetNodeDataSize(4);
        // The selection options of the download list. With six rows of 18 pixels, the rows end at
        // 108, so presses at Y 150 land on empty space inside the 200-pixel window.
        TreeOptions().SetSelectionOptions(
            {TVTSelectionOption::toFullRowSelect, TVTSelectionOption::toExtendedFocus,
             TVTSelectionOption::toMultiSelect, TVTSelectionOption::toRightClickSelect});
        TVTPaintOptions paint = TreeOptions().PaintOptions();
        TreeOptions().SetPaintOptions(paint.Exclude(TVTPaintOption::toShowRoot));
        SetRootNodeCount(6);
        window_.Height = 200;
        AttachWindow(&window_);
    }
    // window_ is a member, so it is destroyed before the base destructor runs. Detaching it here
    // keeps that destructor from reaching a dead window.
    ~ClickTree() override { AttachWindow(nullptr); }

    // Every cell's content is TextWidth pixels wide, so BesideX lies outside the text while TextX
    // lies on it.
    int32_t DoGetNodeWidth(PVirtualNode, TColumnIndex) override { return TextWidth; }
    bool DragAutomatic() override { return true; }
    bool HasPopupMenu(PVirtualNode, TColumnIndex, TVTPoint) override { return true; }
    bool HasInputFocus() override { return focused_; }
    void TakeInputFocus() override { focused_ = true; }
    void CaptureMouse(bool Capture) override { Captured = Capture; }
    // Records the arming, then lets the base tree do its own work for the drag.
    void BeginDrag(bool Immediate, int Threshold) override {
        DragArmed = true;
        TBaseVirtualTree::BeginDrag(Immediate, Threshold);
    }

    // Walks siblings without initialising the nodes. Index must be below the row count, or the
    // walk follows a null sibling.
    PVirtualNode Row(int Index) {
        PVirtualNode n = GetFirstNoInit();
        while (Index-- > 0)
            n = n->NextSibling;
        return n;
    }
    // The button's state bit is set before the hit test and HandleMouseDown, as it would be during
    // a real press. Release clears it first.
    void Press(TVTMouseButton Button, int32_t X, int32_t Y, TVTShiftState Shift = {}) {
        SetButtonState(Button, true);
        THitInfo hit;
        GetHitTestInfoAt(X, Y, true, hit);
        HandleMouseDown({Button, Shift, X, Y}, hit);
    }
    void Release(TVTMouseButton Button, int32_t X, int32_t Y) {
        SetButtonState(Button, false);
        THitInfo hit;
        GetHitTestInfoAt(X, Y, true, hit);
        HandleMouseUp({Button, {}, X, Y}, hit);
    }
    // The selection sorted by row, so the result does not depend on the order in which rows were
    // selected. Selecting rows 4 and then 2 still reads {2, 4}.
    std::vector<int> Selection() const {
        std::vector<int> rows;
        for (PVirtualNode n : GetSortedSelection(false))
            rows.push_back(int(n->Index));
        return rows;
    }
    bool BandArmed() const { return BandSelectionPending(); }
    // Adds to the current selection without clearing it.
    void Select(const std::vector<int>& Rows) {
        for (int r : Rows)
            AddToSelection(Row(r));
    }

    bool DragArmed = false;
    bool Captured = false;
    FakeWindow window_;

  private:
    // The right button maps to tsRightButtonDown, and every other button to tsLeftButtonDown.
    void SetButtonState(TVTMouseButton Button, bool Down) {
        uint32_t bit = Button == TVTMouseButton::mbRight ? tsRightButtonDown : tsLeftButtonDown;
        Down ? Set(bit) : Reset(bit);
    }
    bool focused_ = true;
};

class Presses : public testing::TestWithParam<PressRow> {};

// Each row focuses a row and preselects rows, then presses and checks the selection, focus, band,
// capture and drag. At release it checks the selection again. A negative Focus means the press
// must leave the focus where it was.
TEST_P(Presses, SelectFocusAndArm) {
    const PressRow& row = GetParam();
    ClickTree t;
    t.SetFocusedNode(t.Row(row.FocusFirst));
    t.Select(row.Before);
    PVirtualNode focusBefore = t.FocusedNode();
    t.Press(row.Button, row.X, row.Y, row.Shift);
    EXPECT_EQ(t.Selection(), row.AtPress);
    EXPECT_EQ(t.FocusedNode(), row.Focus < 0 ? focusBefore : t.Row(row.Focus));
    EXPECT_EQ(t.BandArmed(), row.Band);
    // A pending band is expected exactly when the mouse is captured.
    EXPECT_EQ(t.Captured, row.Band) << "the band holds the mouse";
    EXPECT_EQ(t.DragArmed, row.Drag);
    t.Release(row.Button, row.X, row.Y);
    EXPECT_EQ(t.Selection(), row.AtRelease);
    EXPECT_FALSE(t.Captured) << "the band's capture goes at release";
}

INSTANTIATE_TEST_SUITE_P(Table, Presses, testing::ValuesIn(pressRows),
                         [](const testing::TestParamInfo<PressRow>& info) {
                             return PressRowName(info.param.Name);
                         });

TEST(Clicks, APressAfterAReleaseThatNeverCameDoesNotAssert) {
    ClickTree t;
    t.Select({1, 2, 3});
    // A press on a selected text defers the clearing to its release; the release is lost
    // (a drag that ended elsewhere). The next press starts a new click all the same.
    t.Press(B::mbLeft, TextX, OnText(2));
    // Row 2's press still waits for its release, and this press is below all six rows. It must
    // start afresh: the selection clears and the focus stays on row 2.
    EXPECT_NO_THROW(t.Press(B::mbLeft, TextX, 150));
    EXPECT_TRUE(t.Selection().empty());
    EXPECT_EQ(t.FocusedNode(), t.Row(2));
}

TEST(Clicks, ASecondReleaseOfOneClickChangesNothing) {
    ClickTree t;
    t.Select({1, 2, 3});
    // The release carries out the deferred clearing and leaves only the pressed row. A second
    // release of the same click must not clear row 4, selected in between.
    t.Press(B::mbLeft, TextX, OnText(2));
    t.Release(B::mbLeft, TextX, OnText(2));
    EXPECT_EQ(t.Selection(), std::vector<int>{2});
    t.Select({4});
    t.Release(B::mbLeft, TextX, OnText(2));
    EXPECT_EQ(t.Selection(), (std::vector<int>{2, 4}));
}

// A check box pressed while the space bar holds a check of the focused node: the key's check
// goes on alone, and the mouse's release changes nothing.
TEST(Clicks, ACheckBoxPressWaitsForACheckFromTheKeyboard) {
    ClickTree t;
    TVirtualTreeOptions& options = t.TreeOptions();
    // Check support must be on for the space bar and the check box to change check states at all.
    options.SetMiscOptions(options.MiscOptions() + TVTMiscOptions{TVTMiscOption::toCheckSupport});
    PVirtualNode row = t.Row(1);
    row->CheckType = TCheckType::ctCheckBox;
    t.SetFocusedNode(row);
    std::vector<TCheckState> asked;
    t.OnChecking = [&](TBaseVirtualTree*, PVirtualNode, TCheckState& State, bool& Allowed) {
        asked.push_back(State);
        Allowed = true;
    };
    // The key press only puts the focused node into its pressed state. The check itself waits for
    // the key's release.
    t.HandleKeyDown(' ', {});
    ASSERT_EQ(row->CheckState, TCheckState::csUncheckedPressed);
    THitInfo box;
    // A hand-made hit on the row's check box, so no layout is needed to find it.
    box.HitNode = row;
    box.HitPositions = {THitPosition::hiOnItem, THitPosition::hiOnItemCheckbox};
    t.HandleMouseDown({B::mbLeft, {}, 5, OnText(1)}, box);
    t.HandleMouseUp({B::mbLeft, {}, 5, OnText(1)}, box);
    EXPECT_EQ(asked.size(), 1u) << "only the key asked";
    EXPECT_EQ(row->CheckState, TCheckState::csUncheckedPressed) << "the mouse left it alone";
    t.HandleKeyUp(' ');
    EXPECT_EQ(row->CheckState, TCheckState::csCheckedNormal);
}

// The space bar on the focused node while the mouse holds its check box: the mouse's check
// goes on alone, and the key changes nothing.
TEST(Clicks, TheSpaceBarWaitsForACheckFromTheMouse) {
    ClickTree t;
    TVirtualTreeOptions& options = t.TreeOptions();
    options.SetMiscOptions(options.MiscOptions() + TVTMiscOptions{TVTMiscOption::toCheckSupport});
    PVirtualNode row = t.Row(1);
    row->CheckType = TCheckType::ctCheckBox;
    t.SetFocusedNode(row);
    std::vector<TCheckState> asked;
    t.OnChecking = [&](TBaseVirtualTree*, PVirtualNode, TCheckState& State, bool& Allowed) {
        asked.push_back(State);
        Allowed = true;
    };
    THitInfo box;
    box.HitNode = row;
    box.HitPositions = {THitPosition::hiOnItem, THitPosition::hiOnItemCheckbox};
    t.HandleMouseDown({B::mbLeft, {}, 5, OnText(1)}, box);
    ASSERT_EQ(row->CheckState, TCheckState::csUncheckedPressed);
    t.HandleKeyDown(' ', {});
    t.HandleKeyUp(' ');
    // The mouse's check asks for csCheckedNormal once. The space bar's press and release add
    // nothing, since the mouse holds the check.
    EXPECT_EQ(asked, std::vector<TCheckState>{TCheckState::csCheckedNormal})
        << "only the mouse asked";
    EXPECT_EQ(row->CheckState, TCheckState::csUncheckedPressed) << "the key left it alone";
    t.HandleMouseUp({B::mbLeft, {}, 5, OnText(1)}, box);
    EXPECT_EQ(row->CheckState, TCheckState::csCheckedNormal);
}

// A tree of two columns 100 pixels wide whose column clicks a descendant takes over.
class ColumnClickTree : public ClickTree {
  public:
    std::vector<std::string> Fired;
    ColumnClickTree() {
        for (int i = 0; i < 2; ++i)
            Header().Columns().Add().SetWidth(100);
    }
    // These overrides take the place of the base firers, which raise OnColumnClick and
    // OnColumnDblClick.
    void DoColumnClick(TColumnIndex Column, TVTShiftState) override {
        Fired.push_back("click " + std::to_string(Column));
    }
    void DoColumnDblClick(TColumnIndex Column, TVTShiftState) override {
        Fired.push_back("dblclick " + std::to_string(Column));
    }
    void DoubleClick(int32_t X, int32_t Y) {
        THitInfo hit;
        GetHitTestInfoAt(X, Y, true, hit);
        HandleMouseDblClick({TVTMouseButton::mbLeft, {}, X, Y}, hit);
    }
};

TEST(Clicks, ColumnClicksGoThroughTheirFirers) {
    ColumnClickTree t;
    std::vector<std::string> events;
    t.OnColumnClick = [&](TBaseVirtualTree*, TColumnIndex, TVTShiftState) {
        events.push_back("OnColumnClick");
    };
    t.OnColumnDblClick = [&](TBaseVirtualTree*, TColumnIndex, TVTShiftState) {
        events.push_back("OnColumnDblClick");
    };
    // X 150 falls in the second column (100 to 200), so the click and double click report column
    // 1.
    t.Press(B::mbLeft, 150, OnText(2));
    t.Release(B::mbLeft, 150, OnText(2));
    t.DoubleClick(150, OnText(2));
    EXPECT_EQ(t.Fired, (std::vector<std::string>{"click 1", "dblclick 1"}));
    EXPECT_TRUE(events.empty()) << "the descendant's firers replaced the events";
    // The tree's own firers fire the events.
    t.TBaseVirtualTree::DoColumnClick(1, {});
    t.TBaseVirtualTree::DoColumnDblClick(1, {});
    EXPECT_EQ(events, (std::vector<std::string>{"OnColumnClick", "OnColumnDblClick"}));
}

// Row 2 is pressed twice, and OnFocusChanged fires both times, not only when the focused node
// changes.
TEST(Clicks, FocusChangedFiresOnEveryPressOnARow) {
    ClickTree t;
    int changes = 0;
    t.OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex) { ++changes; };
    t.Press(B::mbLeft, TextX, OnText(2));
    t.Release(B::mbLeft, TextX, OnText(2));
    t.Press(B::mbLeft, TextX, OnText(2));
    t.Release(B::mbLeft, TextX, OnText(2));
    EXPECT_EQ(changes, 2);
}

TEST(HotTracking, TheWholeRowWithFullRowSelectOnlyTheTextWithout) {
    ClickTree t;
    std::vector<std::pair<PVirtualNode, PVirtualNode>> changes;
    t.OnHotChange = [&](TBaseVirtualTree*, PVirtualNode Old, PVirtualNode New) {
        changes.push_back({Old, New});
    };
    // With full-row select the row turns hot even beside its text. The move onto the text changes
    // no node and reports nothing.
    t.HandleHotTracking(BesideX, OnText(2));
    t.HandleHotTracking(TextX, OnText(2));
    EXPECT_EQ(t.HotNode(), t.Row(2));
    EXPECT_EQ(changes.size(), 1u) << "moving within the row reports nothing";
    t.SetHotNodeAndRepaint(nullptr);
    EXPECT_EQ(changes.back(), (std::pair<PVirtualNode, PVirtualNode>{t.Row(2), nullptr}));

    // The new options drop toFullRowSelect. From here only a point over the text makes a row hot.
    t.TreeOptions().SetSelectionOptions({TVTSelectionOption::toMultiSelect});
    t.HandleHotTracking(BesideX, OnText(3));
    EXPECT_EQ(t.HotNode(), nullptr);
    t.HandleHotTracking(TextX, OnText(3));
    EXPECT_EQ(t.HotNode(), t.Row(3));
}

} // namespace
