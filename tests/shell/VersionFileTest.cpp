/*
 * Checks, with no network involved, how a version reply becomes an action. ParseVersionFile reads
 * the HTTP status and the first line's '#'-separated fields. DecideVersionAction compares the
 * version with the running one and vets the URL, choosing Download, Browse, Current or None.
 * CompareVersions, IsDecimalVersion and WebUrlHost, which that decision relies on, are also tested
 * directly.
 */
#include "shell/VersionFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One reply, given as HTTP status and body, and the action it must lead to.
struct TDecisionRow {
    const char* Name;
    int Status;
    const char* Body;
    TVersionAction Action;
};

// In these rows, Download comes only from an http URL whose path ends in lower-case ".exe" before
// any query. Upper case, https, a query or a page lead to Browse. Other schemes, UNC and local
// paths, a login before the host, a blank or a missing URL lead to None. So do a non-200 status
// and any body that does not start with a decimal version followed directly by '#'.
const TDecisionRow DecisionRows[] = {
    {"NewerSetupIsDownloaded", 200, "1.5#http://updates.example/brio/setup.exe#Faster#x#\r\n",
     TVersionAction::Download},
    {"UpperCaseExeIsBrowsed", 200, "1.5#http://updates.example/brio/SETUP.EXE#Faster#",
     TVersionAction::Browse},
    {"NewerPageIsBrowsed", 200, "2#https://UPDATES.example/news.html#New#", TVersionAction::Browse},
    {"ExeInTheQueryIsBrowsed", 200, "1.5#http://updates.example?f/setup.exe#New#",
     TVersionAction::Browse},
    {"ExeAfterAQueryIsBrowsed", 200, "1.5#http://updates.example/get?f/setup.exe#New#",
     TVersionAction::Browse},
    {"HttpsSetupIsBrowsed", 200, "1.5#https://updates.example/setup.exe#New#",
     TVersionAction::Browse},
    {"EqualVersionIsCurrent", 200, "1.4#http://updates.example/setup.exe#Same#",
     TVersionAction::Current},
    {"TrailingZeroIsEqual", 200, "1.40#http://updates.example/setup.exe#Same#",
     TVersionAction::Current},
    {"OlderIsCurrent", 200, "1.3#http://updates.example/setup.exe#Old#", TVersionAction::Current},
    {"LongerFractionCompares", 200, "1.35#x#y#", TVersionAction::Current},
    {"LeadingZerosCompare", 200, "01.5#http://updates.example/a.exe#t#", TVersionAction::Download},
    {"TenIsNewerThanOnePointFour", 200, "10.0#http://updates.example/a.html#t#",
     TVersionAction::Browse},
    {"EmptyBodySaysNothing", 200, "", TVersionAction::None},
    {"ErrorPageSaysNothing", 404, "<html><head><title>404 Not Found</title></head></html>",
     TVersionAction::None},
    {"ErrorStatusWithVersionLineSaysNothing", 500, "9.9#http://updates.example/a.exe#t#",
     TVersionAction::None},
    {"HtmlWithStatus200SaysNothing", 200, "<html>1.5#", TVersionAction::None},
    {"VersionWithoutHashSaysNothing", 200, "1.5", TVersionAction::None},
    {"VersionWithBlankSaysNothing", 200, "1.5 #http://updates.example/a.exe#t#",
     TVersionAction::None},
    {"CommaSeparatorSaysNothing", 200, "1,5#http://updates.example/a.exe#t#", TVersionAction::None},
    {"UncPathIsRefused", 200, "1.5#\\\\evil\\share\\setup.bat#t#", TVersionAction::None},
    {"BatchFileIsRefused", 200, "1.5#C:\\Windows\\run.bat#t#", TVersionAction::None},
    {"FileUrlIsRefused", 200, "1.5#file:///C:/run.bat#t#", TVersionAction::None},
    {"FtpUrlIsRefused", 200, "1.5#ftp://updates.example/setup.exe#t#", TVersionAction::None},
    {"MailtoIsRefused", 200, "1.5#mailto:brio@updates.example#t#", TVersionAction::None},
    {"SetupOnAnotherHostIsDownloaded", 200, "1.5#http://mirror.example/setup.exe#t#",
     TVersionAction::Download},
    {"PageOnAnotherHostIsBrowsed", 200, "1.5#https://www.example/brio/new.html#t#",
     TVersionAction::Browse},
    {"LoginBeforeHostIsRefused", 200, "1.5#http://updates.example@evil.example/a.exe#t#",
     TVersionAction::None},
    {"BlankInUrlIsRefused", 200, "1.5#http://updates.example/a.exe \"&calc#t#",
     TVersionAction::None},
    {"MissingUrlIsRefused", 200, "1.5##t#", TVersionAction::None},
    {"NewerWithoutUrlFieldIsRefused", 200, "1.5#", TVersionAction::None},
};

