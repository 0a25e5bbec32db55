// Mouse buttons: what a press, a release and a double click do to focus, selection, check
// boxes, expansion, edits and drags, and the hot node that follows the mouse. The window
// side hit-tests the message's point and calls these; the hooks below are its answers.
//
// A press that arms a drag of the class library leaves its release to that drag: while the
// drag is pending the tree's own release does nothing, and when the drag ends, however it
// ends, the window side completes the click (CompletePendingClick). So a deferred clearing
// never outlives its click.
#include "vtree/VirtualTrees.h"

// The base answers for a tree without a window: no automatic drag and no input focus, requests for
// focus and capture are ignored, and there is no popup menu. TCustomVirtualDrawTree overrides
// these.
bool TBaseVirtualTree::DragAutomatic() {
    return false;
}
bool TBaseVirtualTree::HasInputFocus() {
    return false;
}
void TBaseVirtualTree::TakeInputFocus() {}
void TBaseVirtualTree::CaptureMouse(bool) {}
bool TBaseVirtualTree::HasPopupMenu(PVirtualNode, TColumnIndex, TVTPoint) {
    return false;
}
void TBaseVirtualTree::StopWheelPanning() {
    EndPanning();
}

// True while any drag, OLE or class library, is pending or running.
bool TBaseVirtualTree::Dragging() const {
    return Has(tsOLEDragPending | tsOLEDragging | tsVCLDragPending | tsVCLDragging);
}

void TBaseVirtualTree::BeginDrag(bool Immediate, int Threshold) {
    // The tree's own (OLE) drag: the window side starts it once the mouse moved far enough.
    if (Has(tsOLEDragPending | tsOLEDragging)) return;
    // A negative Threshold means the system's threshold. Immediate skips the pending stage, in
    // which the mouse must first move that many pixels.
    dragThreshold_ = Threshold < 0 ? SystemDragThreshold() : Threshold;
    if (Immediate)
        Set(tsOLEDragging);
    else
        Set(tsOLEDragPending);
}

// The base uses 5 pixels; the window class returns the mouse's drag threshold instead.
int32_t TBaseVirtualTree::SystemDragThreshold() {
    return 5;
}

