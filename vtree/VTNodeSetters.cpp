// A node's height and visibility. Each change reaches the total heights up the ancestors
// and the visible-node count, so the cache, scroll ranges and hit tests stay right.
#include "vtree/VirtualTrees.h"

#include <limits>

// The height change, not the new value, travels up the ancestors' TotalHeight: going from 18 to 24
// pixels adds 6 to each.
void TBaseVirtualTree::SetNodeHeight(PVirtualNode Node, uint32_t Value) {
    if (!Node || Node == root_) return;
    VT_ASSERT(Value <= std::numeric_limits<uint16_t>::max(), "Node height out of range.");
    if (Node->NodeHeight == Value) return;
    InterruptValidation();
    int64_t difference = int64_t(Value) - Node->NodeHeight;
    Node->NodeHeight = static_cast<uint16_t>(Value);
    AdjustTotalHeight(Node, difference, true);
    MarkCacheStale();
    // Within an update block (updateCount_ above zero) the cache is only marked stale; validation,
    // scroll bars and repaint wait.
    if (updateCount_ == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        InvalidateToBottom(Node);
    }
}

void TBaseVirtualTree::SetVisible(PVirtualNode Node, bool Value) {
    if (!Node || Node == root_ || IsVisible(Node) == Value) return;
    InterruptValidation();
    PVirtualNode parent = Node->Parent;
    if (!Value) {
        // Counted while the node still carries nsVisible, so FullyVisible can still hold; the
        // count drops by the node and its visible descendants.
        if (FullyVisible(Node)) visibleCount_ -= 1 + CountVisibleChildren(Node);
        if (HasStates(parent, nsExpanded))
            AdjustTotalHeight(parent, -int64_t(Node->TotalHeight), true);
        ClearNodeStates(Node, nsVisible);
    } else {
        // Set before the checks below, so FullyVisible already sees the node as shown.
        SetNodeStates(Node, nsVisible);
        if (HasStates(parent, nsExpanded)) AdjustTotalHeight(parent, Node->TotalHeight, true);
        if (FullyVisible(Node)) visibleCount_ += 1 + CountVisibleChildren(Node);
    }
    MarkCacheStale();
    if (updateCount_ == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        Invalidate();
    }
}
