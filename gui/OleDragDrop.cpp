/*
 * Thin wrappers over OLE's drop-target registration and DoDragDrop, plus the standard answers a
 * drop source gives.
 */
#include "gui/OleDragDrop.h"

HRESULT RegisterDropTarget(HWND window, IDropTarget* target) {
    return RegisterDragDrop(window, target);
}

HRESULT RevokeDropTarget(HWND window) {
    return RevokeDragDrop(window);
}

HRESULT DoOleDrag(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD& effect) {
    // Preset so that effect holds DROPEFFECT_NONE if the call does not write it.
    effect = DROPEFFECT_NONE;
    return DoDragDrop(data, source, allowedEffects, &effect);
}

HRESULT TDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    return StandardQueryContinueDrag(escapePressed, keyState);
}

HRESULT StandardQueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    const DWORD buttons = keyState & (MK_LBUTTON | MK_RBUTTON);
    // Example: left and right both down cancels; only the left down returns S_OK and the drag goes
    // on; neither down drops.
    if (escapePressed || buttons == (MK_LBUTTON | MK_RBUTTON)) return DRAGDROP_S_CANCEL;
    return buttons ? S_OK : DRAGDROP_S_DROP;
}

HRESULT TDropSource::GiveFeedback(DWORD) {
    return DRAGDROP_S_USEDEFAULTCURSORS;
}
