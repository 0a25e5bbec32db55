// The selection (node addresses in ascending order, so membership is a binary search) and
// the focus.
#include "vtree/VirtualTrees.h"

#include <algorithm>

namespace {
constexpr uintptr_t RemovalMark = 1; // node blocks are aligned, so bit 0 is free
uintptr_t Key(PVirtualNode Node) {
    return reinterpret_cast<uintptr_t>(Node);
}
} // namespace

void QuickSortPointers(void** List, int L, int R) {
    if (L >= R) return;
    std::sort(List + L, List + R + 1, [](void* a, void* b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
}

std::size_t TBaseVirtualTree::FindInSelection(PVirtualNode Node) const {
    auto it = std::lower_bound(selection_.begin(), selection_.end(), Key(Node),
                               [](uintptr_t e, uintptr_t key) { return (e & ~RemovalMark) < key; });
    return static_cast<std::size_t>(it - selection_.begin());
}

void TBaseVirtualTree::ResetRangeAnchor() {
    rangeAnchor_ = focusedNode_;
    selectLevel_ = -1;
}

bool TBaseVirtualTree::InternalAddToSelection(PVirtualNode Node, bool ForceInsert) {
    if (Selected(Node)) return false;
    if (!ForceInsert) {
        if (HasStates(Node, nsDisabled)) return false;
        TVTSelectionOptions options = options_->SelectionOptions();
        if (options.Contains(TVTSelectionOption::toLevelSelectConstraint)) {
            int32_t level = static_cast<int32_t>(GetNodeLevel(Node));
            if (selectLevel_ < 0)
                selectLevel_ = level;
            else if (level != selectLevel_)
                return false;
        }
        if (options.Contains(TVTSelectionOption::toSiblingSelectConstraint)) {
            if (!rangeAnchor_)
                rangeAnchor_ = Node;
            else if (rangeAnchor_->Parent != Node->Parent)
                return false;
        }
    }
    SetNodeStates(Node, nsSelected);
    std::size_t i = FindInSelection(Node);
    if (i < selection_.size() && (selection_[i] & ~RemovalMark) == Key(Node)) {
        // The entry of a node freed in this update bracket, at the same address.
        selection_[i] = Key(Node);
        --marked_;
    } else {
        selection_.insert(selection_.begin() + static_cast<std::ptrdiff_t>(i), Key(Node));
    }
    return true;
}

void TBaseVirtualTree::InternalRemoveFromSelection(PVirtualNode Node) {
    ClearNodeStates(Node, nsSelected);
    std::size_t i = FindInSelection(Node);
    if (i < selection_.size() && selection_[i] == Key(Node)) {
        // Inside an update only marked: one packing pass at the end instead of a move each.
        if (updateCount_ > 0) {
            selection_[i] |= RemovalMark;
            ++marked_;
        } else {
            selection_.erase(selection_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (SelectedCount() == 0) ResetRangeAnchor();
}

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
    if (InternalAddToSelection(Node, false)) Change(Node);
}

void TBaseVirtualTree::RemoveFromSelection(PVirtualNode Node) {
    VT_ASSERT(Node, "Node must not be nil!");
    if (!Selected(Node)) return;
    InternalRemoveFromSelection(Node);
    Change(Node);
}

void TBaseVirtualTree::ClearSelection() {
    if (SelectedCount() == 0 || Destroying()) return;
    if (updateCount_ == 0) Invalidate();
    InternalClearSelection();
    Change(nullptr);
}

void TBaseVirtualTree::SetSelected(PVirtualNode Node, bool Value) {
    if (!Node || Node == root_ || Selected(Node) == Value) return;
    if (Value) {
        if (SelectedCount() == 0)
            rangeAnchor_ = Node;
        else if (!options_->SelectionOptions().Contains(TVTSelectionOption::toMultiSelect))
            ClearSelection();
        AddToSelection(Node);
        const TVirtualTreeColumns& columns = header_->Columns();
        TColumnIndex main = header_->MainColumn();
        if ((focusedColumn_ < 0 || !columns.IsValidColumn(focusedColumn_) ||
             !columns[focusedColumn_].Visible()) &&
            main >= 0)
            focusedColumn_ = columns[main].Visible() ? main : columns.GetFirstVisibleColumn();
        if (!rangeAnchor_) rangeAnchor_ = Node;
    } else {
        RemoveFromSelection(Node);
    }
    if (FullyVisible(Node)) InvalidateNode(Node);
}

void TBaseVirtualTree::DoFocusNode(PVirtualNode Node, bool Ask) {
    if (Has(tsEditing) && !DoEndEdit()) return;
    if (Node == root_) Node = nullptr;
    TVTAutoOptions autoOptions = options_->AutoOptions();
    if (Node != focusedNode_) {
        if (Ask && !DoFocusChanging(focusedNode_, Node, focusedColumn_, focusedColumn_)) return;
        PVirtualNode old = focusedNode_;
        if (old) {
            if (autoOptions.Contains(TVTAutoOption::toAutoExpand) && Node &&
                Node->Parent == old->Parent && HasStates(old, nsExpanded))
                ToggleNode(old);
            else
                InvalidateNode(old);
        }
        focusedNode_ = Node;
    }
    if (focusedNode_) {
        if (header_->Columns().Count() > 0 && focusedColumn_ < 0) focusedColumn_ = 0;
        if (autoOptions.Contains(TVTAutoOption::toAutoExpand) &&
            !HasStates(focusedNode_, nsExpanded))
            ToggleNode(focusedNode_);
        InvalidateNode(focusedNode_);
        if (updateCount_ == 0)
            ScrollIntoView(focusedNode_, options_->SelectionOptions().Contains(
                                             TVTSelectionOption::toCenterScrollIntoView));
    }
    if (SelectedCount() == 0) ResetRangeAnchor();
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode Node) {
    if (Node == root_) Node = nullptr;
    PVirtualNode was = focusedNode_;
    DoFocusNode(Node, true);
    if (focusedNode_ != was && focusedNode_ == Node) DoFocusChange(focusedNode_, focusedColumn_);
}

void TBaseVirtualTree::SetFocusedColumn(TColumnIndex Value) {
    if (Value == focusedColumn_) return;
    if (!DoFocusChanging(focusedNode_, focusedNode_, focusedColumn_, Value)) return;
    if (Has(tsEditing)) DoEndEdit();
    focusedColumn_ = Value;
    if (focusedNode_ && Window()) {
        ScrollIntoView(focusedNode_, false, true);
        InvalidateNode(focusedNode_);
    }
    DoFocusChange(focusedNode_, focusedColumn_);
}

void TBaseVirtualTree::SetHotNode(PVirtualNode Node) {
    if (Node == hotNode_) return;
    PVirtualNode old = hotNode_;
    hotNode_ = Node;
    DoHotChange(old, Node);
}
