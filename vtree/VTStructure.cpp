// Inserting, deleting and moving nodes, and the update bracket. Every change of the node
// structure first takes the tree back from the cache worker (InterruptValidation).
#include "vtree/VirtualTrees.h"

#include <cstring>

namespace {
bool ChildMode(TVTNodeAttachMode Mode) {
    return Mode == TVTNodeAttachMode::amAddChildFirst || Mode == TVTNodeAttachMode::amAddChildLast;
}
} // namespace

PVirtualNode TBaseVirtualTree::InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode,
                                          void* UserData) {
    if (Mode == TVTNodeAttachMode::amNoWhere) return nullptr;
    if (Has(tsEditing)) DoCancelEdit();
    if (!Node) Node = root_;
    InterruptValidation();
    PVirtualNode result = MakeNewNode();
    if (Node == root_) {
        if (Mode == TVTNodeAttachMode::amInsertBefore)
            Mode = TVTNodeAttachMode::amAddChildFirst;
        else if (Mode == TVTNodeAttachMode::amInsertAfter)
            Mode = TVTNodeAttachMode::amAddChildLast;
    }
    if (ChildMode(Mode)) InitIfNeeded(Node);
    InternalConnectNode(result, Node, Mode);
    MarkCacheStale();

    if (UserData) {
        if (nodeDataSize_ < static_cast<int32_t>(sizeof(void*)))
            RaiseTreeError(SCannotSetUserData, hcTFCannotSetUserData);
        std::memcpy(GetNodeData(result), &UserData, sizeof(void*));
        SetNodeStates(result, nsInitialUserData);
    }

    if (updateCount_ == 0) {
        if (options_->AutoOptions().Contains(TVTAutoOption::toAutoSort) &&
            header_->SortColumn() > InvalidColumn)
            Sort(result->Parent, header_->SortColumn(), header_->SortDirection(), true);
        ValidateCache();
        UpdateScrollBars(true);
        // The new node is not initialised, so its own row cannot start the repaint: its
        // parent's can (the whole control for a top-level node).
        InvalidateToBottom(Mode == TVTNodeAttachMode::amInsertBefore ? result->Parent : Node);
    }
    StructureChange(result, TChangeReason::crNodeAdded);
    return result;
}

void TBaseVirtualTree::DeleteNode(PVirtualNode Node) {
    if (!Node || Node == root_) return;
    VT_ASSERT(!Has(tsIterating), "Deleting nodes during tree iteration leads to invalid pointers.");
    // A leaf too: the worker may be walking it.
    InterruptValidation();
    PVirtualNode parent = Node->Parent;
    bool parentClearing = HasStates(parent, nsChildrenDeleting);
    if (!parentClearing)
        StructureChange(parent == root_ ? nullptr : parent, TChangeReason::crChildDeleted);
    int32_t oldX = offsetX_, oldY = offsetY_;

    if (Selected(Node)) {
        if (updateCount_ == 0) {
            bool synch = Has(tsSynchMode);
            Set(tsSynchMode);
            RemoveFromSelection(Node);
            if (!synch) Reset(tsSynchMode);
        } else {
            InternalRemoveFromSelection(Node);
        }
    }
    if (updateCount_ == 0 && !parentClearing) InvalidateToBottom(parent);
    // The hint window would draw the node, or a child, after it is gone.
    if (Has(tsHintShowing)) {
        Reset(tsHintShowing);
        if (TVTWindow* w = Window()) w->CancelHint();
    }

    DeleteChildren(Node, false);
    InternalDisconnectNode(Node, false);
    // Before OnFreeNode, which may already ask for rows: an entry may name this node.
    MarkCacheStale();
    DoFreeNode(Node);
    if (updateCount_ == 0 && !parentClearing)
        AfterStructureChange(oldX != offsetX_ || oldY != offsetY_);
}

void TBaseVirtualTree::DeleteChildren(PVirtualNode Node, bool ResetHasChildren) {
    if (!Node) Node = root_;
    if (Node->ChildCount == 0) return;
    VT_ASSERT(!Has(tsIterating), "Deleting nodes during tree iteration leads to invalid pointers.");
    InterruptValidation();
    int32_t oldX = offsetX_, oldY = offsetY_;
    bool shown = ChildrenShown(Node);

    SetNodeStates(Node, nsChildrenDeleting);
    for (PVirtualNode child = Node->LastChild; child;) {
        PVirtualNode previous = child->PrevSibling;
        if (shown && HasStates(child, nsVisible)) --visibleCount_;
        SetNodeStates(child, nsDeleting);
        if (previous) previous->NextSibling = nullptr;
        DeleteNode(child);
        child = previous;
    }
    ClearNodeStates(Node, nsChildrenDeleting);
    if (ResetHasChildren) ClearNodeStates(Node, nsHasChildren);
    if (Node != root_) ClearNodeStates(Node, nsExpanded);

    Node->ChildCount = 0;
    if (HasStates(Node, nsDeleting)) {
        Node->TotalHeight = Node->NodeHeight;
        Node->TotalCount = 1;
    } else {
        AdjustTotalHeight(Node, Node->NodeHeight, false);
        AdjustTotalCount(Node, 1, false);
    }
    Node->FirstChild = nullptr;
    Node->LastChild = nullptr;

    MarkCacheStale();
    if (updateCount_ == 0) AfterStructureChange(oldX != offsetX_ || oldY != offsetY_);
    StructureChange(Node == root_ ? nullptr : Node, TChangeReason::crChildDeleted);
}

