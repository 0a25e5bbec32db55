/*
 * Wraps the Win32 critical section and event calls. The critical section lives inside its object
 * for that object's whole life, while THandle holds the event. Only creating the event reports
 * failure, by RaiseLastOSError.
 */
#include "runtime/Sync.h"

#include "runtime/OSError.h"

TCriticalSection::TCriticalSection() {
    InitializeCriticalSection(&section_);
}

TCriticalSection::~TCriticalSection() {
    DeleteCriticalSection(&section_);
}

void TCriticalSection::Enter() {
    EnterCriticalSection(&section_);
}

void TCriticalSection::Leave() {
    LeaveCriticalSection(&section_);
}

bool TCriticalSection::TryEnter() {
    return TryEnterCriticalSection(&section_) != 0;
}

TEvent::TEvent(bool manualReset, bool initialState)
    : handle_(CreateEventA(nullptr, manualReset, initialState, nullptr)) {
    if (!handle_) RaiseLastOSError();
}

void TEvent::SetEvent() {
    ::SetEvent(handle_.Get());
}

void TEvent::ResetEvent() {
    ::ResetEvent(handle_.Get());
}

// Any other result, such as WAIT_FAILED, maps to wrError.
TWaitResult TEvent::WaitFor(uint32_t timeout) {
    switch (WaitForSingleObject(handle_.Get(), timeout)) {
    case WAIT_OBJECT_0:
        return TWaitResult::wrSignaled;
    case WAIT_TIMEOUT:
        return TWaitResult::wrTimeout;
    case WAIT_ABANDONED:
        return TWaitResult::wrAbandoned;
    default:
        return TWaitResult::wrError;
    }
}
