#include "gui/OleSession.h"

#include "gui/OleApi.h"
#include "runtime/OSError.h"

TOleSession::TOleSession() {
    const HRESULT result = OleInitialize(nullptr);
    // S_FALSE: already initialised on this thread, which still needs its OleUninitialize.
    if (FAILED(result)) RaiseOSError(static_cast<DWORD>(result));
}

TOleSession::~TOleSession() {
    OleUninitialize();
}
