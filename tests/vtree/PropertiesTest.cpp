// Property setters: their effects on the model at once, their window effects only once the
// window exists, nothing for an unchanged value; option sets; the header's clamps.
#include "FakeWindow.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

using Log = std::vector<std::string>;
using P = TVTPaintOption;
using M = TVTMiscOption;

// One setter case: Set changes one property or option from its default, and WithWindow is the
// exact, ordered list of calls the FakeWindow should log when Set runs on a tree that already has
// its window.
struct Row {
    const char* Name;
    std::function<void(TBaseVirtualTree&)> Set;
    Log WithWindow;
};

// An empty WithWindow means the change touches only the model. Two entries, such as PrepareBitmaps
// then Invalidate, must come in that order. Names must be unique, since they become the test names
// below.
const Row Rows[] = {
    {"Alignment", [](auto& t) { t.SetAlignment(TVTAlignment::taCenter); }, {"Invalidate"}},
    {"BackgroundOffsetY", [](auto& t) { t.SetBackgroundOffset(1, 5); }, {"Invalidate"}},
    {"BiDiMode", [](auto& t) { t.SetBiDiMode(TVTBiDiMode::bdRightToLeft); }, {"RecreateWindow"}},
    {"BorderStyle", [](auto& t) { t.SetBorderStyle(TVTBorderStyle::bsNone); }, {"RecreateWindow"}},
    {"ButtonFillMode",
     [](auto& t) { t.SetButtonFillMode(TVTButtonFillMode::fmShaded); },
     {"PrepareBitmaps buttons", "Invalidate"}},
    {"ButtonStyle",
     [](auto& t) { t.SetButtonStyle(TVTButtonStyle::bsTriangle); },
     {"PrepareBitmaps buttons", "Invalidate"}},
    {"LineStyle",
     [](auto& t) { t.SetLineStyle(TVTLineStyle::lsSolid); },
     {"PrepareBitmaps lines", "Invalidate"}},
    {"Indent", [](auto& t) { t.SetIndent(20); }, {"UpdateScrollBars", "Invalidate"}},
    {"LineMode", [](auto& t) { t.SetLineMode(TVTLineMode::lmBands); }, {"Invalidate"}},
    {"Margin", [](auto& t) { t.SetMargin(0); }, {"Invalidate"}},
    {"NodeAlignment",
     [](auto& t) { t.SetNodeAlignment(TVTNodeAlignment::naFromTop); },
     {"Invalidate"}},
    {"SelectionCurveRadius", [](auto& t) { t.SetSelectionCurveRadius(3); }, {"Invalidate"}},
    {"TextMargin", [](auto& t) { t.SetTextMargin(0); }, {"Invalidate"}},
    {"IncrementalSearch off",
     [](auto& t) {
         // The log after both calls holds only "StopTimer 7", so switching the search on logs
         // nothing and switching it off logs the timer stop.
         t.SetIncrementalSearch(TVTIncrementalSearch::isAll);
         t.SetIncrementalSearch(TVTIncrementalSearch::isNone);
     },
     {"StopTimer 7"}},
    {"theme awareness",
     [](auto& t) {
         // Exclude and Include give back the changed set, which is handed straight to the setter.
         // Theme awareness is expected to log ThemeChanged, while the next row, another paint
         // option, logs only Invalidate.
         t.TreeOptions().SetPaintOptions(t.TreeOptions().PaintOptions().Exclude(P::toThemeAware));
     },
     {"ThemeChanged"}},
    {"other paint option",
     [](auto& t) {
         t.TreeOptions().SetPaintOptions(t.TreeOptions().PaintOptions().Include(P::toHotTrack));
     },
     {"Invalidate"}},
    {"OLE drop off",
     [](auto& t) {
         // This row also changes what a later attach logs: with toAcceptOLEDrop gone, the
         // RegisterDrop check below leaves it out.
         t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions().Exclude(M::toAcceptOLEDrop));
     },
     {"RevokeDrop"}},
    {"full repaint on resize off",
     [](auto& t) {
         t.TreeOptions().SetMiscOptions(
             t.TreeOptions().MiscOptions().Exclude(M::toFullRepaintOnResize));
     },
     {"RecreateWindow"}},
    {"check support",
     [](auto& t) {
         t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions().Include(M::toCheckSupport));
     },
     {"Invalidate"}},
    {"auto span columns",
     [](auto& t) {
         t.TreeOptions().SetAutoOptions(
             t.TreeOptions().AutoOptions().Include(TVTAutoOption::toAutoSpanColumns));
     },
     {"Invalidate"}},
    {"other auto option",
     [](auto& t) {
         // Not every option has a window effect: this auto option logs nothing, unlike
         // toAutoSpanColumns above.
         t.TreeOptions().SetAutoOptions(
             t.TreeOptions().AutoOptions().Include(TVTAutoOption::toAutoExpand));
     },
     {}},
    {"unchanged values",
     [](auto& t) {
         // Each of these values matches what a fresh tree already holds, so the expected empty log
         // shows that a setter given its current value does nothing.
         t.SetAlignment(TVTAlignment::taLeftJustify);
         t.SetBorderStyle(TVTBorderStyle::bsSingle);
         t.SetIndent(18);
         t.SetIncrementalSearch(TVTIncrementalSearch::isNone);
         t.TreeOptions().SetPaintOptions(DefaultPaintOptions);
         t.TreeOptions().SetMiscOptions(DefaultMiscOptions);
     },
     {}},
};

