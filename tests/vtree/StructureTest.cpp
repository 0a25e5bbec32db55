// Every structure change keeps the node model's invariants: sibling links, Index,
// ChildCount, TotalCount, TotalHeight, the visible count and the selection count.
#include "FakeWindow.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Mode = TVTNodeAttachMode;

// A  B+(B1* B2(B21 B22) B3)  C(C1 C2*)  D, with B22 focused.
void Build(NamedTree& t) {
    // Multi-select is switched on first so that both B1 and C2 can stay selected, as the two "*"
    // marks in the starting shape expect.
    TVTSelectionOptions selection = t.TreeOptions().SelectionOptions();
    t.TreeOptions().SetSelectionOptions(selection.Include(TVTSelectionOption::toMultiSelect));
    t.Add(nullptr, "A");
    PVirtualNode b = t.Add(nullptr, "B");
    t.Add(b, "B1");
    PVirtualNode b2 = t.Add(b, "B2");
    t.Add(b2, "B21");
    t.Add(b2, "B22");
    t.Add(b, "B3");
    PVirtualNode c = t.Add(nullptr, "C");
    t.Add(c, "C1");
    t.Add(c, "C2");
    t.Add(nullptr, "D");
    // Only B is expanded, so B2 and C stay collapsed and the focused B22 sits inside a collapsed
    // node, which several rows below rely on.
    t.ToggleNode(b);
    t.SetSelected(t.Find("B1"), true);
    t.SetSelected(t.Find("C2"), true);
    t.SetFocusedNode(t.Find("B22"));
}

// A null At makes the new node relative to the root; naming it "X" lets the expected shape strings
// show where it landed.
void InsertNamed(NamedTree& t, const char* At, Mode M) {
    PVirtualNode node = t.InsertNode(At ? t.Find(At) : nullptr, M);
    NamedTree::Name(t, node, "X");
}

// One table entry: Name becomes the test name, Change runs on the tree from Build, Shape is the
// expected result and Focus is the expected focused node's name, with "" meaning no node is
// focused.
struct Row {
    const char* Name;
    std::function<void(NamedTree&)> Change;
    const char* Shape;
    const char* Focus;
};

