// The rules behind the download dialogs: the recent URLs and ignored links as stored, the
// URL a user types, and the checks of a chosen target path.
#include "engine/Constants.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/Registry.h"
#include "engine/Url.h"
#include "runtime/Strings.h"
#include "shell/CategoryChecks.h"
#include "shell/DownloadWindowTexts.h"
#include "shell/TargetChecks.h"
#include "shell/UrlHistory.h"
#include "tests/engine/RecordsFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string RecentFile = "C:\\Program\\LastURLs";

class UrlHistoryTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        Store->MakeFolder("C:\\Program");
    }
    std::string File() { return Store->Read(RecentFile).value_or("<missing>"); }
};

// The first record creates the file, and each stored line ends in CR LF; before that,
// LoadRecentUrls returns an empty list for the missing file.
TEST_F(UrlHistoryTest, AFirstUseMakesTheFileWithOneLine) {
    EXPECT_TRUE(LoadRecentUrls(RecentFile).empty());
    EXPECT_TRUE(RecordRecentUrl(RecentFile, "http://h/a.zip"));
    EXPECT_EQ(File(), "http://h/a.zip\r\n");
    EXPECT_EQ(LoadRecentUrls(RecentFile), Lines{"http://h/a.zip"});
}

// The list keeps nine entries, so of URLs 0 to 9 the first one, 0, drops out; the expected list
// collects 1 to 9 in the order they were recorded.
TEST_F(UrlHistoryTest, TenUrlsLeaveTheLastNineOldestFirst) {
    Lines expected;
    for (int i = 0; i < 10; ++i) {
        const std::string url = "http://h/" + std::to_string(i) + ".zip";
        ASSERT_TRUE(RecordRecentUrl(RecentFile, url));
        if (i > 0) expected.push_back(url);
    }
    EXPECT_EQ(LoadRecentUrls(RecentFile), expected);
}

TEST_F(UrlHistoryTest, AUrlEnteredAgainKeepsItsPlaceAndLetterCaseCounts) {
    for (const char* url : {"http://h/a", "http://h/b", "http://h/a", "http://h/A"})
        ASSERT_TRUE(RecordRecentUrl(RecentFile, url));
    EXPECT_EQ(LoadRecentUrls(RecentFile), (Lines{"http://h/a", "http://h/b", "http://h/A"}));
}

TEST_F(UrlHistoryTest, AUrlEnteredAgainStaysWhenALongerFileIsCut) {
    std::string file;
    Lines expected;
    for (int i = 0; i < 12; ++i) {
        file += "http://h/" + std::to_string(i) + "\r\n";
        if (i >= 4) expected.push_back("http://h/" + std::to_string(i));
    }
    expected.push_back("http://h/0");
    Store->Write(RecentFile, file);
    ASSERT_TRUE(RecordRecentUrl(RecentFile, "http://h/0"));
    EXPECT_EQ(LoadRecentUrls(RecentFile), expected);
}

// "user:password@" is stored as "user@", old lines that still hold a password are shown without
// it, and the next write drops it from the file; a URL that differs only in its password is a
// duplicate and keeps its first place.
TEST_F(UrlHistoryTest, PasswordsAreNeitherStoredNorShown) {
    ASSERT_TRUE(RecordRecentUrl(RecentFile, "http://joe:secret@h/a.zip"));
    EXPECT_EQ(File(), "http://joe@h/a.zip\r\n");
    // A file written by an older version still holds one.
    Store->Write(RecentFile, "ftp://ann:hidden@f/b.bin\r\nhttp://h/c\r\n");
    EXPECT_EQ(LoadRecentUrls(RecentFile), (Lines{"ftp://ann@f/b.bin", "http://h/c"}));
    ASSERT_TRUE(RecordRecentUrl(RecentFile, "http://h/d"));
    EXPECT_EQ(File().find("hidden"), std::string::npos);
    // The same URL with another password is one line.
    ASSERT_TRUE(RecordRecentUrl(RecentFile, "ftp://ann:other@f/b.bin"));
    EXPECT_EQ(LoadRecentUrls(RecentFile), (Lines{"ftp://ann@f/b.bin", "http://h/c", "http://h/d"}));
}