class SetterTest : public testing::TestWithParam<Row> {};

// The same setter runs twice, once with a window and once before any window, to check that window
// work is applied only when there is something to draw on.
TEST_P(SetterTest, WindowEffectsWaitForTheWindow) {
    TBaseVirtualTree withWindow;
    FakeWindow w;
    withWindow.AttachWindow(&w);
    // AttachWindow logs its own calls (see AttachingTheWindowAppliesWhatWaited), so the log is
    // cleared to keep only what the setter causes.
    w.Log.clear();
    GetParam().Set(withWindow);
    EXPECT_EQ(w.Log, GetParam().WithWindow);

    TBaseVirtualTree without;
    GetParam().Set(without); // nothing to draw on yet: only the model changes
    FakeWindow later;
    without.AttachWindow(&later);
    Log expected;
    // RegisterDrop appears only if the row left toAcceptOLEDrop on, which every row but "OLE drop
    // off" does.
    if (without.TreeOptions().MiscOptions().Contains(M::toAcceptOLEDrop))
        expected.push_back("RegisterDrop");
    // Whatever the row changed, a late attach logs the same fixed sequence: the waiting effects
    // are not replayed one by one.
    expected.insert(expected.end(), {"PrepareBitmaps buttons lines", "UpdateScrollBars"});
    EXPECT_EQ(later.Log, expected);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_',
// e.g. "IncrementalSearch off" gives "IncrementalSearch_off". The cast keeps isalnum away from
// negative char values.
INSTANTIATE_TEST_SUITE_P(Setters, SetterTest, testing::ValuesIn(Rows), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.Name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(Properties, AttachingTheWindowAppliesWhatWaited) {
    TBaseVirtualTree t;
    FakeWindow w;
    t.AttachWindow(&w);
    // A fresh tree's misc options include toAcceptOLEDrop, which is why RegisterDrop comes first.
    EXPECT_EQ(w.Log, (Log{"RegisterDrop", "PrepareBitmaps buttons lines", "UpdateScrollBars"}));
}

TEST(Properties, NodeDataSize) {
    TBaseVirtualTree t;
    // A negative size is stored as -1, the unset value.
    t.SetNodeDataSize(-5);
    EXPECT_EQ(t.NodeDataSize(), -1);
    t.SetNodeDataSize(8);
    t.SetRootNodeCount(10);
    for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n))
        *t.GetNodeData<int64_t>(n) = 7;
    int structureChanges = 0;
    t.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode, TChangeReason) {
        ++structureChanges;
    };
    t.SetNodeDataSize(8);
    EXPECT_EQ(structureChanges, 0) << "an unchanged size does nothing";
    // A new size keeps the node count but zeroes all data and uninitialises every node. The NoInit
    // walk below does not initialise nodes, so nsInitialized being false is what the resize left.
    t.SetNodeDataSize(16);
    EXPECT_EQ(t.RootNodeCount(), 10u);
    for (PVirtualNode n = t.GetFirstNoInit(); n; n = t.GetNextNoInit(n)) {
        EXPECT_EQ(t.GetNodeData<int64_t>(n)[0], 0);
        EXPECT_EQ(t.GetNodeData<int64_t>(n)[1], 0);
        EXPECT_FALSE(HasStates(n, nsInitialized));
    }
}

TEST(Properties, NodeDataSizeAskedWhenUnset) {
    TBaseVirtualTree t;
    // The handler is asked for a size when the first node is made while the size is unset.
    t.OnGetNodeDataSize = [](TBaseVirtualTree*, int32_t& Size) { Size = 24; };
    t.SetRootNodeCount(1);
    EXPECT_EQ(t.NodeDataSize(), 24);
    TBaseVirtualTree unset;
    unset.SetRootNodeCount(1);
    // With no size and no handler, asking for a node's data asserts, while asking with a null node
    // just gives null.
    EXPECT_THROW(unset.GetNodeData(unset.GetFirstNoInit()), EAssertionFailed);
    EXPECT_EQ(unset.GetNodeData(nullptr), nullptr);
}

