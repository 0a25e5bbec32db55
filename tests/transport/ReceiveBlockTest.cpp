// The block receives read into: a thread's receives share one that stays, so that ending
// connections leave no freed blocks for the heap to keep; a nested receive has its own.
#include "transport/ReceiveBlock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>

namespace {

constexpr size_t Block = 512 * 1024;

TEST(ReceiveBlock, ReceivesOneAfterAnotherShareOneBlock) {
    const char* first = nullptr;
    {
        const TReceiveBlock block(Block);
        first = block.Data();
        std::memset(block.Data(), 'x', Block);
    }
    for (const size_t size : {Block, Block / 2, size_t(1)}) {
        const TReceiveBlock block(size);
        EXPECT_EQ(block.Data(), first) << size;
    }
}

TEST(ReceiveBlock, NestedReceiveHasABlockOfItsOwn) {
    const TReceiveBlock outer(Block);
    const TReceiveBlock inner(Block);
    EXPECT_NE(outer.Data(), inner.Data());
    std::memset(inner.Data(), 'y', Block);
}

TEST(ReceiveBlock, LargerReceiveGetsALargerBlock) {
    { const TReceiveBlock small(16); }
    const TReceiveBlock large(2 * Block);
    std::memset(large.Data(), 'z', 2 * Block);
}

TEST(ReceiveBlock, EachThreadHasItsOwn) {
    const TReceiveBlock mine(Block);
    const char* theirs = nullptr;
    std::thread([&] {
        const TReceiveBlock block(Block);
        theirs = block.Data();
        std::memset(block.Data(), 'w', Block);
    }).join();
    EXPECT_NE(theirs, mine.Data());
}

} // namespace
