// Closing a socket handle whose close would block: the same handle is closed again after the
// wait, never another one.
#include "transport/SocketClose.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SocketCloseTest, AWouldBlockCloseIsRetriedOnTheSameHandle) {
    struct Row {
        const char* name;
        std::vector<int> results; // what each try of close returns
        int expected;
        int waits;
    };
    const Row rows[] = {
        {"closed at once", {0}, 0, 0},
        {"would block twice, then closed", {SocketCloseWouldBlock, SocketCloseWouldBlock, 0}, 0, 2},
        {"would block, then another error", {SocketCloseWouldBlock, 10038}, 10038, 1},
        {"another error at once", {10093}, 10093, 0},
    };
    for (const Row& row : rows) {
        std::vector<uintptr_t> closed;
        int waits = 0;
        const int error = CloseSocketHandle(
            uintptr_t{412},
            [&](uintptr_t handle) {
                closed.push_back(handle);
                return row.results[closed.size() - 1];
            },
            [&] { ++waits; });
        EXPECT_EQ(error, row.expected) << row.name;
        EXPECT_EQ(waits, row.waits) << row.name;
        EXPECT_EQ(closed, std::vector<uintptr_t>(row.results.size(), 412)) << row.name;
    }
}

} // namespace