// Shape notation as the rows use it: "+" marks an expanded node, "*" a selected one, "?" a node
// created by a count change that has no name. Rows that delete the focused node or one of its
// ancestors, including cutting B's child count to 1 (which drops B2), expect the focus to be
// cleared.
const Row Rows[] = {
    {"insert before", [](NamedTree& t) { InsertNamed(t, "B2", Mode::amInsertBefore); },
     "A B+(B1* X B2(B21 B22) B3) C(C1 C2*) D", "B22"},
    {"insert after the last child", [](NamedTree& t) { InsertNamed(t, "B3", Mode::amInsertAfter); },
     "A B+(B1* B2(B21 B22) B3 X) C(C1 C2*) D", "B22"},
    {"add first child", [](NamedTree& t) { InsertNamed(t, "C", Mode::amAddChildFirst); },
     "A B+(B1* B2(B21 B22) B3) C(X C1 C2*) D", "B22"},
    {"add child to a leaf", [](NamedTree& t) { InsertNamed(t, "D", Mode::amAddChildLast); },
     "A B+(B1* B2(B21 B22) B3) C(C1 C2*) D(X)", "B22"},
    {"insert before the root: first",
     [](NamedTree& t) { InsertNamed(t, nullptr, Mode::amInsertBefore); },
     "X A B+(B1* B2(B21 B22) B3) C(C1 C2*) D", "B22"},
    {"insert after the root: last",
     [](NamedTree& t) { InsertNamed(t, nullptr, Mode::amInsertAfter); },
     "A B+(B1* B2(B21 B22) B3) C(C1 C2*) D X", "B22"},
    {"add first child to a collapsed node",
     [](NamedTree& t) { InsertNamed(t, "B2", Mode::amAddChildFirst); },
     "A B+(B1* B2(X B21 B22) B3) C(C1 C2*) D", "B22"},
    {"move before",
     [](NamedTree& t) { t.MoveTo(t.Find("B2"), t.Find("A"), Mode::amInsertBefore, false); },
     "B2(B21 B22) A B+(B1* B3) C(C1 C2*) D", "B22"},
    {"move after",
     [](NamedTree& t) { t.MoveTo(t.Find("A"), t.Find("B1"), Mode::amInsertAfter, false); },
     "B+(B1* A B2(B21 B22) B3) C(C1 C2*) D", "B22"},
    {"move as first child",
     [](NamedTree& t) { t.MoveTo(t.Find("B"), t.Find("C"), Mode::amAddChildFirst, false); },
     "A C(B+(B1* B2(B21 B22) B3) C1 C2*) D", "B22"},
    {"move as last child",
     [](NamedTree& t) { t.MoveTo(t.Find("D"), t.Find("B2"), Mode::amAddChildLast, false); },
     "A B+(B1* B2(B21 B22 D) B3) C(C1 C2*)", "B22"},
    {"move children as last children",
     [](NamedTree& t) { t.MoveTo(t.Find("B"), t.Find("D"), Mode::amAddChildLast, true); },
     "A B+ C(C1 C2*) D(B1* B2(B21 B22) B3)", "B22"},
    {"move children as first children",
     [](NamedTree& t) { t.MoveTo(t.Find("B"), t.Find("A"), Mode::amAddChildFirst, true); },
     "A(B1* B2(B21 B22) B3) B+ C(C1 C2*) D", "B22"},
    {"move to the top without a target",
     [](NamedTree& t) { t.MoveTo(t.Find("C1"), nullptr, Mode::amInsertAfter, false); },
     "C1 A B+(B1* B2(B21 B22) B3) C(C2*) D", "B22"},
    {"move into a collapsed node",
     [](NamedTree& t) { t.MoveTo(t.Find("B3"), t.Find("C"), Mode::amAddChildLast, false); },
     "A B+(B1* B2(B21 B22)) C(C1 C2* B3) D", "B22"},
    {"delete a selected leaf", [](NamedTree& t) { t.DeleteNode(t.Find("B1")); },
     "A B+(B2(B21 B22) B3) C(C1 C2*) D", "B22"},
    {"delete a node with the focused child", [](NamedTree& t) { t.DeleteNode(t.Find("B2")); },
     "A B+(B1* B3) C(C1 C2*) D", ""},
    {"delete an expanded node", [](NamedTree& t) { t.DeleteNode(t.Find("B")); }, "A C(C1 C2*) D",
     ""},
    {"delete inside an update",
     [](NamedTree& t) {
         // Both deletes run inside one update bracket; the expected shape is the same as doing
         // them one at a time, so the bracket must not defer or lose a structural change.
         t.BeginUpdate();
         t.DeleteNode(t.Find("C2"));
         t.DeleteNode(t.Find("B1"));
         t.EndUpdate();
     },
     "A B+(B2(B21 B22) B3) C(C1) D", "B22"},
    {"delete children", [](NamedTree& t) { t.DeleteChildren(t.Find("B")); }, "A B C(C1 C2*) D", ""},
    {"clear", [](NamedTree& t) { t.Clear(); }, "", ""},
    {"root node count up", [](NamedTree& t) { t.SetRootNodeCount(6); },
     "A B+(B1* B2(B21 B22) B3) C(C1 C2*) D ? ?", "B22"},
    {"root node count down", [](NamedTree& t) { t.SetRootNodeCount(2); },
     "A B+(B1* B2(B21 B22) B3)", "B22"},
    {"root node count to 0", [](NamedTree& t) { t.SetRootNodeCount(0); }, "", ""},
    {"child count up", [](NamedTree& t) { t.SetChildCount(t.Find("B2"), 4); },
     "A B+(B1* B2(B21 B22 ? ?) B3) C(C1 C2*) D", "B22"},
    {"child count down", [](NamedTree& t) { t.SetChildCount(t.Find("B"), 1); },
     "A B+(B1*) C(C1 C2*) D", ""},
    {"collapse", [](NamedTree& t) { t.ToggleNode(t.Find("B")); },
     "A B(B1* B2(B21 B22) B3) C(C1 C2*) D", "B22"},
    {"expand", [](NamedTree& t) { t.ToggleNode(t.Find("C")); },
     "A B+(B1* B2(B21 B22) B3) C+(C1 C2*) D", "B22"},
};

