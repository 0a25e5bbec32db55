// Listings of the FTP client against the harness's vsftpd: LIST and NLST, alone and as
// whole requests, into the local file or line by line to OnDisplayFile.
#include "tests/transport/FtpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One listing request per row: Start is the client method the test calls, Full marks the requests
// that log in, change folder and quit on their own, Names marks NLST, Display sends lines to
// OnDisplayFile instead of LocalFileName, and Request is the kind the last done record must carry.
struct TListCase {
    const char* Name;
    void (TCustomFtpCli::*Start)();
    bool Full;
    bool Names; // NLST: the lines are the names alone
    bool Display;
    TFtpRequest Request;
};

// Both targets are covered for LIST and NLST alone; the full LIST goes only to a file and the full
// NLST only to the display.
const TListCase ListCases[] = {
    {"ListDirToFile", &TCustomFtpCli::ListDir, false, false, false, ftpListDir},
    {"ListDirToDisplay", &TCustomFtpCli::ListDir, false, false, true, ftpListDir},
    {"FullListDirToFile", &TCustomFtpCli::FullListDir, true, false, false, ftpFullListDir},
    {"ListNamesToFile", &TCustomFtpCli::ListNames, false, true, false, ftpListNames},
    {"ListNamesToDisplay", &TCustomFtpCli::ListNames, false, true, true, ftpListNames},
    {"FullListNamesToDisplay", &TCustomFtpCli::FullListNames, true, true, true, ftpFullListNames},
};

class FtpListTest : public TFtpServerTest, public testing::WithParamInterface<TListCase> {
  protected:
    // Each of the three files holds FtpPattern(0, 1000), and the LIST check below looks for " 1000
    // " as the size column.
    void SetUp() override {
        TFtpServerTest::SetUp();
        ForceDirectories(root_ + "\\listing");
        for (const std::string& name : names_)
            Serve(root_, "listing\\" + name, FtpPattern(0, 1000));
    }
    // Kept in sorted order, because the test sorts the received lines and compares them to this
    // vector as it stands; the space in "beta two.txt" checks that a name is matched whole.
    const std::vector<std::string> names_ = {"alpha.bin", "beta two.txt", "gamma.zip"};
};

// Splits on CR or LF and drops empty pieces, so CRLF endings give one line each and a last line
// with no ending is kept; "a\r\nb" gives "a" (end 1), nothing at start 2 where end equals start,
// then "b" (end clamped to 4).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start) lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST_P(FtpListTest, EveryNameArrivesOncePerLine) {
    const TListCase& c = GetParam();
    TFtpRecorder r;
    ForVsftpd(r, "", true);
    r.Client.HostDirName = "/listing";
    r.Client.DisplayFileFlag = c.Display;
    r.Client.LocalFileName = c.Display ? "" : FtpTempFile(std::string("list-") + c.Name);
    std::vector<std::string> shown;
    // The handler is set in both modes, so the file mode can check that no line reached it.
    r.Client.OnDisplayFile = [&](TCustomFtpCli*, std::string& line) { shown.push_back(line); };
    // Full requests do their own login and CWD, so only the single requests need them run here,
    // with HostDirName as the folder.
    if (!c.Full) {
        ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0) << r.Client.ErrorMessage();
        ASSERT_EQ(r.Run([&] { r.Client.Cwd(); }), 0);
    }
    ASSERT_EQ(r.Run([&] { (r.Client.*c.Start)(); }), 0) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Dones.back().Kind, c.Request);
    EXPECT_EQ(r.Client.State(), fsReady);
    // A full request ends with QUIT after its listing; a single one ends with the listing verb.
    EXPECT_EQ(r.Verbs().back(), c.Full ? "QUIT" : (c.Names ? "NLST" : "LIST"));

    std::vector<std::string> lines =
        c.Display ? shown : SplitLines(ReadWholeFile(r.Client.LocalFileName));
    if (!c.Display) {
        EXPECT_TRUE(shown.empty());
    }
    // The count is checked first, so an extra line, such as a total line or a duplicate, fails
    // even if each name is found.
    ASSERT_EQ(lines.size(), names_.size());
    std::sort(lines.begin(), lines.end());
    if (c.Names) {
        EXPECT_EQ(lines, names_);
        return;
    }
    // "-rw-------    1 ... 1000 Jan 01 00:00 alpha.bin"
    for (const std::string& name : names_) {
        // A LIST line matches a name when it ends with a space and the name, and it holds " 1000
        // ", so "alpha.bin" is not matched inside a longer name; the length test keeps the compare
        // start from going below zero.
        const auto entry = [&](const std::string& line) {
            return line.size() > name.size() &&
                   line.compare(line.size() - name.size() - 1, std::string::npos, " " + name) ==
                       0 &&
                   line.find(" 1000 ") != std::string::npos;
        };
        // Each name must sit on exactly one line.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), entry), 1) << name;
    }
}

// Each instance is named by its case's Name.
INSTANTIATE_TEST_SUITE_P(Listings, FtpListTest, testing::ValuesIn(ListCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
