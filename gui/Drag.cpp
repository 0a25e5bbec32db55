/*
 * Runs the drag from one global TDragRun, so only one drag exists at a time. StartDrag fills the
 * record and captures the mouse on the source's window. DragHandleMouse then passes each move to
 * DragTo, which finds the target, sends leave, enter and move, and sets the cursor. A button
 * release, Esc or a lost capture ends the drag through EndDragState. A drag not started as
 * immediate stays pending, and sends nothing to targets, until the cursor moves past the
 * threshold.
 */
#include "gui/Drag.h"

#include "gui/Screen.h"
#include "gui/WinControl.h"

#include <cstdlib>
#include <memory>

namespace {

struct TDragRun {
    TControl* source = nullptr;
    TDragObject* object = nullptr;
    // Filled only when the source's DoStartDrag supplies no object; object then points into it.
    std::unique_ptr<TDragObject> ownedObject;
    bool pending = false;
    POINT start{0, 0};
    POINT pos{0, 0};
    int threshold = 5;
    TControl* target = nullptr;
    bool accepted = false;
    // Set while this code releases the capture itself, so the WM_CAPTURECHANGED that follows does
    // not end the drag a second time.
    bool releasingCapture = false;
};

TDragRun drag;

LRESULT SendDrag(TControl* target, TDragMessage message, POINT pos) {
    TDragRec rec{pos, drag.object, target};
    return target->Perform(CM_DRAG, static_cast<WPARAM>(message), reinterpret_cast<LPARAM>(&rec));
}

void ShowDragCursor() {
    POINT p = drag.target ? drag.target->ScreenToClient(drag.pos) : drag.pos;
    TCursor cursor = drag.object->GetDragCursor(drag.accepted, p.x, p.y);
    ::SetCursor(Screen.Cursors(cursor));
}

void DragTo(POINT pos) {
    drag.pos = pos;
    TControl* target = FindDragTarget(pos);
    // The old target hears leave before the new one hears enter; acceptance resets, so a target
    // that does not answer shows the no-drop cursor.
    if (target != drag.target) {
        if (drag.target) SendDrag(drag.target, TDragMessage::dmDragLeave, pos);
        drag.target = target;
        drag.accepted = false;
        if (target) drag.accepted = SendDrag(target, TDragMessage::dmDragEnter, pos) != 0;
    }
    // Move follows even right after enter, and its answer replaces the enter answer.
    if (drag.target) drag.accepted = SendDrag(drag.target, TDragMessage::dmDragMove, pos) != 0;
    ShowDragCursor();
}

void ReleaseDragCapture() {
    drag.releasingCapture = true;
    ReleaseCapture();
    drag.releasingCapture = false;
}

void EndDragState(bool drop) {
    TControl* source = drag.source;
    TControl* target = drag.target;
    POINT pos = drag.pos;
    bool wasPending = drag.pending;
    bool dropped = false;
    // Only an accepted target gets the drop; any other target hears leave, then cancel, and
    // OnEndDrag is given no target.
    if (target && !wasPending) {
        if (drop && drag.accepted) {
            SendDrag(target, TDragMessage::dmDragDrop, pos);
            dropped = true;
        } else {
            SendDrag(target, TDragMessage::dmDragLeave, pos);
            SendDrag(target, TDragMessage::dmDragCancel, pos);
        }
    }
    // The drag object outlives the end event and is freed after it.
    std::unique_ptr<TDragObject> owned = std::move(drag.ownedObject);
    // The record is reset before DoEndDrag, so the source's end handler sees no drag running and
    // may start another.
    drag = TDragRun{};
    ::SetCursor(Screen.Cursors(crDefault));
    POINT p = source->ScreenToClient(pos);
    source->DoEndDrag(dropped ? target : nullptr, p.x, p.y);
}

} // namespace

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) {
    return Accepted ? crDrag : crNoDrop;
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int, int) {
    return Accepted ? control_->DragCursor() : crNoDrop;
}

