// The tree as the target of a class-library drag (CM_DRAG): the drop target node and its
// drop mode, the suggested effect, auto scroll while a drag hovers near a border, the
// expand timer, and the drop. A drag entering and a drag moving find the drop target by the
// same rule (DropTargetAt); an entering drag takes it only when the owner accepts.
#include "gui/Drag.h"
#include "vtree/VirtualDrawTree.h"

namespace {

TVTShiftState KeyboardShift() {
    TVTShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0) shift.Include(TVTShift::ssShift);
    if (GetKeyState(VK_MENU) < 0) shift.Include(TVTShift::ssAlt);
    if (GetKeyState(VK_CONTROL) < 0) shift.Include(TVTShift::ssCtrl);
    return shift;
}

// What a drag offers unless the target says otherwise: copy or move.
constexpr uint32_t OfferedEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE;

} // namespace

TVTDropMode TCustomVirtualDrawTree::DropTargetAt(POINT Pt, PVirtualNode& Node) {
    THitInfo hit;
    GetHitTestInfoAt(Pt.x, Pt.y, true, hit);
    Node = hit.HitNode;
    bool onLabel = hit.HitPositions.Contains(THitPosition::hiOnItemLabel);
    // In report mode only the main column's text takes a drop.
    if (Node && TreeOptions().MiscOptions().Contains(TVTMiscOption::toReportMode) &&
        !(onLabel && hit.HitColumn == Header().MainColumn()))
        Node = nullptr;
    if (!Node) return TVTDropMode::dmNowhere;
    if (onLabel || !TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowDropmark))
        return TVTDropMode::dmOnNode;
    TVTRect r = GetDisplayRect(Node, NoColumn, false, true);
    return Pt.y < (r.Top + r.Bottom) / 2 ? TVTDropMode::dmAbove : TVTDropMode::dmBelow;
}

uint32_t TCustomVirtualDrawTree::SuggestDropEffect(TComponent* Source, TVTShiftState Shift, POINT,
                                                   uint32_t AllowedEffects) {
    uint32_t result = AllowedEffects;
    uint32_t preferred = Source == this ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    if (AllowedEffects & preferred) result = preferred;
    bool ctrl = Shift.Contains(TVTShift::ssCtrl), shift = Shift.Contains(TVTShift::ssShift);
    uint32_t wanted = ctrl && shift                     ? DROPEFFECT_LINK
                      : ctrl                            ? DROPEFFECT_COPY
                      : shift                           ? DROPEFFECT_MOVE
                      : Shift.Contains(TVTShift::ssAlt) ? DROPEFFECT_LINK
                                                        : 0;
    if (wanted & AllowedEffects) result = wanted;
    return result;
}

bool TCustomVirtualDrawTree::DoDragOver(TComponent* Source, TVTShiftState Shift, TDragState State,
                                        POINT Pt, TVTDropMode Mode, uint32_t& Effect) {
    bool accept = false;
    if (OnDragOver) OnDragOver(this, Source, Shift, State, Pt, Mode, Effect, accept);
    return accept;
}

void TCustomVirtualDrawTree::DoDragDrop(TComponent* Source, IDataObject* DataObject,
                                        const std::vector<CLIPFORMAT>& Formats, TVTShiftState Shift,
                                        POINT Pt, uint32_t& Effect, TVTDropMode Mode) {
    if (OnDragDrop) OnDragDrop(this, Source, DataObject, Formats, Shift, Pt, Effect, Mode);
}

void TCustomVirtualDrawTree::MoveDropTarget(PVirtualNode Node, TVTDropMode Mode) {
    if (Node == DropTargetNode() && Mode == lastDropMode_) return;
    lastDropMode_ = Mode;
    if (Node != DropTargetNode()) {
        StopTimer(ExpandTimer);
        if (FocusedColumn() == NoColumn) SetFocusedColumn(Header().MainColumn());
        InvalidateNode(DropTargetNode());
        SetDropTargetNode(Node);
        if (Node && TreeOptions().AutoOptions().Contains(TVTAutoOption::toAutoDropExpand) &&
            HasStates(Node, nsHasChildren) && !HasStates(Node, nsExpanded))
            StartTimer(ExpandTimer, autoExpandDelay_);
    }
    // The drop mark moves within the row.
    InvalidateNode(Node);
}

