// The FTP reply parser and command arguments: every reply fed whole and split at each byte.
#include "transport/FtpReplyParser.h"
#include "transport/FtpArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that the FTP reply parser yields the same lines, codes and completion flags whether a
// reply arrives in one read, split in two at every byte, or one byte per read. It also checks the
// argument helpers that read a number, a quoted path or a passive port out of a reply, build a
// PORT command and decode a URL path. Feed gives every run a fresh parser, passes each piece to
// Append, then drains Next until it returns false, so a line held back across pieces must come out
// on a later piece. Each case table feeds a parameterised suite named after its Name fields.
struct TLineOut {
    std::string Text;
    int Code;
    bool Complete;
    bool operator==(const TLineOut& o) const {
        return Text == o.Text && Code == o.Code && Complete == o.Complete;
    }
};

std::ostream& operator<<(std::ostream& out, const TLineOut& l) {
    return out << "{\"" << l.Text << "\", " << l.Code << ", " << l.Complete << "}";
}

// A new parser per call means no state carries over between the whole, split and byte-by-byte runs
// of one case.
std::vector<TLineOut> Feed(const std::vector<std::string>& pieces, bool acceptLF) {
    TFtpReplyParser parser;
    parser.AcceptLF = acceptLF;
    std::vector<TLineOut> out;
    TFtpReplyLine line;
    for (const std::string& piece : pieces) {
        parser.Append(piece);
        // Next is drained in a loop because one piece may end none, one or several lines, as in
        // TwoRepliesInOneRead.
        while (parser.Next(line))
            out.push_back({line.Text, line.Code, line.Complete});
    }
    return out;
}

struct TReplyCase {
    const char* Name;
    std::string Input;
    bool AcceptLF;
    std::vector<TLineOut> Lines;
};

// Text excludes the line end, and all trailing CRs are dropped, as in TrailingCRsRemoved. Code is
// 0 for a line not led by exactly three digits and then a blank, a dash or the line end, as with "
// continued", "hello" and "2200 x". Complete is true only on the line that closes a reply: inside
// the 220 banner, "150 not a code here" keeps code 150, but only "220 ready" ends it. With
// AcceptLF false a bare LF ends nothing, so "226 Done\n" yields no line and "226 a\nb\r\n" yields
// one line holding the LF.
const TReplyCase ReplyCases[] = {
    {"SingleLine", "220 ready\r\n", true, {{"220 ready", 220, true}}},
    {"CodeAloneCompletes", "200\r\n", true, {{"200", 200, true}}},
    {"MultiLineEndsAtSameCodeAndBlank",
     "230-Welcome\r\n continued\r\n230 Done\r\n",
     true,
     {{"230-Welcome", 230, false}, {" continued", 0, false}, {"230 Done", 230, true}}},
    {"DigitLedLineInsideMultiLineDoesNotEndIt",
     "220-Banner\r\n2024 notes\r\n150 not a code here\r\n220 ready\r\n",
     true,
     {{"220-Banner", 220, false},
      {"2024 notes", 0, false},
      {"150 not a code here", 150, false},
      {"220 ready", 220, true}}},
    {"SameCodeWithDashInsideStaysOpen",
     "211-Features\r\n211-more\r\n211 End\r\n",
     true,
     {{"211-Features", 211, false}, {"211-more", 211, false}, {"211 End", 211, true}}},
    {"TwoRepliesInOneRead",
     "331 Password\r\n230 Logged in\r\n",
     true,
     {{"331 Password", 331, true}, {"230 Logged in", 230, true}}},
    {"BareLFEndsLineByDefault", "226 Done\n", true, {{"226 Done", 226, true}}},
    {"BareLFWaitsWithoutAcceptLF", "226 Done\n", false, {}},
    {"CRLFWithoutAcceptLF", "226 a\nb\r\n", false, {{"226 a\nb", 226, true}}},
    {"TextLineOutsideReplyIgnored",
     "hello\r\n220 ok\r\n",
     true,
     {{"hello", 0, false}, {"220 ok", 220, true}}},
    {"TrailingCRsRemoved", "250 ok\r\r\n", true, {{"250 ok", 250, true}}},
    {"FourDigitsAreNoCode", "2200 x\r\n", true, {{"2200 x", 0, false}}},
    // Cut after byte 4,096, the tail of a long 550 once passed for a 226 of its own.
    {"LongLineIsOneReplyHoweverItArrives",
     "550 " + std::string(4092, 'a') + "226 Transfer complete\r\n",
     true,
     {{"550 " + std::string(4092, 'a'), 550, true}}},
    {"LongLineWaitsForItsEnd", "550 " + std::string(5000, 'a'), true, {}},
    {"LongLineCutBeforeItsTrailingCRs",
     "550 " + std::string(4090, 'a') + std::string(8, '\r') + "b\r\n250 ok\r\n",
     false,
     {{"550 " + std::string(4090, 'a'), 550, true}, {"250 ok", 250, true}}},
};

class FtpReplyParserTest : public testing::TestWithParam<TReplyCase> {};

