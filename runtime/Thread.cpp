#include "runtime/Thread.h"

#include "runtime/Exception.h"
#include "runtime/MessageWindow.h"
#include "runtime/OSError.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <process.h>

namespace {

// Static initialisation runs on the thread that starts the process.
const DWORD MainThread = GetCurrentThreadId();

constexpr UINT WM_SYNCHRONIZE = WM_USER + 1;

struct TSyncRequest {
    const std::function<void()>* method;
    std::exception_ptr error;
    bool done = false;
};

// The calls waiting for the main thread. A worker queues one, wakes the main thread by a
// message to the window (its message loop) and by the signal (its WaitFor), and sleeps
// until the main thread has run it.
struct TSyncQueue {
    std::mutex lock;
    std::condition_variable doneSignal;
    std::deque<TSyncRequest*> waiting;
    THandle signal{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    std::unique_ptr<TMessageWindow> window;
};

TSyncQueue& Queue() {
    static TSyncQueue queue;
    return queue;
}

// The window must belong to the main thread, so it is made there, when the first thread
// object is made.
void EnsureSyncWindow() {
    TSyncQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    if (queue.window || GetCurrentThreadId() != MainThread) return;
    queue.window = std::make_unique<TMessageWindow>([](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message != WM_SYNCHRONIZE) return false;
        CheckSynchronize();
        return true;
    });
}

int SystemPriority(TThreadPriority priority) {
    switch (priority) {
    case TThreadPriority::tpIdle:
        return THREAD_PRIORITY_IDLE;
    case TThreadPriority::tpLowest:
        return THREAD_PRIORITY_LOWEST;
    case TThreadPriority::tpLower:
        return THREAD_PRIORITY_BELOW_NORMAL;
    case TThreadPriority::tpNormal:
        return THREAD_PRIORITY_NORMAL;
    case TThreadPriority::tpHigher:
        return THREAD_PRIORITY_ABOVE_NORMAL;
    case TThreadPriority::tpHighest:
        return THREAD_PRIORITY_HIGHEST;
    case TThreadPriority::tpTimeCritical:
        return THREAD_PRIORITY_TIME_CRITICAL;
    }
    return THREAD_PRIORITY_NORMAL;
}

} // namespace

DWORD MainThreadID() {
    return MainThread;
}

bool CheckSynchronize() {
    if (GetCurrentThreadId() != MainThread) return false;
    TSyncQueue& queue = Queue();
    bool ran = false;
    for (;;) {
        TSyncRequest* request = nullptr;
        {
            std::lock_guard guard(queue.lock);
            if (queue.waiting.empty()) break;
            request = queue.waiting.front();
            queue.waiting.pop_front();
        }
        try {
            (*request->method)();
        } catch (...) {
            request->error = std::current_exception();
        }
        {
            std::lock_guard guard(queue.lock);
            request->done = true;
        }
        // The request lives on the worker's stack: it may be gone once the lock is free.
        queue.doneSignal.notify_all();
        ran = true;
    }
    return ran;
}

void TThread::Synchronize(const std::function<void()>& method) {
    if (GetCurrentThreadId() == MainThread) {
        method();
        return;
    }
    TSyncQueue& queue = Queue();
    TSyncRequest request{&method, nullptr, false};
    HWND window = nullptr;
    {
        std::lock_guard guard(queue.lock);
        if (!queue.window)
            throw Exception("Synchronize: no thread object was made on the main thread");
        window = queue.window->Handle();
        queue.waiting.push_back(&request);
    }
    SetEvent(queue.signal.Get());
    PostMessageA(window, WM_SYNCHRONIZE, 0, 0);
    {
        std::unique_lock guard(queue.lock);
        queue.doneSignal.wait(guard, [&] { return request.done; });
    }
    if (request.error) std::rethrow_exception(request.error);
}

TThread::TThread() {
    EnsureSyncWindow();
}

TThread::~TThread() {
    // A thread that frees itself runs this on its own thread, after it finished.
    if (handle_ && GetCurrentThreadId() != threadId_) {
        Terminate();
        WaitFor();
    }
}

void TThread::Start() {
    if (handle_) throw Exception("Cannot call Start on a running or terminated thread");
    unsigned id = 0;
    handle_.Reset(reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id)));
    if (!handle_) RaiseLastOSError();
    threadId_ = id;
    if (priority_ != TThreadPriority::tpNormal)
        SetThreadPriority(handle_.Get(), SystemPriority(priority_));
    // From here on a thread that frees itself may already be gone.
    ResumeThread(handle_.Get());
}

void TThread::SetPriority(TThreadPriority value) {
    priority_ = value;
    if (handle_) SetThreadPriority(handle_.Get(), SystemPriority(value));
}

uint32_t TThread::WaitFor() {
    if (!handle_) return returnValue_;
    if (GetCurrentThreadId() == threadId_) throw Exception("A thread cannot wait for itself");
    if (GetCurrentThreadId() == MainThread) {
        const HANDLE handles[] = {handle_.Get(), Queue().signal.Get()};
        for (;;) {
            const DWORD woken =
                MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
            if (woken == WAIT_OBJECT_0) break;
            if (woken == WAIT_OBJECT_0 + 1) {
                CheckSynchronize();
            } else if (woken == WAIT_OBJECT_0 + 2) {
                // Peeking delivers the messages other threads send (SendMessage) to us.
                MSG message;
                PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
            } else {
                RaiseLastOSError();
            }
        }
    } else {
        WaitForSingleObject(handle_.Get(), INFINITE);
    }
    DWORD exitCode = 0;
    GetExitCodeThread(handle_.Get(), &exitCode);
    return exitCode;
}

unsigned __stdcall TThread::ThreadProc(void* parameter) {
    auto* self = static_cast<TThread*>(parameter);
    Guarded("procedure TThread.Execute", [self] {
        if (!self->Terminated()) self->Execute();
    });
    const bool freeThread = self->freeOnTerminate_;
    const uint32_t result = self->returnValue_;
    self->finished_ = true;
    if (self->OnTerminate) {
        const TThreadEvent handler = self->OnTerminate;
        Guarded("procedure TThread.DoTerminate", [&] { Synchronize([&] { handler(self); }); });
    }
    if (freeThread) delete self;
    return result;
}