// Runs the same body once for each entry of Rows.
class StructureTest : public testing::TestWithParam<Row> {};

// The start state is asserted before the change so that a failing row points at the change and not
// at Build; a null focus is compared as "".
TEST_P(StructureTest, KeepsInvariants) {
    NamedTree t;
    Build(t);
    ASSERT_EQ(CheckInvariants(t), "");
    ASSERT_EQ(Shape(t), "A B+(B1* B2(B21 B22) B3) C(C1 C2*) D");
    GetParam().Change(t);
    EXPECT_EQ(Shape(t), GetParam().Shape);
    EXPECT_EQ(CheckInvariants(t), "");
    PVirtualNode focus = t.FocusedNode();
    EXPECT_EQ(focus ? t.GetNodeData<NamedData>(focus)->Name : "", std::string(GetParam().Focus));
}

// Test names may hold only letters, digits and underscores, so every other character is replaced,
// e.g. "insert before" becomes "insert_before"; the cast to unsigned char keeps isalnum defined
// for negative char values.
INSTANTIATE_TEST_SUITE_P(Changes, StructureTest, testing::ValuesIn(Rows), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.Name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// A fresh node counts only itself in TotalCount, is visible but not yet initialised, and its owner
// data is aligned to max_align_t; amNoWhere inserts nothing and returns null.
TEST(Structure, NewNodeHasItsDefaults) {
    NamedTree t;
    PVirtualNode node = t.InsertNode(nullptr, Mode::amAddChildLast);
    EXPECT_EQ(node->NodeHeight, 18);
    EXPECT_EQ(node->TotalCount, 1u);
    EXPECT_EQ(node->Align, 50);
    EXPECT_TRUE(HasStates(node, nsVisible));
    EXPECT_FALSE(HasStates(node, nsInitialized));
    EXPECT_EQ(t.InsertNode(nullptr, Mode::amNoWhere), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.GetNodeData(node)) % alignof(std::max_align_t), 0u);
}

// Internal areas are handed out from the end of the node record, each size rounded up to
// max_align_t alignment: the 5-byte request starts at NodeRecordSize and pushes the next area one
// alignment step on; owner data follows the 1-byte second area after rounding too. Asking for more
// once a node exists throws.
TEST(Structure, InternalDataLiesBetweenRecordAndOwnerData) {
    TBaseVirtualTree t;
    std::size_t first = t.AllocateInternalDataArea(5);
    std::size_t second = t.AllocateInternalDataArea(1);
    EXPECT_EQ(first, NodeRecordSize);
    EXPECT_EQ(second, NodeRecordSize + alignof(std::max_align_t)) << "rounded to the alignment";
    t.SetNodeDataSize(8);
    PVirtualNode node = t.InsertNode(nullptr, Mode::amAddChildLast);
    EXPECT_EQ(static_cast<char*>(t.GetNodeData(node)) - reinterpret_cast<char*>(node),
              std::ptrdiff_t(second + alignof(std::max_align_t)));
    EXPECT_THROW(t.AllocateInternalDataArea(4), EAssertionFailed) << "nodes exist";
}

// Allocating internal data rebuilds the root node; the test writes a pattern into the first area
// and checks that it survives the rebuild while the newly added area starts zeroed.
TEST(Structure, RootCarriesTheInternalData) {
    TBaseVirtualTree t;
    const std::size_t first = t.AllocateInternalDataArea(sizeof(uint64_t));
    auto area = [&t](std::size_t Offset) {
        return reinterpret_cast<uint64_t*>(reinterpret_cast<char*>(t.RootNode()) + Offset);
    };
    EXPECT_EQ(*area(first), 0u) << "made zeroed";
    *area(first) = 0x0123456789ABCDEFull;
    const std::size_t second = t.AllocateInternalDataArea(sizeof(uint64_t));
    PVirtualNode root = t.RootNode();
    EXPECT_EQ(*area(first), 0x0123456789ABCDEFull) << "kept when the root is made again";
    EXPECT_EQ(*area(second), 0u) << "the new part zeroed";
    *area(second) = ~0ull;
    EXPECT_EQ(TBaseVirtualTree::TreeFromNode(root), &t);
    // The root links to itself as both siblings and counts itself in TotalCount.
    EXPECT_EQ(root->NextSibling, root);
    EXPECT_EQ(root->PrevSibling, root);
    EXPECT_EQ(root->TotalCount, 1u);
    EXPECT_EQ(root->NodeHeight, 18);
    t.SetNodeDataSize(4);
    PVirtualNode node = t.InsertNode(nullptr, Mode::amAddChildLast);
    EXPECT_EQ(TBaseVirtualTree::TreeFromNode(node), &t);
    EXPECT_EQ(node->Parent, root);
}

