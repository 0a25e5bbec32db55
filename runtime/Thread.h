#pragma once
// A worker thread: derive, override Execute and call Start (a derived constructor may call it
// last). Execute should return soon after Terminated() turns true. Synchronize runs a
// routine on the main thread (the one that started the process) and blocks until it ran:
// the main thread runs it from its message loop, or at once while it waits in WaitFor.
// OnTerminate fires on the main thread after Execute. An exception that leaves Execute or
// OnTerminate is reported and dropped.
//
// Ownership: with FreeOnTerminate the thread deletes itself when it ends (never touch it
// after Start). Otherwise the owner deletes it; the destructor terminates and waits, but a
// derived class whose Execute uses its own members must stop the thread (Terminate and
// WaitFor) before its members go, that is in its own destructor or before the delete.
// Never delete a thread inside its own OnTerminate: release it for later instead.
#include "runtime/Handle.h"
#include "runtime/WinApi.h"

#include <atomic>
#include <cstdint>
#include <functional>

enum class TThreadPriority {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

class TThread {
  public:
    using TThreadEvent = std::function<void(TThread* Sender)>;

    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute on a new thread; once only.
    void Start();
    void Resume() { Start(); }
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Waits for the end of the thread and returns its ReturnValue. On the main thread it
    // runs the Synchronize calls of any thread meanwhile, so a worker that synchronises
    // cannot dead-lock its waiting owner.
    uint32_t WaitFor();
    bool Finished() const { return finished_; }

    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
    TThreadPriority Priority() const { return priority_; }
    void SetPriority(TThreadPriority value);
    HANDLE Handle() const { return handle_.Get(); }
    DWORD ThreadID() const { return threadId_; }

    TThreadEvent OnTerminate; // after Execute, on the main thread

    // Runs method on the main thread and waits for it; an exception it throws is rethrown
    // here. Called on the main thread it runs method at once.
    static void Synchronize(const std::function<void()>& method);

  protected:
    virtual void Execute() = 0;
    void SetReturnValue(uint32_t value) { returnValue_ = value; }

  private:
    static unsigned __stdcall ThreadProc(void* parameter);

    THandle handle_;
    DWORD threadId_ = 0;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    bool freeOnTerminate_ = false;
    TThreadPriority priority_ = TThreadPriority::tpNormal;
    uint32_t returnValue_ = 0;
};

// The thread that started the process; Synchronize runs its calls there.
DWORD MainThreadID();

// Runs the Synchronize calls that wait for the main thread; true when it ran any. Only on
// the main thread; loops that block the main thread without pumping messages call it.
bool CheckSynchronize();
