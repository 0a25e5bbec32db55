/*
 * Tests the helpers that need no Windows calls: byte and time formatting, part-file names, date
 * folder names, line splitting, unique and safe file names, extension patterns and status colours.
 * The fixture swaps in an in-memory registry and file store and keeps the previous ones, along
 * with the format settings. These are put back after each test, so settings written by one test do
 * not reach the next.
 */
#include "engine/IndependentGeneralFunctions.h"
#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "engine/Translator.h"
#include "engine/Url.h"
#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"
#include "runtime/Streams.h"
#include "runtime/StringList.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class IndependentGeneralFunctionsTest : public testing::Test {
  protected:
    void SetUp() override {
        // SetRegistryBackend and SetFileStore return the backends they replace; these are held
        // here and handed back in TearDown.
        FRegistry = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
        FFiles = SetFileStore(std::make_unique<TMemoryFileStore>());
        FFormat = FormatSettings();
        // The constants are translated with no translator set, so the expected texts are the
        // untranslated ones.
        Translator = nullptr;
        TranslateConstants();
    }
    void TearDown() override {
        SetRegistryBackend(std::move(FRegistry));
        SetFileStore(std::move(FFiles));
        SetFormatSettings(FFormat);
        // FileInUseCheck is cleared because one test installs a lambda that only that test's paths
        // fit.
        FileInUseCheck = nullptr;
    }
    std::unique_ptr<TRegistryBackend> FRegistry;
    std::unique_ptr<TFileStore> FFiles;
    TFormatSettings FFormat;
};

struct SizeCase {
    const char* name;
    int64_t bytes;
    const char* text;
};

// Up to 1024 bytes stay in B, and up to 1048576 are shown in whole kB rounded half to even:
// 1536/1024 = 1.5 gives 2, and 2560/1024 = 2.5 gives 2. Up to 1 GiB is shown in MB with two
// decimals, and anything above in GB, where 2684354560 is 2.5 GiB.
const SizeCase sizeCases[] = {
    {"no length", -1, "Unknown"},
    {"zero", 0, "0 B"},
    {"1024 stays in bytes", 1024, "1024 B"},
    {"one more is 1 kB", 1025, "1 kB"},
    {"half rounds to even up", 1536, "2 kB"},
    {"half rounds to even down", 2560, "2 kB"},
    {"1 MiB is written in kB", 1048576, "1024 kB"},
    {"one more is MB", 1048577, "1.00 MB"},
    {"MB with two decimals", 1572864, "1.50 MB"},
    {"1 GiB is written in MB", 1073741824, "1024.00 MB"},
    {"beyond 2 GiB", 2684354560LL, "2.50 GB"},
    {"beyond 4 GiB", 5LL << 30, "5.00 GB"},
};

TEST_F(IndependentGeneralFunctionsTest, SizesAsText) {
    for (const auto& c : sizeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BytesToPresentableString(c.bytes), c.text);
    }
}

TEST_F(IndependentGeneralFunctionsTest, SizesFollowTheLocaleSeparator) {
    TFormatSettings comma = FormatSettings();
    comma.DecimalSeparator = ',';
    SetFormatSettings(comma);
    // The decimal separator comes from the current format settings, which TearDown restores.
    EXPECT_EQ(BytesToPresentableString(1048577), "1,00 MB");
    TextUnknown = "Unbekannt";
    EXPECT_EQ(BytesToPresentableString(-1), "Unbekannt");
}

struct TimeCase {
    const char* name;
    int64_t seconds;
    const char* text;
};

// 5000000000 s is 1388888 h with 3200 s left, that is 53 min 20 s, so the hours grow past two
// digits.
const TimeCase timeCases[] = {
    {"zero", 0, "00:00:00"},
    {"all three fields", 3725, "01:02:05"},
    {"just under a day", 86399, "23:59:59"},
    {"99 hours", 359999, "99:59:59"},
    {"100 hours", 360000, "100:00:00"},
    {"beyond 32 bits of seconds", 5000000000LL, "1388888:53:20"},
};