// TreeFromNode must reach the tree both from a grandchild and from the root itself.
TEST(Structure, TreeFromNodeFindsTheTree) {
    NamedTree t;
    PVirtualNode a = t.Add(nullptr, "A");
    PVirtualNode a1 = t.Add(a, "A1");
    EXPECT_EQ(TBaseVirtualTree::TreeFromNode(a1), &t);
    EXPECT_EQ(TBaseVirtualTree::TreeFromNode(t.RootNode()), &t);
}

// Moving B under its own descendant B21 must throw with help context 2001 and leave every
// invariant intact.
TEST(Structure, MisuseFails) {
    NamedTree t;
    Build(t);
    try {
        t.MoveTo(t.Find("B"), t.Find("B21"), Mode::amAddChildLast, false);
        FAIL() << "moved a node below itself";
    } catch (const EVirtualTreeError& e) {
        EXPECT_EQ(e.HelpContext, 2001);
        EXPECT_STREQ(e.what(), "Target node cannot be a child node of the node to be moved.");
    }
    EXPECT_EQ(CheckInvariants(t), "");

    // A 4-byte data area cannot hold user data for InsertNode, which fails with help context 2008,
    // yet the node is already linked, so the root count is 1.
    TBaseVirtualTree small;
    small.SetNodeDataSize(4);
    int value = 0;
    try {
        small.InsertNode(nullptr, Mode::amAddChildLast, &value);
        FAIL() << "stored user data in 4 bytes";
    } catch (const EVirtualTreeError& e) {
        EXPECT_EQ(e.HelpContext, 2008);
    }
    EXPECT_EQ(small.RootNodeCount(), 1u); // linked before the error

    // Walking from the root asserts, while deleting null or the root itself does nothing and
    // leaves the one node in place.
    EXPECT_THROW(small.GetNext(small.RootNode()), EAssertionFailed);
    small.DeleteNode(nullptr);
    small.DeleteNode(small.RootNode());
    EXPECT_EQ(small.RootNodeCount(), 1u);
}

// A node is on a visible path only if every ancestor is expanded: B21 lies under the collapsed B2
// and C1 under the collapsed C. Null and the root are rejected with an assertion.
TEST(Structure, VisiblePathsAndFirstAndLastVisibleChildren) {
    NamedTree t;
    Build(t); // A B+(B1* B2(B21 B22) B3) C(C1 C2*) D
    struct Case {
        const char* Node;
        bool Path;
    } const paths[] = {{"A", true}, {"B1", true}, {"B21", false}, {"C1", false}, {"D", true}};
    for (const Case& c : paths)
        EXPECT_EQ(t.VisiblePath(t.Find(c.Node)), c.Path) << c.Node;
    EXPECT_THROW(t.VisiblePath(nullptr), EAssertionFailed);
    EXPECT_THROW(t.VisiblePath(t.RootNode()), EAssertionFailed);

    PVirtualNode b = t.Find("B");
    EXPECT_TRUE(t.IsFirstVisibleChild(b, t.Find("B1")));
    EXPECT_TRUE(t.IsLastVisibleChild(b, t.Find("B3")));
    EXPECT_FALSE(t.IsFirstVisibleChild(b, t.Find("B2")));
    // Hiding B1 and B3 leaves B2 as both the first and the last visible child of B, and the hidden
    // B1 no longer counts as first.
    t.SetVisible(t.Find("B1"), false);
    t.SetVisible(t.Find("B3"), false);
    EXPECT_TRUE(t.IsFirstVisibleChild(b, t.Find("B2")));
    EXPECT_TRUE(t.IsLastVisibleChild(b, t.Find("B2")));
    EXPECT_FALSE(t.IsFirstVisibleChild(b, t.Find("B1"))) << "hidden";
    EXPECT_TRUE(t.IsLastVisibleChild(t.RootNode(), t.Find("D")));
}

