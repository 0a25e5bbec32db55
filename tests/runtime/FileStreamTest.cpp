/*
 * Tests TFileStream against real files in temporary folders. It covers creating, reopening and
 * reading, writes that fail on a full disk, share modes, resizing, copying to and from a
 * TMemoryStream, and offsets past 4 GiB. Each test works in its own TTempFolder, and a stream is
 * closed by leaving its scope before the same file is opened again.
 */
#include "runtime/FileStream.h"

#include "runtime/Files.h"
#include "runtime/OSError.h"
#include "tests/runtime/TempFolder.h"
#include "tests/support/FullStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// fmCreate creates the file or truncates an existing one; the stream closes on return, so the file
// can be opened again at once.
void WriteText(const std::string& name, const std::string& text) {
    TFileStream file(name, fmCreate);
    file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

TEST(FileStreamTest, CreateWriteReopenAndRead) {
    TTempFolder temp("fs-basic");
    const std::string name = temp / "data.bin";
    WriteText(name, "first version that is long");
    WriteText(name, "second");
    EXPECT_EQ(FileSize(name), 6) << "fmCreate replaces the old file";

    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(file.Size(), 6);
    char buffer[6];
    file.ReadBuffer(buffer, 6);
    EXPECT_EQ(std::string(buffer, 6), "second");
    // At the end, Read returns 0 rather than throwing. ReadBuffer throws EReadError when fewer
    // bytes are left than asked for: here 2 remain from position 4, and 3 are wanted.
    EXPECT_EQ(file.Read(buffer, 6), 0);
    file.SetPosition(4);
    EXPECT_THROW(file.ReadBuffer(buffer, 3), EReadError);
    EXPECT_EQ(file.FileName(), name);
}

TEST(FileStreamTest, AWriteToAFullDiskSaysWhyInTheSystemsWords) {
    // The test expects every write to FullDiskFile to fail with ERROR_DISK_FULL: Write reports 0
    // bytes, and WriteFailure holds the system's message for that code. A good write leaves
    // WriteFailure empty.
    TFileStream full(FullDiskFile, fmOpenWrite | fmShareDenyNone);
    const char block[100] = {};
    EXPECT_EQ(full.Write(block, sizeof block), 0);
    EXPECT_EQ(full.WriteFailure(), SysErrorMessage(ERROR_DISK_FULL));
    EXPECT_FALSE(full.WriteFailure().empty());

    TTempFolder temp("fs-full");
    TFileStream file(temp / "data.bin", fmCreate);
    EXPECT_EQ(file.Write(block, sizeof block), 100);
    EXPECT_EQ(file.WriteFailure(), "");
}

TEST(FileStreamTest, OpenForWritingKeepsTheContent) {
    TTempFolder temp("fs-write");
    const std::string name = temp / "part.0";
    WriteText(name, "abcdef");
    {
        // Opening for read and write keeps the six bytes; the block closes the stream before the
        // check reopens the file.
        TFileStream file(name, fmOpenReadWrite | fmShareDenyWrite);
        file.Seek(0, TSeekOrigin::soEnd);
        file.WriteBuffer("gh", 2);
        file.SetPosition(1);
        file.WriteBuffer("B", 1);
    }
    TFileStream file(name, fmOpenRead);
    char buffer[8];
    file.ReadBuffer(buffer, 8);
    EXPECT_EQ(std::string(buffer, 8), "aBcdefgh");
}

TEST(FileStreamTest, MissingFileOrFolderRaisesWithTheName) {
    TTempFolder temp("fs-missing");
    try {
        TFileStream file(temp / "none.bin", fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find("none.bin"), std::string::npos) << e.Message();
    }
    // A missing folder makes creation fail with EFCreateError, not EFOpenError.
    EXPECT_THROW(TFileStream(temp / "no folder\\new.bin", fmCreate), EFCreateError);
}

TEST(FileStreamTest, ShareModes) {
    struct Case {
        const char* name;
        uint16_t first, second;
        bool secondOpens;
    } const cases[] = {
        {"deny write lets a reader in", fmOpenRead | fmShareDenyWrite,
         fmOpenRead | fmShareDenyWrite, true},
        {"deny write keeps a writer out", fmOpenRead | fmShareDenyWrite,
         fmOpenWrite | fmShareDenyNone, false},
        {"exclusive keeps a reader out", fmOpenReadWrite | fmShareExclusive,
         fmOpenRead | fmShareDenyNone, false},
        {"compat is exclusive", fmOpenRead, fmOpenRead | fmShareDenyNone, false},
        {"deny none lets a writer in", fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareDenyNone,
         true},
        {"deny read keeps a reader out", fmOpenWrite | fmShareDenyRead,
         fmOpenRead | fmShareDenyNone, false},
        {"a created file is exclusive", fmCreate, fmOpenRead | fmShareDenyNone, false},
        {"created with deny write lets a reader in", fmCreate | fmShareDenyWrite,
         fmOpenRead | fmShareDenyNone, true},
        {"a writer cannot deny writing to an existing writer", fmOpenWrite | fmShareDenyNone,
         fmOpenRead | fmShareDenyWrite, false},
    };
    TTempFolder temp("fs-share");
    const std::string name = temp / "shared.bin";
    // Each pass recreates the file while no stream is open, since first and second are destroyed
    // at the end of the previous pass; a second open that throws EFOpenError counts as refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(name, "x");
        TFileStream first(name, c.first);
        std::unique_ptr<TFileStream> second;
        try {
            second = std::make_unique<TFileStream>(name, c.second);
        } catch (const EFOpenError&) {
        }
        EXPECT_EQ(second != nullptr, c.secondOpens);
    }
}

