/*
 * Checks the file-system helpers on real files inside a TTempFolder that each test makes for
 * itself. Files are created by MakeFile with plain Win32 calls rather than with the helpers under
 * test. The tests then drive folder creation, existence and size, rename, delete and folder
 * removal, wildcard search and the temp-folder lookup. TFileSearch runs as a loop: construct it
 * with a pattern, test Found, read Current, then call Next.
 */
#include "runtime/Files.h"

#include "tests/runtime/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// CREATE_ALWAYS replaces any older file, so an empty content leaves a zero-length file. The ASSERT
// only returns from this helper, so the calling test goes on and fails at its later checks.
void MakeFile(const std::string& name, const std::string& content) {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

TEST(FilesTest, ForceDirectoriesCreatesEveryMissingLevel) {
    TTempFolder temp("files-force");
    const std::string deep = temp / "a\\b b\\c";
    // One call must create all three missing levels, including the blank in "b b" and the trailing
    // backslash.
    EXPECT_TRUE(ForceDirectories(deep + "\\"));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    EXPECT_TRUE(ForceDirectories(deep)) << "an existing folder is success";
    EXPECT_FALSE(ForceDirectories(""));
}

TEST(FilesTest, ForceDirectoriesFailsBelowAFile) {
    TTempFolder temp("files-below");
    MakeFile(temp / "plain", "x");
    // The parent is a file, so no folder can be made below it.
    EXPECT_FALSE(ForceDirectories(temp / "plain\\sub"));
}

TEST(FilesTest, ExistenceAndSize) {
    TTempFolder temp("files-size");
    MakeFile(temp / "five.bin", "12345");
    MakeFile(temp / "empty.bin", "");
    struct Case {
        const char* name;
        std::string path;
        bool file, directory;
        int64_t size;
    } const cases[] = {
        {"a file", temp / "five.bin", true, false, 5},
        {"an empty file", temp / "empty.bin", true, false, 0},
        {"a folder", temp.Path(), false, true, 0},
        {"nothing", temp / "missing.bin", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(c.path), c.file);
        EXPECT_EQ(DirectoryExists(c.path), c.directory);
        // A folder's size is never compared, and a missing path must give -1.
        if (!c.directory) {
            EXPECT_EQ(FileSize(c.path), c.size);
        }
    }
}

TEST(FilesTest, RenameDeleteAndRemoveDir) {
    TTempFolder temp("files-rename");
    MakeFile(temp / "old.txt", "data");
    MakeFile(temp / "taken.txt", "other");
    // A rename onto an existing name fails and leaves old.txt in place, so the next rename still
    // finds it.
    EXPECT_FALSE(RenameFile(temp / "old.txt", temp / "taken.txt")) << "never replaces";
    EXPECT_TRUE(RenameFile(temp / "old.txt", temp / "new.txt"));
    EXPECT_FALSE(FileExists(temp / "old.txt"));
    EXPECT_EQ(FileSize(temp / "new.txt"), 4);

    ForceDirectories(temp / "sub");
    MakeFile(temp / "sub\\inside", "");
    EXPECT_FALSE(RemoveDir(temp / "sub")) << "not empty";
    EXPECT_TRUE(DeleteFile(temp / "sub\\inside"));
    EXPECT_FALSE(DeleteFile(temp / "sub\\inside")) << "already gone";
    EXPECT_TRUE(RemoveDir(temp / "sub"));
    EXPECT_FALSE(DirectoryExists(temp / "sub"));
}

TEST(FilesTest, SearchListsMatchesWithSizeAndAttributesButNoDots) {
    TTempFolder temp("files-search");
    MakeFile(temp / "ABCD1234.dat", "record");
    MakeFile(temp / "ABCD1234.0", "part zero");
    MakeFile(temp / "ABCD1234.1048576", "");
    MakeFile(temp / "OTHER000.dat", "x");
    ForceDirectories(temp / "folder");

    std::vector<TSearchRec> found;
    for (TFileSearch search(temp / "*.*"); search.Found(); search.Next())
        found.push_back(search.Current());
    // The listing order isn't what is checked, so the results are sorted first.
    std::sort(found.begin(), found.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].Name, "ABCD1234.0");
    EXPECT_EQ(found[0].Size, 9);
    EXPECT_FALSE(found[0].IsDirectory());
    // Digits sort before letters, so "1048576" comes before "dat"; lower-case letters sort after
    // upper-case ones, so "folder" comes last.
    EXPECT_EQ(found[1].Name, "ABCD1234.1048576");
    EXPECT_EQ(found[2].Name, "ABCD1234.dat");
    EXPECT_EQ(found[3].Name, "OTHER000.dat");
    EXPECT_EQ(found[4].Name, "folder");
    EXPECT_TRUE(found[4].IsDirectory());

    int parts = 0;
    for (TFileSearch search(temp / "ABCD1234.*"); search.Found(); search.Next())
        ++parts;
    EXPECT_EQ(parts, 3);

    TFileSearch none(temp / "ZZZ*.*");
    // With no match, Next must also return false instead of stepping on.
    EXPECT_FALSE(none.Found());
    EXPECT_FALSE(none.Next());
}

TEST(FilesTest, TempDirectoryEndsWithABackslashAndExists) {
    const std::string temp = GetTempDirectory();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '\\');
    EXPECT_TRUE(DirectoryExists(temp));
}

} // namespace
