// The content exports of a small tree with hostile texts, byte for byte against golden
// files, and the escaping rules one by one.
#include "ExportTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace {

// The expected bytes for the text exports are taken from their wide text converted to UTF-8.
std::string Utf8(const std::wstring& Text) {
    return WideToUtf8(Text);
}

// Pairs a golden file name with the export that must reproduce it byte for byte.
struct GoldenRow {
    const char* File;
    std::string (*Export)(const TVTExportTable&);
};

// The third argument to ContentToUnicode turns on CSV quoting; the HTML and RTF exports already
// return narrow strings and are compared as they are.
const GoldenRow GoldenRows[] = {
    {"export.txt", [](const TVTExportTable& t) { return Utf8(ContentToUnicode(t, L'\t')); }},
    {"export.csv", [](const TVTExportTable& t) { return Utf8(ContentToUnicode(t, L',', true)); }},
    {"export.html", [](const TVTExportTable& t) { return ContentToHTML(t); }},
    {"export.rtf", [](const TVTExportTable& t) { return ContentToRTF(t); }},
};

class ExportGoldenTest : public testing::TestWithParam<GoldenRow> {};

TEST_P(ExportGoldenTest, EqualsTheGoldenFile) {
    const std::string actual = GetParam().Export(HostileTable());
    const std::string expected = ReadGolden(GetParam().File);
    // On a mismatch the actual bytes go to a ".actual" file beside the working directory, so they
    // can be compared with the golden file or copied over it.
    if (actual != expected)
        std::ofstream(std::string(GetParam().File) + ".actual", std::ios::binary) << actual;
    EXPECT_EQ(actual, expected) << "written to " << GetParam().File << ".actual";
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportGoldenTest, testing::ValuesIn(GoldenRows),
                         [](const testing::TestParamInfo<GoldenRow>& info) {
                             // Names each case by the text after the first dot: "export.csv"
                             // becomes "csv".
                             std::string name = info.param.File;
                             return name.substr(name.find('.') + 1);
                         });

TEST(ExportTest, CsvQuotesOnlyFieldsThatNeedIt) {
    struct {
        const wchar_t* Cell;
        const wchar_t* Field;
    } const rows[] = {
        {L"plain", L"plain"},
        {L"a,b", L"\"a,b\""},
        {L"say \"hi\"", L"\"say \"\"hi\"\"\""},
        {L"two\nlines", L"\"two\nlines\""},
        {L"cr\ronly", L"\"cr\ronly\""},
        {L"x;y", L"x;y"},
    };
    for (const auto& row : rows) {
        TVTExportTable table;
        // A table of one row at level 0 with a single cell, so the output is just that field and
        // the line end.
        table.Rows.push_back({0, 18, {row.Cell}, {}});
        // Quoted only when the cell holds a comma, a quote, a line feed or a carriage return, with
        // inner quotes doubled; a semicolon needs no quoting.
        EXPECT_EQ(ContentToUnicode(table, L',', true), std::wstring(row.Field) + L"\r\n");
        // The tab-separated text stays as it is.
        EXPECT_EQ(ContentToUnicode(table, L'\t'), std::wstring(row.Cell) + L"\r\n");
    }
}

TEST(ExportTest, HtmlEscapesMarkupAndWritesUtf8) {
    EXPECT_EQ(HtmlEscape(L"<b>&\"x\"</b>"), "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;");
    EXPECT_EQ(HtmlEscape(L"one\r\ntwo\nthree"), "one<br>two<br>three");
    EXPECT_EQ(HtmlEscape(L"\x65E5\xD55C"), "\xE6\x97\xA5\xED\x95\x9C");
    // A surrogate pair is one character; a lone one is none.
    EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xDE00), L'a'}), "\xEF\xBF\xBD"
                                                               "a");
}

TEST(ExportTest, HtmlOffsetsPointAtTheDocumentAndTheFragment) {
    const std::string html = ContentToHTML(HostileTable());
    // Reads the eight characters after "Key:" as a decimal offset.
    auto offset = [&](const std::string& Key) {
        std::size_t at = html.find(Key + ":");
        return std::stoul(html.substr(at + Key.size() + 1, 8));
    };
    // StartHTML must point at the doctype, EndHTML at the end of the string, and the fragment
    // offsets just past the start marker and at the end marker.
    EXPECT_EQ(html.compare(offset("StartHTML"), 9, "<!DOCTYPE"), 0);
    EXPECT_EQ(offset("EndHTML"), html.size());
    EXPECT_EQ(html.compare(offset("StartFragment") - 20, 20, "<!--StartFragment-->"), 0);
    EXPECT_EQ(html.compare(offset("EndFragment"), 18, "<!--EndFragment-->"), 0);
    // The hostile cell text "<b>&" must appear only in escaped form.
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
}

