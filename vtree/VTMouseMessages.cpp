// The tree window's mouse: buttons, moves, the band, hot tracking, the cursor, the context
// menu, leaving, cancel mode and the tree as the source of a class-library drag.
//
// A button message is hit-tested and handed to the model's click handling (VTMouse.cpp);
// then it goes on to the class library (the handler returns false), which fires the
// control's mouse events and runs a drag the press armed. The library's own automatic drag
// start is bypassed (BeginAutoDrag): the tree arms its drags from its click handling. While
// such a drag is pending the model leaves the release alone; when the drag ends, however it
// ends, DoEndDrag completes the click.
#include "gui/Drag.h"
#include "gui/Menus.h"
#include "gui/Screen.h"
#include "vtree/VirtualDrawTree.h"

#include <cstdlib>

namespace {

TVTShiftState ShiftOf(WPARAM Keys) {
    TVTShiftState shift;
    if (Keys & MK_SHIFT) shift.Include(TVTShift::ssShift);
    if (Keys & MK_CONTROL) shift.Include(TVTShift::ssCtrl);
    if (GetKeyState(VK_MENU) < 0) shift.Include(TVTShift::ssAlt);
    return shift;
}

TVTShiftState KeyboardShift() {
    return ShiftOf((GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) |
                   (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0));
}

} // namespace

// ---- The click handling's questions and actions ----

bool TCustomVirtualDrawTree::DragAutomatic() {
    return DragMode() == TDragMode::dmAutomatic;
}

bool TCustomVirtualDrawTree::HasInputFocus() {
    return handle_ && GetFocus() == handle_;
}

void TCustomVirtualDrawTree::TakeInputFocus() {
    if (CanFocus()) SetFocus();
}

void TCustomVirtualDrawTree::CaptureMouse(bool Capture) {
    SetMouseCapture(Capture);
}

bool TCustomVirtualDrawTree::HasPopupMenu(PVirtualNode Node, TColumnIndex Column,
                                          TVTPoint Position) {
    return PopupMenu() || DoGetPopupMenu(Node, Column, {Position.X, Position.Y});
}

int32_t TCustomVirtualDrawTree::SystemDragThreshold() {
    return Mouse.DragThreshold();
}

// ---- Buttons ----

void TCustomVirtualDrawTree::PressButton(const TMessage& Message, TVTMouseButton Button,
                                         bool DoubleClick) {
    POINT p = MessagePoint(Message.LParam);
    TVTMouseMessage m{Button, ShiftOf(Message.WParam), p.x, p.y};
    THitInfo hit;
    GetHitTestInfoAt(p.x, p.y, true, hit);
    if (DoubleClick) {
        HandleMouseDblClick(m, hit);
    } else {
        pressButton_ = Button;
        HandleMouseDown(m, hit);
    }
}

void TCustomVirtualDrawTree::ReleaseButton(TVTMouseButton Button, POINT At, TVTShiftState Shift) {
    THitInfo hit;
    GetHitTestInfoAt(At.x, At.y, true, hit);
    HandleMouseUp({Button, Shift, At.x, At.y}, hit);
}