// Needs a windowed source, because the capture takes its handle; a start while a drag runs is
// ignored, and a negative threshold takes the mouse's setting.
void StartDrag(TControl* source, bool immediate, int threshold) {
    if (drag.source) return;
    auto* window = dynamic_cast<TWinControl*>(source);
    if (!window) return;
    drag.source = source;
    drag.threshold = threshold < 0 ? Mouse.DragThreshold() : threshold;
    GetCursorPos(&drag.start);
    drag.pos = drag.start;
    TDragObject* object = nullptr;
    source->DoStartDrag(object);
    if (!object) {
        drag.ownedObject = std::make_unique<TDragControlObject>(source);
        object = drag.ownedObject.get();
    }
    drag.object = object;
    drag.pending = !immediate;
    SetCapture(window->Handle());
    if (immediate) DragTo(drag.start);
}

void FinishDrag(bool drop) {
    if (!drag.source) return;
    ReleaseDragCapture();
    EndDragState(drop);
}

void CancelDrag() {
    FinishDrag(false);
}

// Sends no leave, cancel or end event; when the source goes away, the capture is released and the
// whole run is dropped.
void CancelDragOf(TControl* control) {
    if (!drag.source) return;
    if (drag.target == control) {
        drag.target = nullptr;
        drag.accepted = false;
    }
    if (drag.source == control) {
        ReleaseDragCapture();
        drag = TDragRun{};
    }
}

TControl* DragSourceControl() {
    return drag.source;
}
TDragObject* DragObject() {
    return drag.object;
}

TControl* FindDragTarget(POINT screenPos) {
    HWND window = WindowFromPoint(screenPos);
    while (window) {
        if (TWinControl* control = TWinControl::FromHandle(window)) {
            TDragRec rec{screenPos, drag.object, nullptr};
            LRESULT found =
                control->Perform(CM_DRAG, static_cast<WPARAM>(TDragMessage::dmFindTarget),
                                 reinterpret_cast<LPARAM>(&rec));
            // The windowed control may name another control through dmFindTarget; a zero answer
            // makes the windowed control itself the target.
            return found ? reinterpret_cast<TControl*>(found) : control;
        }
        window = GetParent(window);
    }
    return nullptr;
}

bool DragHandleMouse(TControl* control, TMessage& message) {
    if (!drag.source || control != drag.source) return false;
    switch (message.Msg) {
    case WM_MOUSEMOVE: {
        POINT pos;
        GetCursorPos(&pos);
        if (drag.pending) {
            // Both axes must stay under the threshold for the drag to stay pending; with threshold
            // 5, a move of 3 right and 6 down starts the drag.
            if (std::abs(pos.x - drag.start.x) < drag.threshold &&
                std::abs(pos.y - drag.start.y) < drag.threshold)
                return false;
            drag.pending = false;
        }
        DragTo(pos);
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        bool pending = drag.pending;
        FinishDrag(true);
        // A press released without moving is still a click of the source.
        return !pending;
    }
    case WM_SETCURSOR:
        if (drag.pending) return false;
        ShowDragCursor();
        // TRUE tells the system the cursor is already set, so the class cursor does not overwrite
        // the drag cursor.
        message.Result = TRUE;
        return true;
    case WM_CAPTURECHANGED:
        // Taking the capture that the window itself already holds (a list box captures on
        // its press) also reports a change, to the same window.
        if (reinterpret_cast<HWND>(message.LParam) == static_cast<TWinControl*>(control)->Handle())
            return false;
        // A capture taken by another window cancels the drag; the flag keeps a capture change
        // during the end events from ending it twice, and the reset clears the flag.
        if (!drag.releasingCapture) {
            drag.releasingCapture = true;
            EndDragState(false);
        }
        return false;
    default:
        return false;
    }
}

bool DragHandleKey(WORD key) {
    if (!drag.source || key != VK_ESCAPE) return false;
    CancelDrag();
    return true;
}
