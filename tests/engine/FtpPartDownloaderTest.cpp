// The FTP part downloader against the harness's vsftpd and pyftpdlib on loopback.
#include "engine/FtpPartDownloader.h"
#include "engine/Constants.h"
#include "runtime/Files.h"
#include "runtime/OSError.h"
#include "runtime/Strings.h"

#include "tests/support/FullStream.h"
#include "tests/support/ServerEnv.h"
#include "tests/transport/FtpTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Fixture giving each test URLs for the two loopback servers, built from the harness's environment
// variables, and a Run helper that drives one part to its end.
class FtpPartDownloaderTest : public TFtpServerTest {
  protected:
    // An empty password stands for the harness's own vsftpd password, so a test cannot send an
    // empty one; a wrong one is passed only to test a failed login.
    std::string VsftpdUrl(const std::string& path, const std::string& password = "") const {
        return "ftp://" + ServerEnv("BDM_VSFTPD_USER") + ":" +
               (password.empty() ? ServerEnv("BDM_VSFTPD_PASSWORD") : password) +
               "@127.0.0.1:" + ServerEnv("BDM_VSFTPD_PORT") + path;
    }
    // The user picks the pyftpdlib account, such as "norest" below, while the password is always
    // the harness's.
    std::string PyUrl(const std::string& user, const std::string& path) const {
        return "ftp://" + user + ":" + ServerEnv("BDM_PYFTPDLIB_PASSWORD") +
               "@127.0.0.1:" + ServerEnv("BDM_PYFTPDLIB_PORT") + path;
    }
    // Runs the part until it ends (7, 10, or 9 left standing); the states it reported.
    std::vector<int> Run(TFTPPartDownloader& part) {
        std::vector<int> states;
        bool ended = false;
        // Every state is kept in order; only complete or error ends the wait, so paused or aborted
        // runs time out here.
        part.FOnChange = [&](TPartDownloader*, TPartDownloaderState state) {
            states.push_back(state);
            if (state == pdsComplete || state == pdsError) ended = true;
        };
        part.Get();
        // EXPECT rather than ASSERT, so a timeout still returns the states seen so far for the
        // caller's checks.
        EXPECT_TRUE(PumpUntil([&] { return ended; }, 20000));
        PumpFor(100);
        // The handler captures this call's locals by reference, so it must be cleared before they
        // go out of scope, or a later report would write into a dead frame.
        part.FOnChange = nullptr;
        return states;
    }
};

// AlreadyThere is the count of bytes put into the part file before the run, to check that a part
// continues after them rather than starting over.
struct TRangeCase {
    const char* Name;
    int64_t Start, End; // End 0: to the end of the file
    int64_t AlreadyThere;
};
// Worked lengths: MiddlePart covers 399999 - 100000 + 1 = 300000 bytes; WholeFileOpenEnd has End
// 0, so it takes all 1000000 bytes from 0; ResumedMiddlePart starts with bytes 100000 to 223455
// already in place.
const TRangeCase RangeCases[] = {
    {"MiddlePart", 100000, 399999, 0},
    {"LastPartToTheEnd", 700000, 999999, 0},
    {"WholeFileOpenEnd", 0, 0, 0},
    {"ResumedMiddlePart", 100000, 399999, 123456},
};

class FtpPartRangeTest : public FtpPartDownloaderTest,
                         public testing::WithParamInterface<TRangeCase> {};

TEST_P(FtpPartRangeTest, PartFileHoldsTheRangeFromTheServer) {
    const TRangeCase& c = GetParam();
    const int64_t size = 1000000;
    Serve(root_, "range.bin", FtpPattern(0, size));
    const std::string base = FtpTempFile(std::string("range-") + c.Name);
    const std::string partFile = base + "." + std::to_string(c.Start);
    DeleteFile(partFile);
    if (c.AlreadyThere) WriteWholeFile(partFile, FtpPattern(c.Start, c.AlreadyThere));
    TFTPPartDownloader part(VsftpdUrl("/range.bin"), base, c.Start, c.End);
    const std::vector<int> states = Run(part);
    EXPECT_EQ(part.FState, pdsComplete) << part.FErrorText;
    EXPECT_EQ(part.FRemoteSize, size);
    // vsftpd accepts REST, so resume is reported as supported even when the part starts at 0 with
    // nothing on disk.
    EXPECT_EQ(part.FResume, ResumeYes);
    const int64_t length = c.End > 0 ? c.End - c.Start + 1 : size - c.Start;
    // No byte past the part's end, though the server sends on to the end of the file.
    EXPECT_TRUE(ReadWholeFile(partFile) == FtpPattern(c.Start, length));
    EXPECT_EQ(part.FBytesInFile, length);
    // Only the first report's place is fixed; size-known and downloading just have to appear
    // somewhere.
    EXPECT_EQ(states.front(), pdsConnecting);
    EXPECT_NE(std::find(states.begin(), states.end(), pdsSizeKnown), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), pdsDownloading), states.end());
}

