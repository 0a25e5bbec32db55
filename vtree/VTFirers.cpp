// The tree's virtual operations that reach the owner through events. Each firer calls its
// event only when it is assigned; the presets below are the defaults without a handler.
#include "vtree/VTEditLink.h"
#include "vtree/VirtualTrees.h"

bool TBaseVirtualTree::CanEdit(PVirtualNode Node, TColumnIndex Column) {
    // Editing is allowed by default only with toEditable on an enabled tree; OnEditing may change
    // that either way.
    bool allowed = options_->MiscOptions().Contains(TVTMiscOption::toEditable) && enabled_;
    DoEditing(Node, Column, allowed);
    return allowed;
}

bool TBaseVirtualTree::CanShowDragImage() {
    return dragImageKind_ != TVTDragImageKind::diNoImage;
}

bool TBaseVirtualTree::ColumnIsEmpty(PVirtualNode, TColumnIndex) {
    return false;
}

TCheckState TBaseVirtualTree::DetermineNextCheckState(TCheckType CheckType,
                                                      TCheckState CheckState) {
    switch (CheckType) {
    case TCheckType::ctTriStateCheckBox:
    case TCheckType::ctCheckBox:
        // Any state other than csCheckedNormal, including the pressed or mixed ones, moves to
        // checked.
        return CheckState == TCheckState::csCheckedNormal ? TCheckState::csUncheckedNormal
                                                          : TCheckState::csCheckedNormal;
    case TCheckType::ctRadioButton:
        return TCheckState::csCheckedNormal;
    case TCheckType::ctButton:
        return TCheckState::csUncheckedNormal;
    default:
        // Any other check type gives the mixed state.
        return TCheckState::csMixedNormal;
    }
}

bool TBaseVirtualTree::DoDragAllowed(PVirtualNode Node, TColumnIndex Column) {
    // A drag is refused unless a handler allows it.
    bool allowed = false;
    if (OnDragAllowed) OnDragAllowed(this, Node, Column, allowed);
    return allowed;
}

bool TBaseVirtualTree::DoCancelEdit() {
    // The timer stops and the pending flag clears even when no edit is running, so a delayed edit
    // cannot start after a cancel.
    StopTimer(EditTimer);
    Reset(tsEditPending);
    // If the editor refuses, tsEditing stays set and false is returned.
    if (!Has(tsEditing) || !editLink_ || !editLink_->CancelEdit()) return false;
    Reset(tsEditing);
    if (OnEditCancelled) OnEditCancelled(this, editColumn_);
    // The editor may be running the code that cancelled it: its link is released later.
    if (!Destroying())
        if (TVTWindow* w = Window()) w->FinishCancelledEdit();
    return true;
}

bool TBaseVirtualTree::DoEndEdit() {
    StopTimer(EditTimer);
    Reset(tsEditPending);
    if (!Has(tsEditing)) return false;
    // With no link the edit still ends; if the editor refuses, the edit keeps running and OnEdited
    // is not called.
    if (editLink_ && !editLink_->EndEdit()) return false;
    Reset(tsEditing);
    // The handler gets editNode_, the node stored by SetEditLink, which may differ from the node
    // focused now.
    if (OnEdited) OnEdited(this, editNode_, editColumn_);
    return true;
}

void TBaseVirtualTree::DoEdit() {
    StopTimer(EditTimer);
    Reset(tsEditPending);
    // The node edited is the focused one, and the column is editColumn_; EditNode sets both before
    // calling here.
    PVirtualNode node = focusedNode_;
    if (!node || Has(tsEditing) || Destroying()) return;
    // With no OnCreateEditor the result is null and nothing starts; a handler that leaves it null
    // raises an error instead.
    std::shared_ptr<IVTEditLink> link = DoCreateEditor(node, editColumn_);
    if (!link) return;
    // The link is stored and tsEditing set before PrepareEdit, because UpdateEditBounds needs both
    // to place the editor before BeginEdit.
    SetEditLink(link, node, editColumn_);
    if (!link->PrepareEdit(this, node, editColumn_)) {
        SetEditLink(nullptr, nullptr, NoColumn);
        return;
    }
    UpdateEditBounds();
    // If BeginEdit fails, the link is dropped and tsEditing clears.
    if (!link->BeginEdit()) SetEditLink(nullptr, nullptr, NoColumn);
}

