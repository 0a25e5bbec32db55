// Moving and copying nodes into a second tree: the structure and the owner's data arrive,
// the events fire in the tree they belong to, and a move leaves the source tree consistent
// without the nodes (selection, focus, counts, and its owner told to free their data).
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Mode = TVTNodeAttachMode;

// Both trees carry their names through the chunks; the source is A(A1 A2(A21)) B, the
// target X Y, both trees multi-select.
struct TTwoTrees {
    std::string Log; // "tree:event:node" entries; outlives the trees, which free nodes
    NamedTree Source, Target;
    TTwoTrees() {
        for (NamedTree* t : {&Source, &Target}) {
            t->CarryNamesInStreams();
            TVTSelectionOptions o = t->TreeOptions().SelectionOptions();
            t->TreeOptions().SetSelectionOptions(o.Include(TVTSelectionOption::toMultiSelect));
            const char* tree = t == &Source ? "source" : "target";
            // The node's name is read from the Sender's data when the event fires, so each entry
            // names the tree that raised the event. Freed nodes are logged before their data is
            // released.
            auto log = [this, tree](const char* Event, TBaseVirtualTree* Sender, PVirtualNode N) {
                Log += std::string(Log.empty() ? "" : " ") + tree + ":" + Event + ":" +
                       Sender->GetNodeData<NamedData>(N)->Name;
            };
            t->OnNodeMoved = [log](TBaseVirtualTree* s, PVirtualNode n) { log("moved", s, n); };
            t->OnNodeCopied = [log](TBaseVirtualTree* s, PVirtualNode n) { log("copied", s, n); };
            t->OnFreeNode = [log](TBaseVirtualTree* s, PVirtualNode n) { log("freed", s, n); };
        }
        PVirtualNode a = Source.Add(nullptr, "A");
        Source.Add(a, "A1");
        // Add returns the new node, so the nested call places A21 under A2.
        Source.Add(Source.Add(a, "A2"), "A21");
        Source.Add(nullptr, "B");
        Target.Add(nullptr, "X");
        Target.Add(nullptr, "Y");
    }
};

// One transfer case. The shapes use Shape's notation, and Log is the exact expected sequence of
// events.
struct Row {
    const char* Name;
    bool Copy;
    const char* SourceNode;
    const char* TargetNode; // "root": the target tree's hidden root
    Mode AttachMode;
    bool ChildrenOnly;
    const char* SourceShape;
    const char* TargetShape;
    const char* Log;
};

// The expected logs show that a move fires moved events only in the target, for the moved top
// nodes. The freed events come from the source, children before parents and last child first: A21,
// A2, A1, then A.
const Row Rows[] = {
    {"a branch moved before a node", false, "A", "Y", Mode::amInsertBefore, false, "B",
     "X A(A1 A2(A21)) Y",
     "target:moved:A source:freed:A21 source:freed:A2 source:freed:A1 "
     "source:freed:A"},
    {"a branch moved as last child", false, "A2", "X", Mode::amAddChildLast, false, "A(A1) B",
     "X(A2(A21)) Y", "target:moved:A2 source:freed:A21 source:freed:A2"},
    {"on the root, after becomes last child", false, "B", "root", Mode::amInsertAfter, false,
     "A(A1 A2(A21))", "X Y B", "target:moved:B source:freed:B"},
    {"only the children, in their order", false, "A", "X", Mode::amInsertAfter, true, "A B",
     "X A1 A2(A21) Y",
     "target:moved:A1 target:moved:A2 source:freed:A21 source:freed:A2 "
     "source:freed:A1"},
    {"on the root, before becomes first child", false, "B", "root", Mode::amInsertBefore, false,
     "A(A1 A2(A21))", "B X Y", "target:moved:B source:freed:B"},
    {"a copy leaves the source alone", true, "A", "Y", Mode::amAddChildFirst, false,
     "A(A1 A2(A21)) B", "X Y(A(A1 A2(A21)))", "target:copied:A"},
    {"a copy of the children only", true, "A", "root", Mode::amAddChildLast, true,
     "A(A1 A2(A21)) B", "X Y A1 A2(A21)", "target:copied:A1 target:copied:A2"},
};

