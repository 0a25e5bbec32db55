// One listing of the partial-downloads folder answers for every record in it as a listing
// of its own would: the names "<base>.*" and the bytes of those that are no record file.
#include "shell/PartListing.h"

#include "shell/Downloads.h"
#include "tests/engine/DownloadFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Installs an in-memory part-file store for each test and puts the previous store back in
// TearDown. Files points into the installed store, which SetPartFiles now owns.
class PartListingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto files = std::make_unique<TMemoryPartFiles>();
        // The raw pointer is taken before the move, because files is empty afterwards.
        Files = files.get();
        OldFiles = SetPartFiles(std::move(files));
        // The sizes make each sum show which files were counted. ABCD1234's 350 is 10 + 20 + 320,
        // so both names ending in .dat (in either case) are left out. ABCD12345.0, ABCD123.0 and
        // the bare ABCD1234 are not "<base>.*" names of that base.
        for (const auto& [path, bytes] : std::vector<std::pair<std::string, int64_t>>{
                 {"C:\\Partial\\ABCD1234.0", 10},
                 {"C:\\Partial\\abcd1234.100", 20},
                 {"C:\\Partial\\ABCD1234.dat", 5},
                 {"C:\\Partial\\ABCD1234.0.DAT", 5},
                 {"C:\\Partial\\ABCD1234.tmp", 320},
                 {"C:\\Partial\\ABCD12345.0", 40},
                 {"C:\\Partial\\ABCD123.0", 80},
                 {"C:\\Partial\\ABCD1234", 160},
                 {"C:\\Other\\ABCD1234.0", 640},
             })
            Files->Append(path, bytes);
    }
    void TearDown() override { SetPartFiles(std::move(OldFiles)); }

    TMemoryPartFiles* Files = nullptr;
    std::unique_ptr<TPartFileSystem> OldFiles;
};

TEST_F(PartListingTest, AnswersForEachRecordOfItsFolderAsAListingOfItsOwn) {
    struct Row {
        const char* Name;
        std::string Base;
        std::optional<int64_t> Bytes;
        size_t Names;
    };
    // A nullopt Bytes means the listing gives no answer for that base, because it lies in a folder
    // the listing never read.
    const std::vector<Row> rows = {
        {"parts of any letter case, no record file", "C:\\Partial\\ABCD1234", 350, 5},
        {"folder and base of another letter case", "c:\\partial\\abcd1234", 350, 5},
        {"a longer base is another record", "C:\\Partial\\ABCD12345", 40, 1},
        {"no files", "C:\\Partial\\NONE0000", 0, 0},
        {"another folder is not listed", "C:\\Other\\ABCD1234", std::nullopt, 0},
    };
    const TPartListing listing("C:\\Partial");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(listing.BytesOf(row.Base), row.Bytes);
        const auto names = listing.NamesOf(row.Base);
        EXPECT_EQ(names ? names->size() : 0u, row.Names);
        // The results are compared only where the listing answers. Outside its folder,
        // BytesDownloaded still counts files, as the other folder's 640 shows below.
        if (row.Bytes) {
            EXPECT_EQ(TDownloadSystem::BytesDownloaded(row.Base), *row.Bytes);
        }
    }
    EXPECT_EQ(TDownloadSystem::BytesDownloaded("C:\\Other\\ABCD1234"), 640);
}

} // namespace
