// The records' cache: its encoding, what it refuses, when a cached text may stand for its
// file, and a folder's records read through it as they would be from their files.
#include "shell/RecordCache.h"

#include "engine/FileStore.h"
#include "shell/StoredRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Write times here are counted in ticks of which 10,000,000 make one second, so 7 * Second is
// seven seconds.
constexpr uint64_t Second = 10'000'000;

// Little-endian bytes of Value, lowest first, keeping only Bytes of them: Number(5, 2) gives the
// two bytes 05 00, and Number(0x0102, 4) gives 02 01 00 00.
std::string Number(uint64_t Value, int Bytes) {
    std::string out;
    for (int i = 0; i < Bytes; ++i)
        out += static_cast<char>((Value >> (8 * i)) & 0xFF);
    return out;
}

// One entry laid out as the decoder is expected to read it: a 4-byte name length, the name, an
// 8-byte write time, a 4-byte text length, then the text. Entry("A.dat", 5, "text") is 4 + 5 + 8 +
// 4 + 4 = 25 bytes, and the test below shows that Signature followed by it is accepted.
std::string Entry(std::string_view Name, uint64_t Written, std::string_view Text) {
    return Number(Name.size(), 4) + std::string(Name) + Number(Written, 8) +
           Number(Text.size(), 4) + std::string(Text);
}

// Every hand-built cache starts with this line; the same line ending in "2" is refused.
const std::string Signature = "BDM record cache 1\n";

// The entries cover a zero time with an empty text, the largest time, and a text holding a NUL and
// a 0xFF byte, so the text must survive by its length alone.
TEST(RecordCache, WhatIsEncodedDecodesAsItWas) {
    const TRecordCache cache = {
        {"ABCD1234.dat", {7 * Second, "[Options]\r\nURL=http://127.0.0.1/a b?c&d\r\n"}},
        {"00000000.dat", {0, ""}},
        {"ZZZZZZZZ.dat", {~0ULL, std::string("a\0b\xff", 4)}},
    };
    const std::optional<TRecordCache> decoded = DecodeRecordCache(EncodeRecordCache(cache));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), cache.size());
    for (const auto& [name, cached] : cache) {
        ASSERT_TRUE(decoded->count(name)) << name;
        EXPECT_EQ(decoded->at(name).WriteTime, cached.WriteTime) << name;
        EXPECT_EQ(decoded->at(name).Text, cached.Text) << name;
    }
    // An empty cache still encodes to something that decodes, and it decodes to an empty map
    // rather than being refused.
    EXPECT_TRUE(DecodeRecordCache(EncodeRecordCache({}))->empty());
}

// Each input here must be refused as a whole: a cut inside any field, a byte left over, a text
// length of 0xFFFFFFFF reaching past the data, a 2000-byte name, an empty name and a name given
// twice.
TEST(RecordCache, AnythingButAWholeCacheIsRefused) {
    const std::string whole = Signature + Entry("A.dat", 5, "text");
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"nothing", ""},
        {"another signature", "BDM record cache 2\n" + Entry("A.dat", 5, "text")},
        {"cut in the signature", Signature.substr(0, 5)},
        {"cut in a name's length", Signature + Number(5, 2)},
        {"cut in a name", Signature + Number(5, 4) + "A.d"},
        {"cut in a write time", Signature + Number(5, 4) + "A.dat" + Number(5, 3)},
        {"cut in a text", whole.substr(0, whole.size() - 1)},
        {"a byte after the last entry", whole + "x"},
        {"a text longer than the rest",
         Signature + Number(5, 4) + "A.dat" + Number(5, 8) + Number(0xFFFFFFFF, 4) + "text"},
        {"a name longer than any", Signature + Entry(std::string(2000, 'n'), 5, "text")},
        {"an empty name", Signature + Entry("", 5, "text")},
        {"a name twice", whole + Entry("A.dat", 6, "other")},
    };
    for (const auto& [what, data] : refused)
        EXPECT_FALSE(DecodeRecordCache(data)) << what;
    // The uncut cache is accepted, so each refusal above comes from its own damage alone.
    EXPECT_TRUE(DecodeRecordCache(whole));
}

