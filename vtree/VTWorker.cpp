#include "vtree/VTWorker.h"

#include "vtree/VTErrors.h"
#include "vtree/VirtualTrees.h"

#include "runtime/StdThreadPriority.h"

#include <algorithm>
#include <memory>

namespace {
// Trees are made and destroyed on the GUI thread; the lock only keeps the pointer's
// publication well-defined for the worker.
std::mutex globalLock;
std::unique_ptr<TWorkerThread> worker;
int referenceCount = 0;
} // namespace

TWorkerThread::TWorkerThread() : thread_([this] { Execute(); }) {}

TWorkerThread::~TWorkerThread() {
    {
        std::lock_guard l(lock_);
        terminated_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TWorkerThread::AddTree(TBaseVirtualTree* Tree) {
    VT_ASSERT(Tree, "Tree must not be nil.");
    {
        std::lock_guard l(lock_);
        if (std::find(waiting_.begin(), waiting_.end(), Tree) != waiting_.end()) return;
        waiting_.push_back(Tree);
    }
    wake_.notify_one();
}

void TWorkerThread::RemoveTree(TBaseVirtualTree* Tree) {
    VT_ASSERT(Tree, "Tree must not be nil.");
    std::lock_guard l(lock_);
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), Tree), waiting_.end());
}

bool TWorkerThread::StopValidation(TBaseVirtualTree* Tree) {
    std::unique_lock l(lock_);
    auto it = std::find(waiting_.begin(), waiting_.end(), Tree);
    bool queued = it != waiting_.end();
    if (queued) waiting_.erase(it);
    if (current_ != Tree) return queued;
    // The caller is blocked until the worker leaves the tree: the worker must not wait behind
    // the process's busy threads meanwhile. Raised before the request, so a builder that sees
    // the request already runs raised.
    SetStdThreadPriority(thread_, true);
    Tree->stopValidation_.store(true, std::memory_order_relaxed);
    left_.wait(l, [&] { return current_ != Tree; });
    Tree->stopValidation_.store(false, std::memory_order_relaxed);
    SetStdThreadPriority(thread_, false);
    return true;
}

void TWorkerThread::Execute() {
    std::unique_lock l(lock_);
    for (;;) {
        // Every queued tree is served, not one per wake-up, so none waits for ever.
        wake_.wait(l, [&] { return terminated_ || !waiting_.empty(); });
        if (terminated_) return;
        // The tree becomes current under the lock, so a StopValidation that comes later
        // either finds it still queued or waits for the worker to leave it.
        current_ = waiting_.front();
        waiting_.pop_front();
        l.unlock();
        current_->DoValidateCache();
        l.lock();
        current_ = nullptr;
        left_.notify_all();
    }
}

void AcquireWorkerThread() {
    std::lock_guard l(globalLock);
    if (!worker) worker = std::make_unique<TWorkerThread>();
    ++referenceCount;
}

void ReleaseWorkerThread(TBaseVirtualTree* Tree) {
    std::unique_ptr<TWorkerThread> last;
    {
        std::lock_guard l(globalLock);
        if (!worker) return;
        worker->StopValidation(Tree);
        if (--referenceCount == 0) last = std::move(worker);
    }
}

TWorkerThread* WorkerThread() {
    std::lock_guard l(globalLock);
    return worker.get();
}