bool TCustomVirtualDrawTree::TreeMouseMessage(TMessage& Message) {
    const TVTSelectionOptions selection = TreeOptions().SelectionOptions();
    const bool rightSelect = selection.Contains(TVTSelectionOption::toRightClickSelect);
    const bool middleSelect = selection.Contains(TVTSelectionOption::toMiddleClickSelect);
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        Set(tsLeftButtonDown);
        PressButton(Message, TVTMouseButton::mbLeft, false);
        return false;
    case WM_LBUTTONDBLCLK:
        Set(tsLeftButtonDown);
        // OnDblClick first: the list acts on the row the first click focused.
        TCustomControl::WndProc(Message);
        PressButton(Message, TVTMouseButton::mbLeft, true);
        return true;
    case WM_LBUTTONUP:
        Reset(tsLeftButtonDown);
        ReleaseButton(TVTMouseButton::mbLeft, MessagePoint(Message.LParam),
                      ShiftOf(Message.WParam));
        return false;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        Set(tsRightButtonDown);
        if (!HeaderIdle()) return false;
        TCustomControl::WndProc(Message);
        if (rightSelect)
            PressButton(Message, TVTMouseButton::mbRight, Message.Msg == WM_RBUTTONDBLCLK);
        return true;
    case WM_RBUTTONUP:
        Reset(tsRightButtonDown);
        if (HeaderIdle()) CancelHint();
        // The click ends before the context menu (WM_CONTEXTMENU from the default handling)
        // opens, so the menu's commands see the selection the click left.
        if (HeaderIdle() && rightSelect)
            ReleaseButton(TVTMouseButton::mbRight, MessagePoint(Message.LParam),
                          ShiftOf(Message.WParam));
        return false;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
        Set(tsMiddleButtonDown);
        if (!HeaderIdle()) return false;
        POINT p = MessagePoint(Message.LParam);
        bool scrollable = RangeX() > ClientWidth() || RangeY() > ClientHeight();
        if (TreeOptions().MiscOptions().Contains(TVTMiscOption::toWheelPanning) && !Panning() &&
            scrollable) {
            StartWheelPanning({p.x, p.y});
            return true;
        }
        StopWheelPanning();
        if (middleSelect)
            PressButton(Message, TVTMouseButton::mbMiddle, Message.Msg == WM_MBUTTONDBLCLK);
        return false;
    }
    case WM_MBUTTONUP: {
        Reset(tsMiddleButtonDown);
        POINT p = MessagePoint(Message.LParam);
        if (!Panning()) {
            if (HeaderIdle() && middleSelect)
                ReleaseButton(TVTMouseButton::mbMiddle, p, ShiftOf(Message.WParam));
            return false;
        }
        // A click (released at the anchor) leaves panning on until the next click; a press
        // held while the mouse moved ends it with the release.
        TVTPoint anchor = PanningAnchor();
        if (Has(tsWheelPanning) && std::abs(p.x - anchor.X) <= PanningDeadZone &&
            std::abs(p.y - anchor.Y) <= PanningDeadZone) {
            Reset(tsWheelPanning);
            Set(tsWheelScrolling);
        } else {
            StopWheelPanning();
        }
        return true;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        // A press on a scroll bar or the border focuses the tree first.
        if (!HasInputFocus() && CanFocus()) SetFocus();
        return false;
    case WM_MOUSEMOVE: {
        POINT p = MessagePoint(Message.LParam);
        if (Panning()) {
            UpdatePanningCursor(p.x, p.y);
            return true;
        }
        TreeMouseMove(p.x, p.y);
        return false;
    }
    case WM_SETCURSOR:
        return TreeSetCursor(Message);
    case WM_CONTEXTMENU: {
        // Whatever a press left waiting ends with the menu.
        Reset(tsClearPending | tsEditPending | tsOLEDragPending | tsVCLDragPending);
        POINT screen = MessagePoint(Message.LParam);
        // The keyboard's request (-1, -1) opens at the focused cell (VTKeysMessages.cpp).
        if (reinterpret_cast<HWND>(Message.WParam) != handle_ || (screen.x == -1 && screen.y == -1))
            return false;
        POINT p = ScreenToClient(screen);
        RECT client = ClientRect();
        if (!PtInRect(&client, p)) return false;
        THitInfo hit;
        GetHitTestInfoAt(p.x, p.y, true, hit);
        DoPopupMenu(hit.HitNode, hit.HitColumn, {p.x, p.y});
        return true;
    }
    case CM_MOUSELEAVE:
        if (!Panning()) StopAutoScroll();
        SetHotNodeAndRepaint(nullptr);
        return false;
    case WM_KEYDOWN:
        if (Message.WParam != VK_ESCAPE || !Panning()) return false;
        StopWheelPanning();
        return true;
    case WM_CANCELMODE:
        CancelMouseModes();
        return false;
    case WM_KILLFOCUS:
        StopWheelPanning();
        StopAutoScroll();
        Reset(tsEditPending | tsOLEDragPending | tsVCLDragPending | tsLeftButtonDown |
              tsMiddleButtonDown | tsRightButtonDown);
        return false;
    case WM_CAPTURECHANGED:
        // Panning and the band live on the capture: whoever takes it ends them.
        if (reinterpret_cast<HWND>(Message.LParam) == handle_) return false;
        StopWheelPanning();
        if (BandSelectionPending() || BandSelecting()) {
            StopAutoScroll();
            EndBandSelection();
        }
        return false;
    case WM_TIMER:
        if (Message.WParam == EditTimer) {
            DoEdit(); // the slow second click on the focused cell
            return true;
        }
        if (Message.WParam != ExpandTimer) return false;
        ExpandTimerExpired();
        return true;
    case CM_DRAG:
        return TreeDragMessage(Message);
    default:
        return false;
    }
}

void TCustomVirtualDrawTree::CancelMouseModes() {
    StopWheelPanning();
    StopAutoScroll();
    EndBandSelection();
    SetMouseCapture(false);
    for (int id : {ExpandTimer, EditTimer, HeaderTimer, SearchTimer})
        StopTimer(id);
    Reset(tsClearPending | tsEditPending | tsOLEDragPending | tsVCLDragPending);
}

// ---- Moves: drags, auto scroll, the band, hot tracking ----