void TBaseVirtualTree::HandleMouseDown(const TVTMouseMessage& Message, const THitInfo& HitInfo) {
    // A press during wheel panning only ends the panning.
    if (Panning()) {
        StopWheelPanning();
        return;
    }
    if (Has(tsEditPending)) {
        StopTimer(EditTimer);
        Reset(tsEditPending);
    }
    // If an open edit refuses to end, the press is ignored.
    if (Has(tsEditing) && !DoEndEdit()) return;
    // A new press begins a new click: whatever the last one deferred is over.
    Reset(tsClearPending);
    // pressOpen_ marks a press whose release is still due; HandleMouseUp ignores a release when it
    // is not set.
    pressOpen_ = true;
    clickedColumn_ = HitInfo.HitColumn;

    PVirtualNode node = HitInfo.HitNode;
    THitPositions positions = HitInfo.HitPositions;
    TVTSelectionOptions selection = options_->SelectionOptions();
    bool gridExtensions = options_->MiscOptions().Contains(TVTMiscOption::toGridExtensions);
    bool fullRow = selection.Contains(TVTSelectionOption::toFullRowSelect);
    bool onLabel = positions.Contains(THitPosition::hiOnItemLabel);
    bool newColumn = false;
    TColumnIndex column = focusedColumn_;
    // Only a hit on the label, or full-row or grid mode, can move the focused column: to the hit
    // column with extended focus, otherwise to the main column.
    if (onLabel || fullRow || gridExtensions) {
        newColumn = HitInfo.HitColumn != focusedColumn_;
        column = selection.Contains(TVTSelectionOption::toExtendedFocus) ? HitInfo.HitColumn
                                                                         : header_->MainColumn();
    }
    // Only Shift and Ctrl count for click selection; Alt is masked out.
    TVTShiftState shift = Message.Shift * TVTShiftState{TVTShift::ssShift, TVTShift::ssCtrl};

    bool hit = onLabel || positions.Contains(THitPosition::hiOnNormalIcon);
    // A cellHit is a press in a row but off the label, icon, button and check box, and it counts
    // only in full-row or grid mode.
    bool cellHit = !hit && node && !positions.Contains(THitPosition::hiOnItemButton) &&
                   !positions.Contains(THitPosition::hiOnItemCheckbox) &&
                   (fullRow || gridExtensions);
    bool anyHit = hit || cellHit;
    bool multi = selection.Contains(TVTSelectionOption::toMultiSelect);
    bool noShift = shift.Empty();
    bool wasSelected = anyHit && Selected(node);
    bool autoDrag = (DragAutomatic() || Dragging()) && !cellHit;
    if (node && !autoDrag && !DragAutomatic()) autoDrag = DoDragAllowed(node, column) && !cellHit;

    // The expand button and the check box act right away and skip selection and focus.
    if (node && positions.Contains(THitPosition::hiOnItemButton) &&
        HasStates(node, nsHasChildren)) {
        ToggleNode(node);
        return;
    }
    if (node && positions.Contains(THitPosition::hiOnItemCheckbox)) {
        PressCheckBox(node);
        return;
    }

    if ((root_->ChildCount > 0 && noShift) || SelectedCount() == 0)
        selectLevel_ = int32_t(GetNodeLevel(node ? node : GetLastVisibleNoInit()));

    // A plain press on a selected row that may start a drag keeps a multi-selection for now.
    // tsClearPending defers the clearing to the release, so a drag carries all the selected rows.
    if (multi && noShift && hit && autoDrag && wasSelected) Set(tsClearPending);
    // The selection cannot be cleared directly during a drag, nor on a right press over a row that
    // has a popup menu, so the menu sees it.
    bool canClear =
        !autoDrag && (!Has(tsRightButtonDown) ||
                      !HasPopupMenu(node, HitInfo.HitColumn, {Message.XPos, Message.YPos}));
    // Clears now for a plain press on empty space in multi-select, or for a press on a row that
    // was unselected or may be cleared, when the press is plain or the tree is single-select.
    if ((!anyHit && multi && noShift) ||
        (anyHit && (!wasSelected || canClear) && (noShift || !multi))) {
        VT_ASSERT(!Has(tsClearPending), "Pending and direct clearance are mutual exclusive!");
        // Re-pressing a selected row keeps it selected, drops the others, and notifies Change only
        // if others were dropped.
        if (wasSelected) {
            bool needChange = SelectedCount() > 1;
            InternalClearSelection();
            InternalAddToSelection(node, true);
            if (needChange) {
                Invalidate();
                Change(nullptr);
            }
        } else {
            ClearSelection();
        }
    }

    bool hasFocus = HasInputFocus();
    // A plain press on an already selected row, in a focused tree and the same column, arms a
    // slow-click edit that the release turns into a timer.
    if (hasFocus && wasSelected && !newColumn && noShift &&
        (onLabel || (gridExtensions && positions.Contains(THitPosition::hiOnItem))))
        Set(tsEditPending);
    if (!hasFocus) TakeInputFocus();

    // In multi-select, a press off the label and icon arms a band selection with the mouse
    // captured. Empty space stops here, while a cell hit goes on to focus the row.
    if (!selection.Contains(TVTSelectionOption::toDisableDrawSelection) && !hit && multi) {
        CaptureMouse(true);
        ArmBandSelection(Message.XPos, Message.YPos, shift);
        if (!cellHit) return;
    }
    lastClickPos_ = {Message.XPos, Message.YPos};
    if (!anyHit) return;
    if (!DoFocusChanging(focusedNode_, node, focusedColumn_, column)) return;
    if (newColumn) {
        InvalidateColumn(focusedColumn_);
        InvalidateColumn(column);
        focusedColumn_ = column;
    }
    PVirtualNode lastFocused = focusedNode_;
    DoFocusNode(node, false);
    // Shift or Ctrl in multi-select extends or toggles the selection from the previous focus; a
    // plain press makes the row the new range anchor.
    if (multi && !Dragging() && !noShift) {
        HandleClickSelection(lastFocused, node, shift);
    } else {
        if (noShift) rangeAnchor_ = node;
        if (!wasSelected) AddToSelection(node);
    }
    DoFocusChange(focusedNode_, focusedColumn_);
    // The drag is armed only while a button is still recorded as down.
    if (autoDrag && Has(tsLeftButtonDown | tsMiddleButtonDown | tsRightButtonDown))
        BeginDrag(false, -1);
}

void TBaseVirtualTree::PressCheckBox(PVirtualNode Node) {
    // One check change at a time: a space bar held on the focused node owns it until its release.
    if (Has(tsCheckBoxPressed | tsKeyCheckPending) || HasStates(Node, nsDisabled)) return;
    TCheckState next = DetermineNextCheckState(Node->CheckType, Node->CheckState);
    if (!DoChecking(Node, next)) return;
    Set(tsCheckBoxPressed);
    checkNode_ = Node;
    pendingCheckState_ = next;
    // Each normal state to its pressed look, which follows it in the enumeration.
    uint8_t state = uint8_t(Node->CheckState);
    // Even values are normal states, and a pressed state already odd stays as it is.
    if (state % 2 == 0) Node->CheckState = TCheckState(state + 1);
    InvalidateNode(Node);
}