// The cases are taken only when the name matches exactly, letter case included, the file size
// equals the cached text's four bytes, the write time is the cached one, and the cache was written
// at least two seconds after it: one second later is refused, two seconds later is taken.
TEST(RecordCache, ATextStandsForItsFileOnlyWhileTheFileCannotHaveChanged) {
    const TRecordCache cache = {{"A.dat", {100 * Second, "four"}}};
    const uint64_t cacheWritten = 200 * Second;
    struct TCase {
        const char* What;
        TFileEntry File;
        uint64_t CacheWritten;
        bool Taken;
    };
    const TCase cases[] = {
        {"unchanged", {"A.dat", 4, 100 * Second}, cacheWritten, true},
        {"written since", {"A.dat", 4, 150 * Second}, cacheWritten, false},
        {"another size", {"A.dat", 5, 100 * Second}, cacheWritten, false},
        {"another name", {"B.dat", 4, 100 * Second}, cacheWritten, false},
        {"name in other letters", {"a.dat", 4, 100 * Second}, cacheWritten, false},
        {"cached a second after its write", {"A.dat", 4, 100 * Second}, 101 * Second, false},
        {"cached two seconds after its write", {"A.dat", 4, 100 * Second}, 102 * Second, true},
        {"cached before its write", {"A.dat", 4, 100 * Second}, 50 * Second, false},
    };
    for (const TCase& c : cases) {
        // A null result means the file itself has to be read.
        const std::string* text = CachedText(cache, c.File, c.CacheWritten);
        EXPECT_EQ(text != nullptr, c.Taken) << c.What;
        EXPECT_TRUE(!text || *text == "four") << c.What;
    }
}

// A memory store that counts the files read.
class TCountingStore : public TMemoryFileStore {
  public:
    // Counts the read under its path before passing it on, so a test can tell records read from
    // their files apart from records taken from the cache.
    std::optional<std::string> Read(const std::string& Path) override {
        ++Reads[Path];
        return TMemoryFileStore::Read(Path);
    }
    std::map<std::string, int> Reads;
};

// A record in the .dat form where only the URL and the status change; URLs of the same length give
// files of the same size.
std::string Record(const std::string& Url, const std::string& Status) {
    return "[Options]\r\nURL=" + Url + "\r\nLocalFileName=C:\\Download\\file\r\nStatus=" + Status +
           "\r\nFileSize=1234\r\nNumOfParts=4\r\n";
}

// Installs a counting memory store as the global file store for the life of each test and fills it
// with three records and one part file, "CCCCCCCC.0", which DatReads leaves out.
class RecordCacheFolder : public ::testing::Test {
  protected:
    RecordCacheFolder() {
        Store->MakeFolder(Folder);
        Write("AAAAAAAA.dat", Record("http://127.0.0.1/a", "Done"));
        Write("BBBBBBBB.dat", Record("http://127.0.0.1/b", "Paused"));
        Write("CCCCCCCC.dat", Record("http://127.0.0.1/c", "Scheduled"));
        Store->Write(Folder + "CCCCCCCC.0", "part");
    }
    // The global store owns Store from construction on, so the raw pointer is valid until this
    // swaps the old store back.
    ~RecordCacheFolder() override { SetFileStore(std::move(FOldStore)); }

    // Written long before anything that follows.
    void Write(const std::string& Name, const std::string& Text) {
        Store->Write(Folder + Name, Text);
        // FOld gives the files write times of 1, 2, 3 and so on ticks, tiny next to the
        // second-sized margins the cache checks.
        Store->SetWriteTime(Folder + Name, ++FOld);
    }
    // Only paths ending in ".dat" count, so reads of the cache file and of the part file are left
    // out.
    int DatReads() const {
        int reads = 0;
        for (const auto& [path, count] : Store->Reads)
            if (path.ends_with(".dat")) reads += count;
        return reads;
    }
    // The records' URLs by file, as a load finds them.
    std::map<std::string, std::string> Load() {
        // Cleared first, so DatReads afterwards reports this load alone.
        Store->Reads.clear();
        std::map<std::string, std::string> urls;
        // A record without Fields comes out as "unread", which keeps it from matching any expected
        // URL.
        for (const TStoredRecord& record : ReadStoredRecords(Folder, false).Records)
            urls[record.DatFile] = record.Fields ? record.Fields->Url : "unread";
        return urls;
    }

    const std::string Folder = "C:\\Partial\\";
    const std::map<std::string, std::string> Urls = {
        {"C:\\Partial\\AAAAAAAA.dat", "http://127.0.0.1/a"},
        {"C:\\Partial\\BBBBBBBB.dat", "http://127.0.0.1/b"},
        {"C:\\Partial\\CCCCCCCC.dat", "http://127.0.0.1/c"},
    };
    // Store has to be declared before FOldStore, because FOldStore's initializer hands Store to
    // SetFileStore.
    TCountingStore* Store = new TCountingStore;
    std::unique_ptr<TFileStore> FOldStore = SetFileStore(std::unique_ptr<TFileStore>(Store));
    uint64_t FOld = 0;
};