bool TCustomVirtualDrawTree::DragOver(TComponent* Source, TVTShiftState Shift, TDragState State,
                                      POINT Pt, uint32_t& Effect) {
    PVirtualNode node = nullptr;
    const TVTDropMode mode = DropTargetAt(Pt, node);
    MoveDropTarget(node, mode);
    Effect = SuggestDropEffect(Source, Shift, Pt, Effect);
    bool accept = DoDragOver(Source, Shift, State, Pt, mode, Effect);
    if (!accept) Effect = DROPEFFECT_NONE;
    return accept;
}

bool TCustomVirtualDrawTree::DragEnter(TComponent* Source, TVTShiftState Shift, POINT Pt,
                                       uint32_t& Effect) {
    // The owner hears the mode the drag would take; a refused drag marks no row.
    PVirtualNode node = nullptr;
    const TVTDropMode mode = DropTargetAt(Pt, node);
    Effect = SuggestDropEffect(Source, Shift, Pt, Effect);
    if (!DoDragOver(Source, Shift, TDragState::dsDragEnter, Pt, mode, Effect)) {
        Effect = DROPEFFECT_NONE;
        return false;
    }
    MoveDropTarget(node, mode);
    return true;
}

void TCustomVirtualDrawTree::DragLeave() {
    StopTimer(ExpandTimer);
    StopAutoScroll();
    InvalidateNode(DropTargetNode());
    SetDropTargetNode(nullptr);
    UpdateWindow();
    uint32_t effect = DROPEFFECT_NONE;
    DoDragOver(nullptr, {}, TDragState::dsDragLeave, {0, 0}, lastDropMode_, effect);
}

void TCustomVirtualDrawTree::ExpandTimerExpired() {
    StopTimer(ExpandTimer);
    PVirtualNode node = DropTargetNode();
    if (!node || !HasStates(node, nsHasChildren) || HasStates(node, nsExpanded)) return;
    // The rows below move: a drag image of ours steps aside meanwhile, or it would put back
    // the pixels of the rows that were there.
    TVTDragImage* image = OLEDropActive() ? SourceDragImage(DragManager().SourceTree()) : nullptr;
    const bool shown = image && image->IsVisible();
    if (shown) image->HideImage();
    ToggleNode(node);
    UpdateWindow();
    if (shown) image->ShowImage();
}

bool TCustomVirtualDrawTree::TreeDragMessage(TMessage& Message) {
    auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
    TComponent* source = rec->Source ? rec->Source->SourceComponent() : nullptr;
    POINT p = ScreenToClient(rec->Pos);
    auto message = static_cast<TDragMessage>(Message.WParam);
    switch (message) {
    case TDragMessage::dmDragEnter:
    case TDragMessage::dmDragMove: {
        uint32_t effect = OfferedEffects;
        bool accepted;
        if (message == TDragMessage::dmDragEnter) {
            Set(tsVCLDragOver);
            accepted = DragEnter(source, KeyboardShift(), p, effect);
        } else {
            DoAutoScroll(p.x, p.y, false, GetTickCount());
            accepted = DragOver(source, KeyboardShift(), TDragState::dsDragMove, p, effect);
        }
        // The class library takes anything but 0 as acceptance (its cursor and its drop), so
        // a refused drag answers 0 also while the tree scrolls under it; the drag goes on.
        Message.Result = accepted ? LRESULT(effect) : 0;
        return true;
    }
    case TDragMessage::dmDragLeave:
        Reset(tsVCLDragOver);
        DragLeave();
        return true;
    case TDragMessage::dmDragDrop: {
        StopTimer(ExpandTimer);
        StopAutoScroll();
        Reset(tsVCLDragOver);
        // The class library drops only where the owner accepted the last move: the drop goes
        // to that move's target and mode, offering both effects, without asking again.
        InvalidateNode(DropTargetNode());
        uint32_t effect = OfferedEffects;
        DoDragDrop(source, nullptr, {}, KeyboardShift(), p, effect, lastDropMode_);
        InvalidateNode(DropTargetNode());
        SetDropTargetNode(nullptr);
        return true;
    }
    case TDragMessage::dmFindTarget: {
        // The first search for a target means the drag has left its threshold.
        if (Has(tsVCLDragPending)) VCLDragStarted();
        // A child shown at the point (an in-place editor) is the target, else the tree.
        TControl* target = this;
        for (int i = ControlCount() - 1; i >= 0; --i) {
            TControl* child = Controls(i);
            const RECT bounds = child->BoundsRect();
            if (child->Visible() && PtInRect(&bounds, p)) {
                target = child;
                break;
            }
        }
        Message.Result = reinterpret_cast<LRESULT>(target);
        return true;
    }
    case TDragMessage::dmDragCancel:
        return true;
    }
    return false;
}