void TBaseVirtualTree::Clear() {
    BeginUpdate();
    InterruptValidation();
    if (Has(tsEditing)) DoCancelEdit();
    if (Has(tsCopyPending | tsCutPending)) {
        if (TVTWindow* w = Window()) w->FlushClipboard();
        Reset(tsCopyPending | tsCutPending);
    }
    ClearSelection();
    focusedNode_ = nullptr;
    hotNode_ = nullptr;
    dropTargetNode_ = nullptr;
    lastClickedNode_ = nullptr;
    DeleteChildren(root_, false);
    visibleCount_ = 0;
    offsetX_ = 0;
    offsetY_ = 0;
    EndUpdate();
}

void TBaseVirtualTree::BeginUpdate() {
    if (!Destroying()) {
        if (updateCount_ == 0) {
            DoUpdating(TVTUpdateState::usBegin);
            SetUpdateState(true);
            // A change waiting for its timer is reported when the update ends.
            if (Has(tsStructureChangePending)) StopTimer(StructureChangeTimer);
        } else {
            DoUpdating(TVTUpdateState::usUpdate);
        }
    }
    ++updateCount_;
    Set(tsUpdating);
}

void TBaseVirtualTree::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
    if (Destroying()) return;
    if (updateCount_ == 0 && Has(tsUpdating)) {
        Reset(tsUpdating);
        PackSelection();
        bool autoSort = options_->AutoOptions().Contains(TVTAutoOption::toAutoSort);
        // The sort below queues the cache itself; queueing it first would only make the
        // sort take the tree back from the worker.
        if (!autoSort) ValidateCache();
        // Drawing first: a scroll bar shown while WM_SETREDRAW is off changes the frame
        // unseen, and turning redraw on again paints neither the frame nor the bar.
        SetUpdateState(false);
        if (Window()) UpdateScrollBars(true);
        if (Has(tsStructureChangePending))
            DoStructureChange(lastStructureChangeNode_, lastStructureChangeReason_);
        if (Has(tsChangePending)) DoChange(lastChangedNode_);
        if (autoSort) SortTree(header_->SortColumn(), header_->SortDirection(), true);
        Invalidate();
    }
    DoUpdating(updateCount_ == 0 ? TVTUpdateState::usEnd : TVTUpdateState::usUpdate);
}

void TBaseVirtualTree::SetUpdateState(bool Updating) {
    TVTWindow* w = Window();
    if (w && w->Visible()) w->SetRedraw(!Updating);
}

void TBaseVirtualTree::StructureChange(PVirtualNode Node, TChangeReason Reason) {
    // No timer runs during an update, and stopping one costs a trip to the system: an
    // update that adds thousands of nodes would pay it for each.
    if (!Has(tsStructureChangePending))
        Set(tsStructureChangePending);
    else if (updateCount_ == 0)
        StopTimer(StructureChangeTimer);
    lastStructureChangeNode_ = Node;
    if (lastStructureChangeReason_ == TChangeReason::crIgnore)
        lastStructureChangeReason_ = Reason;
    else if (Reason != TChangeReason::crIgnore)
        lastStructureChangeReason_ = TChangeReason::crAccumulated;
    if (updateCount_ != 0) return;
    // Without a window no timer runs: report at once.
    if (changeDelay_ > 0 && !Has(tsSynchMode) && Window())
        Window()->StartTimer(StructureChangeTimer, changeDelay_);
    else
        DoStructureChange(lastStructureChangeNode_, lastStructureChangeReason_);
}

void TBaseVirtualTree::Change(PVirtualNode Node) {
    if (Has(tsChangePending))
        StopTimer(ChangeTimer);
    else
        Set(tsChangePending);
    lastChangedNode_ = Node;
    if (updateCount_ != 0) return;
    if (changeDelay_ > 0 && !Has(tsSynchMode) && Window())
        Window()->StartTimer(ChangeTimer, changeDelay_);
    else
        DoChange(Node);
}

void TBaseVirtualTree::HandleTimer(int Id) {
    if (Id == ChangeTimer)
        DoChange(lastChangedNode_);
    else if (Id == StructureChangeTimer)
        DoStructureChange(lastStructureChangeNode_, lastStructureChangeReason_);
}

void TBaseVirtualTree::AfterStructureChange(bool OffsetsChanged) {
    ValidateCache();
    UpdateScrollBars(true);
    if (OffsetsChanged) Invalidate();
}

void TBaseVirtualTree::ClearReferences(PVirtualNode Node) {
    // A freed node must leave no trace in the tree.
    for (PVirtualNode* reference : {&focusedNode_, &hotNode_, &dropTargetNode_, &rangeAnchor_,
                                    &lastClickedNode_, &lastChangedNode_, &lastStructureChangeNode_,
                                    &editNode_, &lastSearchNode_, &keyCheckNode_, &checkNode_})
        if (*reference == Node) *reference = nullptr;
    if (Selected(Node)) InternalRemoveFromSelection(Node);
}

void TBaseVirtualTree::DoFreeNode(PVirtualNode Node) {
    if (Node == hotNode_) hotNode_ = nullptr;
    ClearReferences(Node);
    if (OnFreeNode && HasStates(Node, nsInitialized | nsInitialUserData)) OnFreeNode(this, Node);
    FreeNodeMemory(Node);
}