bool TBaseVirtualTree::EditNode(PVirtualNode Node, TColumnIndex Column) {
    VT_ASSERT(Node, "Node must not be nil.");
    VT_ASSERT(Column >= NoColumn && Column < header_->Columns().Count(),
              "Column must be a valid column index (-1 if no header is shown).");
    // A running edit ends first; if its editor refuses, nothing changes and false is returned.
    if (Has(tsEditing) && !DoEndEdit()) return false;
    if (!CanEdit(Node, Column)) return false;
    // Focus moves before DoEdit because DoEdit takes the focused node.
    SetFocusedNode(Node);
    SetFocusedColumn(Column);
    editColumn_ = Column;
    DoEdit();
    // True only when the editor was created, prepared and began.
    return Has(tsEditing);
}

void TBaseVirtualTree::UpdateEditBounds() {
    if (!Has(tsEditing) || !editLink_ || !focusedNode_) return;
    // The focused node and editColumn_ pick the cell, so the editor follows it after scrolls or
    // column changes.
    editLink_->SetBounds(GetDisplayRect(focusedNode_, editColumn_, true, true));
}

void TBaseVirtualTree::SetEditLink(std::shared_ptr<IVTEditLink> Link, PVirtualNode Node,
                                   TColumnIndex Column) {
    editLink_ = std::move(Link);
    editNode_ = Node;
    editColumn_ = Column;
    // tsEditing always matches whether a link is held.
    if (editLink_)
        Set(tsEditing);
    else
        Reset(tsEditing);
}

void TBaseVirtualTree::DoEditing(PVirtualNode Node, TColumnIndex Column, bool& Allowed) {
    if (OnEditing) OnEditing(this, Node, Column, Allowed);
}

void TBaseVirtualTree::DoChange(PVirtualNode Node) {
    // Stopping the timer and clearing the pending flag keeps a deferred change from firing a
    // second time.
    StopTimer(ChangeTimer);
    Reset(tsChangePending);
    lastChangedNode_ = nullptr;
    if (OnChange) OnChange(this, Node);
}

void TBaseVirtualTree::DoCheckClick(PVirtualNode Node, TCheckState NewState) {
    if (HasStates(Node, nsDisabled) || Node->CheckState == NewState) return;
    // nsChecking marks the node while it changes, so tracking stops at any ancestor that is
    // already in the middle of a change.
    SetNodeStates(Node, nsChecking);
    Node->CheckState = NewState;
    // Tri-state tracking: the parent shows whether none, all or some children are checked.
    PVirtualNode parent = Node->Parent;
    if (options_->AutoOptions().Contains(TVTAutoOption::toAutoTristateTracking) &&
        parent != root_ && !HasStates(parent, nsDisabled | nsChecking) &&
        parent->CheckType == TCheckType::ctTriStateCheckBox) {
        bool anyChecked = false, allChecked = true, anyMixed = false;
        // Only checkbox children count. Two checked and one unchecked give mixed, and no counted
        // children at all give unchecked.
        for (PVirtualNode child = parent->FirstChild; child; child = child->NextSibling) {
            if (child->CheckType != TCheckType::ctTriStateCheckBox &&
                child->CheckType != TCheckType::ctCheckBox)
                continue;
            bool checked = child->CheckState == TCheckState::csCheckedNormal ||
                           child->CheckState == TCheckState::csCheckedPressed;
            anyChecked |= checked;
            allChecked &= checked;
            anyMixed |= child->CheckState == TCheckState::csMixedNormal ||
                        child->CheckState == TCheckState::csMixedPressed;
        }
        // One mixed child among unchecked ones makes the parent mixed, since anyMixed alone fails
        // the first test and allChecked is false.
        TCheckState state = !anyChecked && !anyMixed ? TCheckState::csUncheckedNormal
                            : allChecked             ? TCheckState::csCheckedNormal
                                                     : TCheckState::csMixedNormal;
        if (parent->Parent != root_) InitIfNeeded(parent->Parent);
        // OnChecking may change or veto the parent's state. The recursion climbs one level per
        // step and stops at the root, a disabled parent, a parent that is not tri-state, or an
        // unchanged state.
        if (DoChecking(parent, state)) DoCheckClick(parent, state);
    }
    ClearNodeStates(Node, nsChecking);
    InvalidateNode(Node);
    // Ancestors changed by tracking were announced above, so OnChecked fires for them before it
    // fires for this node.
    DoChecked(Node);
}

