// The tree's keys, as a Windows list handles them: arrows, Home/End and Page Up/Down move
// the focus (with Shift they extend the selection from the range anchor, with Ctrl they
// only scroll), Ctrl+A selects all, plus and minus expand and collapse, the applications
// key opens the focused cell's context menu. The window calls HandleKeyDown from
// WM_KEYDOWN and HandleKeyUp from WM_KEYUP. Portable: the keys are virtual-key codes.
#include "vtree/VirtualTrees.h"

#include <algorithm>

namespace {
// Windows virtual-key codes. VkPrior through VkDown form one contiguous run, from 33 to 40, and
// the range tests in IsNavigationKey and NavigationKey depend on that order.
constexpr uint16_t VkBack = 8, VkTab = 9, VkEscape = 27, VkSpace = 32, VkPrior = 33, VkNext = 34,
                   VkEnd = 35, VkHome = 36, VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40,
                   VkA = 65, VkApps = 93, VkMultiply = 106, VkAdd = 107, VkSubtract = 109,
                   VkDivide = 111, VkF1 = 112, VkF2 = 113, VkOemPlus = 187, VkOemMinus = 189;

using S = TVTShift;

// Backspace, Tab and the eight keys from Page Up to Down go to NavigationKey; every other key goes
// to CommandKey.
bool IsNavigationKey(uint16_t Key) {
    return Key == VkBack || Key == VkTab || (Key >= VkPrior && Key <= VkDown);
}

// Walks the visible columns in display order and keeps the last one reached, so it returns
// NoColumn when no column is visible.
TColumnIndex LastVisibleColumn(const TVirtualTreeColumns& Columns) {
    TColumnIndex last = NoColumn;
    for (TColumnIndex c = Columns.GetFirstVisibleColumn(); Columns.IsValidColumn(c);
         c = Columns.GetNextVisibleColumn(c))
        last = c;
    return last;
}

// Walks from the first visible column and remembers the one before Column; returns NoColumn when
// Column is the first visible one. If Column is not visible at all (for example NoColumn), the
// walk runs to the end and yields the last visible column.
TColumnIndex PreviousVisibleColumn(const TVirtualTreeColumns& Columns, TColumnIndex Column) {
    TColumnIndex previous = NoColumn;
    for (TColumnIndex c = Columns.GetFirstVisibleColumn(); Columns.IsValidColumn(c) && c != Column;
         c = Columns.GetNextVisibleColumn(c))
        previous = c;
    return previous;
}

// Sets the lowest bit, which turns each even state into the odd state after it, its pressed look;
// an odd state is returned unchanged.
TCheckState PressedTwin(TCheckState State) {
    return static_cast<TCheckState>(static_cast<uint8_t>(State) | 1);
}
} // namespace

// Lets the OnKeyAction handler rewrite the key and the modifiers (both are passed by reference) or
// veto the default handling by clearing doDefault; without a handler the default handling always
// runs.
bool TBaseVirtualTree::DoKeyAction(uint16_t& CharCode, TVTShiftState& Shift) {
    bool doDefault = true;
    if (OnKeyAction) OnKeyAction(this, CharCode, Shift, doDefault);
    return doDefault;
}

// The key test and the dispatch use the key and shift state as OnKeyAction left them.
void TBaseVirtualTree::HandleKeyDown(uint16_t CharCode, TVTShiftState Shift) {
    if (!DoKeyAction(CharCode, Shift)) return;
    if (IsNavigationKey(CharCode))
        NavigationKey(CharCode, Shift);
    else
        CommandKey(CharCode, Shift);
}