// The handler sees the unset size; while it leaves it so, the next new node asks again.
TEST(Properties, NodeDataSizeAskedAgainWhileUnset) {
    TBaseVirtualTree t;
    int32_t seen = 0;
    bool known = false;
    t.OnGetNodeDataSize = [&](TBaseVirtualTree*, int32_t& Size) {
        seen = Size;
        if (known) Size = 12;
    };
    t.SetRootNodeCount(1);
    // The handler first sees -1, and leaving it at -1 keeps the size unset.
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(t.NodeDataSize(), -1);
    known = true;
    // Raising the count to 2 makes a new node, which asks the handler again; this time it answers
    // 12.
    t.SetRootNodeCount(2);
    EXPECT_EQ(t.NodeDataSize(), 12);
}

namespace {
// Exists only so the test can tell by type that the tree built this header and not the plain one.
class TTaggedHeader : public TVTHeader {
  public:
    using TVTHeader::TVTHeader;
};
class TTaggedHeaderTree : public TBaseVirtualTree {
  public:
    // Called from the derived constructor, where a virtual call reaches this override; a call made
    // from the base constructor would not.
    TTaggedHeaderTree() { UseHeaderClass(); }
    std::unique_ptr<TVTHeader> GetHeaderClass() override {
        return std::make_unique<TTaggedHeader>(*this);
    }
};
} // namespace

TEST(Properties, HeaderMadeThroughGetHeaderClass) {
    TBaseVirtualTree plain;
    EXPECT_EQ(typeid(plain.Header()), typeid(TVTHeader));
    TTaggedHeaderTree tagged;
    EXPECT_NE(dynamic_cast<TTaggedHeader*>(&tagged.Header()), nullptr);
    EXPECT_EQ(&tagged.Header().Tree(), &tagged);
}

TEST(Properties, AnimationDurationSwitchesAnimation) {
    TBaseVirtualTree t;
    // The default duration is 200, yet toAnimatedToggle starts off. Setting 200 explicitly
    // switches it on even though the value is unchanged, and 0 switches it off.
    EXPECT_EQ(t.AnimationDuration(), 200u);
    EXPECT_FALSE(t.TreeOptions().AnimationOptions().Contains(TVTAnimationOption::toAnimatedToggle))
        << "the default duration does not switch animation on";
    t.SetAnimationDuration(200);
    EXPECT_TRUE(t.TreeOptions().AnimationOptions().Contains(TVTAnimationOption::toAnimatedToggle));
    t.SetAnimationDuration(0);
    EXPECT_FALSE(t.TreeOptions().AnimationOptions().Contains(TVTAnimationOption::toAnimatedToggle));
}

TEST(Properties, DefaultNodeHeight) {
    TBaseVirtualTree t;
    t.SetNodeDataSize(1);
    t.SetRootNodeCount(2);
    // A height of 0 is ignored and the default stays 18.
    t.SetDefaultNodeHeight(0);
    EXPECT_EQ(t.DefaultNodeHeight(), 18u);
    // A new default applies only to nodes made afterwards: the two existing rows keep 18, so
    // RangeY is 18 + 18 + 30 = 66.
    t.SetDefaultNodeHeight(30);
    t.SetRootNodeCount(3);
    PVirtualNode first = t.GetFirstNoInit();
    EXPECT_EQ(first->NodeHeight, 18);
    EXPECT_EQ(t.GetLastChildNoInit(nullptr)->NodeHeight, 30);
    EXPECT_EQ(t.RangeY(), 18 + 18 + 30);
    EXPECT_EQ(CheckInvariants(t), "");
}

