// The selection (node addresses in ascending order, so membership is a binary search and a
// batch add is one merge), the focus and the selection a click makes. Every node's selected
// flag and its entry in the array change together.
#include "vtree/VirtualTrees.h"

#include <algorithm>

namespace {
// An entry with this bit set belongs to a node deselected inside an update bracket and waiting for
// PackSelection. Masking the bit off gives the node's address back. Because that address is even,
// address|1 still sorts below the next node's address, so the raw array stays ascending.
constexpr uintptr_t RemovalMark = 1; // node blocks are aligned, so bit 0 is free
// Addresses are compared as integers, so ordering and the removal mark are plain integer
// operations.
uintptr_t Key(PVirtualNode Node) {
    return reinterpret_cast<uintptr_t>(Node);
}
} // namespace

// Sorts the inclusive range List[L..R] by address; a range with L >= R, which is empty or holds
// one entry, is left alone.
void QuickSortPointers(void** List, int L, int R) {
    if (L >= R) return;
    std::sort(List + L, List + R + 1, [](void* a, void* b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
}

// Binary search for the index of the first entry whose unmarked address is not below Node, or
// size() when every entry is smaller. Callers must still compare that entry, since the index is
// also where a missing node would be inserted. With entries 16, 33 (32 marked) and 48, searching
// 32 gives 1 and searching 40 gives 2.
std::size_t TBaseVirtualTree::FindInSelection(PVirtualNode Node) const {
    auto it = std::lower_bound(selection_.begin(), selection_.end(), Key(Node),
                               [](uintptr_t e, uintptr_t key) { return (e & ~RemovalMark) < key; });
    return static_cast<std::size_t>(it - selection_.begin());
}

// An emptied selection measures the next Shift range from the focused node, as a list
// view measures it from its focused item.
void TBaseVirtualTree::ResetRangeAnchor() {
    rangeAnchor_ = focusedNode_;
    // -1 means no level is fixed, so the next node accepted under toLevelSelectConstraint sets the
    // level again.
    selectLevel_ = -1;
}

// Picks the main column when it exists and is shown, else the first shown column, else NoColumn.
TColumnIndex TBaseVirtualTree::DefaultFocusColumn() const {
    const TVirtualTreeColumns& columns = header_->Columns();
    TColumnIndex main = header_->MainColumn();
    if (columns.IsValidColumn(main) && columns[main].Visible()) return main;
    TColumnIndex first = columns.GetFirstVisibleColumn();
    return columns.IsValidColumn(first) ? first : NoColumn;
}

// Decides whether Node may join the selection. An already selected node never does, ForceInsert
// then skips every other check, and a disabled node is refused. Under the constraints, the first
// accepted node fixes the level in selectLevel_, or becomes the anchor when there is none, and
// later nodes must share that anchor's parent.
bool TBaseVirtualTree::AcceptForSelection(PVirtualNode Node, bool ForceInsert) {
    if (Selected(Node)) return false;
    if (ForceInsert) return true;
    if (HasStates(Node, nsDisabled)) return false;
    TVTSelectionOptions options = options_->SelectionOptions();
    if (options.Contains(TVTSelectionOption::toLevelSelectConstraint)) {
        // Cast to signed so it compares with the -1 sentinel of selectLevel_.
        int32_t level = static_cast<int32_t>(GetNodeLevel(Node));
        if (selectLevel_ < 0)
            selectLevel_ = level;
        else if (level != selectLevel_)
            return false;
    }
    if (options.Contains(TVTSelectionOption::toSiblingSelectConstraint)) {
        // With the anchor a child of P, another child of P passes and a child of any other parent
        // is refused.
        if (!rangeAnchor_)
            rangeAnchor_ = Node;
        else if (rangeAnchor_->Parent != Node->Parent)
            return false;
    }
    return true;
}

// Sets the flag and inserts the node's key at its binary search position, so the array stays
// ascending. Returns false, touching nothing, when AcceptForSelection refuses.
bool TBaseVirtualTree::InternalAddToSelection(PVirtualNode Node, bool ForceInsert) {
    if (!AcceptForSelection(Node, ForceInsert)) return false;
    SetNodeStates(Node, nsSelected);
    std::size_t i = FindInSelection(Node);
    if (i < selection_.size() && (selection_[i] & ~RemovalMark) == Key(Node)) {
        // The entry of a node freed in this update bracket, at the same address.
        selection_[i] = Key(Node);
        // The entry is kept, unmarked, so the pending count drops by one and PackSelection will
        // not drop it.
        --marked_;
    } else {
        selection_.insert(selection_.begin() + static_cast<std::ptrdiff_t>(i), Key(Node));
    }
    return true;
}

// Accepts and flags each node, then adds all their keys with one sort and one merge instead of one
// insertion each. Returns false when no node was accepted.
bool TBaseVirtualTree::InternalAddToSelection(std::vector<PVirtualNode>& NewItems,
                                              bool ForceInsert) {
    std::vector<uintptr_t> keys;
    keys.reserve(NewItems.size());
    for (PVirtualNode node : NewItems)
        if (AcceptForSelection(node, ForceInsert)) {
            SetNodeStates(node, nsSelected);
            keys.push_back(Key(node));
        }
    if (keys.empty()) return false;
    // Keys come in the caller's order, so they are sorted unless already ascending.
    if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
    // A marked entry may stand at a new node's address (freed and allocated again).
    PackSelection();
    // The new keys are appended and merged with the existing ones. The merge is skipped when the
    // smallest new key lies above the last existing one, e.g. existing 16, 32 and new 48, 64.
    auto middle = static_cast<std::ptrdiff_t>(selection_.size());
    selection_.insert(selection_.end(), keys.begin(), keys.end());
    if (middle > 0 && keys.front() < selection_[middle - 1])
        std::inplace_merge(selection_.begin(), selection_.begin() + middle, selection_.end());
    return true;
}

// Clears the flag and sets the mark bit on the node's unmarked entry. An entry already marked
// fails the equality test, so marked_ counts each entry once. The entry stays in place until
// PackSelection.
void TBaseVirtualTree::MarkForRemoval(PVirtualNode Node) {
    ClearNodeStates(Node, nsSelected);
    std::size_t i = FindInSelection(Node);
    if (i < selection_.size() && selection_[i] == Key(Node)) {
        selection_[i] |= RemovalMark;
        ++marked_;
    }
}

void TBaseVirtualTree::InternalRemoveFromSelection(PVirtualNode Node) {
    if (updateCount_ > 0) {
        // Inside an update only marked: one packing pass at the end instead of a move each.
        MarkForRemoval(Node);
    } else {
        ClearNodeStates(Node, nsSelected);
        // Only the node's own entry goes; a node missing from the array removes nothing.
        std::size_t i = FindInSelection(Node);
        if (i < selection_.size() && selection_[i] == Key(Node))
            selection_.erase(selection_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Once nothing is selected, the anchor goes back to the focus and any fixed level is dropped.
    if (SelectedCount() == 0) ResetRangeAnchor();
}

// Drops every marked entry in one pass; erase_if keeps the remaining order, so the array stays
// ascending.
void TBaseVirtualTree::PackSelection() {
    if (marked_ == 0) return;
    std::erase_if(selection_, [](uintptr_t e) { return (e & RemovalMark) != 0; });
    marked_ = 0;
}

void TBaseVirtualTree::InternalClearSelection() {
    for (uintptr_t e : selection_)
        if ((e & RemovalMark) == 0) ClearNodeStates(reinterpret_cast<PVirtualNode>(e), nsSelected);
    selection_.clear();
    marked_ = 0;
    ResetRangeAnchor();
}

void TBaseVirtualTree::AddToSelection(PVirtualNode Node) {
    VT_ASSERT(Node, "Node must not be nil!");
    // Change fires only when the node was actually added.
    if (InternalAddToSelection(Node, false)) Change(Node);
}

void TBaseVirtualTree::AddToSelection(const PVirtualNode* NewItems, int32_t Count) {
    // A negative Count gives an empty list, which adds nothing and fires no Change.
    std::vector<PVirtualNode> items(NewItems, NewItems + std::max(Count, 0));
    if (!InternalAddToSelection(items, false)) return;
    // A single node is reported by name and several as nullptr; items[0] exists here because the
    // add succeeded.
    Change(Count == 1 ? items[0] : nullptr);
}

void TBaseVirtualTree::RemoveFromSelection(PVirtualNode Node) {
    VT_ASSERT(Node, "Node must not be nil!");
    // Nothing is reported for a node that was not selected.
    if (!Selected(Node)) return;
    InternalRemoveFromSelection(Node);
    Change(Node);
}

void TBaseVirtualTree::ClearSelection() {
    // Returns at once when nothing is selected or while the tree is being destroyed.
    if (SelectedCount() == 0 || Destroying()) return;
    TVTWindow* w = Window();
    // Inside an update nothing is invalidated here.
    if (w && updateCount_ == 0) {
        // Only the selected rows in view need a repaint.
        int32_t top = 0;
        // Walks shown rows from the one at the top of the client area, adding each row's height to
        // find the next top. The walk stops once SelectedCount selected rows were seen, the rows
        // run out, or a row starts below the client height.
        PVirtualNode node = GetNodeAt(0, 0, true, top);
        for (int32_t count = SelectedCount(); node && count > 0 && top < w->ClientHeight();
             node = GetNextVisibleNoInit(node)) {
            int32_t bottom = top + node->NodeHeight;
            if (Selected(node)) {
                w->InvalidateRect({0, top, w->ClientWidth(), bottom}, false);
                --count;
            }
            top = bottom;
        }
    }
    InternalClearSelection();
    Change(nullptr);
}

PVirtualNode TBaseVirtualTree::ShownRow(PVirtualNode Node) {
    // A node hidden in a collapsed branch stands at its shown ancestor's row.
    while (Node && !FullyVisible(Node))
        Node = GetPreviousNoInit(Node);
    // A null Node, or one with no shown node before it, gives GetFirst.
    return Node ? Node : GetFirst();
}

// Returns the shown rows between the two nodes inclusive, in tree order whatever the argument
// order. With the ends at rows 5 and 2, they are swapped and rows 2, 3, 4, 5 come back. The result
// is empty when either end maps to no node.
std::vector<PVirtualNode> TBaseVirtualTree::VisibleRange(PVirtualNode StartNode,
                                                         PVirtualNode EndNode) {
    StartNode = ShownRow(StartNode);
    EndNode = ShownRow(EndNode);
    std::vector<PVirtualNode> range;
    if (!StartNode || !EndNode) return range;
    if (CompareNodePositions(StartNode, EndNode) > 0) std::swap(StartNode, EndNode);
    for (PVirtualNode node = StartNode; node; node = GetNextVisible(node)) {
        range.push_back(node);
        if (node == EndNode) break;
    }
    return range;
}

void TBaseVirtualTree::SelectNodes(PVirtualNode StartNode, PVirtualNode EndNode, bool AddOnly) {
    VT_ASSERT(EndNode, "EndNode must not be nil!");
    // Saved because InternalClearSelection resets the anchor to the focused node; it is restored
    // only if it ends up selected again.
    PVirtualNode anchor = rangeAnchor_;
    std::vector<PVirtualNode> range = VisibleRange(StartNode, EndNode);
    bool changed = false;
    if (!AddOnly && SelectedCount() > 0) {
        InternalClearSelection();
        changed = true;
    }
    // The add is evaluated first, so it runs even when the clear already set changed.
    changed = InternalAddToSelection(range, false) || changed;
    if (anchor && Selected(anchor)) rangeAnchor_ = anchor;
    if (changed) Change(nullptr);
}

// The Shift range moves from anchor..StartNode to anchor..EndNode: the rows in one of the two
// ranges only flip, rows outside both keep their state, and the anchor ends selected.
void TBaseVirtualTree::ToggleSelection(PVirtualNode StartNode, PVirtualNode EndNode) {
    VT_ASSERT(EndNode, "EndNode must not be nil!");
    PVirtualNode start = ShownRow(StartNode);
    PVirtualNode end = ShownRow(EndNode);
    // Without an anchor, the start row acts as anchor.
    PVirtualNode anchor = rangeAnchor_ ? ShownRow(rangeAnchor_) : start;
    auto before = [this](PVirtualNode A, PVirtualNode B) { return CompareNodePositions(A, B) < 0; };
    // first and last span all three rows, so anchor, start and end each have an index in range.
    PVirtualNode first = std::min({anchor, start, end}, before);
    PVirtualNode last = std::max({anchor, start, end}, before);
    std::vector<PVirtualNode> range = VisibleRange(first, last);
    auto at = [&](PVirtualNode Node) {
        return std::find(range.begin(), range.end(), Node) - range.begin();
    };
    auto a = at(anchor), s = at(start), e = at(end);
    auto within = [](std::ptrdiff_t I, std::ptrdiff_t X, std::ptrdiff_t Y) {
        return std::min(X, Y) <= I && I <= std::max(X, Y);
    };
    std::vector<PVirtualNode> added;
    bool removed = false;
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(range.size()); ++i) {
        PVirtualNode node = range[std::size_t(i)];
        // A row flips when it lies between anchor and start or between anchor and end, but not
        // both. Anchor 0, start 3, end 5 flips rows 4 and 5 on; anchor 0, start 5, end 3 flips
        // rows 4 and 5 off.
        bool flip = within(i, a, s) != within(i, a, e);
        // The anchor is always offered for adding; AcceptForSelection turns it away when it is
        // already selected.
        if (node == anchor || (flip && !Selected(node))) {
            added.push_back(node);
        } else if (flip) {
            MarkForRemoval(node);
            removed = true;
        }
    }
    // Packed here because the batch add returns before its own pack when nothing is added.
    PackSelection();
    bool changed = InternalAddToSelection(added, false) || removed;
    if (SelectedCount() == 0) ResetRangeAnchor();
    if (changed) Change(nullptr);
}

void TBaseVirtualTree::SelectAll(bool VisibleOnly) {
    // Does nothing unless toMultiSelect is set.
    if (!options_->SelectionOptions().Contains(TVTSelectionOption::toMultiSelect)) return;
    std::vector<PVirtualNode> items;
    items.reserve(VisibleOnly ? visibleCount_ : TotalCount());
    for (PVirtualNode node = VisibleOnly ? GetFirstVisible() : GetFirst(); node;
         node = VisibleOnly ? GetNextVisible(node) : GetNext(node))
        if (!Selected(node)) items.push_back(node);
    if (!InternalAddToSelection(items, false)) return;
    // The whole control is repainted since any number of rows changed; nothing happens when no
    // node was added.
    Invalidate();
    Change(nullptr);
}

void TBaseVirtualTree::DeleteSelectedNodes() {
    // While updateCount_ is above zero, InternalRemoveFromSelection only marks entries. Nodes are
    // deleted from the end of the list toward its front.
    BeginUpdate();
    std::vector<PVirtualNode> nodes = GetSortedSelection(true);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        DeleteNode(*it);
    EndUpdate();
}

void TBaseVirtualTree::SetSelected(PVirtualNode Node, bool Value) {
    // Nothing to do for null, the root, or a node already in the wanted state.
    if (!Node || Node == root_ || Selected(Node) == Value) return;
    if (Value) {
        // The first selected node becomes the anchor; in single selection any other selected node
        // is cleared first.
        if (SelectedCount() == 0)
            rangeAnchor_ = Node;
        else if (!options_->SelectionOptions().Contains(TVTSelectionOption::toMultiSelect))
            ClearSelection();
        AddToSelection(Node);
        const TVirtualTreeColumns& columns = header_->Columns();
        // The focus column moves to a shown one when the current one is invalid or hidden.
        if (!columns.IsValidColumn(focusedColumn_) || !columns[focusedColumn_].Visible())
            focusedColumn_ = DefaultFocusColumn();
        // ClearSelection may have reset the anchor to a null focused node, so the new node takes
        // over.
        if (!rangeAnchor_) rangeAnchor_ = Node;
    } else {
        RemoveFromSelection(Node);
    }
    // Only a fully visible node has a row to repaint.
    if (FullyVisible(Node)) InvalidateNode(Node);
}

// Applies a click on NewNode by its modifier keys; the first parameter is not used.
void TBaseVirtualTree::HandleClickSelection(PVirtualNode, PVirtualNode NewNode,
                                            TVTShiftState Shift) {
    bool ctrl = Shift.Contains(TVTShift::ssCtrl);
    bool shift = Shift.Contains(TVTShift::ssShift);
    if (ctrl && shift) {
        // Ctrl+Shift adds anchor..NewNode to the selection. A null anchor starts the range at the
        // first node, since ShownRow maps null to GetFirst.
        SelectNodes(rangeAnchor_, NewNode, true);
        Invalidate();
    } else if (ctrl) {
        // Ctrl toggles NewNode. Under the sibling constraint the anchor is kept, as its parent
        // decides which nodes may join.
        if (!options_->SelectionOptions().Contains(TVTSelectionOption::toSiblingSelectConstraint))
            rangeAnchor_ = NewNode;
        if (Selected(NewNode))
            RemoveFromSelection(NewNode);
        else
            AddToSelection(NewNode);
        InvalidateNode(NewNode);
    } else if (shift) {
        // Shift replaces the selection with anchor..NewNode.
        if (!rangeAnchor_) rangeAnchor_ = GetFirst();
        SelectNodes(rangeAnchor_, NewNode, false);
        Invalidate();
    } else {
        // A plain click adds NewNode when it is not yet selected, leaves other selected nodes as
        // they are, and makes NewNode the anchor.
        if (!Selected(NewNode)) {
            AddToSelection(NewNode);
            InvalidateNode(NewNode);
        }
        rangeAnchor_ = NewNode;
    }
}

void TBaseVirtualTree::DoFocusNode(PVirtualNode Node, bool Ask) {
    // A running edit must end first; if it refuses, the focus stays.
    if (Has(tsEditing) && !DoEndEdit()) return;
    // Focusing the root means focusing nothing.
    if (Node == root_) Node = nullptr;
    TVTAutoOptions autoOptions = options_->AutoOptions();
    if (Node != focusedNode_) {
        // With Ask the owner may veto the move; the column stays the same in this call.
        if (Ask && !DoFocusChanging(focusedNode_, Node, focusedColumn_, focusedColumn_)) return;
        PVirtualNode old = focusedNode_;
        if (old) {
            // With toAutoExpand, moving to a sibling collapses the old expanded node; otherwise
            // the old row is just repainted.
            if (autoOptions.Contains(TVTAutoOption::toAutoExpand) && Node &&
                Node->Parent == old->Parent && HasStates(old, nsExpanded))
                ToggleNode(old);
            else
                InvalidateNode(old);
        }
        focusedNode_ = Node;
    }
    if (focusedNode_) {
        // The list may hide column 0: the focus goes to a column that is shown.
        if (header_->Columns().Count() > 0 && focusedColumn_ < 0)
            focusedColumn_ = DefaultFocusColumn();
        // With toAutoExpand the newly focused node is expanded.
        if (autoOptions.Contains(TVTAutoOption::toAutoExpand) &&
            !HasStates(focusedNode_, nsExpanded))
            ToggleNode(focusedNode_);
        InvalidateNode(focusedNode_);
        // Scrolling waits until no update is running; toCenterScrollIntoView centres the row.
        if (updateCount_ == 0)
            ScrollIntoView(focusedNode_, options_->SelectionOptions().Contains(
                                             TVTSelectionOption::toCenterScrollIntoView));
    }
    if (SelectedCount() == 0) ResetRangeAnchor();
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode Node) {
    // Reported also when the focus stayed: the owner refreshes what hangs on the focused row.
    DoFocusNode(Node, true);
    DoFocusChange(focusedNode_, focusedColumn_);
}

void TBaseVirtualTree::SetFocusedColumn(TColumnIndex Value) {
    // An unchanged column reports nothing. Otherwise the owner can veto, and a running edit is
    // then ended without checking its result.
    if (Value == focusedColumn_) return;
    if (!DoFocusChanging(focusedNode_, focusedNode_, focusedColumn_, Value)) return;
    if (Has(tsEditing)) DoEndEdit();
    focusedColumn_ = Value;
    if (TVTWindow* w = Window(); focusedNode_ && w) {
        // Sideways only: the row keeps its place.
        const TVTRect r = GetDisplayRect(focusedNode_, focusedColumn_, false, true);
        DoSetOffsetXY({OffsetXShowing(r, w->ClientWidth()), offsetY_});
        InvalidateNode(focusedNode_);
    }
    DoFocusChange(focusedNode_, focusedColumn_);
}

// DoHotChange fires only on a change and receives both the old and the new hot node.
void TBaseVirtualTree::SetHotNode(PVirtualNode Node) {
    if (Node == hotNode_) return;
    PVirtualNode old = hotNode_;
    hotNode_ = Node;
    DoHotChange(old, Node);
}