TEST_F(IndependentGeneralFunctionsTest, DurationsAsTextAndBack) {
    for (const auto& c : timeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SecondsToTimeString(c.seconds), c.text);
        EXPECT_EQ(TimeStringToSeconds(c.text), c.seconds);
    }
    EXPECT_EQ(SecondsToTimeString(-5), "Number out of range");
}

TEST_F(IndependentGeneralFunctionsTest, UnreadableTimesAreZero) {
    // Each of these breaks the h:mm:ss form the passing cases use. The faults are a missing field,
    // a sign, a blank, one-digit minutes, minutes or seconds of 60 or more, or hours whose seconds
    // (3000000000000000 × 3600) pass the 64-bit range.
    for (const char* text :
         {"", "N/A", "12:34", "aa:bb:cc", ":00:00", "Number out of range", "3000000000000000:00:00",
          "-5:00:00", "1:99:99", "1:00:60", "1:5:00", "+1:00:00", "1: 0:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TimeStringToSeconds(text), 0);
    }
}

TEST_F(IndependentGeneralFunctionsTest, PadWithZeros) {
    EXPECT_EQ(PadWithZeros(7, 2), "07");
    // A number longer than the width is kept whole, not cut.
    EXPECT_EQ(PadWithZeros(123, 2), "123");
    EXPECT_EQ(PadWithZeros(5, 4), "0005");
}

struct PartFileCase {
    const char* name;
    const char* file;
    bool partFile;
};

// A match is a name, a dot and then decimal digits only, and those digits can pass 32 bits, as
// 5368709120 does.
const PartFileCase partFileCases[] = {
    {"first part", "K3J9Q0ZA.0", true},
    {"later part beyond 4 GiB", "K3J9Q0ZA.5368709120", true},
    {"no extension", "README", false},
    {"record file", "K3J9Q0ZA.dat", false},
    {"dot at the end", "K3J9Q0ZA.", false},
    {"digits then letters", "x.12a", false},
    {"second dot counts as not a digit", "a.1.2", false},
};

TEST_F(IndependentGeneralFunctionsTest, RecognisesPartFiles) {
    for (const auto& c : partFileCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDigitsAfterDot(c.file), c.partFile);
    }
}

struct DateFolderCase {
    const char* name;
    TDateFolderSettings settings;
    const char* folder;
};

TEST_F(IndependentGeneralFunctionsTest, DateFolderNames) {
    // "none" as a divider drops it, and as the last field it is dropped with its divider. As the
    // first field, it leaves the Invalid Date! text.
    const DateFolderCase cases[] = {
        {"defaults", {}, "03-07-2026"},
        {"year month day without dividers", {"Year", "none", "Month", "none", "Day"}, "20260307"},
        {"none first keeps the placeholder",
         {"none", "-", "Day", "-", "Year"},
         "Invalid Date!-07-2026"},
        {"other dividers", {"Day", ".", "Month", ".", "Year"}, "07.03.2026"},
        {"none last", {"Year", "_", "Month", "none", "none"}, "2026_03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetDateFolderName(c.settings, 2026, 3, 7), c.folder);
    }
}

TEST_F(IndependentGeneralFunctionsTest, DateFolderNameReadsSettingsAndToday) {
    // The clock returns midday of a fixed day, so the folder name cannot shift with the hour, and
    // the previous clock is put back at the end.
    const TClock previous = SetClock([] { return EncodeDate(2026, 12, 1) + 0.5; });
    EXPECT_EQ(GetDateFolderName(), "12-01-2026");
    // GetDateFolderName reads these Options keys on the call, so the new order and dividers show
    // at once.
    WriteString("Options", "Date1", "Year");
    WriteString("Options", "DateDivider1", "none");
    WriteString("Options", "Date2", "Month");
    WriteString("Options", "DateDivider2", "none");
    WriteString("Options", "Date3", "Day");
    EXPECT_EQ(GetDateFolderName(), "20261201");
    SetClock(previous);
}

TEST_F(IndependentGeneralFunctionsTest, EscapedSpaces) {
    EXPECT_EQ(ReplaceEscapedSpaces("my%20file%20.zip"), "my file .zip");
    EXPECT_EQ(ReplaceEscapedSpaces("100%2"), "100%2");
    // Only %20 is replaced: in "%%2020" the first % is not followed by 20, but the second is.
    EXPECT_EQ(ReplaceEscapedSpaces("%%2020"), "% 20");
}

TEST_F(IndependentGeneralFunctionsTest, LinesFromBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"all three line ends", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"last line ended", "a\r\n", {"a"}},
        {"empty", "", {}},
        {"empty lines", "\n\r\n\r", {"", "", ""}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
    };
    // CR LF is one line end, LF CR is two, and a final end adds no empty line;
    // LoadMemoFromMemoryStream must append after the line already in the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitLines(c.bytes), c.lines);
        TStringList list;
        list.Add("kept");
        TMemoryStream stream;
        stream.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        LoadMemoFromMemoryStream(list, stream);
        ASSERT_EQ(list.Count(), static_cast<int>(c.lines.size()) + 1);
        EXPECT_EQ(list[0], "kept");
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(list[static_cast<int>(i) + 1], c.lines[i]);
    }
}

