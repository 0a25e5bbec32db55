/*
 * Tests the file name helpers on tables of names, where only the backslash and the drive colon act
 * as separators. ExtractFilePath keeps the final separator, ExtractFileDir drops it except at a
 * root, and ExtractFileName is whatever follows it. The extension runs from the last dot after
 * that separator. ChangeFileExt and the trailing-backslash helpers are checked the same way.
 */
#include "runtime/FileNames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    const char* fileName;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
};

// Each row gives the expected result of all four extract calls for one name; a slash is ordinary
// text, so in C:/dl/a.zip only C: is the path.
const NameCase nameCases[] = {
    {"full path", "C:\\Download\\setup.exe", "C:\\Download\\", "C:\\Download", "setup.exe", ".exe"},
    {"file in the root keeps the root", "C:\\boot.ini", "C:\\", "C:\\", "boot.ini", ".ini"},
    {"drive-relative name", "C:file.txt", "C:", "C:", "file.txt", ".txt"},
    {"bare name", "file.tar.gz", "", "", "file.tar.gz", ".gz"},
    {"no extension", "C:\\Partial Downloads\\X7K2M9QA", "C:\\Partial Downloads\\",
     "C:\\Partial Downloads", "X7K2M9QA", ""},
    {"part file by its start byte", "C:\\P\\X7K2M9QA.1048576", "C:\\P\\", "C:\\P",
     "X7K2M9QA.1048576", ".1048576"},
    {"dot in a folder is no extension", "C:\\v1.4\\readme", "C:\\v1.4\\", "C:\\v1.4", "readme", ""},
    {"folder ending in backslash", "C:\\Download\\", "C:\\Download\\", "C:\\Download", "", ""},
    {"UNC share", "\\\\server\\share\\a.zip", "\\\\server\\share\\", "\\\\server\\share", "a.zip",
     ".zip"},
    {"double backslash keeps both", "C:\\a\\\\b", "C:\\a\\\\", "C:\\a\\\\", "b", ""},
    {"forward slash is no separator", "C:/dl/a.zip", "C:", "C:", "/dl/a.zip", ".zip"},
    {"trailing dot", "name.", "", "", "name.", "."},
    {"empty", "", "", "", "", ""},
};

TEST(FileNamesTest, ExtractTable) {
    for (const auto& c : nameCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractFilePath(c.fileName), c.path);
        EXPECT_EQ(ExtractFileDir(c.fileName), c.dir);
        EXPECT_EQ(ExtractFileName(c.fileName), c.file);
        EXPECT_EQ(ExtractFileExt(c.fileName), c.ext);
    }
}

struct ChangeExtCase {
    const char* name;
    const char* fileName;
    const char* extension;
    const char* result;
};

TEST(FileNamesTest, ChangeFileExtTable) {
    // The new extension replaces the old one exactly as given, dot included, so a.b with c gives
    // ac, and an empty one strips the extension.
    const ChangeExtCase cases[] = {
        {"replaces the last extension", "C:\\a\\file.tar.gz", ".zip", "C:\\a\\file.tar.zip"},
        {"appends when there is none", "C:\\a\\X7K2M9QA", ".dat", "C:\\a\\X7K2M9QA.dat"},
        {"dot in a folder is left alone", "C:\\v1.4\\readme", ".txt", "C:\\v1.4\\readme.txt"},
        {"empty extension removes it", "page.htm", "", "page"},
        {"extension without a dot is taken as given", "a.b", "c", "ac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeFileExt(c.fileName, c.extension), c.result);
    }
}

struct BackslashCase {
    const char* name;
    const char* path;
    const char* included;
    const char* excluded;
};

TEST(FileNamesTest, TrailingBackslashTable) {
    // Include adds a backslash only when the last character is not one, and Exclude removes at
    // most one; a root loses its backslash too, and an empty path becomes a single backslash.
    const BackslashCase cases[] = {
        {"folder without", "C:\\Download", "C:\\Download\\", "C:\\Download"},
        {"folder with", "C:\\Download\\", "C:\\Download\\", "C:\\Download"},
        {"root", "C:\\", "C:\\", "C:"},
        {"empty becomes a backslash", "", "\\", ""},
        {"only one backslash removed", "C:\\a\\\\", "C:\\a\\\\", "C:\\a\\"},
        {"slash is not a backslash", "C:/dl/", "C:/dl/\\", "C:/dl/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IncludeTrailingBackslash(c.path), c.included);
        EXPECT_EQ(ExcludeTrailingBackslash(c.path), c.excluded);
    }
}

} // namespace