// The value after "Key:" up to the line's end, and how many digits it took.
std::pair<std::size_t, std::size_t> HeaderValue(const std::string& Header, const std::string& Key) {
    // Skips past "Key:" and takes every character up to the next CRLF, so a value wider than eight
    // digits is read whole.
    const std::size_t at = Header.find(Key + ":") + Key.size() + 1;
    const std::string digits = Header.substr(at, Header.find("\r\n", at) - at);
    return {std::stoull(digits), digits.size()};
}

TEST(ExportTest, HtmlHeaderOffsetsTakeTheDigitsTheyNeed) {
    struct TRow {
        const char* name;
        std::size_t start, fragment, end;
        std::size_t endHtmlDigits;
    };
    // The header is 97 bytes with eight digits per offset.
    const TRow rows[] = {
        {"a small export", 200, 1000, 32, 8},
        {"EndHTML at the last eight-digit value", 200, 99999999 - 97 - 200 - 32, 32, 8},
        {"EndHTML one past it", 200, 99999999 - 97 - 200 - 32 + 1, 32, 9},
        {"a fragment of 5 GB", 200, std::size_t(5) << 30, 32, 10},
    };
    // EndHTML = 97 + 200 + fragment + 32, so the second row lands exactly on 99999999 and the
    // third on 100000000, one digit longer; 5 << 30 = 5368709120 needs ten.
    for (const TRow& row : rows) {
        const std::string header = HtmlClipboardHeader(row.start, row.fragment, row.end);
        const auto [startHtml, startHtmlDigits] = HeaderValue(header, "StartHTML");
        const auto [startFragment, startFragmentDigits] = HeaderValue(header, "StartFragment");
        const auto [endFragment, endFragmentDigits] = HeaderValue(header, "EndFragment");
        const auto [endHtml, endHtmlDigits] = HeaderValue(header, "EndHTML");
        EXPECT_EQ(startHtml, header.size()) << row.name;
        EXPECT_EQ(startFragment, header.size() + row.start) << row.name;
        EXPECT_EQ(endFragment, startFragment + row.fragment) << row.name;
        EXPECT_EQ(endHtml, endFragment + row.end) << row.name;
        EXPECT_EQ(startHtmlDigits, 8u) << row.name;
        EXPECT_EQ(startFragmentDigits, 8u) << row.name;
        EXPECT_EQ(endHtmlDigits, row.endHtmlDigits) << row.name;
        // EndFragment takes at least eight digits and more only when its value has more.
        EXPECT_EQ(endFragmentDigits, std::max<std::size_t>(8, std::to_string(endFragment).size()))
            << row.name;
    }
}

TEST(ExportTest, RtfEscapesControlCharactersAndWritesSigned16BitUnicode) {
    EXPECT_EQ(RtfEscape(L"a\\b{c}"), "a\\\\b\\{c\\}");
    EXPECT_EQ(RtfEscape(L"\x65E5"), "\\u26085\\'3f");
    EXPECT_EQ(RtfEscape(L"\xD55C"), "\\u-10916\\'3f");
    EXPECT_EQ(RtfEscape(L"\xFFFF"), "\\u-1\\'3f");
    // A CRLF becomes \line, followed by a space that ends the control word before the next text.
    EXPECT_EQ(RtfEscape(L"x\r\ny"), "x\\line y");
}

// Without columns, each level adds one leading tab in the text export and one \tab in the RTF
// paragraph.
TEST(ExportTest, ATreeWithoutColumnsIndentsByLevel) {
    TVTExportTable table;
    table.Rows = {{0, 18, {L"A"}, {}}, {1, 18, {L"A1"}, {}}, {2, 18, {L"A11"}, {}}};
    EXPECT_EQ(ContentToUnicode(table, L'\t'), L"A\r\n\tA1\r\n\t\tA11\r\n");
    EXPECT_NE(ContentToRTF(table).find("\\pard\\tab\\tab\\f0\\cf1\\fs16 A11\\par"),
              std::string::npos);
}

} // namespace
