/*
 * Checks TGlobalMemoryStream as a read-only stream over a movable global block. The stream keeps
 * the block locked while it exists, reads and seeks within it, refuses writing and resizing with
 * EStreamError, and unlocks the block when destroyed. The block stays the caller's to free.
 */
#include "runtime/GlobalMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A block laid out as the tree's clipboard data: a 32-bit count, then the bytes.
HGLOBAL CountedBlock(const std::string& bytes) {
    // GlobalAlloc may hand back more than the 4 + size bytes asked for, hence the EXPECT_GE on
    // Size below.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + 4);
    auto* p = static_cast<char*>(GlobalLock(block));
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    memcpy(p, &count, 4);
    memcpy(p + 4, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

TEST(GlobalMemoryStreamTest, ReadsTheBlockAndSeeksInIt) {
    HGLOBAL block = CountedBlock("node chunks");
    {
        TGlobalMemoryStream stream(block);
        EXPECT_GE(stream.Size(), 15);
        uint32_t count = 0;
        stream.ReadBuffer(&count, 4);
        ASSERT_EQ(count, 11u);
        std::string text(count, '\0');
        stream.ReadBuffer(text.data(), count);
        EXPECT_EQ(text, "node chunks");
        // After the 4-byte count and the 11 text bytes, the position is 15; moving back 6 gives 9,
        // where "chunks" starts.
        EXPECT_EQ(stream.Seek(-6, TSeekOrigin::soCurrent), 9);
        char word[6];
        stream.ReadBuffer(word, 6);
        EXPECT_EQ(std::string(word, 6), "chunks");
        EXPECT_EQ(stream.Seek(0, TSeekOrigin::soEnd), stream.Size());
        EXPECT_EQ(stream.Read(word, 6), 0) << "nothing past the end";
        EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u) << "locked while read";
    }
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "unlocked when the stream goes";
    GlobalFree(block);
}

TEST(GlobalMemoryStreamTest, RefusesToWriteOrResize) {
    HGLOBAL block = CountedBlock("x");
    TGlobalMemoryStream stream(block);
    try {
        stream.WriteBuffer("y", 1);
        ADD_FAILURE() << "a write went through";
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Can't write to a read-only resource stream");
    }
    EXPECT_THROW(stream.SetSize(0), EStreamError);
    GlobalFree(block);
}

} // namespace