class VersionDecision : public ::testing::TestWithParam<TDecisionRow> {};

TEST_P(VersionDecision, FollowsTheFirstLine) {
    const TDecisionRow& row = GetParam();
    // The parse result goes to the decision unchecked, so a reply that does not parse must still
    // decide None.
    EXPECT_EQ(DecideVersionAction(ParseVersionFile(row.Status, row.Body)), row.Action);
}

INSTANTIATE_TEST_SUITE_P(Rows, VersionDecision, ::testing::ValuesIn(DecisionRows),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(VersionFile, FieldsRunToTheNextHashAndOnlyTheFirstLineCounts) {
    // Fields run up to the next '#', so the comma stays inside the what's-new text. The line ends
    // at '\n', so "2.0#x#y#" is never read.
    const auto file = ParseVersionFile(200, "1.5#http://h/s.exe#Fixes, more speed#\n2.0#x#y#");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Version, "1.5");
    EXPECT_EQ(file->URL, "http://h/s.exe");
    EXPECT_EQ(file->WhatsNew, "Fixes, more speed");

    // Without a closing '#', the third field counts as missing and the what's-new text is empty,
    // while the URL is still read.
    const auto shortLine = ParseVersionFile(200, "1.5#http://h/s.exe#no closing hash");
    ASSERT_TRUE(shortLine);
    EXPECT_EQ(shortLine->URL, "http://h/s.exe");
    EXPECT_EQ(shortLine->WhatsNew, "");
}

TEST(VersionFile, VersionsCompareByValue) {
    // Comparison is by value: 1.4 equals 1.40, 1.41 lies between 1.4 and 1.5, and leading zeros do
    // not count. A version is digits with at most one '.', with digits on both sides of it and no
    // sign.
    EXPECT_EQ(CompareVersions("1.4", "1.40"), 0);
    EXPECT_LT(CompareVersions("1.4", "1.41"), 0);
    EXPECT_GT(CompareVersions("1.5", "1.41"), 0);
    EXPECT_GT(CompareVersions("2", "1.99"), 0);
    EXPECT_EQ(CompareVersions("001.4", "1.4"), 0);
    EXPECT_FALSE(IsDecimalVersion("1."));
    EXPECT_FALSE(IsDecimalVersion(".5"));
    EXPECT_FALSE(IsDecimalVersion("1.2.3"));
    EXPECT_FALSE(IsDecimalVersion("-1"));
    EXPECT_TRUE(IsDecimalVersion("12.05"));
}

TEST(VersionFile, WebUrlHostTakesOnlyPlainWebUrls) {
    // The host comes back lower-cased, with a numeric port and any query dropped. A non-numeric
    // port, an empty host, a non-http scheme or a backslash gives no host at all.
    EXPECT_EQ(WebUrlHost("HTTP://Site.Example:80/a"), "site.example");
    EXPECT_EQ(WebUrlHost("https://site.example"), "site.example");
    EXPECT_EQ(WebUrlHost("http://site.example?q=1"), "site.example");
    EXPECT_FALSE(WebUrlHost("http://site.example:x/"));
    EXPECT_FALSE(WebUrlHost("http:///path"));
    EXPECT_FALSE(WebUrlHost("ftp://site.example/"));
    EXPECT_FALSE(WebUrlHost("http://site.example\\..\\a"));
}

} // namespace