// Moves the focus for one navigation key, then rebuilds the selection around the new focus.
// Returns false only when Home/End found no column that may take the focus.
bool TBaseVirtualTree::NavigationKey(uint16_t CharCode, TVTShiftState Shift) {
    TVTSelectionOptions selection = options_->SelectionOptions();
    bool grid = options_->MiscOptions().Contains(TVTMiscOption::toGridExtensions);
    bool multi = selection.Contains(TVTSelectionOption::toMultiSelect);
    bool ctrl = Shift.Contains(S::ssCtrl);
    bool noModifier = Shift.Empty();
    // Shift extends the selection only in multi-select mode, and never while an edit is open.
    bool extend = Shift.Contains(S::ssShift) && multi && !Has(tsEditing);
    // Page Up/Down, End and Home (33 to 36) can jump over many rows, so an extended jump toggles
    // the whole span from the old to the new focus instead of adding one row.
    bool toggleRange = extend && CharCode >= VkPrior && CharCode <= VkHome;
    bool repaintAll = toggleRange || SelectedCount() > 1;
    // The old selection is dropped for a plain key, in grid mode without Shift, in single-select
    // mode, and always for Backspace and Tab; Shift+Down in multi-select outside grid mode keeps
    // it.
    bool reset = noModifier || (grid && !Shift.Contains(S::ssShift)) || !multi ||
                 CharCode == VkBack || CharCode == VkTab;
    PVirtualNode oldFocus = focusedNode_;
    // With a modifier held and no focus, the first visible row acts as the old focus, so a range
    // has a start.
    if (!oldFocus && !noModifier) oldFocus = GetFirstVisible();
    // The range anchor falls back to the first selected node, or to the first node when nothing is
    // selected.
    if (!rangeAnchor_) rangeAnchor_ = SelectedCount() > 0 ? GetFirstSelected() : GetFirst();

    // Without a window the page height is 0: a page step then moves no rows, and Ctrl+Page does
    // not scroll.
    int32_t clientHeight = Window() ? Window()->ClientHeight() : 0;
    switch (CharCode) {
    case VkBack:
        // Backspace focuses the parent, but never the hidden root, so top-level rows stay where
        // they are.
        if (focusedNode_ && focusedNode_->Parent != root_) SetFocusedNode(focusedNode_->Parent);
        break;
    case VkTab:
        if (selection.Contains(TVTSelectionOption::toExtendedFocus) &&
            header_->Columns().Count() > 0)
            TabKey(Shift.Contains(S::ssShift));
        break;
    case VkPrior:
    case VkNext: {
        bool up = CharCode == VkPrior;
        if (ctrl) {
            // Ctrl+Page scrolls by one client height and leaves the focus alone.
            SetOffsetY(offsetY_ + (up ? clientHeight : -clientHeight));
            break;
        }
        PVirtualNode node = focusedNode_;
        if (!node) {
            node = up ? GetFirstVisible() : GetLastVisible();
        } else {
            // Step a page of rows, by their heights.
            for (int32_t sum = 0; sum < clientHeight;) {
                PVirtualNode step = up ? GetPreviousVisible(node) : GetNextVisible(node);
                if (!step) break;
                node = step;
                sum += node->NodeHeight;
            }
        }
        SetFocusedNode(node);
        break;
    }
    case VkHome:
    case VkEnd:
        // When every column is vetoed, the key ends here and skips the selection update below.
        if (!HomeEndKey(CharCode == VkHome, Shift)) return false;
        break;
    case VkLeft:
        // Ctrl+Left and Ctrl+Right scroll sideways by one indent instead of moving the focus.
        if (ctrl)
            SetOffsetX(offsetX_ + int32_t(indent_));
        else
            LeftKey(Shift, extend, toggleRange);
        break;
    case VkRight:
        if (ctrl)
            SetOffsetX(offsetX_ - int32_t(indent_));
        else
            RightKey(Shift, extend);
        break;
    case VkUp:
    case VkDown:
        if (ctrl)
            SetOffsetY(offsetY_ + (CharCode == VkUp ? 1 : -1) * int32_t(defaultNodeHeight_));
        else
            UpDownKey(CharCode == VkUp, extend, oldFocus);
        break;
    }

    if (reset) {
        // ClearSelection runs when the focus moved or several rows were selected; otherwise
        // InternalClearSelection runs.
        if (focusedNode_ != oldFocus || SelectedCount() > 1)
            ClearSelection();
        else
            InternalClearSelection();
    }
    // A plain key makes the new focus the range anchor and records its level, or -1 without a
    // focus.
    if (noModifier) {
        rangeAnchor_ = focusedNode_;
        selectLevel_ = focusedNode_ ? int32_t(GetNodeLevel(focusedNode_)) : -1;
    }
    if (toggleRange && focusedNode_) ToggleSelection(oldFocus, focusedNode_);
    // The focused node always ends up selected: through the internal add when the focus stayed,
    // through AddToSelection when it moved.
    if (focusedNode_) {
        if (focusedNode_ == oldFocus)
            InternalAddToSelection(focusedNode_, false);
        else
            AddToSelection(focusedNode_);
    }
    if (repaintAll) Invalidate();
    return true;
}