// Ignored links go to the settings section "IgnoreLinks": a "count" value and numbered keys
// starting at 1, each stored with its password removed.
TEST_F(UrlHistoryTest, IgnoredLinksAreCountedAndStoredWithoutPasswords) {
    RecordIgnoredLink("http://h/a.zip");
    RecordIgnoredLink("ftp://joe:secret@f/b.bin");
    EXPECT_EQ(ReadInteger("IgnoreLinks", "count", 0), 2);
    EXPECT_EQ(ReadString("IgnoreLinks", "1", ""), "http://h/a.zip");
    EXPECT_EQ(ReadString("IgnoreLinks", "2", ""), "ftp://joe@f/b.bin");
}

TEST(TypedUrl, GetsHttpInFrontAndMustBeHttpOrFtpWithAHost) {
    struct Row {
        const char* Typed;
        const char* Added;
    } rows[] = {
        {"www.example.com/a.zip", "http://www.example.com/a.zip"},
        {"http://h/a.zip", "http://h/a.zip"},
        {"ftp://f/pub/b.bin", "ftp://f/pub/b.bin"},
        {"HTTP://h/a.zip", "HTTP://h/a.zip"},
        {"https://h/a.zip", ""},
        {"file://c/a.zip", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CompleteTypedUrl(row.Typed), row.Added) << row.Typed;
}

// Files and folders by path; the test sees every operation.
class FakeTargetFiles : public TTargetFileSystem {
  public:
    // Existence queries are not logged, so a row's Calls column lists only the make, create and
    // write probes.
    bool FileExists(const std::string& Path) override { return Files.count(Path) > 0; }
    bool FolderExists(const std::string& Folder) override { return Folders.count(Folder) > 0; }
    // With CanMake false the attempt is still logged but fails, and the folder stays missing.
    bool MakeFolder(const std::string& Folder) override {
        Calls.push_back("make " + Folder);
        if (!CanMake) return false;
        Folders.insert(Folder);
        return true;
    }
    // Writable answers both this and CanWriteFile, so ReadOnly makes both probes fail.
    bool CanCreateFileIn(const std::string& Folder) override {
        Calls.push_back("create in " + Folder);
        return Writable;
    }
    bool CanWriteFile(const std::string& Path) override {
        Calls.push_back("write " + Path);
        return Writable;
    }
    std::set<std::string> Files;
    // Only this folder exists at the start, so every path under "C:\New" triggers the folder
    // question.
    std::set<std::string> Folders{"C:\\Download"};
    bool CanMake = true;
    bool Writable = true;
    std::vector<std::string> Calls;
};

// The message texts are compared whole and name the exact paths used in the rows below.
constexpr const char* Overwrite = "The file \"C:\\Download\\a.bin\" already exists. Do you want "
                                  "to overwrite it?";
constexpr const char* InUse = "This file name is in use by another downloading process. Please "
                              "choose another file name.";
constexpr const char* Invalid = "Please enter a valid filepath.";
constexpr const char* CreateNew = "The directory \"C:\\New\" doesn't exist. Do you want to "
                                  "create it?";
constexpr const char* NotCreated = "The directory couldn't be created.";

// What a row of the checks starts from.
enum TTargetSetup : unsigned {
    // The values are single bits, so a row can combine them, as in Exists | Used.
    Free = 0,
    Exists = 1,    // a file answers to the path
    Used = 2,      // another download uses the path
    NoFolders = 4, // no folder can be made
    ReadOnly = 8,  // nothing can be written
};

// Each row gives the path, the setup bits, the yes/no answers in order, the expected outcome and
// whether focus returns to the path field, and then the exact messages shown and probes made. The
// rows fix the order of the checks: an in-use path is refused before any folder question, an
// existing file is asked about before the in-use refusal, and invalid characters and device names
// are refused before any other question.
TEST(TargetChecks, StopAtTheFirstFailedCheck) {
    // This is the probe of the existing target folder that every accepted row in C:\Download
    // makes.
    const std::string created = "create in C:\\Download";
    struct Row {
        const char* Name;
        std::string Path;
        unsigned Setup;
        std::deque<bool> Answers;
        bool Accepted, Focus;
        Lines Shown, Calls;
    } rows[] = {
        // clang-format off
        {"a free name in an existing folder", "C:\\Download\\a.bin", Free, {}, true, false,
         {}, {created}},
        {"blanks around the path go", "  C:\\Download\\a.bin \t", Free, {}, true, false,
         {}, {created}},
        {"an existing file, kept", "C:\\Download\\a.bin", Exists, {false}, false, false,
         {Overwrite}, {}},
        {"an existing file, replaced: its writability is tested without changing it",
         "C:\\Download\\a.bin", Exists, {true}, true, false,
         {Overwrite}, {created, "write C:\\Download\\a.bin"}},
        {"in use by another download: nothing follows, even with a missing folder",
         "C:\\New\\a.bin", Used, {}, false, false, {InUse}, {}},
        {"in use and existing: asked first, then refused", "C:\\Download\\a.bin",
         Exists | Used, {true}, false, false, {Overwrite, InUse}, {}},
        {"no file name", "C:\\Download\\", Free, {}, false, true, {Invalid}, {}},
        {"no folder", "a.bin", Free, {}, false, true, {Invalid}, {}},
        {"empty", "", Free, {}, false, true, {Invalid}, {}},
        {"a \":\" past the drive, before any folder question", "C:\\New\\bad:a.bin", Free, {},
         false, true, {Invalid}, {}},
        {"a \"?\" in an existing folder", "C:\\Download\\a?.bin", Free, {}, false, true,
         {Invalid}, {}},
        {"a \"|\" in a folder name", "C:\\New|\\a.bin", Free, {}, false, true, {Invalid}, {}},
        {"a control character", "C:\\Download\\a\x01.bin", Free, {}, false, true, {Invalid},
         {}},
        {"a device name with an extension, though it seems to exist",
         "C:\\Download\\con.zip", Exists | Used, {}, false, true, {Invalid}, {}},
        {"a device name in a missing folder, before the folder question",
         "C:\\New\\nul.txt", Free, {}, false, true, {Invalid}, {}},
        {"a device name in any letter case, blanks before the extension",
         "C:\\Download\\Aux .txt", Free, {}, false, true, {Invalid}, {}},
        {"a device name without extension", "C:\\Download\\PRN", Free, {}, false, true,
         {Invalid}, {}},
        {"a numbered port", "C:\\Download\\com1.bin", Free, {}, false, true, {Invalid}, {}},
        {"a numbered printer port", "C:\\Download\\lpt9.txt", Free, {}, false, true,
         {Invalid}, {}},
        {"a device name as a folder", "C:\\con\\a.bin", Free, {}, false, true, {Invalid},
         {}},
        {"a name that only starts like a device", "C:\\Download\\console.bin", Free, {}, true,
         false, {}, {created}},
        {"a port without its number", "C:\\Download\\com.bin", Free, {}, true, false, {},
         {created}},
        {"a path as long as the system allows", "C:\\Download\\" + std::string(247, 'a'),
         Free, {}, true, false, {}, {created}},
        {"a path longer than the system allows", "C:\\Download\\" + std::string(248, 'a'),
         Free, {}, false, true, {Invalid}, {}},
        {"a missing folder, not made", "C:\\New\\a.bin", Free, {false}, false, false,
         {CreateNew}, {}},
        {"a missing folder, made", "C:\\New\\a.bin", Free, {true}, true, false,
         {CreateNew}, {"make C:\\New", "create in C:\\New"}},
        {"a folder that cannot be made", "C:\\New\\a.bin", NoFolders, {true}, false, true,
         {CreateNew, NotCreated}, {"make C:\\New"}},
        {"a folder where nothing can be written", "C:\\Download\\a.bin", ReadOnly, {}, false,
         true, {"The file \"C:\\Download\\a.bin\" couldn't be opened for writing."}, {created}},
        // clang-format on
    };
    // The length rows bound the total at 259 characters: "C:\Download\" is 12 characters, and 12 +
    // 247 = 259 is accepted, while 12 + 248 = 260 is refused.
    for (Row& row : rows) {
        SCOPED_TRACE(row.Name);
        FakeTargetFiles files;
        if (row.Setup & Exists) files.Files.insert(std::string(Trim(row.Path)));
        files.CanMake = !(row.Setup & NoFolders);
        files.Writable = !(row.Setup & ReadOnly);
        Lines shown;
        TTargetPrompts prompts;
        prompts.Ask = [&](const std::string& Text) {
            shown.push_back(Text);
            if (row.Answers.empty()) return false;
            const bool yes = row.Answers.front();
            row.Answers.pop_front();
            return yes;
        };
        // A refusal is logged like a question but takes no answer.
        prompts.Refuse = [&](const std::string& Text) { shown.push_back(Text); };
        std::string path = row.Path;
        // The last argument tells whether another download uses the path; here it ignores the path
        // and follows only the Used bit.
        const TTargetCheck check = CheckTargetPath(
            path, files, prompts, [&](const std::string&) { return (row.Setup & Used) != 0; });
        EXPECT_EQ(check.Accepted, row.Accepted);
        EXPECT_EQ(check.FocusPath, row.Focus);
        // The overwrite flag must be set exactly when the path is accepted over an existing file.
        EXPECT_EQ(check.Overwrite, row.Accepted && (row.Setup & Exists) != 0);
        EXPECT_EQ(shown, row.Shown);
        EXPECT_EQ(files.Calls, row.Calls);
        EXPECT_TRUE(row.Answers.empty()) << "a question was not asked";
        EXPECT_EQ(path, std::string(Trim(row.Path)));
    }
}

// SetUp calls TranslateConstants before TextUnknown is compared below, and it makes the download
// folder the proposals are checked in.
class ProposedPathTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        TranslateConstants();
        Store->MakeFolder("C:\\Download");
    }
};

