// A Delete the program does not live to finish: once the user has answered, the deleted
// records are gone at the next start wherever a crash struck, and every other record is
// listed whole. The coordinator over scripted downloads, with files in memory that keep what
// a crash would leave before each change.
#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "runtime/FileNames.h"
#include "shell/Downloads.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/shell/ScriptedDownloadsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::string Partial = "C:\\Partial";
const char* const Starts[] = {".0", ".1000", ".2000", ".3000"};

// What a crash leaves: the files and the part files (which live apart).
struct TCrash {
    TMemoryFileStore Files;
    std::map<std::string, int64_t> Parts;
};

// Files in memory that keep what a crash would leave: when asked, and while recording, just
// before each change of a file.
class TCrashPointStore : public TMemoryFileStore {
  public:
    explicit TCrashPointStore(const TMemoryPartFiles& Parts) : FParts(Parts) {}

    bool Write(const std::string& Path, std::string_view Data) override {
        if (Recording) Keep();
        return TMemoryFileStore::Write(Path, Data);
    }
    bool Remove(const std::string& Path) override {
        if (Recording) Keep();
        return TMemoryFileStore::Remove(Path);
    }
    bool Rename(const std::string& OldPath, const std::string& NewPath) override {
        if (Recording) Keep();
        return TMemoryFileStore::Rename(OldPath, NewPath);
    }
    // The files as they are now.
    void Keep() { Crashes.push_back({TMemoryFileStore(*this), FParts.Lengths}); }

    bool Recording = false;
    std::vector<TCrash> Crashes;

  private:
    const TMemoryPartFiles& FParts;
};

class DeleteCrashTest : public ScriptedDownloadsFixture {
  protected:
    void StoreRecord(TFileStore& Files, const std::string& Base) {
        Files.Write(Partial + "\\" + Base + ".dat", "[Options]\r\nURL=http://h/" + Base +
                                                        "\r\nLocalFileName=C:\\Download\\" + Base +
                                                        ".bin\r\nStatus=Paused\r\n");
        for (const char* start : Starts)
            Services->Files->Append(Partial + "\\" + Base + start, 1000);
    }
    std::set<std::string> Listed() const {
        std::set<std::string> bases;
        for (const TLocalDownloadinfo* info : System->Downloads.FItems)
            bases.insert(ExtractFileName(info->TempFileName));
        return bases;
    }
    int64_t PartBytes(const std::string& Base) const {
        int64_t bytes = 0;
        for (const char* start : Starts)
            bytes += std::max<int64_t>(Services->Files->Size(Partial + "\\" + Base + start), 0);
        return bytes;
    }
};

TEST_F(DeleteCrashTest, DeletedRecordsStayGoneWhereverACrashStrikesAfterTheAnswer) {
    constexpr int Count = 24;
    auto crashing = std::make_unique<TCrashPointStore>(*Services->Files);
    TCrashPointStore& files = *crashing;
    std::unique_ptr<TFileStore> fixtureStore = SetFileStore(std::move(crashing));
    files.MakeFolder(Partial);
    files.MakeFolder("C:\\Download");
    std::set<std::string> doomed;
    const std::set<std::string> kept = {"KEPT0001", "KEPT0002"};
    for (int i = 0; i < Count; ++i)
        doomed.insert("DEL" + std::to_string(10000 + i));
    for (const std::string& base : doomed)
        StoreRecord(files, base);
    for (const std::string& base : kept)
        StoreRecord(files, base);
    StartSystem();
    std::vector<TLocalDownloadinfo*> first, second;
    std::set<std::string> secondBases;
    for (TLocalDownloadinfo* info : System->Downloads.FItems) {
        const std::string base = ExtractFileName(info->TempFileName);
        if (!doomed.count(base)) continue;
        // Stored later: its save waits for the timer.
        ASSERT_TRUE(System->PauseDownload(*info, StatusPaused, StateStopped));
        if (first.size() < Count / 2) {
            first.push_back(info);
        } else {
            second.push_back(info);
            secondBases.insert(base);
        }
    }
    // Two Deletes in a row, the second while the files of the first still wait; the points
    // after each answer, before each change of a file and after each turn of the loop.
    System->DeleteItems(first);
    files.Keep();
    const size_t secondAnswered = files.Crashes.size();
    System->DeleteItems(second);
    files.Keep();
    files.Recording = true;
    // Each turn deletes the files of one record at least.
    for (int turn = 0; turn < Count; ++turn) {
        Tick();
        files.Keep();
    }
    files.Recording = false;
    System.reset();
    std::vector<TCrash> crashes = std::move(files.Crashes);
    SetFileStore(std::move(fixtureStore));
    ASSERT_GT(crashes.size(), static_cast<size_t>(Count)) << "a crash point at each record file";

    for (size_t point = 0; point < crashes.size(); ++point) {
        SCOPED_TRACE("crash point " + std::to_string(point));
        std::set<std::string> deleted = doomed, listed = kept;
        if (point < secondAnswered) {
            listed.insert(secondBases.begin(), secondBases.end());
            for (const std::string& base : secondBases)
                deleted.erase(base);
        }
        *Store = crashes[point].Files;
        Services->Files->Lengths = crashes[point].Parts;
        StartSystem();
        ASSERT_EQ(Listed(), listed);
        for (int turn = 0; turn < Count; ++turn)
            Tick();
        System.reset();
        // The start finished the deletion: no record file of it is left, nor its note, nor a
        // part file of a record it found.
        for (const std::string& base : deleted)
            if (crashes[point].Files.Exists(Partial + "\\" + base + ".dat")) {
                EXPECT_EQ(PartBytes(base), 0) << base;
            }
        std::set<std::string> left, expected;
        for (const std::string& name : Store->FileNames(Partial + "\\"))
            if (ExtractFileExt(name) != ".cache") left.insert(name);
        for (const std::string& base : listed) {
            expected.insert(base + ".dat");
            EXPECT_EQ(PartBytes(base), 4000) << base;
        }
        EXPECT_EQ(left, expected);
        StartSystem();
        EXPECT_EQ(Listed(), listed) << "and at the start after";
        System.reset();
    }
}

} // namespace
