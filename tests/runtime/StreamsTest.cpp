/*
 * Checks the in-memory stream. Writes, reads and seeks all move one position, and a write past the
 * end grows the data with zero bytes. SetSize trims or pads the data. CopyFrom, LoadFromStream and
 * SaveToStream move bytes between two streams. Whole-buffer reads and bad positions or sizes must
 * throw, while Read reports a short count.
 */
#include "runtime/Streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sizes the string from Size, rewinds to 0 and reads it all; ReadBuffer throws on a short read, so
// a size mismatch fails the test.
std::string ReadAll(TStream& stream) {
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

TEST(StreamsTest, MemoryStreamWritesReadsAndSeeks) {
    TMemoryStream stream;
    stream.WriteBuffer("hello world", 11);
    EXPECT_EQ(stream.Position(), 11);
    EXPECT_EQ(stream.Size(), 11);
    // Seeking -5 from the end of 11 bytes lands at 6, the start of "world".
    EXPECT_EQ(stream.Seek(-5, TSeekOrigin::soEnd), 6);
    char word[5];
    stream.ReadBuffer(word, 5);
    EXPECT_EQ(std::string(word, 5), "world");
    EXPECT_EQ(stream.Read(word, 5), 0) << "at the end";
    // Position is still 11 after the empty Read, so -11 goes back to 0 and the write overwrites
    // the first byte.
    stream.Seek(-11, TSeekOrigin::soCurrent);
    stream.WriteBuffer("J", 1);
    EXPECT_EQ(stream.DataString(), "Jello world");
}

TEST(StreamsTest, WritingPastTheEndFillsTheGapWithZeros) {
    TMemoryStream stream;
    stream.WriteBuffer("ab", 2);
    stream.SetPosition(5);
    EXPECT_EQ(stream.Size(), 2) << "a seek alone does not grow it";
    stream.WriteBuffer("z", 1);
    EXPECT_EQ(stream.DataString(), std::string("ab\0\0\0z", 6));
}

TEST(StreamsTest, ShortReadsAndBadSeeksThrow) {
    TMemoryStream stream;
    stream.WriteBuffer("abc", 3);
    stream.SetPosition(1);
    char buffer[4];
    EXPECT_THROW(stream.ReadBuffer(buffer, 4), EReadError);
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
    EXPECT_THROW(stream.SetSize(-1), EStreamError);
}

TEST(StreamsTest, SetSizeCutsAndMovesAPositionBeyondIt) {
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    stream.SetSize(3);
    // Position was 6 after the write, beyond the new size 3, so it is pulled back to 3.
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(stream.DataString(), "abc");
    stream.SetSize(4);
    EXPECT_EQ(stream.DataString(), std::string("abc\0", 4));
}

TEST(StreamsTest, CopyFromCopiesACountOrTheWholeSource) {
    TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    source.SetPosition(2);

    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 3), 3);
    EXPECT_EQ(part.DataString(), "234");
    // A counted copy reads from the source's current position, 2, and leaves it at 5.
    EXPECT_EQ(source.Position(), 5);

    TMemoryStream whole;
    EXPECT_EQ(whole.CopyFrom(source, 0), 10) << "0 means all of it, from its start";
    EXPECT_EQ(whole.DataString(), "0123456789");

    source.SetPosition(8);
    TMemoryStream tooMuch;
    EXPECT_THROW(tooMuch.CopyFrom(source, 5), EReadError);
}

TEST(StreamsTest, CopyFromMovesMoreThanOneBlock) {
    TMemoryStream source;
    // Each byte is i*7 cut to a char, so it depends on its offset and a block copied to the wrong
    // place would differ.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    source.WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
    TMemoryStream target;
    target.CopyFrom(source, 0);
    EXPECT_EQ(ReadAll(target), big);
}

TEST(StreamsTest, LoadFromAndSaveToStream) {
    TMemoryStream source;
    source.WriteBuffer("content", 7);
    TMemoryStream loaded;
    loaded.WriteBuffer("old old old", 11);
    loaded.LoadFromStream(source);
    EXPECT_EQ(loaded.DataString(), "content");
    EXPECT_EQ(loaded.Position(), 0);

    TMemoryStream saved;
    saved.WriteBuffer(">", 1);
    loaded.SaveToStream(saved);
    EXPECT_EQ(saved.DataString(), ">content");
    loaded.Clear();
    EXPECT_EQ(loaded.Size(), 0);
}

} // namespace