// Split points run from 1 to size-1, so every line end, including a CR LF pair cut between its two
// bytes, falls on a piece boundary once; points 0 and size would only add an empty piece.
TEST_P(FtpReplyParserTest, WholeAndSplitAtEveryByte) {
    const TReplyCase& c = GetParam();
    EXPECT_EQ(Feed({c.Input}, c.AcceptLF), c.Lines);
    for (size_t at = 1; at < c.Input.size(); ++at)
        EXPECT_EQ(Feed({c.Input.substr(0, at), c.Input.substr(at)}, c.AcceptLF), c.Lines)
            << "split at " << at;
    std::vector<std::string> bytes;
    for (char ch : c.Input)
        bytes.emplace_back(1, ch);
    EXPECT_EQ(Feed(bytes, c.AcceptLF), c.Lines) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Replies, FtpReplyParserTest, testing::ValuesIn(ReplyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TNumberCase {
    const char* Name;
    const char* Line;
    int64_t Number;
};
// The number after the reply code comes back as int64_t, so 6442450944, past 32 bits, must
// survive; no number, or one too large to hold, gives -1.
const TNumberCase NumberCases[] = {
    {"Size", "213 12345", 12345},
    {"SizeBeyond4GiB", "213 6442450944", 6442450944},
    {"NoNumber", "213 unknown", -1},
    {"Overflow", "213 99999999999999999999", -1},
};
class FtpReplyNumberTest : public testing::TestWithParam<TNumberCase> {};
TEST_P(FtpReplyNumberTest, SecondNumber) {
    EXPECT_EQ(FtpReplyNumber(GetParam().Line), GetParam().Number);
}
INSTANTIATE_TEST_SUITE_P(Numbers, FtpReplyNumberTest, testing::ValuesIn(NumberCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A doubled quote inside the quoted text stands for one quote, so the 257 reply yields /a "b"; a
// reply without quotes yields an empty string.
TEST(FtpQuotedText, DoubledQuoteStandsForOne) {
    EXPECT_EQ(FtpQuotedText("257 \"/a \"\"b\"\"\" created"), "/a \"b\"");
    EXPECT_EQ(FtpQuotedText("250 no quotes"), "");
}

struct TPassiveCase {
    const char* Name;
    const char* Reply;
    int Port; // -1 malformed
};
// The port is the fifth number times 256 plus the sixth: (195,80) gives 195*256+80 = 50000 and (
// 1, 2 ) gives 258. Parentheses and blanks around the numbers are optional. Fewer than six
// numbers, letters, a number above 255 or a resulting port of 0 give no port.
const TPassiveCase PassiveCases[] = {
    {"Parenthesised", "227 Entering Passive Mode (127,0,0,1,195,80).", 195 * 256 + 80},
    {"OtherAddressSamePort", "227 Entering Passive Mode (127,0,0,2,4,1)", 4 * 256 + 1},
    {"WithoutParentheses", "227 Entering Passive Mode 10,1,2,3,0,21", 21},
    {"BlanksAroundNumbers", "227 ok ( 127, 0, 0, 1, 1, 2 )", 258},
    {"TooFewNumbers", "227 Entering Passive Mode (127,0,0,1,195)", -1},
    {"NotNumbers", "227 Entering Passive Mode (a,b,c,d,e,f)", -1},
    {"ByteAbove255", "227 Entering Passive Mode (127,0,0,1,256,1)", -1},
    {"PortZero", "227 (127,0,0,1,0,0)", -1},
    {"Empty", "", -1},
};
class FtpPassivePortTest : public testing::TestWithParam<TPassiveCase> {};
TEST_P(FtpPassivePortTest, Port) {
    // The result tests false when the reply is malformed, and that case is mapped to -1 so it
    // compares with the table.
    const auto port = FtpPassivePort(GetParam().Reply);
    EXPECT_EQ(port ? int(*port) : -1, GetParam().Port);
}
INSTANTIATE_TEST_SUITE_P(Passive, FtpPassivePortTest, testing::ValuesIn(PassiveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// After the four address bytes, 50000 splits into 50000/256 = 195 and 50000%256 = 80, and 21 into
// 0 and 21.
TEST(FtpPortCommand, AddressAndPortBytes) {
    EXPECT_EQ(FtpPortCommand({127, 0, 0, 1}, 50000), "PORT 127,0,0,1,195,80");
    EXPECT_EQ(FtpPortCommand({192, 168, 1, 20}, 21), "PORT 192,168,1,20,0,21");
}

struct TPathCase {
    const char* Name;
    const char* Url;
    const char* Path;
};
// Escapes decode in either hex case, and a lone or malformed % is kept as written. Escapes for CR,
// LF and NUL stay escaped, so the decoded path never holds a line end or a NUL byte.
const TPathCase PathCases[] = {
    {"Blank", "/pub/my%20file.bin", "/pub/my file.bin"},
    {"LowerHex", "a%2fb", "a/b"},
    {"LonePercent", "100%", "100%"},
    {"BadHex", "%zz", "%zz"},
    {"LineEndsStayEscaped", "x%0D%0ADELE y", "x%0D%0ADELE y"},
    {"NulStaysEscaped", "x%00", "x%00"},
};
class FtpPathTest : public testing::TestWithParam<TPathCase> {};
TEST_P(FtpPathTest, Decoded) {
    EXPECT_EQ(FtpPathFromUrl(GetParam().Url), GetParam().Path);
}
INSTANTIATE_TEST_SUITE_P(Paths, FtpPathTest, testing::ValuesIn(PathCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