// Takes the row above or below the focus; with no focus it takes the last row (Up) or the first
// row (Down). At the end of the list the focused row is only repainted.
void TBaseVirtualTree::UpDownKey(bool Up, bool Extend, PVirtualNode OldFocus) {
    PVirtualNode node = focusedNode_
                            ? (Up ? GetPreviousVisible(focusedNode_) : GetNextVisible(focusedNode_))
                            : (Up ? GetLastVisible() : GetFirstVisible());
    if (!node) {
        InvalidateNode(focusedNode_);
        return;
    }
    // An open edit is ended before the focus leaves its row.
    if (Has(tsEditing)) DoEndEdit();
    // Moving back towards the anchor shrinks the range: the row left behind leaves it.
    if (Extend && focusedNode_ && rangeAnchor_) {
        // order compares the old focus with the anchor. Moving up while below the anchor, or down
        // while above it, drops the row being left. With the anchor on row 3 and the focus on row
        // 5, Shift+Up deselects row 5 and focuses row 4.
        int order = CompareNodePositions(OldFocus, rangeAnchor_);
        if (Up ? order > 0 : order < 0) RemoveFromSelection(focusedNode_);
    }
    // Vertical moves give the focus a column, the main one, if it has none yet.
    if (focusedColumn_ == NoColumn) focusedColumn_ = header_->MainColumn();
    SetFocusedNode(node);
}

bool TBaseVirtualTree::HomeEndKey(bool Home, TVTShiftState Shift) {
    PVirtualNode node = Home ? GetFirstVisible() : GetLastVisible();
    const TVirtualTreeColumns& columns = header_->Columns();
    TColumnIndex column = NoColumn;
    if (columns.Count() > 0) {
        column = Home ? columns.GetFirstVisibleColumn() : LastVisibleColumn(columns);
        // Columns that DoFocusChanging rejects are skipped inward, toward the other end; if all
        // are rejected, the key is abandoned with false.
        while (columns.IsValidColumn(column) &&
               !DoFocusChanging(focusedNode_, node, focusedColumn_, column))
            column = Home ? columns.GetNextVisibleColumn(column)
                          : PreviousVisibleColumn(columns, column);
        if (!columns.IsValidColumn(column)) return false;
    }
    bool grid = options_->MiscOptions().Contains(TVTMiscOption::toGridExtensions);
    bool ctrl = Shift.Contains(S::ssCtrl);
    // Ctrl alone, outside grid mode, only scrolls: the target row is brought into view and the
    // view goes to the far left or far right.
    if (Shift == TVTShiftState{S::ssCtrl} && !grid) {
        ScrollIntoView(node, false, false);
        // The offset setter clamps this to the right end.
        SetOffsetX(Home ? 0 : -2147483647);
        return true;
    }
    // Outside grid mode the focus jumps rows. In grid mode only Ctrl+Home/End jump rows; plain
    // Home/End change only the column.
    if (!grid || ctrl) SetFocusedNode(node);
    if (grid && !options_->SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect) &&
        column != focusedColumn_) {
        focusedColumn_ = column;
        InvalidateNode(focusedNode_);
    }
    return true;
}

