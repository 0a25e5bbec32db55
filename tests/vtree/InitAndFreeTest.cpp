// Nodes are initialised lazily, once, in the order the walks touch them; the owner builds
// its record in OnInitNode and destroys it in OnFreeNode, which fires once per
// initialised node on Clear and on destruction (ASan reports any owner string left).
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

struct OwnerRecord {
    std::string Text;
    int Serial;
};

class OwnerTree : public TBaseVirtualTree {
  public:
    explicit OwnerTree(std::vector<int>& Freed) {
        // The data size has to hold a whole OwnerRecord, because OnInitNode constructs one in each
        // node's data block.
        SetNodeDataSize(sizeof(OwnerRecord));
        OnInitNode = [this](TBaseVirtualTree*, PVirtualNode, PVirtualNode Node,
                            TVirtualNodeInitStates&) {
            // The serial is the number of nodes initialised before this one: the first node
            // touched gets 0, the sixth gets 5.
            int serial = int(initialised.size());
            // The node's data is raw memory, so the record is built in place with placement new;
            // OnFreeNode's explicit destructor call is its matching end.
            new (GetNodeData(Node))
                OwnerRecord{std::string(64, 'r') + std::to_string(serial), serial};
            initialised.push_back(Node);
        };
        // Freed is captured by reference and belongs to the caller, so it still holds the serials
        // after the tree is destroyed, which the second test checks.
        OnFreeNode = [this, &Freed](TBaseVirtualTree*, PVirtualNode Node) {
            OwnerRecord* record = GetNodeData<OwnerRecord>(Node);
            Freed.push_back(record->Serial);
            // Only the record's destructor runs here; the data block itself is the tree's memory
            // and is not released by the owner.
            record->~OwnerRecord();
        };
    }
    std::vector<PVirtualNode> initialised;
};

TEST(InitAndFree, InitialisesOnFirstTouchInWalkOrder) {
    std::vector<int> freed;
    OwnerTree t(freed);
    t.SetRootNodeCount(4);
    // Only the NoInit accessors are used to reach the third root, so reaching it initialises
    // nothing.
    PVirtualNode third = t.GetFirstNoInit()->NextSibling->NextSibling;
    t.SetChildCount(third, 2);
    EXPECT_TRUE(t.initialised.empty()) << "creating nodes initialises nothing";

    // The walk lists nodes in tree order: the roots 0, 1 and 2 are walk[0..2], the third root's
    // two children are walk[3] and walk[4], and the fourth root is walk[5].
    std::vector<PVirtualNode> walk;
    for (PVirtualNode n = t.GetFirstNoInit(); n; n = t.GetNextNoInit(n))
        walk.push_back(n);
    int32_t top;
    t.GetNodeAt(0, 40, false, top);
    EXPECT_TRUE(t.initialised.empty()) << "NoInit walks and hit tests fire nothing";

    // The visible walk touches the shown nodes only (the third node is collapsed).
    for (PVirtualNode n = t.GetFirstVisible(); n; n = t.GetNextVisible(n)) {
    }
    EXPECT_EQ(t.initialised, (std::vector{walk[0], walk[1], walk[2], walk[5]}));

    // The second pass checks that a node already initialised is not initialised again, so the list
    // stays at six entries.
    for (int pass = 0; pass < 2; ++pass)
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n)) {
        }
    EXPECT_EQ(t.initialised, (std::vector{walk[0], walk[1], walk[2], walk[5], walk[3], walk[4]}));
    // walk[4] is the sixth node initialised (after the four visible roots and walk[3]), so its
    // serial is 5.
    EXPECT_EQ(t.GetNodeData<OwnerRecord>(walk[4])->Serial, 5);
}

