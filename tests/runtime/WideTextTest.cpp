/*
 * Checks AnsiToWide and WideToAnsi in both directions for several code pages. It also checks that
 * characters a code page lacks become question marks, that the code page defaults to the system
 * one, and AnsiToUtf8 from the system code page.
 */
#include "runtime/WideText.h"

#include <gtest/gtest.h>

namespace {

TEST(WideText, ConvertsBetweenCodePagesAndUtf16) {
    struct TCase {
        const char* name;
        UINT codePage;
        std::string ansi;
        std::wstring wide;
    };
    const TCase cases[] = {
        {"empty", 1252, "", L""},
        {"ASCII", 1252, "http://a/b.zip", L"http://a/b.zip"},
        {"Western letters", 1252,
         "Gr\xFC\xDF"
         "e",
         L"Gr\u00FC\u00DFe"},
        {"euro sign at 0x80", 1252, "\x80", L"\u20AC"},
        {"Cyrillic code page", 1251, "\xC4\xE0", L"\u0414\u0430"},
        {"UTF-8", CP_UTF8, "\xCE\xA9", L"\u03A9"},
        {"embedded NUL kept", 1252, std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        // Each case must convert both ways, so every listed text round-trips unchanged, embedded
        // NUL included.
        EXPECT_EQ(AnsiToWide(c.ansi, c.codePage), c.wide) << c.name;
        EXPECT_EQ(WideToAnsi(c.wide, c.codePage), c.ansi) << c.name;
    }
}

TEST(WideText, CharactersTheCodePageLacksBecomeQuestionMarks) {
    EXPECT_EQ(WideToAnsi(L"a\u4E2Db", 1252), "a?b");
}

TEST(WideText, TheDefaultIsTheSystemCodePage) {
    const std::string ansi = "caf\xE9";
    EXPECT_EQ(AnsiToWide(ansi), AnsiToWide(ansi, GetACP()));
    EXPECT_EQ(WideToAnsi(AnsiToWide(ansi)), ansi);
}

TEST(WideText, SystemCodePageTextToUtf8) {
    // The expected UTF-8 holds only in a 1252 locale, so the test stops elsewhere.
    ASSERT_EQ(GetACP(), 1252u) << "the tests' locale";
    EXPECT_EQ(AnsiToUtf8("na\xEFve caf\xE9 \x80"), "na\xC3\xAFve caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(AnsiToUtf8(""), "");
}

} // namespace
