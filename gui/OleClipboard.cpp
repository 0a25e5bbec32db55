/*
 * Thin wrappers over OLE's clipboard calls: a failed read gives an empty pointer, and clearing
 * acts only while our object is still on the clipboard.
 */
#include "gui/OleClipboard.h"

HRESULT SetOleClipboard(IDataObject* data) {
    return OleSetClipboard(data);
}

TComPtr<IDataObject> GetOleClipboard() {
    TComPtr<IDataObject> data;
    // Reset so that any failure hands back an empty pointer, whatever the call left behind.
    if (FAILED(OleGetClipboard(data.Receive()))) data.Reset();
    return data;
}

HRESULT FlushOleClipboard() {
    return OleFlushClipboard();
}

bool OleClipboardHolds(IDataObject* data) {
    return data && OleIsCurrentClipboard(data) == S_OK;
}

void ClearOleClipboard(IDataObject* data) {
    if (OleClipboardHolds(data)) OleSetClipboard(nullptr);
}