void TBaseVirtualTree::LeftKey(TVTShiftState Shift, bool Extend, bool& ToggleRange) {
    const TVirtualTreeColumns& columns = header_->Columns();
    // In extended-focus grid mode, Left moves one visible column to the left and does nothing at
    // the first one. With no valid focused column it goes to the last visible column.
    if (options_->SelectionOptions().Contains(TVTSelectionOption::toExtendedFocus) &&
        options_->MiscOptions().Contains(TVTMiscOption::toGridExtensions)) {
        TColumnIndex column = PreviousVisibleColumn(columns, focusedColumn_);
        if (columns.IsValidColumn(column) && column != focusedColumn_) SetFocusedColumn(column);
        return;
    }
    PVirtualNode node = focusedNode_;
    if (!node) {
        SetFocusedNode(GetFirstVisible());
        return;
    }
    // With no modifier, an expanded node that has children collapses instead of moving the focus.
    if (Shift.Empty() && HasStates(node, nsExpanded) && node->ChildCount > 0) {
        ToggleNode(node);
        return;
    }
    if (node->Parent == root_) return;
    // From a first child the parent is the row directly above, so the child leaves the range if
    // that parent lies after the anchor. From a later child the parent is one or more rows up, so
    // ToggleRange (NavigationKey's toggleRange) makes the whole span toggle.
    if (Extend) {
        if (node->Index == 0) {
            if (rangeAnchor_ && CompareNodePositions(node->Parent, rangeAnchor_) > 0)
                RemoveFromSelection(node);
        } else {
            ToggleRange = true;
        }
    }
    SetFocusedNode(node->Parent);
}

void TBaseVirtualTree::RightKey(TVTShiftState Shift, bool Extend) {
    const TVirtualTreeColumns& columns = header_->Columns();
    // In extended-focus grid mode, Right moves to the next visible column, or to the first one
    // when no column is focused; at the last column nothing changes.
    if (options_->SelectionOptions().Contains(TVTSelectionOption::toExtendedFocus) &&
        options_->MiscOptions().Contains(TVTMiscOption::toGridExtensions)) {
        TColumnIndex column = columns.IsValidColumn(focusedColumn_)
                                  ? columns.GetNextVisibleColumn(focusedColumn_)
                                  : columns.GetFirstVisibleColumn();
        if (columns.IsValidColumn(column)) SetFocusedColumn(column);
        return;
    }
    PVirtualNode node = focusedNode_;
    if (!node) {
        SetFocusedNode(GetFirstVisible());
        return;
    }
    // With no modifier, a collapsed node that has children expands instead of moving the focus.
    if (Shift.Empty() && !HasStates(node, nsExpanded) && HasStates(node, nsHasChildren)) {
        ToggleNode(node);
        return;
    }
    PVirtualNode child = GetFirstVisibleChild(node);
    if (!child) return;
    // A child before the anchor means the range is shrinking toward it, so the node being left is
    // deselected.
    if (Extend && rangeAnchor_ && CompareNodePositions(child, rangeAnchor_) < 0)
        RemoveFromSelection(node);
    SetFocusedNode(child);
}

// Tab walks the cells row by row, and Shift+Tab walks them backwards. Each candidate cell goes
// through DoFocusChanging, and the first one it accepts gets the focus. With no focused node
// nothing happens, and past the last row nothing moves.
void TBaseVirtualTree::TabKey(bool Backwards) {
    const TVirtualTreeColumns& columns = header_->Columns();
    PVirtualNode node = focusedNode_;
    if (!node) return;
    auto first = [&] {
        return Backwards ? LastVisibleColumn(columns) : columns.GetFirstVisibleColumn();
    };
    auto step = [&](TColumnIndex c) {
        return Backwards ? PreviousVisibleColumn(columns, c) : columns.GetNextVisibleColumn(c);
    };
    // Starts at the cell after the focused column, or at the start of the row when no column is
    // focused.
    TColumnIndex column = columns.IsValidColumn(focusedColumn_) ? step(focusedColumn_) : first();
    for (;;) {
        if (!columns.IsValidColumn(column)) {
            // Past the row's last cell: the first cell of the next row.
            node = Backwards ? GetPreviousVisible(node) : GetNextVisible(node);
            if (!node) return;
            column = first();
            if (!columns.IsValidColumn(column)) return;
        }
        if (DoFocusChanging(focusedNode_, node, focusedColumn_, column)) break;
        // When a cell is rejected, the next cell in the same direction is tried.
        column = step(column);
    }
    SetFocusedNode(node);
    SetFocusedColumn(column);
}