// The %20 is decoded to a blank, and because "my file.zip" exists, "(1)" goes before the
// extension. A trailing backslash on the folder is not doubled, and a URL ending in "/" has no
// file name, so the result is TextUnknown.
TEST_F(ProposedPathTest, TheUrlsNameMadeUniqueOrUnknown) {
    Store->Write("C:\\Download\\my file.zip", "x");
    EXPECT_EQ(ProposedTargetPath(TUrl("http://h/pub/my%20file.zip"), "C:\\Download"),
              "C:\\Download\\my file(1).zip");
    EXPECT_EQ(ProposedTargetPath(TUrl("http://h/pub/b.bin"), "C:\\Download\\"),
              "C:\\Download\\b.bin");
    EXPECT_EQ(ProposedTargetPath(TUrl("http://h/pub/"), "C:\\Download"),
              "C:\\Download\\" + TextUnknown);
}

// The typed words are split on blanks and lowercased, and the known list is lowercased as well
// ("Zip" becomes "zip"). A typed word that appears inside a known one, like "mp" inside "mp3", is
// treated as known, and a repeated new word is added once.
TEST(CategoryChecks, NewExtensionsAreAppendedInLowerCase) {
    struct Row {
        const char* Name;
        const char* All;
        const char* Typed;
        const char* Merged;
    } rows[] = {
        {"one known, one new in capitals", "zip mp3", " mp3  OGG ", "zip mp3 ogg"},
        {"a part of a known word is known", "zip mp3", "mp", "zip mp3"},
        {"nothing typed", "Zip", "", "zip"},
        {"a word typed twice is added once", "zip", "rar rar", "zip rar"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MergeExtensions(row.All, row.Typed), row.Merged) << row.Name;
}

// A relative folder is joined under the default folder with trailing backslashes dropped, while a
// folder with a drive letter is used as given.
TEST(CategoryChecks, AFolderWithoutADriveGoesUnderTheDefaultFolder) {
    EXPECT_EQ(FullCategoryFolder("Music", "C:\\Download"), "C:\\Download\\Music");
    EXPECT_EQ(FullCategoryFolder("Music\\Rock\\", "C:\\Download\\"), "C:\\Download\\Music\\Rock");
    EXPECT_EQ(FullCategoryFolder("D:\\Media", "C:\\Download"), "D:\\Media");
}

// 2 of 3 shows 67%, so the percentage is rounded rather than truncated; a size of 0 or -1 leaves
// only the file name.
TEST(DownloadWindowTexts, CaptionSizeAndProgress) {
    EXPECT_EQ(DownloadCaption(500, 1000, "C:\\Download\\a.bin"), "50% a.bin");
    EXPECT_EQ(DownloadCaption(2, 3, "C:\\Download\\a.bin"), "67% a.bin");
    EXPECT_EQ(DownloadCaption(500, 0, "C:\\Download\\a.bin"), "a.bin") << "size not known";
    EXPECT_EQ(DownloadCaption(500, -1, "C:\\Download\\a.bin"), "a.bin") << "no length";
    EXPECT_EQ(DownloadSizeText(1024, 0),
              BytesToPresentableString(1024) + " of " + BytesToPresentableString(0));
    constexpr int64_t GiB = int64_t(1) << 30;
    // 3 GiB of 6 GiB gives half of ProgressRange even though both values pass 32 bits; a total of
    // 0 or less gives 0, and progress past the total is held at ProgressRange.
    EXPECT_EQ(ProgressPosition(3 * GiB, 6 * GiB), ProgressRange / 2) << "past 32 bits";
    EXPECT_EQ(ProgressPosition(7, 0), 0);
    EXPECT_EQ(ProgressPosition(7, -1), 0);
    EXPECT_EQ(ProgressPosition(10, 5), ProgressRange);
    EXPECT_TRUE(StatusLabelHolds("Paused (12)", "Paused"));
    EXPECT_FALSE(StatusLabelHolds("Contacting host", "Downloading"));
}

// The result is the index of the blank before a final "(digits)". In "Paused (12)" that is 6, and
// in the disk-full text it is 31. A percent sign, empty brackets, text after the bracket, no
// bracket or no blank before it all give npos.
TEST(DownloadWindowTexts, CountdownAtTheEndOfAStatus) {
    const struct {
        const char* Text;
        size_t Start;
    } rows[] = {
        {"Paused (12)", 6},
        {"Couldn't write file: Disk full. (7)", 31},
        {"Combining files (35%)", std::string::npos},
        {"Paused ()", std::string::npos},
        {"Paused (12) now", std::string::npos},
        {"Paused", std::string::npos},
        {"(3)", std::string::npos},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CountdownStart(row.Text), row.Start) << row.Text;
}

// Due is true on the first call and then on every ninth, so of calls 0 to 19 only 0, 9 and 18
// qualify.
TEST(DownloadWindowTexts, TimeLeftAndRateChangeOnEveryNinthRefresh) {
    TRefreshThinning thinning;
    std::vector<int> due;
    for (int call = 0; call < 20; ++call)
        if (thinning.Due()) due.push_back(call);
    EXPECT_EQ(due, (std::vector<int>{0, 9, 18}));
}

} // namespace
