/*
 * Tests string helpers: integer parsing with and without a default, trimming and case handling,
 * formatting into a growing buffer, and pattern replacement. The parsing and replacing checks are
 * tables run under SCOPED_TRACE.
 */
#include "runtime/Strings.h"

#include "runtime/Exception.h"

#include <gtest/gtest.h>

namespace {

// valid says whether parsing must succeed; value is checked only then.
struct IntCase {
    const char* name;
    const char* text;
    bool valid;
    int64_t value;
};

// For each invalid row StrToIntDef must give the default, -99, and StrToInt must throw
// EConvertError. 3221225472 checks that values beyond 32 bits survive in the 64-bit result.
const IntCase intCases[] = {
    {"plain", "42", true, 42},
    {"negative", "-17", true, -17},
    {"blanks around", "  7 ", true, 7},
    {"plus sign", "+5", true, 5},
    {"beyond 32 bits", "3221225472", true, 3221225472LL},
    {"empty", "", false, 0},
    {"letters", "12a", false, 0},
    {"only sign", "-", false, 0},
    {"overflow", "99999999999999999999", false, 0},
};

TEST(StringsTest, StrToIntTable) {
    for (const auto& c : intCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StrToIntDef(c.text, -99), c.valid ? c.value : -99);
        if (c.valid)
            EXPECT_EQ(StrToInt(c.text), c.value);
        else
            EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
}

TEST(StringsTest, CaseAndTrim) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    // Only ASCII letters change case; bytes above 127 pass through as they are.
    EXPECT_EQ(UpperCase("abc\xe4Z"), "ABC\xe4Z");
    EXPECT_EQ(LowerCase("ABC\xc4z"), "abc\xc4z");
    EXPECT_TRUE(SameText("Content-Length", "content-length"));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_TRUE(StartsText("HTTP://", "http://host/"));
}

TEST(StringsTest, FormatGrowsPastAnyFixedBuffer) {
    // 5000 characters is more than a small fixed buffer holds, so Format must size its output.
    const std::string long_text(5000, 'x');
    EXPECT_EQ(Format("%s-%d", long_text.c_str(), 7), long_text + "-7");
    EXPECT_EQ(Format("%.1f", 12.345), "12.3");
}

struct ReplaceCase {
    const char* name;
    const char* text;
    const char* oldPattern;
    const char* newPattern;
    TReplaceFlags flags;
    const char* result;
};

// Replacement runs left to right over the original text. Inserted text is not searched again, and
// the search resumes after the previous match, so aaa with aa gives ba and four blanks shrink only
// to two.
TEST(StringsTest, StringReplaceTable) {
    const ReplaceCase cases[] = {
        {"first only", "a%20b%20c", "%20", " ", 0, "a b%20c"},
        {"every one", "a%20b%20c", "%20", " ", rfReplaceAll, "a b c"},
        {"case matters by default", "Ab ab", "ab", "x", rfReplaceAll, "Ab x"},
        {"ignoring case", "Ab ab", "ab", "x", rfReplaceAll | rfIgnoreCase, "x x"},
        {"comma to the locale's separator", "12,5", ",", ".", rfReplaceAll, "12.5"},
        {"no rescan of what was put in", "aa", "a", "aa", rfReplaceAll, "aaaa"},
        {"matches do not overlap", "aaa", "aa", "b", rfReplaceAll, "ba"},
        {"two blanks to one, one pass", "a    b", "  ", " ", rfReplaceAll, "a  b"},
        {"empty pattern replaces nothing", "abc", "", "x", rfReplaceAll, "abc"},
        {"pattern at the end", "file.EXE", ".exe", "", rfIgnoreCase, "file"},
        {"no match", "abc", "z", "y", rfReplaceAll, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringReplace(c.text, c.oldPattern, c.newPattern, c.flags), c.result);
    }
}

} // namespace