// The case's Name becomes the test's suffix, so it must be a valid test name and unique within the
// list.
INSTANTIATE_TEST_SUITE_P(Ranges, FtpPartRangeTest, testing::ValuesIn(RangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A start of INT64_MAX with one byte already on disk puts the next wanted offset past the largest
// int64_t; the part must fail with a size mismatch as its one and only report, before ever
// connecting.
TEST_F(FtpPartDownloaderTest, PartFilePassingTheLargestOffsetFailsBeforeAnyRequest) {
    const int64_t start = INT64_MAX;
    const std::string base = FtpTempFile("largest");
    WriteWholeFile(base + "." + std::to_string(start), "x");
    TFTPPartDownloader part(VsftpdUrl("/range.bin"), base, start, 0);
    const std::vector<int> states = Run(part);
    EXPECT_EQ(part.FState, pdsError);
    EXPECT_EQ(part.FError, fmeFilesizeMismatch);
    EXPECT_EQ(states, std::vector<int>{pdsError});
}

// The text must be exactly WriteFailureStatus around the system's message for ERROR_DISK_FULL,
// with one error report and no bytes counted, so no part of a failed write is taken as downloaded.
TEST_F(FtpPartDownloaderTest, FullDiskFailsThePartAsAFaultOfThisComputerWithTheSystemsReason) {
    TranslateConstants();
    Serve(root_, "fulldisk.bin", FtpPattern(0, 300000));
    TFTPPartDownloader part(VsftpdUrl("/fulldisk.bin"), FullDiskFile, 0, 0);
    const std::vector<int> states = Run(part);
    EXPECT_EQ(part.FState, pdsError);
    EXPECT_EQ(part.FError, fmeLocalWrite);
    EXPECT_EQ(part.FErrorText, WriteFailureStatus(SysErrorMessage(ERROR_DISK_FULL)));
    EXPECT_EQ(part.FBytesInFile, 0);
    EXPECT_EQ(std::count(states.begin(), states.end(), pdsError), 1);
}

// "%20" in the URL has to reach the server as a space, since the served file's name holds a real
// space.
TEST_F(FtpPartDownloaderTest, PercentEncodedPathIsSentDecoded) {
    Serve(root_, "my file.bin", FtpPattern(0, 5000));
    const std::string base = FtpTempFile("escaped");
    DeleteFile(base + ".0");
    TFTPPartDownloader part(VsftpdUrl("/my%20file.bin"), base, 0, 0);
    Run(part);
    EXPECT_EQ(part.FState, pdsComplete) << part.FErrorText;
    EXPECT_TRUE(ReadWholeFile(base + ".0") == FtpPattern(0, 5000));
}

// "%XX" of every byte of the text.
std::string EscapedEntirely(const std::string& text) {
    std::string escaped;
    for (const unsigned char c : text) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        escaped += hex;
    }
    return escaped;
}

struct TUrlLoginCase {
    const char* Name;
    std::string User, Password; // as the URL writes them
};

class FtpUrlLoginTest : public FtpPartDownloaderTest,
                        public testing::WithParamInterface<TUrlLoginCase> {};

TEST_P(FtpUrlLoginTest, LoginWrittenInTheUrlIsSentDecoded) {
    const TUrlLoginCase& c = GetParam();
    Serve(ServerEnv("BDM_PYFTPDLIB_ROOT"), "login.bin", FtpPattern(0, 5000));
    const std::string base = FtpTempFile(std::string("login-") + c.Name);
    DeleteFile(base + ".0");
    const std::string url = "ftp://" + c.User + ":" + c.Password +
                            "@127.0.0.1:" + ServerEnv("BDM_PYFTPDLIB_PORT") + "/login.bin";
    TFTPPartDownloader part(url, base, 0, 0);
    Run(part);
    EXPECT_EQ(part.FState, pdsComplete) << part.FErrorText;
    EXPECT_TRUE(ReadWholeFile(base + ".0") == FtpPattern(0, 5000));
    // Decoding applies only to what goes to the server; the stored URL keeps its escapes.
    EXPECT_EQ(part.FUrl->FUrl, url) << "the URL text stays as written";
}

// Each login is decoded once: "me%2Fyou%3F" is sent as "me/you?", and "%2541" must become "%41",
// not "A"; "bd%6d" and "%70ysecret" check that escaped plain letters decode too. The odd-account
// case reads the environment while the array is initialized, before any test runs.
const TUrlLoginCase UrlLoginCases[] = {
    {"OnlyWhatMustBeEscaped", "me%2Fyou%3F", "pa%3Ass%2541%40%2F%20x"},
    {"EveryCharacterEscaped", EscapedEntirely(ServerEnv("BDM_PYFTPDLIB_ODD_USER")),
     EscapedEntirely(ServerEnv("BDM_PYFTPDLIB_ODD_PASSWORD"))},
    {"OrdinaryLettersEscaped", "bd%6d", "%70ysecret"},
};

INSTANTIATE_TEST_SUITE_P(UrlLogins, FtpUrlLoginTest, testing::ValuesIn(UrlLoginCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// An empty Password means the harness's own, as VsftpdUrl treats it.
struct TFailureCase {
    const char* Name;
    const char* Path;
    const char* Password;
    TFileMirrorError Error;
};
const TFailureCase FailureCases[] = {
    {"MissingFile", "/nothere.bin", "", fmeFileNotFound},
    {"WrongFolder", "/nofolder/x.bin", "", fmeFileNotFound},
    {"WrongPassword", "/x.bin", "wrong", fmeCouldntLogin},
};

class FtpPartFailureTest : public FtpPartDownloaderTest,
                           public testing::WithParamInterface<TFailureCase> {};

TEST_P(FtpPartFailureTest, FailsWithItsCodeBeforeAnyData) {
    const TFailureCase& c = GetParam();
    const std::string base = FtpTempFile(std::string("fail-") + c.Name);
    DeleteFile(base + ".0");
    TFTPPartDownloader part(VsftpdUrl(c.Path, c.Password), base, 0, 0);
    const std::vector<int> states = Run(part);
    EXPECT_EQ(part.FState, pdsError);
    EXPECT_EQ(part.FError, c.Error);
    EXPECT_EQ(std::count(states.begin(), states.end(), pdsError), 1);
    // Each failure comes before the transfer, so no data reaches the part file.
    EXPECT_EQ(FileSize(base + ".0"), 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, FtpPartFailureTest, testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// With REST refused at offset 0, the whole file is fetched again, so the 1000 stale bytes must be
// replaced rather than kept in front, and FResume reports no resume.
TEST_F(FtpPartDownloaderTest, RestRefusedFromZeroFetchesTheWholeFileAnew) {
    const std::string root = ServerEnv("BDM_PYFTPDLIB_ROOT");
    Serve(root, "norest.bin", FtpPattern(0, 90000));
    const std::string base = FtpTempFile("norest0");
    // Bytes from an earlier run: with no restart they must not stay in front.
    WriteWholeFile(base + ".0", FtpPattern(0, 1000));
    TFTPPartDownloader part(PyUrl("norest", "/norest.bin"), base, 0, 0);
    Run(part);
    EXPECT_EQ(part.FState, pdsComplete) << part.FErrorText;
    EXPECT_EQ(part.FResume, ResumeNo);
    EXPECT_TRUE(ReadWholeFile(base + ".0") == FtpPattern(0, 90000));
}

// From offset 5000, a server that refuses REST cannot supply the part at all, so it fails and
// writes nothing.
TEST_F(FtpPartDownloaderTest, RestRefusedBeyondZeroIsResumeNotSupported) {
    const std::string root = ServerEnv("BDM_PYFTPDLIB_ROOT");
    Serve(root, "norest2.bin", FtpPattern(0, 90000));
    const std::string base = FtpTempFile("norest5000");
    DeleteFile(base + ".5000");
    TFTPPartDownloader part(PyUrl("norest", "/norest2.bin"), base, 5000, 0);
    Run(part);
    EXPECT_EQ(part.FState, pdsError);
    EXPECT_EQ(part.FError, fmeResumeNotSupported);
    EXPECT_EQ(FileSize(base + ".5000"), 0);
}

TEST_F(FtpPartDownloaderTest, RestartOnTheSameConnectionTakesTheNextRange) {
    Serve(root_, "again.bin", FtpPattern(0, 300000));
    const std::string base = FtpTempFile("again");
    DeleteFile(base + ".0");
    DeleteFile(base + ".200000");
    TFTPPartDownloader part(VsftpdUrl("/again.bin"), base, 0, 99999);
    Run(part);
    ASSERT_EQ(part.FState, pdsComplete);
    // The first run must leave the client connected, or the second would not test reuse of the
    // same connection.
    ASSERT_TRUE(part.FFtpClient && part.FFtpClient->Connected());
    // The range and file are set straight on the fields between runs, as a controller would hand
    // the same part its next range.
    part.FStartB = 200000;
    part.FEndB = 299999;
    part.FFileName = base + ".200000";
    Run(part);
    EXPECT_EQ(part.FState, pdsComplete) << part.FErrorText;
    const std::string got = ReadWholeFile(base + ".200000");
    EXPECT_TRUE(got == FtpPattern(200000, int64_t(got.size())));
    // Only checks that whatever arrived matches the file from offset 200000 and covers at least
    // the 100000 bytes of the range.
    EXPECT_GE(got.size(), 100000u);
}

TEST_F(FtpPartDownloaderTest, PauseKeepsThePartFileAndAbortDeletesIt) {
    Serve(root_, "stop.bin", FtpPattern(0, 300000));
    // Pause runs first, then abort, each against a part file that already holds 10 bytes.
    for (bool abort : {false, true}) {
        const std::string base = FtpTempFile(abort ? "aborted" : "paused");
        WriteWholeFile(base + ".0", FtpPattern(0, 10));
        TFTPPartDownloader part(VsftpdUrl("/stop.bin"), base, 0, 0);
        std::vector<int> states;
        part.FOnChange = [&](TPartDownloader* p, TPartDownloaderState state) {
            states.push_back(state);
            // Inside the client's own event, as a slot may do it.
            if (state == pdsConnected && states.size() == 2) abort ? p->Abort() : p->Pause();
        };
        part.Get();
        // Waits for the first state whose value is pdsAborted or higher.
        PumpUntil([&] { return !states.empty() && states.back() >= pdsAborted; }, 10000);
        PumpFor(200);
        EXPECT_EQ(part.FState, abort ? pdsAborted : pdsPaused);
        EXPECT_EQ(FileExists(base + ".0"), !abort);
        // Either way of stopping has to release the FTP client.
        EXPECT_FALSE(part.FFtpClient);
    }
}

TEST_F(FtpPartDownloaderTest, StateIsReportedAfterTheTypeAndFolderReplies) {
    Serve(root_, "steps.bin", FtpPattern(0, 5000));
    const std::string base = FtpTempFile("steps");
    DeleteFile(base + ".0");
    TFTPPartDownloader part(VsftpdUrl("/steps.bin"), base, 0, 0);
    // Reports made while the last reply is that of TYPE, then of CWD: one when the next
    // command goes out (the client waits for its reply) and one for the request's end.
    int afterType = 0, afterCwd = 0;
    bool ended = false;
    part.FOnChange = [&](TPartDownloader*, TPartDownloaderState state) {
        // The client can be absent when a state is reported, so an empty reply is used then.
        const std::string reply = part.FFtpClient ? part.FFtpClient->LastReply() : "";
        if (StartsText("200 Switching to Binary", reply)) ++afterType;
        if (StartsText("250 ", reply)) ++afterCwd;
        ended = state == pdsComplete || state == pdsError;
    };
    part.Get();
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 20000));
    part.FOnChange = nullptr;
    EXPECT_EQ(part.FState, pdsComplete) << part.FErrorText;
    // Two reports each: one when the next command goes out while that reply is still the last one,
    // and one when the request ends.
    EXPECT_EQ(afterType, 2);
    EXPECT_EQ(afterCwd, 2);
}

TEST_F(FtpPartDownloaderTest, SizeOtherThanTheKnownOneIsAMismatch) {
    Serve(root_, "changed.bin", FtpPattern(0, 5000));
    const std::string base = FtpTempFile("changed");
    DeleteFile(base + ".0");
    TFTPPartDownloader part(VsftpdUrl("/changed.bin"), base, 0, 0);
    // A size known from earlier that differs from the server's 5000 must fail the part before any
    // data is written.
    part.FKnownSize = 4000;
    Run(part);
    EXPECT_EQ(part.FState, pdsError);
    EXPECT_EQ(part.FError, fmeFilesizeMismatch);
    EXPECT_EQ(FileSize(base + ".0"), 0);
}

TEST_F(FtpPartDownloaderTest, RestartOnAnotherMirrorTalksToThatMirror) {
    Serve(root_, "mirror.bin", FtpPattern(0, 40000));
    const std::string base = FtpTempFile("mirror");
    DeleteFile(base + ".0");
    TFTPPartDownloader part(VsftpdUrl("/gone.bin"), base, 0, 0);
    Run(part);
    ASSERT_EQ(part.FError, fmeFileNotFound);
    // After the not-found failure the same part object is pointed at a file that exists, and the
    // second run must fetch it whole into the same part file.
    part.SetUrl(VsftpdUrl("/mirror.bin"));
    Run(part);
    EXPECT_EQ(part.FState, pdsComplete) << part.FErrorText;
    EXPECT_TRUE(ReadWholeFile(base + ".0") == FtpPattern(0, 40000));
}

} // namespace