TEST(InitAndFree, FreesEachInitialisedNodeOnce) {
    std::vector<int> freed;
    {
        OwnerTree t(freed);
        t.SetRootNodeCount(6);
        // Stopping at index 3 initialises roots 0 to 3 only; roots 4 and 5 never get a record.
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n))
            if (n->Index == 3) break;
        t.Clear();
        // Only which nodes are freed is checked, not their order, so the serials are sorted first.
        std::sort(freed.begin(), freed.end());
        EXPECT_EQ(freed, (std::vector{0, 1, 2, 3})) << "uninitialised nodes hold no record";

        freed.clear();
        // The initialised list is not reset by Clear, so these three nodes get serials 4, 5 and 6;
        // only the counts are checked below.
        t.SetRootNodeCount(3);
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n)) {
        }
        // Deleting one initialised node fires OnFreeNode for it alone; the other two stay until
        // the tree goes.
        t.DeleteNode(t.GetFirstNoInit());
        EXPECT_EQ(freed.size(), 1u);
    }
    EXPECT_EQ(freed.size(), 3u) << "the tree's destruction frees the rest";
}

TEST(InitAndFree, InitialStatesApply) {
    TBaseVirtualTree t;
    TVTSelectionOptions selection = t.TreeOptions().SelectionOptions();
    t.TreeOptions().SetSelectionOptions(selection.Include(TVTSelectionOption::toMultiSelect));
    t.SetNodeDataSize(1);
    t.OnInitNode = [](TBaseVirtualTree*, PVirtualNode Parent, PVirtualNode Node,
                      TVirtualNodeInitStates& States) {
        // Only the first root asks to have children, be expanded and be selected; every child gets
        // ivsDisabled added to whatever states it already has.
        if (!Parent && Node->Index == 0)
            States = {TVirtualNodeInitState::ivsHasChildren, TVirtualNodeInitState::ivsExpanded,
                      TVirtualNodeInitState::ivsSelected};
        if (Parent) States.Include(TVirtualNodeInitState::ivsDisabled);
    };
    // Every node with children gets three of them; here that is only the first root.
    t.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, uint32_t& Count) { Count = 3; };
    t.SetRootNodeCount(2);
    PVirtualNode first = t.GetFirst();
    EXPECT_TRUE(t.Selected(first));
    EXPECT_EQ(first->ChildCount, 3u);
    EXPECT_TRUE(HasStates(first, nsExpanded));
    EXPECT_TRUE(HasStates(t.GetNext(first), nsDisabled));
    // Five visible nodes are the two roots plus the three children of the expanded first root.
    EXPECT_EQ(t.VisibleCount(), 5u);
    EXPECT_EQ(CheckInvariants(t), "");
}

TEST(InitAndFree, FreedNodeLeavesNoReference) {
    NamedTree t;
    TVTSelectionOptions selection = t.TreeOptions().SelectionOptions();
    t.TreeOptions().SetSelectionOptions(selection.Include(TVTSelectionOption::toMultiSelect));
    PVirtualNode a = t.Add(nullptr, "A");
    PVirtualNode b = t.Add(nullptr, "B");
    // Node a is made the target of every reference the tree keeps: selection, focus, hot node,
    // drop target, last click and range anchor.
    t.SetSelected(a, true);
    t.SetFocusedNode(a);
    t.SetHotNode(a);
    t.SetDropTargetNode(a);
    t.SetLastClickedNode(a);
    // The anchor must point at a before the delete, or the check that it is cleared would prove
    // nothing.
    ASSERT_EQ(t.RangeAnchor(), a);
    // Inside BeginUpdate the references must already be cleared when DeleteNode returns, not only
    // at EndUpdate.
    t.BeginUpdate();
    t.DeleteNode(a);
    EXPECT_EQ(t.SelectedCount(), 0);
    EXPECT_EQ(t.FocusedNode(), nullptr);
    EXPECT_EQ(t.HotNode(), nullptr);
    EXPECT_EQ(t.DropTargetNode(), nullptr);
    EXPECT_EQ(t.LastClickedNode(), nullptr);
    EXPECT_EQ(t.RangeAnchor(), nullptr);
    t.EndUpdate();
    // A node made at the freed address is a new node, not a selected one.
    PVirtualNode c = t.Add(nullptr, "C");
    EXPECT_FALSE(t.Selected(c));
    t.SetSelected(b, true);
    // Only b is selected, so the selection holds no entry left over from a.
    EXPECT_EQ(t.GetFirstSelected(), b);
    EXPECT_EQ(t.GetNextSelected(b), nullptr);
    EXPECT_EQ(CheckInvariants(t), "");
}

} // namespace