void TBaseVirtualTree::DoChecked(PVirtualNode Node) {
    if (OnChecked) OnChecked(this, Node);
}

bool TBaseVirtualTree::DoChecking(PVirtualNode Node, TCheckState& NewState) {
    bool allowed = true;
    if (OnChecking) OnChecking(this, Node, NewState, allowed);
    return allowed;
}

void TBaseVirtualTree::SetCheckState(PVirtualNode Node, TCheckState Value) {
    // An unchanged or disabled node never reaches OnChecking. The handler may change Value, and
    // DoCheckClick checks it against the current state again.
    if (Node->CheckState == Value || HasStates(Node, nsDisabled)) return;
    if (DoChecking(Node, Value)) DoCheckClick(Node, Value);
}

void TBaseVirtualTree::DoCollapsed(PVirtualNode Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
}

bool TBaseVirtualTree::DoCollapsing(PVirtualNode Node) {
    bool allowed = true;
    if (OnCollapsing) OnCollapsing(this, Node, allowed);
    return allowed;
}

void TBaseVirtualTree::DoColumnClick(TColumnIndex Column, TVTShiftState Shift) {
    if (OnColumnClick) OnColumnClick(this, Column, Shift);
}

void TBaseVirtualTree::DoColumnDblClick(TColumnIndex Column, TVTShiftState Shift) {
    if (OnColumnDblClick) OnColumnDblClick(this, Column, Shift);
}

void TBaseVirtualTree::DoColumnResize(TColumnIndex Column) {
    TVTWindow* w = Window();
    if (!w) return;
    w->UpdateScrollBars(true);
    TVTRect r{0, 0, w->ClientWidth(), w->ClientHeight()};
    // With toAutoSpanColumns or an invalid column, the whole client area repaints; otherwise only
    // from the column's left edge onward, since the columns to its left keep their place.
    if (!options_->AutoOptions().Contains(TVTAutoOption::toAutoSpanColumns) &&
        header_->Columns().IsValidColumn(Column))
        r.Left = header_->Columns()[Column].GetLeft();
    w->InvalidateRect(r, false);
    header_->Invalidate(Column, true);
    // A divider or a column dragged by the mouse: the rows follow each move, not only once the
    // capture ends.
    const TVTHeaderStates captured{TVTHeaderState::hsTracking, TVTHeaderState::hsDragging};
    if (!(header_->States * captured).Empty()) w->UpdateWindow();
    if (OnColumnResize) OnColumnResize(header_.get(), Column);
    // An open editor moves to its cell's new bounds.
    UpdateEditBounds();
}

int TBaseVirtualTree::DoCompare(PVirtualNode Node1, PVirtualNode Node2, TColumnIndex Column) {
    // Without a handler, every pair compares equal.
    int result = 0;
    if (OnCompareNodes) OnCompareNodes(this, Node1, Node2, Column, result);
    return result;
}

std::shared_ptr<IVTEditLink> TBaseVirtualTree::DoCreateEditor(PVirtualNode Node,
                                                              TColumnIndex Column) {
    std::shared_ptr<IVTEditLink> link;
    if (!OnCreateEditor) return link;
    OnCreateEditor(this, Node, Column, link);
    // A handler that is assigned must supply a link.
    if (!link) RaiseTreeError(SEditLinkIsNil, hcTFEditLinkIsNil);
    return link;
}

