#pragma once
// The class library's own in-process drag protocol (not OLE). A control starts a drag with
// BeginDrag; while it runs, the mouse is captured by the source's window, every move finds
// the control under the cursor (CM_DRAG dmFindTarget) and asks it whether it accepts
// (dmDragEnter / dmDragMove / dmDragLeave); the release drops (dmDragDrop) or, when nothing
// accepts, cancels; Esc cancels. The source hears OnEndDrag in every case. One drag at a time,
// main thread only.
#include "gui/Control.h"

class TDragObject {
  public:
    virtual ~TDragObject() = default;
    // The component the target's events get as Source.
    virtual TComponent* SourceComponent() = 0;
    virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
};

// The usual drag object: a control drags itself.
class TDragControlObject : public TDragObject {
  public:
    explicit TDragControlObject(TControl* control) : control_(control) {}
    TComponent* SourceComponent() override { return control_; }
    TControl* Control() const { return control_; }
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;

  private:
    TControl* control_; // not owned
};

// Used by TControl::BeginDrag / EndDrag / Dragging.
void StartDrag(TControl* source, bool immediate, int threshold);
void FinishDrag(bool drop);
void CancelDrag();
// Ends a drag whose source or target is going away, without events to it.
void CancelDragOf(TControl* control);
TControl* DragSourceControl();
// The drag in progress, or nullptr.
TDragObject* DragObject();
// The control a drag at this screen point goes to (the find-target step), or nullptr.
TControl* FindDragTarget(POINT screenPos);

// Called by the source window's procedure while it holds the drag capture: true when the
// message was taken by the drag.
bool DragHandleMouse(TControl* control, TMessage& message);
// Called from the key path of a key press: Esc cancels a running drag.
bool DragHandleKey(WORD key);