void TBaseVirtualTree::CommandKey(uint16_t CharCode, TVTShiftState Shift) {
    bool ctrl = Shift.Contains(S::ssCtrl);
    bool shift = Shift.Contains(S::ssShift);
    PVirtualNode focused = focusedNode_;
    switch (CharCode) {
    case VkAdd:
    case VkOemPlus:
        // Plus alone expands the focused node, Ctrl+Shift+plus expands the whole tree, and
        // Ctrl+plus auto-fits the header columns; minus mirrors this with collapse and
        // RestoreColumns.
        if (!ctrl) {
            if (focused && !HasStates(focused, nsExpanded)) ToggleNode(focused);
        } else if (shift) {
            FullExpand(nullptr);
        } else {
            header_->AutoFitColumns();
        }
        return;
    case VkSubtract:
    case VkOemMinus:
        if (!ctrl) {
            if (focused && HasStates(focused, nsExpanded)) ToggleNode(focused);
        } else if (shift) {
            FullCollapse(nullptr);
        } else {
            header_->RestoreColumns();
        }
        return;
    case VkMultiply:
        // The numeric keypad's multiply and divide expand or collapse the focused node's whole
        // subtree.
        if (focused) FullExpand(focused);
        return;
    case VkDivide:
        if (focused) FullCollapse(focused);
        return;
    case VkApps:
        if (focused) DoPopupMenu(focused, focusedColumn_, KeyContextMenuPoint());
        return;
    case VkF1:
        ShowHelpForFocus();
        return;
    case VkF2:
        // F2 starts an edit only with no modifier held and only when CanEdit allows it;
        // editColumn_ must be set before DoEdit.
        if (focused && Shift.Empty() && CanEdit(focused, focusedColumn_)) {
            editColumn_ = focusedColumn_;
            DoEdit();
        }
        return;
    case VkEscape:
        // Escape first ends a band selection that is pending or running, and cancels an edit only
        // when no band is active.
        if (Has(tsDrawSelPending | tsDrawSelecting))
            EndBandSelection();
        else if (Has(tsEditing))
            DoCancelEdit();
        return;
    case VkSpace:
        // Space toggles the check box when check support is on and the focused node has one;
        // otherwise it arms the incremental search, like any other character.
        if (options_->MiscOptions().Contains(TVTMiscOption::toCheckSupport) && focused &&
            focused->CheckType != TCheckType::ctNone)
            KeyCheck();
        else
            Set(tsIncrementalSearchPending);
        return;
    case VkA:
        // Ctrl+Alt+A is another key: a menu's shortcut, not select-all.
        if (ctrl && !Shift.Contains(S::ssAlt))
            SelectAll(true);
        else
            Set(tsIncrementalSearchPending);
        return;
    default:
        // Any other key code of 32 or more, with no modifier, arms the incremental search; the
        // search itself waits for the character.
        if (Shift.Empty() && CharCode >= VkSpace) Set(tsIncrementalSearchPending);
        return;
    }
}

void TBaseVirtualTree::ShowHelpForFocus() {
    // Asks OnGetHelpContext about the focused node and then each ancestor below the root until one
    // answers with a nonzero context. It then falls back to ControlHelpContext, and shows help
    // only for a nonzero result.
    if (!OnGetHelpContext) return;
    int32_t context = 0;
    for (PVirtualNode node = focusedNode_; node && node != root_ && context == 0;
         node = node->Parent)
        OnGetHelpContext(this, node, 0, context);
    if (context == 0) context = ControlHelpContext();
    if (context != 0) ShowHelp(context);
}

