#pragma once
// OLE drag and drop: a window registered as a drop target hears drags from any program; a
// drag this program starts runs OLE's modal loop until the drop or the cancel. Main thread,
// inside an OLE session; the target's methods arrive on the thread that registered it.
#include "gui/ComObject.h"

// The window must exist; it holds a reference to target until revoked (or destroyed).
HRESULT RegisterDropTarget(HWND window, IDropTarget* target);
HRESULT RevokeDropTarget(HWND window);

// Runs the drag: DRAGDROP_S_DROP with the effect the target performed, DRAGDROP_S_CANCEL,
// or an error. The mouse button must be down when it starts.
HRESULT DoOleDrag(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD& effect);

// The usual answer of a drop source's QueryContinueDrag: Esc, or the left and right buttons
// held together, cancels; releasing the button(s) drops.
HRESULT StandardQueryContinueDrag(BOOL escapePressed, DWORD keyState);

// The usual drop source: Esc, or the left and right buttons held together, cancels;
// releasing the button(s) drops; the system's cursors show the effect.
class TDropSource : public TComObject<IDropSource> {
  public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;
};