// Inserting before the shown row A pushes A and B down, so the window log must record an
// invalidation.
TEST(Structure, InsertingBeforeAShownRowRepaintsTheRowsItMovesDown) {
    NamedTree t;
    FakeWindow w;
    t.AttachWindow(&w);
    PVirtualNode a = t.Add(nullptr, "A");
    t.Add(nullptr, "B");
    w.Log.clear();
    t.InsertNode(a, Mode::amInsertBefore, nullptr);
    EXPECT_NE(std::find(w.Log.begin(), w.Log.end(), "Invalidate"), w.Log.end());
}

// With pointer-sized data, the pointer passed to InsertNode is stored as the node's data and the
// node is flagged nsInitialUserData.
TEST(Structure, InsertNodeStoresUserDataPointerSized) {
    TBaseVirtualTree t;
    t.SetNodeDataSize(sizeof(void*));
    int value = 0;
    PVirtualNode node = t.InsertNode(nullptr, Mode::amAddChildLast, &value);
    EXPECT_EQ(*t.GetNodeData<int*>(node), &value);
    EXPECT_TRUE(HasStates(node, nsInitialUserData));
}

// Outside an update each Add reports crNodeAdded; inside a bracket, the add and the delete are
// folded into one crAccumulated reported at EndUpdate.
TEST(Structure, ChangesAreReportedAndAccumulated) {
    NamedTree t;
    std::vector<TChangeReason> reasons;
    t.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode, TChangeReason r) {
        reasons.push_back(r);
    };
    t.Add(nullptr, "A");
    PVirtualNode b = t.Add(nullptr, "B");
    EXPECT_EQ(reasons, (std::vector{TChangeReason::crNodeAdded, TChangeReason::crNodeAdded}));
    reasons.clear();
    t.BeginUpdate();
    t.Add(nullptr, "C");
    t.DeleteNode(b);
    t.EndUpdate();
    EXPECT_EQ(reasons, std::vector{TChangeReason::crAccumulated});
}

// The 50 ms change delay leaves a timer pending after the first Add; the 1000 inserts inside the
// bracket may touch that timer at most twice in total, and the change is reported once.
TEST(Structure, AnUpdateOfManyNodesAsksTheWindowForNoTimerWorkPerNode) {
    NamedTree t;
    FakeWindow w;
    t.AttachWindow(&w);
    t.SetChangeDelay(50);
    std::vector<TChangeReason> reasons;
    t.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode, TChangeReason r) {
        reasons.push_back(r);
    };
    t.Add(nullptr, "waiting for its timer");
    w.Log.clear();
    t.BeginUpdate();
    for (int i = 0; i < 1000; ++i)
        t.InsertNode(nullptr, Mode::amAddChildLast, nullptr);
    t.EndUpdate();
    const auto timerCalls = std::count_if(w.Log.begin(), w.Log.end(), [](const std::string& l) {
        return l.starts_with("StopTimer") || l.starts_with("StartTimer");
    });
    EXPECT_LE(timerCalls, 2) << "the waiting timer is stopped once, not once per node";
    EXPECT_EQ(reasons, std::vector{TChangeReason::crAccumulated}) << "reported once, at the end";
}

// Nested brackets report usBegin only for the outermost BeginUpdate and usEnd only for the
// outermost EndUpdate, with usUpdate for the inner pair.
TEST(Structure, UpdateBracketFiresItsStates) {
    NamedTree t;
    std::vector<TVTUpdateState> states;
    t.OnUpdating = [&](TBaseVirtualTree*, TVTUpdateState s) { states.push_back(s); };
    t.BeginUpdate();
    t.BeginUpdate();
    t.EndUpdate();
    t.EndUpdate();
    using U = TVTUpdateState;
    EXPECT_EQ(states, (std::vector{U::usBegin, U::usUpdate, U::usUpdate, U::usEnd}));
    states.clear();
    // Clearing an empty tree still fires usBegin and usEnd and leaves both scroll offsets at 0.
    t.Clear(); // an empty tree still brackets its clearing
    EXPECT_EQ(states, (std::vector{U::usBegin, U::usEnd}));
    EXPECT_EQ(t.OffsetX(), 0);
    EXPECT_EQ(t.OffsetY(), 0);
}