// The first load reads all three records and writes the cache; the second load finds every record
// in the cache.
TEST_F(RecordCacheFolder, ALoadAfterAnotherReadsNoRecordFile) {
    EXPECT_EQ(Load(), Urls);
    EXPECT_EQ(DatReads(), 3);
    ASSERT_TRUE(Store->Exists(Folder + RecordCacheFileName));
    EXPECT_EQ(Load(), Urls);
    EXPECT_EQ(DatReads(), 0);
}

TEST_F(RecordCacheFolder, ARecordWrittenSinceIsReadFromItsFile) {
    Load();
    // The same size: only the write time tells.
    Store->Write(Folder + "BBBBBBBB.dat", Record("http://127.0.0.1/x", "Paused"));
    // These writes come between the rewritten record and the next load, so that, as the last two
    // checks show, the cache written by that load can stand for the new text.
    for (int i = 0; i < 3; ++i)
        Store->Write(Folder + "unrelated", "time passes");
    auto urls = Urls;
    urls["C:\\Partial\\BBBBBBBB.dat"] = "http://127.0.0.1/x";
    EXPECT_EQ(Load(), urls);
    // Only the changed record is read again; the other two still come from the cache.
    EXPECT_EQ(Store->Reads[Folder + "BBBBBBBB.dat"], 1);
    EXPECT_EQ(DatReads(), 1);
    EXPECT_EQ(Load(), urls);
    EXPECT_EQ(DatReads(), 0);
}

TEST_F(RecordCacheFolder, ARecordWrittenJustBeforeTheCacheIsReadFromItsFileAgain) {
    // Written just before the load, this record's write time is too close to the cache's for the
    // cache to vouch for it.
    Store->Write(Folder + "BBBBBBBB.dat", Record("http://127.0.0.1/b", "Paused"));
    Load();
    // The cache came a second after the record: a write in between could not be told.
    EXPECT_EQ(Load(), Urls);
    EXPECT_EQ(Store->Reads[Folder + "BBBBBBBB.dat"], 1);
    EXPECT_EQ(DatReads(), 1);
}

// The removed record disappears from the load, the added one is the only file read, and the cache
// that is written holds exactly the three present records.
TEST_F(RecordCacheFolder, RecordsGoneAndAddedAreNoticed) {
    Load();
    Store->Remove(Folder + "AAAAAAAA.dat");
    Write("DDDDDDDD.dat", Record("http://127.0.0.1/d", "Paused"));
    auto urls = Urls;
    urls.erase("C:\\Partial\\AAAAAAAA.dat");
    urls["C:\\Partial\\DDDDDDDD.dat"] = "http://127.0.0.1/d";
    EXPECT_EQ(Load(), urls);
    EXPECT_EQ(DatReads(), 1);
    const auto cache =
        DecodeRecordCache(*Store->TMemoryFileStore::Read(Folder + RecordCacheFileName));
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->size(), 3u);
    EXPECT_FALSE(cache->count("AAAAAAAA.dat"));
}

TEST_F(RecordCacheFolder, ABrokenCacheCostsOnlyTheReadingOfEveryRecord) {
    Load();
    const std::string cache = *Store->TMemoryFileStore::Read(Folder + RecordCacheFileName);
    // With its last three bytes cut, the cache is refused as a whole; through Write it also gets a
    // tiny write time.
    Write(RecordCacheFileName, cache.substr(0, cache.size() - 3));
    // Every record is read once, and the load writes a whole cache again, so the next load reads
    // none.
    EXPECT_EQ(Load(), Urls);
    EXPECT_EQ(DatReads(), 3);
    EXPECT_EQ(Load(), Urls);
    EXPECT_EQ(DatReads(), 0);
}

// A second load over an unchanged folder leaves the cache's write time where it was, which shows
// the cache was not written again; cacheWritten gives 0 when there is no cache file.
TEST_F(RecordCacheFolder, AnUnchangedFolderLeavesTheCacheAsItWas) {
    const auto cacheWritten = [&] {
        for (const TFileEntry& entry : Store->FileEntries(Folder))
            if (entry.Name == RecordCacheFileName) return entry.WriteTime;
        return uint64_t(0);
    };
    Load();
    const uint64_t written = cacheWritten();
    Load();
    EXPECT_EQ(cacheWritten(), written);
}

} // namespace