// A node's height has 16 bits: a larger default is held at the largest, so the root's and
// the new nodes' totals stay the sums of their heights.
TEST(Properties, DefaultNodeHeightStopsAtTheLargestNodeHeight) {
    struct Case {
        const char* Name;
        uint32_t Value;
        uint32_t Stored;
    };
    // 65535 is the largest value that fits in 16 bits; anything above it is stored as 65535.
    const Case cases[] = {
        {"the largest", 65535, 65535},
        {"one more", 65536, 65535},
        {"far above", 100000, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBaseVirtualTree t;
        t.SetNodeDataSize(1);
        t.SetRootNodeCount(2);
        t.SetDefaultNodeHeight(c.Value);
        EXPECT_EQ(t.DefaultNodeHeight(), c.Stored);
        // The root node's height follows the clamped default.
        EXPECT_EQ(t.RootNode()->NodeHeight, c.Stored);
        EXPECT_EQ(CheckInvariants(t), "");
        t.SetRootNodeCount(3);
        const PVirtualNode last = t.GetLastChildNoInit(nullptr);
        EXPECT_EQ(last->NodeHeight, c.Stored);
        EXPECT_EQ(last->TotalHeight, c.Stored);
        // Two old rows of 18 plus the new clamped one, e.g. 18 + 18 + 65535 = 65571.
        EXPECT_EQ(t.RangeY(), int32_t(18 + 18 + c.Stored));
        EXPECT_EQ(CheckInvariants(t), "");
    }
}

TEST(Properties, SelectionOptionsClearTheSelection) {
    NamedTree t;
    TVTSelectionOptions multi{TVTSelectionOption::toMultiSelect};
    t.TreeOptions().SetSelectionOptions(multi);
    for (const char* name : {"A", "B", "C"})
        t.SetSelected(t.Add(nullptr, name), true);
    EXPECT_EQ(t.SelectedCount(), 3);
    // Turning multiple selection off deselects every node but removes none.
    t.TreeOptions().SetSelectionOptions({});
    EXPECT_EQ(t.SelectedCount(), 0);
    EXPECT_EQ(Shape(t), "A B C");

    // Without multiple selection a new selection replaces the old one.
    t.SetSelected(t.Find("A"), true);
    t.SetSelected(t.Find("B"), true);
    // The star in Shape's output marks the selected node: only B remains selected.
    EXPECT_EQ(Shape(t), "A B* C");
}

TEST(Properties, FocusedColumnFollowsTheMainColumn) {
    NamedTree t;
    for (int i = 0; i < 3; ++i)
        t.Header().Columns().Add();
    // With columns present, a negative main column is held at 0.
    t.Header().SetMainColumn(-3);
    EXPECT_EQ(t.Header().MainColumn(), 0);
    t.Header().SetMainColumn(2);
    EXPECT_EQ(t.FocusedColumn(), 2) << "without extended focus the main column has it";
    t.Header().Columns()[2].SetOptions(
        t.Header().Columns()[2].Options() - TVTColumnOptions{TVTColumnOption::coVisible});
    t.TreeOptions().SetSelectionOptions({TVTSelectionOption::toExtendedFocus});
    // The focused column is cleared so the selection below has to choose one.
    t.SetFocusedColumn(NoColumn);
    t.SetSelected(t.Add(nullptr, "A"), true);
    EXPECT_EQ(t.FocusedColumn(), 0) << "the main column is hidden: the first visible one";
}

TEST(Properties, TopNode) {
    NamedTree t;
    FakeWindow w;
    t.AttachWindow(&w);
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
        t.Add(nullptr, name);
    PVirtualNode c1 = t.Add(t.Find("C"), "C1");
    // C1 is a child of C, the third top-level row, so C is expanded and three rows (A, B, C) lie
    // above C1: offset -3 * 18 = -54.
    t.SetTopNode(c1);
    EXPECT_TRUE(HasStates(t.Find("C"), nsExpanded));
    EXPECT_EQ(t.OffsetY(), -3 * 18);
    EXPECT_EQ(t.GetTopNode(), c1);
    t.SetTopNode(t.Find("J")); // the last rows cannot reach the top of a 100 pixel window
    // J with C1 expanded is the 11th row, ending at 198 pixels. The offset stops where the last
    // row meets the bottom of the 100 pixel window: 100 - 198 = -98.
    EXPECT_EQ(t.OffsetY(), 100 - 11 * 18);
}

TEST(Properties, HeaderClampsItsColumns) {
    TBaseVirtualTree t;
    for (int i = 0; i < 9; ++i)
        t.Header().Columns().Add();
    // With 9 columns, 42 is held at the last index, 8, and -7 is held at -1.
    t.Header().SetSortColumn(42);
    EXPECT_EQ(t.Header().SortColumn(), 8);
    t.Header().SetSortColumn(-7);
    EXPECT_EQ(t.Header().SortColumn(), -1);
}

TEST(Properties, OldOptionNames) {
    TBaseVirtualTree t;
    // Each old name is sorted into its own option group and the unknown name is ignored. Each
    // resulting set holds only the listed options, so the defaults are replaced, not added to.
    t.TreeOptions().ReadOldOptions({"voAutoSort", "voMultiSelect", "voShowRoot", "voNoSuchThing",
                                    "voAnimatedToggle", "voAcceptOLEDrop"});
    EXPECT_EQ(t.TreeOptions().AutoOptions(), TVTAutoOptions{TVTAutoOption::toAutoSort});
    EXPECT_EQ(t.TreeOptions().SelectionOptions(),
              TVTSelectionOptions{TVTSelectionOption::toMultiSelect});
    EXPECT_EQ(t.TreeOptions().PaintOptions(), TVTPaintOptions{P::toShowRoot});
    EXPECT_EQ(t.TreeOptions().AnimationOptions(),
              TVTAnimationOptions{TVTAnimationOption::toAnimatedToggle});
    EXPECT_EQ(t.TreeOptions().MiscOptions(), TVTMiscOptions{M::toAcceptOLEDrop});
}

} // namespace
