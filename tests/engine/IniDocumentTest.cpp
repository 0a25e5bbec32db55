/*
 * Checks the INI reader and writer through TIniDocument. Value returns an optional that is empty
 * when the section or key is absent, and ReadString falls back to a given default. WriteString and
 * DeleteKey edit the document in place, and Text serialises it back. The round-trip tests write,
 * take Text, then parse that text into a second document, so both directions are checked together.
 */
#include "engine/IniDocument.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected; // nullptr: not found
};

// Rows cover CRLF, LF and lone CR line ends, and blanks trimmed around names and values. They also
// cover section and key lookup without regard to case, and only the first equals sign splitting a
// line. The first of duplicate keys wins, and lines outside the asked section or starting with a
// semicolon are ignored.
const ReadCase readCases[] = {
    {"plain", "[Options]\r\nURL=http://h/f\r\n", "Options", "URL", "http://h/f"},
    {"lines ended by LF only", "[Options]\nA=1\nB=2\n", "Options", "B", "2"},
    {"lines ended by CR only", "[Options]\rA=1\rB=2", "Options", "B", "2"},
    {"blanks around key and value", "[Options]\n  Status  =  Paused  \n", "Options", "Status",
     "Paused"},
    {"section and key without case", "[options]\nfilesize=7\n", "OPTIONS", "FileSize", "7"},
    {"blanks inside the section brackets", "[ Options ]\nA=1\n", "Options", "A", "1"},
    {"value holding equals signs", "[O]\nURL=http://h/?a=b&c=d\n", "O", "URL", "http://h/?a=b&c=d"},
    {"empty value", "[O]\nDescription=\n", "O", "Description", ""},
    {"first of two lines of the key", "[O]\nA=1\nA=2\n", "O", "A", "1"},
    {"key of another section", "[X]\nA=1\n[O]\nB=2\n", "O", "A", nullptr},
    {"key before any section", "A=1\n[O]\n", "O", "A", nullptr},
    {"comment line", "[O]\n;A=1\n", "O", "A", nullptr},
    {"missing section", "", "O", "A", nullptr},
};

TEST(IniDocumentTest, Reading) {
    for (const auto& c : readCases) {
        SCOPED_TRACE(c.name);
        const auto value = TIniDocument(c.text).Value(c.section, c.key);
        if (c.expected) {
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, c.expected);
        } else {
            EXPECT_FALSE(value);
        }
    }
}

TEST(IniDocumentTest, WritingKeepsEveryOtherLine) {
    TIniDocument ini("; kept\n[Options]\nURL=old\nMine=1\n\n[Other]\nX=y\n");
    ini.WriteString("Options", "url", "new");
    ini.WriteString("Options", "Status", "Done");
    ini.WriteString("Other", "Z", "1");
    ini.WriteString("Third", "K", "v");
    // Text ends every line with CRLF whatever the input used. A rewritten key takes the spelling
    // passed to WriteString (url), and a new key lands after the section's last key but before its
    // trailing blank line. An unknown section is appended at the end.
    EXPECT_EQ(ini.Text(), "; kept\r\n[Options]\r\nurl=new\r\nMine=1\r\nStatus=Done\r\n\r\n"
                          "[Other]\r\nX=y\r\nZ=1\r\n[Third]\r\nK=v\r\n");
    ini.DeleteKey("Options", "MINE");
    EXPECT_FALSE(ini.Value("Options", "Mine"));
    // Reparsing Text confirms that the appended section reads back after the deletion.
    EXPECT_EQ(TIniDocument(ini.Text()).ReadString("Third", "K", ""), "v");
}

TEST(IniDocumentTest, ValueCannotStartALineOfItsOwn) {
    TIniDocument ini;
    // Each line end inside the value becomes one blank, so CR LF gives two and the value cannot
    // open a key line or a section of its own. The later URL write is therefore the only URL in
    // Options.
    ini.WriteString("Options", "Description", "text\r\nURL=http://evil/\n[Other]");
    ini.WriteString("Options", "URL", "http://good/");
    const TIniDocument back(ini.Text());
    EXPECT_EQ(back.ReadString("Options", "URL", ""), "http://good/");
    EXPECT_EQ(back.ReadString("Options", "Description", ""), "text  URL=http://evil/ [Other]");
    EXPECT_FALSE(back.Value("Other", "URL"));
}

TEST(IniDocumentTest, LongValuesAreKeptWhole) {
    // A value of 70009 characters checks that nothing cuts long lines short on write or read.
    const std::string url = "http://h/" + std::string(70000, 'u');
    TIniDocument ini;
    ini.WriteString("Options", "URL", url);
    EXPECT_EQ(TIniDocument(ini.Text()).ReadString("Options", "URL", ""), url);
}

} // namespace
