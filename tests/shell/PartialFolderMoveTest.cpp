// Moving the partial-downloads folder: which files go, records following their files, and a
// failed move that leaves everything where it was.
#include "shell/PartialFolderMove.h"

#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/RegistryBackend.h"
#include "engine/Url.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(PartialFolderMove, MovesRecordsThePartsOfRecordsAndTheirCacheOnly) {
    const std::vector<std::string> listed = {
        "A1B2C3D4.dat",    // a record
        "A1B2C3D4.0",      // its parts
        "A1B2C3D4.524288", //
        "ZZZZ0000.0",      // no record beside it
        "README",          // the user's files
        "movie.001",
        "K9K9K9K9.DAT", // a record named in capitals
        "K9K9K9K9.7",
        "K9K9K9K9.tmp",        // not digits after the dot
        "records.cache",       // what the records held
        "BADBAD01.dat.bad",    // a record set aside unreadable
        "BADBAD01.0",          // its parts
        "BADBAD02.dat(1).bad", // the second set aside of its base
        "BADBAD02.1048576",
        "notes.dat", // the user's files that only look like the program's
        "notes.0",
        "Budget.data.xlsx",
        "A1B2C3D4.dat.bak",
        "a1b2c3d4.dat",
        "A1B2C3D4X.dat",
        "BADBAD03.dat().bad",
        "BADBAD03.0",
    };
    EXPECT_EQ(
        PartialFilesToMove(listed),
        (std::vector<std::string>{"A1B2C3D4.dat", "A1B2C3D4.0", "A1B2C3D4.524288", "K9K9K9K9.DAT",
                                  "K9K9K9K9.7", "records.cache", "BADBAD01.dat.bad", "BADBAD01.0",
                                  "BADBAD02.dat(1).bad", "BADBAD02.1048576"}));
}

class PartialFolderMoveFiles : public ::testing::Test {
  protected:
    PartialFolderMoveFiles() {
        TranslateConstants();
        Store->MakeFolder(Old);
        for (const char* name : {"A1B2C3D4.0", "A1B2C3D4.100", "README"})
            Store->Write(Old + name, name);
        Record = std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1/a.bin"), Old + "A1B2C3D4");
        Record->SaveToDatFile();
        Other = std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1/b.bin"), "D:\\Elsewhere\\B0B0B0B0");
    }
    ~PartialFolderMoveFiles() override {
        SetFileStore(std::move(FOldStore));
        SetRegistryBackend(std::move(FOldRegistry));
    }

    std::unique_ptr<TRegistryBackend> FOldRegistry =
        SetRegistryBackend(std::make_unique<TMemoryRegistry>());
    TMemoryFileStore* Store = new TMemoryFileStore;
    std::unique_ptr<TFileStore> FOldStore = SetFileStore(std::unique_ptr<TFileStore>(Store));
    const std::string Old = "C:\\Prog\\Partial Downloads\\";
    const std::string New = "E:\\Parts\\New";
    std::unique_ptr<TLocalDownloadinfo> Record, Other;
};

TEST_F(PartialFolderMoveFiles, TheFilesMoveAndTheRecordsFollowThem) {
    const TPartialMoveResult result = MovePartialDownloads(Old, New, {Record.get(), Other.get()});
    EXPECT_TRUE(result.Moved);
    EXPECT_TRUE(result.Failed.empty());
    EXPECT_EQ(Record->TempFileName, "E:\\Parts\\New\\A1B2C3D4");
    EXPECT_EQ(Other->TempFileName, "D:\\Elsewhere\\B0B0B0B0");
    EXPECT_EQ(Store->Read(New + "\\A1B2C3D4.100"), "A1B2C3D4.100");
    EXPECT_TRUE(Store->Exists(New + "\\A1B2C3D4.dat"));
    EXPECT_EQ(Store->FileNames(Old), std::vector<std::string>{"README"});
}

TEST_F(PartialFolderMoveFiles, OneFileThatCannotMoveLeavesEverythingWhereItWas) {
    // A file of that name in the new folder makes its rename fail.
    Store->MakeFolder(New);
    Store->Write(New + "\\A1B2C3D4.100", "someone else's");
    const TPartialMoveResult result = MovePartialDownloads(Old, New, {Record.get()});
    EXPECT_FALSE(result.Moved);
    EXPECT_EQ(result.Failed, std::vector<std::string>{Old + "A1B2C3D4.100"});
    EXPECT_EQ(Record->TempFileName, Old + "A1B2C3D4");
    EXPECT_EQ(Store->FileNames(Old).size(), 4u);
    EXPECT_EQ(Store->Read(Old + "A1B2C3D4.0"), "A1B2C3D4.0");
    EXPECT_EQ(Store->FileNames(New), std::vector<std::string>{"A1B2C3D4.100"});
}

TEST_F(PartialFolderMoveFiles, TheSameFolderMovesNothing) {
    const TPartialMoveResult result =
        MovePartialDownloads(Old, "c:\\prog\\partial downloads", {Record.get()});
    EXPECT_TRUE(result.Moved);
    EXPECT_EQ(Store->FileNames(Old).size(), 4u);
    EXPECT_EQ(Record->TempFileName, Old + "A1B2C3D4");
}

} // namespace
