#pragma once
// What the tree's node model asks of its window. The windowed control implements it and
// hands itself to the tree (TBaseVirtualTree::AttachWindow); until then the tree has no
// window and every drawing or window side effect waits. GUI thread only.
#include "vtree/VTTypes.h"

class TVTWindow {
  public:
    virtual ~TVTWindow() = default;
    virtual bool HandleAllocated() const = 0;
    virtual bool Visible() const = 0;
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;

    virtual void Invalidate() = 0;
    virtual void InvalidateRect(const TVTRect& R, bool Erase) = 0;
    virtual void UpdateWindow() = 0;
    virtual void InvalidateHeader() = 0;
    // The header's band in window coordinates (empty while hidden), and a redraw of part of
    // it (R in window coordinates).
    virtual TVTRect HeaderArea() { return {}; }
    virtual void InvalidateHeaderArea(const TVTRect&) { InvalidateHeader(); }
    // The header's height or visibility changed: the non-client frame is computed again.
    virtual void RecalculateHeader() { InvalidateHeader(); }
    // Scroll bars from the tree's ranges and offsets: both, or one.
    virtual void UpdateScrollBars(bool DoRepaint) = 0;
    virtual void UpdateScrollBar(bool Horizontal, bool DoRepaint) = 0;
    // Moves the window's pixels after the offsets changed by (DeltaX, DeltaY), only within
    // ClipRect (client coordinates) when one is given.
    virtual void ScrollContent(int32_t DeltaX, int32_t DeltaY, const TVTRect* ClipRect) = 0;
    // Hot tracking again at the mouse when it rests in the client area: another row may lie
    // under it after a scroll.
    virtual void HotTrackAtCursor() = 0;
    // Whether the horizontal bar shows now, and the height it takes from the client area.
    virtual bool HorizontalScrollBarShown() const = 0;
    virtual int32_t HorizontalScrollBarHeight() const = 0;
    // WM_SETREDRAW.
    virtual void SetRedraw(bool On) = 0;
    virtual void RecreateWindow() = 0;
    // Sends WM_THEMECHANGED so the tree re-reads its theme handles.
    virtual void ThemeChanged() = 0;
    // RegisterDragDrop / RevokeDragDrop with the tree's drag manager.
    virtual void SetOLEDropTarget(bool Registered) = 0;
    // Rebuilds the expand button bitmaps and/or the line brush.
    virtual void PrepareBitmaps(bool Buttons, bool Lines) = 0;
    virtual void StartTimer(int Id, uint32_t Milliseconds) = 0;
    virtual void StopTimer(int Id) = 0;
    // Empties the OLE clipboard when it holds this tree's cut or copied nodes.
    virtual void FlushClipboard() = 0;
    // Takes the focus when the control can, then posts the message that releases the edit
    // link (WM_APP + 31) once the in-place editor is gone.
    virtual void FinishCancelledEdit() = 0;
    // Hides the application's hint (an animation moves what it covers).
    virtual void CancelHint() = 0;
    // One step of an expand or collapse animation: the client area from Top down moves by
    // DeltaY (down when positive); the strip it uncovers takes each column's colour.
    virtual void ScrollToggleArea(int32_t Top, int32_t DeltaY) = 0;
    // One step of an animated column resize: the header and the client area right of client
    // x Left move sideways by DeltaX; the client strip it uncovers takes the tree's colour.
    virtual void ScrollColumnArea(int32_t Left, int32_t DeltaX) = 0;
};
