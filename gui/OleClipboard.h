#pragma once
// The OLE clipboard. A data object set on it stays ours and renders its formats only when
// a program asks (so this thread must keep handling messages) until it is replaced or
// flushed; flushing puts every offered format on the clipboard and lets the object go, so the
// data outlives the program. Main thread, inside an OLE session.
#include "gui/ComObject.h"

// S_OK, or CLIPBRD_E_CANT_OPEN and the like while another program holds the clipboard.
HRESULT SetOleClipboard(IDataObject* data);
// What the clipboard holds now, from any program; empty when it cannot be read.
TComPtr<IDataObject> GetOleClipboard();
HRESULT FlushOleClipboard();
// Whether data is the object on the clipboard now.
bool OleClipboardHolds(IDataObject* data);
// Takes our object off the clipboard when it is still there.
void ClearOleClipboard(IDataObject* data);