TEST_F(IndependentGeneralFunctionsTest, UniqueNamesAgainstAPredicate) {
    struct Case {
        const char* name;
        const char* path;
        std::set<std::string> taken;
        const char* unique;
    };
    // The number goes before the last dot of the file name and counts up from 1 to the first free
    // one; a dot in a folder name does not count.
    const Case cases[] = {
        {"free name stays", "C:\\d\\a.zip", {}, "C:\\d\\a.zip"},
        {"number before the extension", "C:\\d\\a.zip", {"C:\\d\\a.zip"}, "C:\\d\\a(1).zip"},
        {"first free number",
         "C:\\d\\a.zip",
         {"C:\\d\\a.zip", "C:\\d\\a(1).zip"},
         "C:\\d\\a(2).zip"},
        {"after the last dot", "C:\\d\\a.tar.gz", {"C:\\d\\a.tar.gz"}, "C:\\d\\a.tar(1).gz"},
        {"appended without extension", "C:\\d\\README", {"C:\\d\\README"}, "C:\\d\\README(1)"},
        {"dot of the folder is no extension",
         "C:\\my.dir\\file",
         {"C:\\my.dir\\file"},
         "C:\\my.dir\\file(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            MakeUniqueFileName(c.path, [&](const std::string& p) { return c.taken.count(p); }),
            c.unique);
    }
}

TEST_F(IndependentGeneralFunctionsTest, UniqueNamesAgainstFilesAndRecords) {
    Files().MakeFolder("C:\\Download");
    Files().Write("C:\\Download\\setup.exe", "MZ");
    // setup.exe exists in the file store and setup(1).exe is reported in use, so both kinds of
    // taken name are skipped.
    FileInUseCheck = [](const std::string& p) { return p == "C:\\Download\\setup(1).exe"; };
    EXPECT_EQ(MakeUniqueFileName("C:\\Download\\setup.exe"), "C:\\Download\\setup(2).exe");
    EXPECT_EQ(MakeUniqueFileName("C:\\Download\\other.exe"), "C:\\Download\\other.exe");
}

struct SafeNameCase {
    const char* name;
    const char* url;
    const char* safe;
};

