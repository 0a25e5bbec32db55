// The start-up clean-up of the partial-downloads folder: which names go.
#include "shell/PartialFolderCleanUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PartialFolderCleanUp, DeletesOnlyOrphanedPartFilesOfTheProgram) {
    const std::vector<std::string> listed = {
        "README",          // the user's file without an extension
        "movie.001",       // the user's numbered file: not a base name of ours
        "notes.txt",       //
        "A1B2C3D4.dat",    // a record
        "A1B2C3D4.0",      // its parts
        "A1B2C3D4.524288", //
        "ZZZZ0000.0",      // an orphan: no record
        "ZZZZ0000.1048576",
        "ZZZZ0000.tmp", // not digits after the dot
        "LIVE0001.0",   // a live record whose ".dat" is missing on disk
        "abcdefgh.0",   // lower case: not a name the program makes
        "ABCDEFG.0",    // seven characters
        "ABCDEFGHI.0",  // nine characters
        "QWERTY12.",    // nothing after the dot
        "QWERTY12.0.1", // more than digits after the first dot
        "K9K9K9K9.DAT", // a record named in capitals
        "K9K9K9K9.7",
        "ASIDE001.dat.bad", // a record set aside unreadable
        "ASIDE001.0",
        "ASIDE002.DAT(2).Bad", // the second one set aside, any letter case
        "ASIDE002.0",
        "CRASHED1.dat.tmp", // a record a crash left in its temporary file
        "CRASHED1.0",
        "NOTREC01.dat.old", // not a form the program writes: an orphan
        "NOTREC01.0",
        "NOTREC02.dat().bad",
        "NOTREC02.0",
        "NOTREC03.tmp",
        "NOTREC03.0",
    };
    EXPECT_EQ(StalePartFiles(listed, {"LIVE0001"}),
              (std::vector<std::string>{"ZZZZ0000.0", "ZZZZ0000.1048576", "NOTREC01.0",
                                        "NOTREC02.0", "NOTREC03.0"}));
}

TEST(PartialFolderCleanUp, NothingListedNothingDeleted) {
    EXPECT_TRUE(StalePartFiles({}, {}).empty());
    EXPECT_TRUE(StalePartFiles({"A1B2C3D4.dat"}, {}).empty());
}

} // namespace