void TCustomVirtualDrawTree::TreeMouseMove(int32_t X, int32_t Y) {
    if (Has(tsDrawSelPending)) {
        MoveBand(X, Y);
        return;
    }
    if (Has(tsVCLDragPending)) {
        TVTPoint from = LastClickPos();
        int threshold = Mouse.DragThreshold();
        // The class library starts the drag on this same move.
        if (std::abs(X - from.X) >= threshold || std::abs(Y - from.Y) >= threshold)
            VCLDragStarted();
    }
    // A running drag is the class library's; it comes back as CM_DRAG over a target.
    if (Has(tsVCLDragging)) return;
    if (Has(tsOLEDragPending)) {
        TVTPoint from = LastClickPos();
        if (std::abs(X - from.X) >= DragThreshold() || std::abs(Y - from.Y) >= DragThreshold()) {
            DoDragging({X, Y});
            return;
        }
    }
    if (CanAutoScroll()) {
        bool overTree = WindowFromPoint(ClientToScreen({X, Y})) == handle_;
        DoAutoScroll(X, Y, !overTree && !OLEDropActive(), GetTickCount());
    }
    if (Has(tsDrawSelecting))
        MoveBand(X, Y);
    else
        HandleHotTracking(X, Y);
}

void TCustomVirtualDrawTree::MoveBand(int32_t X, int32_t Y) {
    bool changed = UpdateBandRect(X, Y);
    if (Has(tsDrawSelPending)) {
        // A band starts once it is larger than the drag threshold; a clearing the press
        // deferred runs first.
        TVTRect band = OrderRect(BandRect());
        int threshold = Mouse.DragThreshold();
        if (band.Right - band.Left <= threshold && band.Bottom - band.Top <= threshold) return;
        if (Has(tsClearPending)) {
            Reset(tsClearPending);
            ClearSelection();
        }
        StartBandSelection();
    } else if (changed) {
        HandleDrawSelection();
    }
    UpdateWindow();
}

bool TCustomVirtualDrawTree::TreeSetCursor(TMessage& Message) {
    // A drag of the tree shows the drag's cursors.
    if (DragSourceControl() == this) return false;
    if (reinterpret_cast<HWND>(Message.WParam) != handle_ || LOWORD(Message.LParam) != HTCLIENT)
        return false;
    if (Panning() && panningCursor_) {
        ::SetCursor(panningCursor_);
    } else {
        TCursor cursor = Screen.Cursor();
        if (cursor == crDefault) {
            bool hot = TreeOptions().PaintOptions().Contains(TVTPaintOption::toHotTrack) &&
                       HotNode() && hotCursor_ != crDefault;
            cursor = hot ? hotCursor_ : Cursor();
            DoGetCursor(cursor);
        }
        ::SetCursor(Screen.Cursors(cursor == crDefault ? crArrow : cursor));
    }
    Message.Result = TRUE;
    return true;
}

void TCustomVirtualDrawTree::DoGetCursor(TCursor& Cursor) {
    if (OnGetCursor) OnGetCursor(this, Cursor);
}

// ---- The tree as the source of a class-library drag ----

void TCustomVirtualDrawTree::BeginDrag(bool Immediate, int Threshold) {
    if (DragType() != TVTDragType::dtVCL) {
        TBaseVirtualTree::BeginDrag(Immediate, Threshold);
        if (Immediate && Has(tsOLEDragging)) {
            TVTPoint at = LastClickPos();
            DoDragging({at.X, at.Y});
        }
        return;
    }
    if (TControl::Dragging()) return;
    Set(tsVCLDragPending);
    TCustomControl::BeginDrag(Immediate, Threshold);
    if (Immediate && Has(tsVCLDragPending)) VCLDragStarted();
}

bool TCustomVirtualDrawTree::Dragging() const {
    return TBaseVirtualTree::Dragging() || TControl::Dragging();
}

void TCustomVirtualDrawTree::VCLDragStarted() {
    // A real drag keeps the selection and starts no edit.
    Reset(tsVCLDragPending | tsClearPending | tsEditPending);
    Set(tsVCLDragging);
}

void TCustomVirtualDrawTree::DoEndDrag(TComponent* Target, int X, int Y) {
    Reset(tsVCLDragPending | tsVCLDragging);
    TCustomControl::DoEndDrag(Target, X, Y);
    // Dropped, cancelled, or released where it began: the press ends here, and a release
    // message still to come finds it ended.
    ReleaseButton(pressButton_, CursorClientPos(), KeyboardShift());
    Reset(pressButton_ == TVTMouseButton::mbLeft    ? tsLeftButtonDown
          : pressButton_ == TVTMouseButton::mbRight ? tsRightButtonDown
                                                    : tsMiddleButtonDown);
}
