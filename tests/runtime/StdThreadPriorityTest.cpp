// A standard thread's priority raised and set back, read from the system.
#include "runtime/StdThreadPriority.h"

#include "runtime/WinApi.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <condition_variable>
#include <mutex>

namespace {

// One step of the test: the flag passed to SetStdThreadPriority and the priority the system must
// then report; Name labels a failing check.
struct PriorityRow {
    const char* Name;
    bool Highest;
    int Expected;
};

const PriorityRow priorityRows[] = {
    {"RaisedToHighest", true, THREAD_PRIORITY_HIGHEST},
    {"BackToNormal", false, THREAD_PRIORITY_NORMAL},
};

TEST(StdThreadPriority, FollowsEachCall) {
    std::mutex lock;
    std::condition_variable ended;
    bool end = false;
    // The worker blocks on the condition variable until end is set, so it is still alive while its
    // priority is set and read.
    std::thread thread([&] {
        std::unique_lock l(lock);
        ended.wait(l, [&] { return end; });
    });
    const HANDLE handle = pthread_gethandle(thread.native_handle());
    for (const PriorityRow& row : priorityRows) {
        SetStdThreadPriority(thread, row.Highest);
        EXPECT_EQ(GetThreadPriority(handle), row.Expected) << row.Name;
    }
    {
        std::lock_guard l(lock);
        end = true;
    }
    ended.notify_one();
    thread.join();
}

} // namespace
