/*
 * Keeps a per-thread list of queued work. RunIdleWork takes the whole list and runs each item
 * through Guarded.
 */
#include "runtime/IdleWork.h"

#include "runtime/Exception.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>>& Queued() {
    thread_local std::vector<std::function<void()>> queued;
    return queued;
}

} // namespace

void RunWhenIdle(std::function<void()> work) {
    Queued().push_back(std::move(work));
}

bool RunIdleWork() {
    if (Queued().empty()) return false;
    std::vector<std::function<void()>> batch;
    // The list is emptied before any item runs, so work queued by an item goes into a fresh list
    // and waits for the next call.
    batch.swap(Queued());
    for (const auto& work : batch)
        Guarded("procedure RunIdleWork", work);
    return true;
}
