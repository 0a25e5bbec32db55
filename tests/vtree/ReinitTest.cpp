// Nodes initialised again and reset: the owner is asked again, marks go, children come back
// on demand, and the counts stay whole.
#include "tests/vtree/TreeFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Top-level nodes of which the first has two children on demand; every initialisation is
// counted per node index and level.
struct TCountingTree {
    // The tree under test, which has three top-level nodes once the constructor is done.
    TBaseVirtualTree tree;
    // Counts of OnInitNode calls, keyed by (level, index).
    std::map<std::pair<uint32_t, uint32_t>, int> inits;
    int resets = 0;
    bool disableOnInit = false;

    TCountingTree() {
        tree.SetNodeDataSize(sizeof(int));
        tree.OnInitNode = [this](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode Node,
                                 TVirtualNodeInitStates& States) {
            ++inits[{tree.GetNodeLevel(Node), Node->Index}];
            // Only the first top-level node reports children, so its two children never have any
            // of their own.
            if (!Parent && Node->Index == 0) States.Include(TVirtualNodeInitState::ivsHasChildren);
        };
        // Whenever children are asked for, there are exactly two.
        tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, uint32_t& Count) { Count = 2; };
        tree.OnResetNode = [this](TBaseVirtualTree*, PVirtualNode) { ++resets; };
        tree.SetRootNodeCount(3);
    }
    // GetFirst initialises the node it returns, which is why Inits(0, 0) is already 1 in the
    // tests.
    PVirtualNode First() { return tree.GetFirst(); }
    // The map's operator[] adds 0 for a key it has not seen, so a node never initialised reads 0.
    int Inits(uint32_t Level, uint32_t Index) { return inits[{Level, Index}]; }
};

TEST(Reinit, ANodeIsInitialisedAgainWithoutItsMark) {
    TCountingTree t;
    PVirtualNode first = t.First();
    ASSERT_EQ(t.Inits(0, 0), 1);
    SetNodeStates(first, nsCutOrCopy);
    t.tree.ReinitNode(first, false);
    EXPECT_EQ(t.Inits(0, 0), 2);
    EXPECT_FALSE(HasStates(first, nsCutOrCopy));
    EXPECT_TRUE(HasStates(first, nsInitialized | nsHasChildren));
    EXPECT_EQ(t.Inits(1, 0), 0) << "children only with Recursive";

    t.tree.ReinitNode(first, true);
    EXPECT_EQ(t.Inits(0, 0), 3);
    EXPECT_EQ(first->ChildCount, 2u) << "the children were made";
    EXPECT_EQ(t.Inits(1, 0), 1);
    EXPECT_EQ(t.Inits(1, 1), 1);

    // A null node means every top-level node, recursively. Node (0, 2) had never been initialised,
    // so its count becomes 1, while the children already made count a second time.
    t.tree.ReinitNode(nullptr, true);
    EXPECT_EQ(t.Inits(0, 0), 4) << "every top-level node";
    EXPECT_EQ(t.Inits(0, 2), 1);
    EXPECT_EQ(t.Inits(1, 1), 2);
    EXPECT_EQ(CheckInvariants(t.tree), "");
}

TEST(Reinit, AResetNodeLosesItsChildrenAndIsAskedAgainWhenNeeded) {
    TCountingTree t;
    PVirtualNode first = t.First();
    // Expanding the first node adds its two children to the three top-level rows, 5 nodes in all.
    t.tree.ToggleNode(first);
    ASSERT_TRUE(HasStates(first, nsExpanded));
    ASSERT_EQ(t.tree.TotalCount(), 5u);
    SetNodeStates(first, nsCutOrCopy);

    // Reset calls OnResetNode once, drops the children and clears the states, including the
    // cut-or-copy mark. The counts fall back to the three top-level nodes.
    t.tree.ResetNode(first);
    EXPECT_EQ(t.resets, 1);
    EXPECT_EQ(first->ChildCount, 0u);
    EXPECT_FALSE(HasStates(first, nsInitialized | nsExpanded | nsHasChildren | nsCutOrCopy));
    EXPECT_EQ(t.tree.TotalCount(), 3u);
    EXPECT_EQ(t.tree.VisibleCount(), 3u);
    EXPECT_EQ(CheckInvariants(t.tree), "");

    // Asking for a child initialises the node again, which reports children again and makes two
    // new ones.
    EXPECT_NE(t.tree.GetFirstChild(first), nullptr) << "initialised again on demand";
    EXPECT_EQ(t.Inits(0, 0), 2);
    EXPECT_EQ(first->ChildCount, 2u);

    t.tree.ResetNode(nullptr);
    EXPECT_EQ(t.tree.TotalCount(), 0u) << "nil clears the tree";
}

} // namespace