void TBaseVirtualTree::HandleMouseUp(const TVTMouseMessage& Message, const THitInfo& HitInfo) {
    // The drag that this press armed owns the release until it ends.
    if (Has(tsVCLDragPending) || !pressOpen_) return;
    pressOpen_ = false;
    if (Has(tsDrawSelPending | tsDrawSelecting)) {
        EndBandSelection();
        CaptureMouse(false);
    }
    if (Has(tsClearPending)) {
        // The deferred clearing keeps the focused row selected if it was selected.
        bool focusedSelected = Selected(focusedNode_);
        ClearSelection();
        if (focusedSelected) AddToSelection(focusedNode_);
    }
    Reset(tsClearPending | tsDrawSelPending | tsDrawSelecting | tsOLEDragPending | tsOLEDragging);
    StopAutoScroll();

    if (Has(tsCheckBoxPressed)) {
        Reset(tsCheckBoxPressed);
        PVirtualNode node = checkNode_;
        checkNode_ = nullptr;
        // Releasing away from the row drops the staged state and turns the odd pressed look back
        // into the even normal state before it.
        if (node && HitInfo.HitNode == node &&
            HitInfo.HitPositions.Contains(THitPosition::hiOnItem)) {
            DoCheckClick(node, pendingCheckState_);
        } else if (node) {
            uint8_t state = uint8_t(node->CheckState);
            if (state % 2 == 1) node->CheckState = TCheckState(state - 1);
        }
        if (node) InvalidateNode(node);
    }

    // A column click fires only for a real column, with the press and the release in the same
    // column.
    if (clickedColumn_ >= 0 && clickedColumn_ == HitInfo.HitColumn)
        DoColumnClick(clickedColumn_, Message.Shift);

    if (Has(tsEditPending)) {
        // The edit starts only when EditTimer fires after editDelay_, so a double click in between
        // can still cancel it.
        if (HitInfo.HitNode && HitInfo.HitNode == focusedNode_ &&
            HitInfo.HitPositions.Contains(THitPosition::hiOnItem) &&
            CanEdit(focusedNode_, focusedColumn_)) {
            editColumn_ = focusedColumn_;
            if (TVTWindow* w = Window()) w->StartTimer(EditTimer, editDelay_);
        } else {
            Reset(tsEditPending);
        }
    }
}

void TBaseVirtualTree::HandleMouseDblClick(const TVTMouseMessage& Message,
                                           const THitInfo& HitInfo) {
    // A double click cancels the slow-click edit that the first click armed.
    StopTimer(EditTimer);
    Reset(tsEditPending);
    if (Has(tsEditing) && !DoEndEdit()) return;
    PVirtualNode node = HitInfo.HitNode;
    THitPositions positions = HitInfo.HitPositions;
    if (clickedColumn_ == HitInfo.HitColumn) DoColumnDblClick(HitInfo.HitColumn, Message.Shift);
    if (!node) return;
    if (positions.Contains(THitPosition::hiOnItemCheckbox)) {
        PressCheckBox(node);
        return;
    }
    if (positions.Contains(THitPosition::hiOnItemButton)) {
        ToggleNode(node);
        return;
    }
    // With toToggleOnDblClick, a double click on the label or an icon, or anywhere in the row
    // under full-row select, expands or collapses the node.
    if (!options_->MiscOptions().Contains(TVTMiscOption::toToggleOnDblClick)) return;
    if (positions.Contains(THitPosition::hiOnItemLabel) ||
        positions.Contains(THitPosition::hiOnNormalIcon) ||
        positions.Contains(THitPosition::hiOnStateIcon) ||
        options_->SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect))
        ToggleNode(node);
}

void TBaseVirtualTree::HandleHotTracking(int32_t X, int32_t Y) {
    THitInfo hit;
    GetHitTestInfoAt(X, Y, true, hit);
    PVirtualNode node = hit.HitNode;
    const bool onCheckBox = hit.HitPositions.Contains(THitPosition::hiOnItemCheckbox);
    // The row is hot only while the mouse is over its label or check box, or anywhere in it under
    // full-row select.
    if (!options_->SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect) &&
        !hit.HitPositions.Contains(THitPosition::hiOnItemLabel) && !onCheckBox)
        node = nullptr;
    SetHotNodeAndRepaint(node, node && onCheckBox);
}

void TBaseVirtualTree::SetHotNodeAndRepaint(PVirtualNode Node, bool OnCheckBox) {
    PVirtualNode old = hotNode_;
    // Rows are repainted only on a change: both the old and the new row when the hot node moves,
    // and within the same row only when the check-box part changes.
    if (Node == old) {
        // Within the row the check box alone changes its look.
        if (Node && OnCheckBox != hotCheckBox_) {
            hotCheckBox_ = OnCheckBox;
            InvalidateNode(Node);
        }
        return;
    }
    hotCheckBox_ = OnCheckBox;
    SetHotNode(Node);
    InvalidateNode(old);
    InvalidateNode(Node);
}
