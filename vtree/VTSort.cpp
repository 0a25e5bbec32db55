// Sorting: a stable top-down merge sort over the sibling links. Only the NextSibling chain
// is sorted; PrevSibling, Index, FirstChild and LastChild are rebuilt in one pass after.
#include "vtree/VirtualTrees.h"

PVirtualNode TBaseVirtualTree::MergeSortSiblings(PVirtualNode& Head, uint32_t Count,
                                                 TColumnIndex Column, bool Descending) {
    if (Count < 2) {
        PVirtualNode node = Head;
        Head = node->NextSibling;
        node->NextSibling = nullptr;
        return node;
    }
    // Both halves consume the shared chain from its front.
    PVirtualNode a = MergeSortSiblings(Head, Count / 2, Column, Descending);
    PVirtualNode b = MergeSortSiblings(Head, (Count + 1) / 2, Column, Descending);
    return MergeSiblings(a, b, Column, Descending);
}

PVirtualNode TBaseVirtualTree::MergeSiblings(PVirtualNode A, PVirtualNode B, TColumnIndex Column,
                                             bool Descending) {
    PVirtualNode head = nullptr;
    PVirtualNode* tail = &head;
    while (A && B) {
        int result = DoCompare(A, B, Column);
        // A tie takes the node of A in both directions: the sort is stable, and a
        // descending sort is not the reverse of an ascending one.
        bool takeB = Descending ? result < 0 : result > 0;
        PVirtualNode& from = takeB ? B : A;
        *tail = from;
        tail = &from->NextSibling;
        from = from->NextSibling;
    }
    *tail = A ? A : B;
    return head;
}

void TBaseVirtualTree::SortLevel(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction,
                                 bool DoInit) {
    if (DoInit) {
        InitChildren(Node);
        // Every child is initialised before the first comparison.
        if (Node->ChildCount > 1)
            for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling)
                InitIfNeeded(child);
    }
    if (Node->ChildCount < 2) return;
    PVirtualNode chain = Node->FirstChild;
    PVirtualNode sorted = MergeSortSiblings(chain, Node->ChildCount, Column,
                                            Direction == TSortDirection::sdDescending);
    PVirtualNode previous = nullptr;
    uint32_t index = 0;
    for (PVirtualNode n = sorted; n; n = n->NextSibling) {
        n->PrevSibling = previous;
        n->Index = index++;
        previous = n;
    }
    Node->FirstChild = sorted;
    Node->LastChild = previous;
}

void TBaseVirtualTree::Sort(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction,
                            bool DoInit) {
    if (Has(tsEditPending)) {
        StopTimer(EditTimer);
        Reset(tsEditPending);
    }
    if (Has(tsEditing) && !DoEndEdit()) return;
    if (!Node) Node = root_;
    if (!HasStates(Node, nsHasChildren)) return;
    InterruptValidation();
    SortLevel(Node, Column, Direction, DoInit);
    MarkCacheStale();
    if (updateCount_ == 0) {
        ValidateCache();
        Invalidate();
    }
}

void TBaseVirtualTree::SortTree(TColumnIndex Column, TSortDirection Direction, bool DoInit) {
    // A bare counter, not BeginUpdate: no OnUpdating and no redraw switch.
    ++updateCount_;
    struct Finish {
        TBaseVirtualTree& tree;
        ~Finish() {
            if (tree.updateCount_ > 0) --tree.updateCount_;
            if (tree.updateCount_ == 0) {
                tree.ValidateCache();
                tree.Invalidate();
            }
        }
    } finish{*this};

    if (Column <= InvalidColumn) return;
    std::function<void(PVirtualNode)> sortLevels = [&](PVirtualNode Node) {
        Sort(Node, Column, Direction, DoInit);
        for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling) {
            if (DoInit) InitIfNeeded(child);
            if (HasStates(child, nsInitialized) && HasStates(child, nsHasChildren))
                sortLevels(child);
        }
    };
    sortLevels(root_);
    MarkCacheStale();
}
