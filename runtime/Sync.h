#pragma once
// Locks and signals shared between threads: a critical section and an event object.
// Neither is copyable; both may be used from any thread.
#include "runtime/Handle.h"
#include "runtime/WinApi.h"

#include <cstdint>

class TCriticalSection {
  public:
    TCriticalSection();
    ~TCriticalSection();
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    // Re-entrant on the owning thread; each Enter needs its Leave.
    void Enter();
    void Leave();
    bool TryEnter();
    void Acquire() { Enter(); }
    void Release() { Leave(); }
    // BasicLockable, so std::lock_guard and std::scoped_lock work with it.
    void lock() { Enter(); }
    void unlock() { Leave(); }

  private:
    CRITICAL_SECTION section_;
};

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// An unnamed event object: manual-reset stays signalled until ResetEvent; auto-reset lets
// one waiter through and resets itself. Throws EOSError when the system cannot make one.
class TEvent {
  public:
    TEvent(bool manualReset, bool initialState);

    void SetEvent();
    void ResetEvent();
    // Timeout in milliseconds; INFINITE waits for ever.
    TWaitResult WaitFor(uint32_t timeout = INFINITE);
    HANDLE Handle() const { return handle_.Get(); }

  private:
    THandle handle_;
};