TEST(Transfer, NodesGoIntoASecondTree) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        // Fresh trees are built for each row, so no row sees another row's changes.
        TTwoTrees t;
        PVirtualNode source = t.Source.Find(row.SourceNode);
        // Against the hidden root, insert before and insert after place the node as the first or
        // last top-level node, as the rows named "on the root" expect.
        PVirtualNode target = std::string(row.TargetNode) == "root" ? t.Target.RootNode()
                                                                    : t.Target.Find(row.TargetNode);
        if (row.Copy) {
            PVirtualNode first = t.Source.CopyTo(source, target, row.AttachMode, row.ChildrenOnly);
            ASSERT_NE(first, nullptr);
            // CopyTo returns the first newly created node, and it must belong to the target tree,
            // not the source.
            EXPECT_EQ(NamedTree::TreeFromNode(first), &t.Target);
        } else {
            t.Source.MoveTo(source, target, row.AttachMode, row.ChildrenOnly);
        }
        EXPECT_EQ(Shape(t.Source), row.SourceShape);
        EXPECT_EQ(Shape(t.Target), row.TargetShape);
        EXPECT_EQ(t.Log, row.Log);
        EXPECT_EQ(CheckInvariants(t.Source), "");
        EXPECT_EQ(CheckInvariants(t.Target), "");
    }
}

TEST(Transfer, AMovedNodeLeavesNoTraceInItsTree) {
    TTwoTrees t;
    PVirtualNode a = t.Source.Find("A");
    PVirtualNode a21 = t.Source.Find("A21");
    t.Source.ToggleNode(a);
    t.Source.AddToSelection(t.Source.Find("A1"));
    t.Source.AddToSelection(t.Source.Find("B"));
    t.Source.SetFocusedNode(a21);
    std::string reported;
    t.Source.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode Node, TChangeReason R) {
        reported = std::string(Node ? "node" : "nil") + " " + std::to_string(int(R));
    };
    // Before the move, A is expanded, A1 and B are selected, and A21 has the focus.
    t.Source.MoveTo(a, nullptr, Mode::amAddChildLast, false);
    // MoveTo with nil moves within the source tree; into the target takes a target node.
    EXPECT_EQ(Shape(t.Source), "A+(A1* A2(A21)) B*");
    t.Source.MoveTo(a, t.Target.Find("X"), Mode::amInsertAfter, false);
    EXPECT_EQ(Shape(t.Source), "B*");
    EXPECT_EQ(Shape(t.Target), "X A+(A1* A2(A21)) Y") << "states travel with the chunks";
    // Only B remains selected in the source, because A1's selection moved with it. The focus was
    // on A21, which left with A, so it is cleared.
    EXPECT_EQ(t.Source.SelectedCount(), 1);
    EXPECT_EQ(t.Source.FocusedNode(), nullptr);
    EXPECT_EQ(t.Source.TotalCount(), 1u);
    EXPECT_EQ(t.Source.VisibleCount(), 1u);
    EXPECT_EQ(reported, "nil " + std::to_string(int(TChangeReason::crNodeMoved)))
        << "the moved node is gone: no pointer to it is reported";
    EXPECT_EQ(t.Target.SelectedCount(), 1);
    // Five nodes are visible: X, A, A1, A2 and Y. A is expanded, but A2 is not, so A21 stays
    // hidden.
    EXPECT_EQ(t.Target.VisibleCount(), 5u);
}

TEST(Transfer, TheReceivingTreeDecidesOnCopiesAndTheSourceOnMoves) {
    TTwoTrees t;
    t.Target.OnNodeCopying = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode, bool& Allowed) {
        Allowed = false;
    };
    // The receiving tree's OnNodeCopying refuses the copy, so CopyTo returns nullptr and the
    // target keeps its shape.
    EXPECT_EQ(t.Source.CopyTo(t.Source.Find("A"), t.Target.Find("X"), Mode::amInsertAfter, false),
              nullptr);
    EXPECT_EQ(Shape(t.Target), "X Y");
    t.Source.OnNodeMoving = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode, bool& Allowed) {
        Allowed = false;
    };
    // Moves are decided by the source tree's OnNodeMoving. A refusal leaves both trees exactly as
    // they were.
    t.Source.MoveTo(t.Source.Find("B"), t.Target.Find("X"), Mode::amInsertAfter, false);
    EXPECT_EQ(Shape(t.Source), "A(A1 A2(A21)) B");
    EXPECT_EQ(Shape(t.Target), "X Y");
    EXPECT_EQ(CheckInvariants(t.Target), "");
}

TEST(Transfer, ACopyIntoItsOwnBranchTakesTheBranchAsItWas) {
    TTwoTrees t;
    PVirtualNode a = t.Source.Find("A");
    // The copy takes A as it stood before the insertion, so the new branch under A21 contains no
    // copy of itself.
    t.Source.CopyTo(a, t.Source.Find("A21"), Mode::amAddChildLast, false);
    EXPECT_EQ(Shape(t.Source), "A(A1 A2(A21(A(A1 A2(A21))))) B");
    EXPECT_EQ(CheckInvariants(t.Source), "");
}

} // namespace
