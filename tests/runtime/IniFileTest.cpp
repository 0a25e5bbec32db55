/*
 * Checks TIniFile on a real file. Each fixture makes a TTempFolder and a TIniFile on a file inside
 * it, and that file exists only after the first write. Values go in and come back through the
 * public calls, and FileText reads the raw file to see what was stored. The cases cover long
 * values near and past the platform limit, blanks, quotes, line breaks, numbers, booleans,
 * listing, deletion, defaults and an unwritable path.
 */
#include "runtime/IniFile.h"

#include "runtime/FileStream.h"
#include "tests/runtime/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// fmShareDenyNone lets the file be read even while another handle on it is open.
std::string FileText(const std::string& name) {
    TFileStream file(name, fmOpenRead | fmShareDenyNone);
    std::string text(static_cast<size_t>(file.Size()), '\0');
    file.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

class IniFileTest : public ::testing::Test {
  protected:
    // Members are built in declaration order and destroyed in reverse. Declaring temp_ before ini_
    // means the folder exists when ini_ is built and outlives it.
    TTempFolder temp_{"ini"};
    TIniFile ini_{temp_ / "ABCD1234.dat"};
};

TEST_F(IniFileTest, LongValuesComeBackWhole) {
    // Lengths on both sides of 1024 and just under 32767. Each added character is 'a' plus its
    // position modulo 26, so position 26 gives 'a' and 27 gives 'b'; a dropped or shifted block
    // then changes the text.
    for (const size_t length : {1023u, 1024u, 5000u, 32766u}) {
        SCOPED_TRACE(length);
        std::string url = "http://127.0.0.1/download?";
        while (url.size() < length)
            url += static_cast<char>('a' + url.size() % 26);
        ini_.WriteString("Options", "URL", url);
        const std::string back = ini_.ReadString("Options", "URL", "");
        EXPECT_EQ(back.size(), url.size());
        EXPECT_TRUE(back == url);
    }
}

// Some profile writers (Wine's) lose values of 32767 characters or more: such a write must
// either keep the value or fail, never report success for a lost value.
TEST_F(IniFileTest, AValueTooLongForThePlatformIsNeverLostSilently) {
    ini_.WriteString("Options", "Before", "kept");
    for (const size_t length : {32767u, 40000u, 70000u}) {
        SCOPED_TRACE(length);
        const std::string huge(length, 'u');
        // Either outcome passes for the long value: a round trip or EIniFileException. What must
        // hold every time is that the earlier key Before is still there.
        try {
            ini_.WriteString("Options", "URL", huge);
            EXPECT_TRUE(ini_.ReadString("Options", "URL", "") == huge);
        } catch (const EIniFileException&) {
        }
        EXPECT_EQ(ini_.ReadString("Options", "Before", ""), "kept");
    }
}

TEST_F(IniFileTest, AwkwardValuesRoundTrip) {
    struct Case {
        const char* name;
        std::string value;
    } const cases[] = {
        {"leading blanks", "   C:\\Downloads"},
        {"trailing blanks", "file name.zip  "},
        {"blanks on both sides", "  both  "},
        {"a leading tab", "\tindented"},
        {"only blanks", "   "},
        {"enclosed in double quotes", "\"quoted\""},
        {"enclosed in single quotes", "'single'"},
        {"quotes at both ends, text between", "\"a\" and \"b\""},
        {"one leading quote", "\"open"},
        {"a lone quote", "\""},
        {"inner blanks and signs", "a = b ; c [d]"},
        {"8-bit text", "Gr\xfc\xdf\x65"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same key. The default "default" differs from every value, so the
        // empty case shows that an empty value reads as present, not missing.
        ini_.WriteString("Options", "Description", c.value);
        EXPECT_EQ(ini_.ReadString("Options", "Description", "default"), c.value);
    }
}

TEST_F(IniFileTest, ALineBreakInAValueCannotAddKeysOrSections) {
    ini_.WriteString("Options", "URL", "http://127.0.0.1/file.zip");
    ini_.WriteString("Options", "Description", "first\r\nURL=http://127.0.0.1/other\n[Evil]\rX=1");
    // Each \r\n, \n or lone \r becomes a blank, so "first\r\nURL" comes back as "first" and "URL"
    // with two blanks between them.
    EXPECT_EQ(ini_.ReadString("Options", "Description", ""),
              "first  URL=http://127.0.0.1/other [Evil] X=1");
    EXPECT_EQ(ini_.ReadString("Options", "URL", ""), "http://127.0.0.1/file.zip");
    // Only the two real keys and one section exist: the embedded text added neither a second URL
    // nor an [Evil] section.
    EXPECT_EQ(ini_.ReadSection("Options"), (std::vector<std::string>{"URL", "Description"}));
    EXPECT_EQ(ini_.ReadSections(), (std::vector<std::string>{"Options"}));
}

// A value whose quotes are added by the writer is checked by its stored length.
TEST_F(IniFileTest, QuotingNearTheLengthLimitIsNeverLostSilently) {
    // A leading blank and 32765 letters make 32766 characters. With the two quotes the writer
    // adds, the stored text is 32768 long, past the 32767 of the long-value test.
    const std::string value = " " + std::string(32765, 'q');
    try {
        ini_.WriteString("Options", "Description", value);
        EXPECT_TRUE(ini_.ReadString("Options", "Description", "") == value);
    } catch (const EIniFileException&) {
    }
}

TEST_F(IniFileTest, PlainValuesAreWrittenAsTheyAre) {
    ini_.WriteString("Options", "Status", "Paused");
    ini_.WriteInteger("Options", "FileSize", 1048576);
    // The raw text shows that plain values are stored without quotes.
    const std::string text = FileText(ini_.FileName());
    EXPECT_NE(text.find("[Options]"), std::string::npos) << text;
    EXPECT_NE(text.find("Status=Paused"), std::string::npos) << text;
    EXPECT_NE(text.find("FileSize=1048576"), std::string::npos) << text;
}

TEST_F(IniFileTest, DefaultsForMissingKeysAndEmptyValues) {
    EXPECT_EQ(ini_.ReadString("Options", "URL", "fallback  "), "fallback  ")
        << "a missing file gives the default, blanks and all";
    ini_.WriteString("Options", "Empty", "");
    EXPECT_EQ(ini_.ReadString("Options", "Empty", "fallback"), "") << "present but empty";
    EXPECT_EQ(ini_.ReadString("Options", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini_.ReadString("Other", "Empty", "fallback"), "fallback");
}

TEST_F(IniFileTest, Numbers) {
    struct Case {
        const char* name;
        const char* stored;
        int64_t expected;
    } const cases[] = {
        {"plain", "42", 42},
        {"negative sentinel", "-1", -1},
        {"beyond 32 bits", "6442450944", 6442450944LL},
        {"not a number", "12 parts", 7},
        {"empty", "", 7},
    };
    // 6442450944 exceeds 2^32, so ReadInteger has to carry 64 bits. A word after the number, or an
    // empty value, falls back to the default 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ini_.WriteString("Options", "NumOfParts", c.stored);
        EXPECT_EQ(ini_.ReadInteger("Options", "NumOfParts", 7), c.expected);
    }
    ini_.WriteInteger("Options", "FileSize", -1);
    EXPECT_EQ(ini_.ReadString("Options", "FileSize", ""), "-1");
    EXPECT_EQ(ini_.ReadInteger("Options", "Absent", 0), 0);
}

TEST_F(IniFileTest, Booleans) {
    ini_.WriteBool("Options", "On", true);
    ini_.WriteBool("Options", "Off", false);
    ini_.WriteString("Options", "Seven", "7");
    // Booleans are stored as 1 and 0. Any other number, like 7, reads as true, and an absent key
    // gives whatever default is passed.
    EXPECT_EQ(ini_.ReadString("Options", "On", ""), "1");
    EXPECT_EQ(ini_.ReadString("Options", "Off", ""), "0");
    EXPECT_TRUE(ini_.ReadBool("Options", "On", false));
    EXPECT_FALSE(ini_.ReadBool("Options", "Off", true));
    EXPECT_TRUE(ini_.ReadBool("Options", "Seven", false));
    EXPECT_TRUE(ini_.ReadBool("Options", "Absent", true));
    EXPECT_FALSE(ini_.ReadBool("Options", "Absent", false));
}

TEST_F(IniFileTest, SectionsKeysAndDeletion) {
    ini_.WriteString("Options", "URL", "u");
    ini_.WriteString("Options", "LocalFileName", "l");
    ini_.WriteString("Options", "Status", "s");
    ini_.WriteString("Second", "Key", "v");

    EXPECT_EQ(ini_.ReadSection("Options"),
              (std::vector<std::string>{"URL", "LocalFileName", "Status"}));
    EXPECT_EQ(ini_.ReadSections(), (std::vector<std::string>{"Options", "Second"}));
    EXPECT_TRUE(ini_.SectionExists("Second"));
    EXPECT_FALSE(ini_.SectionExists("Third"));
    EXPECT_TRUE(ini_.ValueExists("Options", "status")) << "names ignore letter case";
    EXPECT_FALSE(ini_.ValueExists("Options", "Category"));

    // Deleting one key keeps the others in their order, and erasing a section leaves the rest
    // untouched.
    ini_.DeleteKey("Options", "LocalFileName");
    EXPECT_EQ(ini_.ReadSection("Options"), (std::vector<std::string>{"URL", "Status"}));
    ini_.EraseSection("Second");
    EXPECT_FALSE(ini_.SectionExists("Second"));
    EXPECT_EQ(ini_.ReadString("Options", "URL", ""), "u");
}

TEST_F(IniFileTest, RewritingAKeyKeepsTheOthers) {
    ini_.WriteString("Options", "URL", "http://127.0.0.1/a");
    ini_.WriteString("Options", "Created", "01.02.2025 10:11:12");
    ini_.WriteString("Options", "URL", "http://127.0.0.1/b");
    EXPECT_EQ(ini_.ReadString("Options", "URL", ""), "http://127.0.0.1/b");
    // Rewriting URL must not drop Created, which was written between the two writes.
    EXPECT_EQ(ini_.ReadString("Options", "Created", ""), "01.02.2025 10:11:12");
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenRaises) {
    TIniFile nowhere(temp_ / "no such folder\\x.dat");
    // The folder is missing and isn't created, so writing throws while reading gives the default.
    EXPECT_THROW(nowhere.WriteString("Options", "URL", "u"), EIniFileException);
    EXPECT_EQ(nowhere.ReadString("Options", "URL", "d"), "d");
}

} // namespace