void TBaseVirtualTree::KeyCheck() {
    PVirtualNode node = focusedNode_;
    // One check change at a time: a check box held by the mouse owns it until its release.
    if (Has(tsKeyCheckPending | tsCheckBoxPressed) || HasStates(node, nsDisabled)) return;
    // The change is only staged here: DoChecking may veto it, and HandleKeyUp applies
    // keyCheckState_ when the space bar is released.
    TCheckState state = DetermineNextCheckState(node->CheckType, node->CheckState);
    if (!DoChecking(node, state)) return;
    Set(tsKeyCheckPending);
    keyCheckNode_ = node;
    keyCheckState_ = state;
    node->CheckState = PressedTwin(node->CheckState);
    RepaintNode(node);
}

void TBaseVirtualTree::HandleKeyUp(uint16_t CharCode) {
    // The staged state applies only if the node still has the focus at the release; otherwise the
    // node is just repainted.
    if (CharCode != VkSpace || !Has(tsKeyCheckPending)) return;
    Reset(tsKeyCheckPending);
    PVirtualNode node = keyCheckNode_;
    keyCheckNode_ = nullptr;
    if (!node) return;
    if (node == focusedNode_) DoCheckClick(node, keyCheckState_);
    InvalidateNode(node);
}

TVTPoint TBaseVirtualTree::KeyContextMenuPoint() {
    // Returns the centre of the focused cell's text area, clamped to the client area. A rect from
    // 10 to 110 across and 40 to 58 down gives (60, 49); with a client width of 50, X clamps to
    // 49.
    TVTRect r = GetDisplayRect(focusedNode_, focusedColumn_, true, false);
    TVTWindow* w = Window();
    int32_t clientWidth = w ? w->ClientWidth() : r.Right;
    int32_t clientHeight = w ? w->ClientHeight() : r.Bottom;
    // An empty text area (no measured content) stands for the whole cell.
    if (r.Right <= r.Left) r.Right = GetDisplayRect(focusedNode_, focusedColumn_, true, true).Right;
    TVTPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    // max(…, 0) keeps the upper bound at 0 or more, so clamp's low ≤ high still holds for a
    // zero-sized client.
    p.X = std::clamp(p.X, 0, std::max(clientWidth - 1, 0));
    p.Y = std::clamp(p.Y, 0, std::max(clientHeight - 1, 0));
    return p;
}

// The base tree has no menu to show; TCustomVirtualDrawTree overrides this.
void TBaseVirtualTree::DoPopupMenu(PVirtualNode, TColumnIndex, TVTPoint) {}

void TBaseVirtualTree::FullExpand(PVirtualNode Node) {
    // Expands every collapsed node with children in Node's subtree, Node included, or in the whole
    // tree when Node is null, inside one update bracket. It returns at once when the root's
    // TotalCount is 1 or less. The GetNext walk stops at the first node outside the subtree.
    if (root_->TotalCount <= 1) return;
    BeginUpdate();
    PVirtualNode start = Node ? Node : GetFirst();
    for (PVirtualNode n = start; n && (!Node || n == Node || HasAsParent(n, Node)); n = GetNext(n))
        if (HasStates(n, nsHasChildren) && !HasStates(n, nsExpanded)) ToggleNode(n);
    EndUpdate();
}

void TBaseVirtualTree::FullCollapse(PVirtualNode Node) {
    if (root_->TotalCount <= 1) return;
    BeginUpdate();
    // From the last node up: each node is collapsed after everything below it, so no
    // collapse changes the shape of the part still to be walked. A node without children
    // has no last descendant: the walk is the node alone.
    const PVirtualNode last = GetLastNoInit(Node);
    // When Node is null, the walk ends only when GetPreviousNoInit runs out of nodes.
    for (PVirtualNode n = last ? last : Node; n; n = n == Node ? nullptr : GetPreviousNoInit(n))
        if (HasStates(n, nsExpanded) && n->ChildCount > 0) ToggleNode(n);
    EndUpdate();
}