void TBaseVirtualTree::DoExpanded(PVirtualNode Node) {
    if (OnExpanded) OnExpanded(this, Node);
}

bool TBaseVirtualTree::DoExpanding(PVirtualNode Node) {
    bool allowed = true;
    if (OnExpanding) OnExpanding(this, Node, allowed);
    return allowed;
}

void TBaseVirtualTree::DoFocusChange(PVirtualNode Node, TColumnIndex Column) {
    if (OnFocusChanged) OnFocusChanged(this, Node, Column);
}

bool TBaseVirtualTree::DoFocusChanging(PVirtualNode OldNode, PVirtualNode NewNode,
                                       TColumnIndex OldColumn, TColumnIndex NewColumn) {
    bool allowed = true;
    if (OnFocusChanging) OnFocusChanging(this, OldNode, NewNode, OldColumn, NewColumn, allowed);
    return allowed;
}

void TBaseVirtualTree::DoGetNodeDataSize(int32_t& NodeDataSize) {
    // The size is passed by reference and stays as it is without a handler.
    if (OnGetNodeDataSize) OnGetNodeDataSize(this, NodeDataSize);
}

int32_t TBaseVirtualTree::DoGetNodeWidth(PVirtualNode, TColumnIndex) {
    // The default reports no width; a descendant can override it.
    return 0;
}

void TBaseVirtualTree::DoHotChange(PVirtualNode Old, PVirtualNode New) {
    if (OnHotChange) OnHotChange(this, Old, New);
}

void TBaseVirtualTree::DoInitChildren(PVirtualNode Node, uint32_t& ChildCount) {
    if (OnInitChildren) OnInitChildren(this, Node, ChildCount);
}

void TBaseVirtualTree::DoInitNode(PVirtualNode Parent, PVirtualNode Node,
                                  TVirtualNodeInitStates& InitStates) {
    if (OnInitNode) OnInitNode(this, Parent, Node, InitStates);
}

void TBaseVirtualTree::DoNodeCopied(PVirtualNode Node) {
    if (OnNodeCopied) OnNodeCopied(this, Node);
}

bool TBaseVirtualTree::DoNodeCopying(PVirtualNode Node, PVirtualNode NewParent) {
    bool allowed = true;
    if (OnNodeCopying) OnNodeCopying(this, Node, NewParent, allowed);
    return allowed;
}

void TBaseVirtualTree::DoNodeMoved(PVirtualNode Node) {
    if (OnNodeMoved) OnNodeMoved(this, Node);
}

bool TBaseVirtualTree::DoNodeMoving(PVirtualNode Node, PVirtualNode Target) {
    bool allowed = true;
    if (OnNodeMoving) OnNodeMoving(this, Node, Target, allowed);
    return allowed;
}

void TBaseVirtualTree::DoReset(PVirtualNode Node) {
    if (OnResetNode) OnResetNode(this, Node);
}

void TBaseVirtualTree::DoScroll(int32_t DeltaX, int32_t DeltaY) {
    if (OnScroll) OnScroll(this, DeltaX, DeltaY);
}

void TBaseVirtualTree::DoStructureChange(PVirtualNode Node, TChangeReason Reason) {
    // The pending flag, node and reason are cleared so the next structure change is scheduled
    // fresh.
    StopTimer(StructureChangeTimer);
    Reset(tsStructureChangePending);
    lastStructureChangeNode_ = nullptr;
    lastStructureChangeReason_ = TChangeReason::crIgnore;
    if (OnStructureChange) OnStructureChange(this, Node, Reason);
}

void TBaseVirtualTree::DoUpdating(TVTUpdateState State) {
    if (OnUpdating) OnUpdating(this, State);
}

void TBaseVirtualTree::DoSaveUserData(PVirtualNode Node, TStream& Stream) {
    if (OnSaveNode) OnSaveNode(this, Node, Stream);
}

void TBaseVirtualTree::DoLoadUserData(PVirtualNode Node, TStream& Stream) {
    if (OnLoadNode) OnLoadNode(this, Node, Stream);
}