// Offset is the expected vertical offset counted in rows; -1 stands for the partial scroll
// computed in the test from the client height.
struct ExpandRow {
    const char* Name;
    bool AutoScroll;
    const char* Expanded;
    int32_t Offset; // in rows
    const char* Top;
};

// Ten rows R0..R9 in a client of 100 pixels: R2 has ten children, R4 and R1 three.
const ExpandRow expandRows[] = {
    {"children already in view", true, "R1", 0, "R0"},
    {"the last child is scrolled up to the bottom", true, "R4", -1, "R2"},
    {"too many children: the node becomes the top row", true, "R2", -2, "R2"},
    {"without the option nothing scrolls", false, "R4", 0, "R0"},
};

// Each case builds a fresh tree and window, so the scroll offset of one case cannot leak into the
// next.
TEST(Structure, ExpandingScrollsTheNewChildrenIntoView) {
    for (const ExpandRow& row : expandRows) {
        SCOPED_TRACE(row.Name);
        NamedTree t;
        FakeWindow w;
        t.AttachWindow(&w);
        TVTAutoOptions options = t.TreeOptions().AutoOptions();
        t.TreeOptions().SetAutoOptions(row.AutoScroll
                                           ? options.Include(TVTAutoOption::toAutoScrollOnExpand)
                                           : options.Exclude(TVTAutoOption::toAutoScrollOnExpand));
        for (int i = 0; i < 10; ++i) {
            const std::string name = "R" + std::to_string(i);
            PVirtualNode node = t.Add(nullptr, name.c_str());
            // R2 gets ten children, R1 and R4 three each, and every other row none.
            const int children = i == 2 ? 10 : i == 1 || i == 4 ? 3 : 0;
            for (int c = 0; c < children; ++c)
                t.Add(node, (name + "." + std::to_string(c)).c_str());
        }
        const int32_t h = static_cast<int32_t>(t.DefaultNodeHeight());
        // Worked case for R4: its children fill rows 5 to 7 and end at 8 rows; with the 100-pixel
        // client and 18-pixel rows, 100 - 8 * 18 = -44, a scroll of 44 pixels that leaves R2
        // (pixels 36 to 54) as the top node. R2's ten children cannot fit, so R2 itself becomes
        // the top row at -2 rows; R1's children end at 5 rows (90 pixels), so nothing scrolls.
        t.ToggleNode(t.Find(row.Expanded));
        // The last child of R4 ends at 8 rows: scrolled by what passes the client's bottom.
        const int32_t expected = row.Offset == -1 ? w.Height - 8 * h : row.Offset * h;
        EXPECT_EQ(t.OffsetY(), expected);
        EXPECT_EQ(t.GetTopNode(), t.Find(row.Top));
        // The window is detached because w is destroyed before t at the end of each iteration.
        t.AttachWindow(nullptr);
    }
}