TEST(FileStreamTest, SetSizeCutsAndGrows) {
    TTempFolder temp("fs-size");
    const std::string name = temp / "sized.bin";
    TFileStream file(name, fmCreate);
    file.WriteBuffer("0123456789", 10);
    // Cutting to 4 moves the position back to the new end; growing to 6 fills the added bytes with
    // zeros.
    file.SetSize(4);
    EXPECT_EQ(file.Size(), 4);
    EXPECT_EQ(file.Position(), 4);
    file.SetSize(6);
    EXPECT_EQ(file.Size(), 6);
    file.SetPosition(0);
    char buffer[6];
    file.ReadBuffer(buffer, 6);
    EXPECT_EQ(std::string(buffer, 6), std::string("0123\0\0", 6));
}

TEST(FileStreamTest, CopyFromAFileIntoMemoryAndBack) {
    TTempFolder temp("fs-copy");
    std::string content(150000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    WriteText(temp / "part.0", content);

    TMemoryStream memory;
    {
        TFileStream part(temp / "part.0", fmOpenRead | fmShareDenyWrite);
        // A count of 0 copies the whole source, all 150000 bytes. The later copy with
        // memory.Size() reads from the current position, which is why the position is reset first.
        EXPECT_EQ(memory.CopyFrom(part, 0), 150000);
    }
    TFileStream target(temp / "target.bin", fmCreate);
    target.WriteBuffer("<", 1);
    memory.SetPosition(0);
    target.CopyFrom(memory, memory.Size());
    EXPECT_EQ(target.Size(), 150001);
    EXPECT_EQ(memory.DataString(), content);
}

// Sizes and positions beyond 4 GiB must not wrap at 32 bits anywhere: seek, write, size,
// the file-system size and the listing.
TEST(FileStreamTest, PositionsAndSizesBeyondFourGiB) {
    TTempFolder temp("fs-big");
    const std::string name = temp / "big.bin";
    // 5 << 30 is 5 GiB, 5368709120, and adding 12345 gives 5368721465, beyond 32 bits. Seeking
    // there on an empty file and writing one byte grows the file to Offset + 1.
    constexpr int64_t Offset = (int64_t{5} << 30) + 12345;
    {
        TFileStream file(name, fmCreate);
        EXPECT_EQ(file.Seek(Offset, TSeekOrigin::soBeginning), Offset);
        file.WriteBuffer("!", 1);
        EXPECT_EQ(file.Position(), Offset + 1);
        EXPECT_EQ(file.Size(), Offset + 1);
    }
    EXPECT_EQ(FileSize(name), Offset + 1);
    TFileSearch search(name);
    ASSERT_TRUE(search.Found());
    EXPECT_EQ(search.Current().Size, Offset + 1);
    {
        TFileStream file(name, fmOpenRead);
        // Seeking -1 from the end lands on the last byte, the one written at Offset.
        EXPECT_EQ(file.Seek(-1, TSeekOrigin::soEnd), Offset);
        char byte = 0;
        file.ReadBuffer(&byte, 1);
        EXPECT_EQ(byte, '!');
    }
    EXPECT_TRUE(DeleteFile(name));
}

} // namespace