const SafeNameCase safeNameCases[] = {
    {"plain name", "http://h/pub/file.zip", "file.zip"},
    {"escaped spaces", "http://h/my%20file.zip", "my file.zip"},
    {"backslashes climb no folder", "http://h/..\\..\\Windows\\win.ini", ".._.._Windows_win.ini"},
    {"drive and stream colons", "http://h/c:evil.exe", "c_evil.exe"},
    {"parent folder name", "http://h/dir/..", ""},
    {"current folder name", "http://h/dir/.", ""},
    {"escaped blank only", "http://h/%20", ""},
    {"trailing dots and blanks dropped", "http://h/setup.exe.%20.", "setup.exe"},
    {"device name", "http://h/CON", "_CON"},
    {"device name with extension", "http://h/con.txt", "_con.txt"},
    {"numbered device", "http://h/LPT1.zip", "_LPT1.zip"},
    {"numbered device, blank before the extension", "http://h/COM1%20.txt", "_COM1 .txt"},
    {"numbered device, blanks before the extension", "http://h/LPT2%20%20.zip", "_LPT2  .zip"},
    {"device, blank before the extension", "http://h/nul%20.txt", "_nul .txt"},
    {"device numbered 0", "http://h/com0", "_com0"},
    {"device with superscript digit", "http://h/COM\xb9.txt", "_COM\xb9.txt"},
    {"device with superscript 3", "http://h/lpt\xb3", "_lpt\xb3"},
    {"device-like longer name", "http://h/console.txt", "console.txt"},
    {"characters Windows refuses", "http://h/a<b>|c*\"d\".txt", "a_b__c__d_.txt"},
    {"ftp question mark", "ftp://h/what?.txt", "what_.txt"},
    {"query cut from http", "http://h/get.php?f=..\\..\\x", "get.php"},
    {"no file name", "http://h/dir/", ""},
};

TEST_F(IndependentGeneralFunctionsTest, SafeNamesFromHostileUrls) {
    for (const auto& c : safeNameCases) {
        SCOPED_TRACE(c.name);
        const std::string safe = SafeFileNameFromUrl(TUrl(c.url));
        EXPECT_EQ(safe, c.safe);
        EXPECT_EQ(safe.find_first_of("\\/:*?\"<>|"), std::string::npos);
        EXPECT_NE(safe, ".");
        EXPECT_NE(safe, "..");
    }
}

TEST_F(IndependentGeneralFunctionsTest, ExtensionPatterns) {
    struct Case {
        const char* name;
        const char* ext;
        const char* patterns;
        bool valid;
    };
    // Patterns are separated by blanks, compared without case and use * and ? as wildcards; an
    // empty setting accepts nothing.
    const Case cases[] = {
        {"wildcard", "r01", "exe r0* zip", true},
        {"wildcard ignores case", "R05", "exe r0* zip", true},
        {"no pattern fits", "rar", "exe r0* zip", false},
        {"setting ignores case", "exe", " EXE ZIP ", true},
        {"question mark", "mp3", "mp?", true},
        {"empty setting", "exe", "", false},
        {"empty extension, empty setting", "", "", false},
        {"double blank", "zip", "exe  zip", true},
        {"star in the extension against a star", "*V", "*", true},
        {"star in the extension against star and letter", "a*V", "*v", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValidExtension(c.ext, c.patterns), c.valid);
    }
    // Without a pattern argument the Options Extensions setting is used, which is empty in the
    // fresh registry, so r01 is refused until the setting is written.
    EXPECT_FALSE(ValidExtension("r01"));
    WriteString("Options", "Extensions", "exe r0*");
    EXPECT_TRUE(ValidExtension("r01"));
}

TEST_F(IndependentGeneralFunctionsTest, StatusColours) {
    ColorDownloading = 1;
    ColorPaused = 2;
    ColorDone = 3;
    ColorError = 4;
    ColorOther = 5;
    // Distinct colour values make each mapping visible, and several state numbers share the first
    // and second colours.
    const std::pair<uint8_t, uint32_t> cases[] = {{0, 1},  {6, 1}, {12, 2}, {13, 2},
                                                  {14, 2}, {8, 3}, {10, 4}, {7, 5}};
    for (const auto& [state, colour] : cases) {
        SCOPED_TRACE(state);
        EXPECT_EQ(GetStatusColor(state), colour);
    }
}

} // namespace