// FullCollapse walks backwards from the last node, so on the whole tree C is collapsed before B2
// and B2 before its parent B; the OnCollapsed log records that order.
TEST(Structure, FullCollapseWalksFromTheLastNodeUp) {
    struct Row {
        const char* Name;
        const char* Start; // "" for the whole tree
        const char* Collapsed;
        const char* Shape;
    } rows[] = {
        {"the whole tree, deepest last nodes first", "", "C B2 B",
         "A B(B1 B2(B21 B22) B3) C(C1 C2) D"},
        {"one branch", "B", "B2 B", "A B(B1 B2(B21 B22) B3) C+(C1 C2) D"},
        {"a node without children changes nothing", "A", "",
         "A B+(B1 B2+(B21 B22) B3) C+(C1 C2) D"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        NamedTree t;
        // A node's parent is its name minus the last character, and single-letter names go to the
        // root, e.g. "B21" goes under "B2".
        for (const char* name : {"A", "B", "B1", "B2", "B21", "B22", "B3", "C", "C1", "C2", "D"}) {
            const std::string n = name;
            t.Add(n.size() == 1 ? nullptr : t.Find(n.substr(0, n.size() - 1)), name);
        }
        // B, B2 and C are expanded here, unlike in Build, so a full collapse has three nodes to
        // fold.
        for (const char* name : {"B", "B2", "C"})
            t.ToggleNode(t.Find(name));
        std::string collapsed;
        t.OnCollapsed = [&](TBaseVirtualTree* Sender, PVirtualNode Node) {
            collapsed += std::string(collapsed.empty() ? "" : " ") +
                         Sender->GetNodeData<NamedData>(Node)->Name;
        };
        t.FullCollapse(*row.Start ? t.Find(row.Start) : nullptr);
        EXPECT_EQ(collapsed, row.Collapsed);
        EXPECT_EQ(Shape(t), row.Shape);
        EXPECT_EQ(CheckInvariants(t), "");
    }
}

// The last node below a start is its deepest last descendant, and nil when the start has no
// children; the whole tree ends at D because D has no children.
TEST(Structure, TheLastNodeBelowANodeIsNilWithoutChildren) {
    struct Row {
        const char* Start; // "" for the whole tree
        const char* Last;  // "" for nil
    } rows[] = {
        {"", "D"}, {"B", "B3"}, {"B2", "B22"}, {"C", "C2"}, {"A", ""}, {"B21", ""},
    };
    NamedTree t;
    Build(t);
    const auto name = [&](PVirtualNode Node) {
        return std::string(Node ? t.GetNodeData<NamedData>(Node)->Name : "");
    };
    for (const Row& row : rows) {
        PVirtualNode start = *row.Start ? t.Find(row.Start) : nullptr;
        EXPECT_EQ(name(t.GetLastNoInit(start)), row.Last) << row.Start;
        EXPECT_EQ(name(t.GetLast(start)), row.Last) << row.Start;
    }
    // GetPrevious from C descends into B's last child B3, while from B it stops at A, which has no
    // children.
    EXPECT_EQ(name(t.GetPrevious(t.Find("C"))), "B3") << "the previous sibling's last node";
    EXPECT_EQ(name(t.GetPrevious(t.Find("B"))), "A") << "a previous sibling without children";
    NamedTree empty;
    EXPECT_EQ(empty.GetLast(), nullptr);
}

// Marks nodes for a pending copy, as the clipboard commands do.
class CopyTree : public TBaseVirtualTree {
  public:
    CopyTree() { SetNodeDataSize(sizeof(int)); }
    void MarkForCopy(PVirtualNode Node) {
        SetNodeStates(Node, nsCutOrCopy);
        Set(tsCopyPending);
    }
};

// SetRootNodeCount creates four nodes that are not yet initialised; the NoInit walks fire no
// OnInitNode, so the log holds only what the cut/copy walk initialised: the first and third nodes,
// not the skipped second.
TEST(Structure, TheCutCopyWalkInitialisesTheNodesItReturns) {
    CopyTree t;
    std::vector<PVirtualNode> initialised;
    t.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode Node,
                       TVirtualNodeInitStates&) { initialised.push_back(Node); };
    t.SetRootNodeCount(4);
    PVirtualNode first = t.GetFirstNoInit();
    PVirtualNode third = t.GetNextNoInit(t.GetNextNoInit(first));
    t.MarkForCopy(first);
    t.MarkForCopy(third);
    ASSERT_EQ(t.GetFirstCutCopy(), first);
    ASSERT_EQ(t.GetNextCutCopy(first), third);
    EXPECT_EQ(t.GetNextCutCopy(third), nullptr);
    EXPECT_EQ(initialised, (std::vector<PVirtualNode>{first, third})) << "only what it returned";
}

// Unlike Clear, full expand and full collapse on an empty tree open no update bracket, so
// OnUpdating never fires.
TEST(Structure, FullExpandAndCollapseLeaveAnEmptyTreeAlone) {
    NamedTree t;
    int updates = 0;
    t.OnUpdating = [&](TBaseVirtualTree*, TVTUpdateState) { ++updates; };
    t.FullExpand();
    t.FullCollapse();
    EXPECT_EQ(updates, 0) << "no update bracket";
}

} // namespace
