// The FTP client against the harness's vsftpd and pyftpdlib on loopback, through the
// request sequence that the part downloader uses.
#include "tests/support/FullStream.h"
#include "tests/support/ServerEnv.h"
#include "tests/transport/FtpTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using FtpCliTest = TFtpServerTest;

// One data-connection mode per row: PortVariable names the environment variable with the vsftpd
// port, and DataVerb is the verb expected before the transfer.
struct TModeCase {
    const char* Name;
    bool Passive;
    const char* PortVariable;
    const char* DataVerb;
};
const TModeCase ModeCases[] = {
    {"Passive", true, "BDM_VSFTPD_PORT", "PASV"},
    {"Active", false, "BDM_VSFTPD_PORT", "PORT"},
    // The 227 reply names 127.0.0.2, where nothing listens: the client must dial the
    // address of its control connection instead.
    {"PassiveReplyNamesAnotherAddress", true, "BDM_VSFTPD_PORT_OTHERPASV", "PASV"},
};

class FtpCliModeTest : public FtpCliTest, public testing::WithParamInterface<TModeCase> {};

// The part must hold bytes 123457 to 299999 of the source, 176543 bytes, in every mode.
TEST_P(FtpCliModeTest, PartFromAnOffsetIsTheSourceBytesFromThere) {
    const TModeCase& c = GetParam();
    const int64_t size = 300000, offset = 123457;
    Serve(root_, "part src.bin", FtpPattern(0, size));
    const std::string part = FtpTempFile(std::string("part-") + c.Name);
    TFtpRecorder r;
    ForVsftpd(r, "part src.bin", c.Passive, c.PortVariable);
    ASSERT_EQ(r.LoginToRest(offset), 0) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Client.RemoteSize(), size);
    EXPECT_EQ(r.Client.ReplyCode(), 350);
    r.Client.LocalFileName = part;
    r.Client.LocalOffset = 0;
    ASSERT_EQ(r.Run([&] { r.Client.ResumeRetrieve(); }), 0) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Dones.back().Kind, ftpResumeRetrieve);
    EXPECT_EQ(r.Client.State(), fsReady);
    EXPECT_TRUE(ReadWholeFile(part) == FtpPattern(offset, size - offset));
    // REST is sent twice: once by LoginToRest, and again by ResumeRetrieve after PASV or PORT, so
    // the transfer's own REST sits just before RETR at index 7.
    const std::vector<std::string> expected = {"USER", "PASS",     "TYPE", "CWD", "SIZE",
                                               "REST", c.DataVerb, "REST", "RETR"};
    EXPECT_EQ(r.Verbs(), expected);
    EXPECT_EQ(r.Commands[5], "REST 123457");
    EXPECT_EQ(r.Commands[8], "RETR part src.bin");
    if (!c.Passive) {
        // In active mode the PORT argument begins with the loopback address, the address of the
        // control connection.
        EXPECT_EQ(r.Commands[6].rfind("PORT 127,0,0,1,", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpCliModeTest, testing::ValuesIn(ModeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The part already holds the first 20000 bytes; with LocalOffset at 20000 the received bytes go
// after them, so the part ends as the whole 50000-byte source.
TEST_F(FtpCliTest, LocalOffsetWritesBehindTheBytesAlreadyThere) {
    const int64_t size = 50000, have = 20000;
    Serve(root_, "resume.bin", FtpPattern(0, size));
    const std::string part = FtpTempFile("resume.part");
    WriteWholeFile(part, FtpPattern(0, have));
    TFtpRecorder r;
    ForVsftpd(r, "resume.bin", true);
    ASSERT_EQ(r.LoginToRest(have), 0);
    r.Client.LocalFileName = part;
    r.Client.LocalOffset = have;
    ASSERT_EQ(r.Run([&] { r.Client.ResumeRetrieve(); }), 0);
    EXPECT_TRUE(ReadWholeFile(part) == FtpPattern(0, size));
}

// A missing file fails at SIZE during LoginToRest; a later Retrieve fails with the same 550 and
// leaves RestartOffset back at 0 and the client in fsReady.
TEST_F(FtpCliTest, MissingFileIs550AtSizeAndAtRetr) {
    TFtpRecorder r;
    ForVsftpd(r, "missing.bin", true);
    EXPECT_EQ(r.LoginToRest(0), 550);
    EXPECT_EQ(r.Dones.back().Kind, ftpSize);
    r.Client.LocalFileName = FtpTempFile("missing.part");
    r.Client.RestartOffset = 77;
    EXPECT_EQ(r.Run([&] { r.Client.Retrieve(); }), 550);
    EXPECT_EQ(r.Client.ReplyCode(), 550);
    EXPECT_EQ(r.Client.RestartOffset, 0);
    EXPECT_EQ(r.Client.State(), fsReady);
}

TEST_F(FtpCliTest, WrongPasswordIs530) {
    TFtpRecorder r;
    ForVsftpd(r, "x.bin", true);
    // The wrong password must end ConnectLogin with 530, a done record of kind ftpConnectLogin,
    // and an error message that holds the code.
    r.Client.PassWord = "wrong";
    EXPECT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 530);
    EXPECT_EQ(r.Dones.back().Kind, ftpConnectLogin);
    EXPECT_EQ(r.Client.ReplyCode(), 530);
    EXPECT_NE(r.Client.ErrorMessage().find("530"), std::string::npos);
}

// The PASS command line must be displayed, but the password text must not appear anywhere in the
// display.
TEST_F(FtpCliTest, PasswordNeverReachesTheDisplay) {
    TFtpRecorder r;
    ForVsftpd(r, "x.bin", true);
    std::string shown;
    r.Client.OnDisplay = [&](TCustomFtpCli*, std::string& msg) { shown += msg + "\n"; };
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    EXPECT_NE(shown.find("> PASS "), std::string::npos);
    EXPECT_EQ(shown.find(r.Client.PassWord), std::string::npos);
}

// The server sends on to the end of the file; the local file takes the limit's bytes only.
TEST_F(FtpCliTest, TransferLimitTakesNoBytePastIt) {
    // 8 << 20 is 8388608 bytes, far more than the 100000-byte limit, so the server is still
    // sending when the limit is reached.
    const int64_t size = 8 << 20, limit = 100000;
    Serve(root_, "big.bin", FtpPattern(0, size));
    const std::string part = FtpTempFile("limit.part");
    TFtpRecorder r;
    ForVsftpd(r, "big.bin", true);
    ASSERT_EQ(r.LoginToRest(0), 0);
    r.Client.LocalFileName = part;
    r.Client.TransferLimit = limit;
    int64_t lastCount = -1;
    r.Client.OnProgress = [&](TCustomFtpCli*, int64_t count, bool&) { lastCount = count; };
    // The result is not checked; only the last progress count and the bytes in the part are.
    r.Run([&] { r.Client.Retrieve(); });
    EXPECT_EQ(lastCount, limit);
    EXPECT_TRUE(ReadWholeFile(part) == FtpPattern(0, limit));
}

TEST_F(FtpCliTest, SizeAndRestBeyond4GiB) {
    // 5 << 30 is 5368709120, so the size and offset lie above 2^32 and are cut if held in 32 bits.
    const int64_t size = (5LL << 30) + 300, offset = (5LL << 30) + 100;
    const std::string path = root_ + "\\huge.bin";
    created_.push_back(path);
    {
        // Only the 200 bytes from the offset are written; seekp leaves the bytes before it
        // unwritten.
        std::ofstream file(path, std::ios::binary);
        file.seekp(offset);
        const std::string tail = FtpPattern(offset, size - offset);
        file.write(tail.data(), std::streamsize(tail.size()));
    }
    const std::string part = FtpTempFile("huge.part");
    TFtpRecorder r;
    ForVsftpd(r, "huge.bin", true);
    ASSERT_EQ(r.LoginToRest(offset), 0);
    EXPECT_EQ(r.Client.RemoteSize(), size);
    // REST must carry the full offset, "REST 5368709220".
    EXPECT_EQ(r.Commands.back(), "REST " + std::to_string(offset));
    r.Client.LocalFileName = part;
    ASSERT_EQ(r.Run([&] { r.Client.ResumeRetrieve(); }), 0);
    EXPECT_TRUE(ReadWholeFile(part) == FtpPattern(offset, size - offset));
}

// The pyftpdlib banner spans several lines, one of them starting with digits; login must still
// reach 230, and the second reported response must begin with that digit-led line.
TEST_F(FtpCliTest, PyftpdlibMultiLineBannerWithADigitLedLineLogsIn) {
    TFtpRecorder r;
    ForPyftpdlib(r, "bdm", "x");
    std::vector<std::string> responses;
    r.Client.OnResponse = [&](TCustomFtpCli* c) { responses.push_back(c->LastReply()); };
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Client.ReplyCode(), 230);
    ASSERT_GE(responses.size(), 3u);
    EXPECT_EQ(responses[1].rfind("2024 notes", 0), 0u);
}

// The "norest" user refuses REST with 502: LoginToRest stops there, ResumeRetrieve stops with REST
// as the last command and no RETR, and a plain Retrieve from byte 0 still gets the whole 5000
// bytes.
TEST_F(FtpCliTest, PyftpdlibRestRefusedEndsResumeRetrieveBeforeRetr) {
    const std::string root = ServerEnv("BDM_PYFTPDLIB_ROOT");
    Serve(root, "py.bin", FtpPattern(0, 5000));
    TFtpRecorder r;
    ForPyftpdlib(r, "norest", "py.bin");
    EXPECT_EQ(r.LoginToRest(100), 502);
    EXPECT_EQ(r.Dones.back().Kind, ftpRest);
    r.Client.LocalFileName = FtpTempFile("norest.part");
    r.Client.RestartOffset = 100;
    EXPECT_EQ(r.Run([&] { r.Client.ResumeRetrieve(); }), 502);
    EXPECT_EQ(r.Commands.back(), "REST 100");
    // Retrieve from the start still works.
    EXPECT_EQ(r.Run([&] { r.Client.Retrieve(); }), 0);
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == FtpPattern(0, 5000));
}

// The "early" user answers the transfer with 125; the client must accept it and still receive all
// 70000 bytes.
TEST_F(FtpCliTest, PyftpdlibFirstReply125) {
    const std::string root = ServerEnv("BDM_PYFTPDLIB_ROOT");
    Serve(root, "early.bin", FtpPattern(0, 70000));
    TFtpRecorder r;
    ForPyftpdlib(r, "early", "early.bin");
    std::vector<int> codes;
    r.Client.OnResponse = [&](TCustomFtpCli* c) { codes.push_back(FtpLineCode(c->LastReply())); };
    ASSERT_EQ(r.LoginToRest(0), 0);
    r.Client.LocalFileName = FtpTempFile("early.part");
    ASSERT_EQ(r.Run([&] { r.Client.ResumeRetrieve(); }), 0) << r.Client.ErrorMessage();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 125), codes.end());
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == FtpPattern(0, 70000));
}

// FullRetrieve of a missing file returns 550, still reports 550 after it sends QUIT, and records
// one done event.
TEST_F(FtpCliTest, FullRetrieveQuitsAndKeepsTheFailingReply) {
    TFtpRecorder r;
    ForVsftpd(r, "nothere.bin", true);
    r.Client.LocalFileName = FtpTempFile("full.part");
    EXPECT_EQ(r.Run([&] { r.Client.FullRetrieve(); }), 550);
    EXPECT_EQ(r.Client.ReplyCode(), 550);
    EXPECT_EQ(r.Commands.back(), "QUIT");
    EXPECT_EQ(r.Dones.size(), 1u);
}

// pyftpdlib connects to the client's port right after PORT is answered, before RETR is sent; the
// whole 30000 bytes must still arrive.
TEST_F(FtpCliTest, PyftpdlibActiveModeConnectsAsSoonAsPortIsAnswered) {
    const std::string root = ServerEnv("BDM_PYFTPDLIB_ROOT");
    Serve(root, "active.bin", FtpPattern(0, 30000));
    TFtpRecorder r;
    ForPyftpdlib(r, "bdm", "active.bin");
    r.Client.SetPassive(false);
    ASSERT_EQ(r.LoginToRest(0), 0);
    r.Client.LocalFileName = FtpTempFile("active.part");
    ASSERT_EQ(r.Run([&] { r.Client.Retrieve(); }), 0) << r.Client.ErrorMessage();
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == FtpPattern(0, 30000));
}

// One full-disk setup per row; Room 0 makes the first write fail, and the pyftpdlib row uses
// 70001.
struct TFullDiskCase {
    const char* Name;
    bool Pyftpdlib;
    bool Passive;
    int64_t Room; // bytes the local file takes before its disk is full
};
const TFullDiskCase FullDiskCases[] = {
    {"VsftpdPassive", false, true, 100000},
    {"VsftpdActive", false, false, 100000},
    {"VsftpdFullAtTheFirstByte", false, true, 0},
    {"Pyftpdlib", true, true, 70001},
};

class FtpCliFullDiskTest : public FtpCliTest, public testing::WithParamInterface<TFullDiskCase> {};

// The local stream takes Room bytes and then fails: the request must fail, TransferCount must
// equal Room, the progress count must not pass it, the stream must hold exactly the first Room
// bytes of the source, and the display must report the write error.
TEST_P(FtpCliFullDiskTest, RetrievalFailsAndCountsOnlyTheBytesWritten) {
    const TFullDiskCase& c = GetParam();
    const int64_t size = 1000000;
    const std::string file = std::string("full-") + c.Name + ".bin";
    TFtpRecorder r;
    if (c.Pyftpdlib) {
        Serve(ServerEnv("BDM_PYFTPDLIB_ROOT"), file, FtpPattern(0, size));
        ForPyftpdlib(r, "bdm", file);
    } else {
        Serve(root_, file, FtpPattern(0, size));
        ForVsftpd(r, file, c.Passive);
    }
    ASSERT_EQ(r.LoginToRest(0), 0) << r.Client.ErrorMessage();
    TFullStream disk(c.Room);
    r.Client.SetLocalStream(&disk);
    std::string shown;
    r.Client.OnDisplay = [&](TCustomFtpCli*, std::string& msg) { shown += msg + "\n"; };
    int64_t lastCount = -1;
    r.Client.OnProgress = [&](TCustomFtpCli*, int64_t count, bool&) { lastCount = count; };
    EXPECT_NE(r.Run([&] { r.Client.ResumeRetrieve(); }), 0);
    EXPECT_EQ(r.Dones.back().Kind, ftpResumeRetrieve);
    EXPECT_TRUE(r.Client.LocalWriteFailed());
    EXPECT_EQ(r.Client.TransferCount(), c.Room);
    EXPECT_LE(lastCount, c.Room);
    EXPECT_NE(shown.find("! Error writing local file"), std::string::npos);
    EXPECT_TRUE(disk.DataString() == FtpPattern(0, c.Room));
    EXPECT_EQ(r.Client.State(), fsReady);
}

INSTANTIATE_TEST_SUITE_P(FullDisk, FtpCliFullDiskTest, testing::ValuesIn(FullDiskCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// After a failed write the flag must be clear again once the next transfer succeeds into a stream
// with room, and that stream must get the whole file.
TEST_F(FtpCliTest, TransferAfterAFullDiskStartsWithNoFailure) {
    Serve(root_, "after-full.bin", FtpPattern(0, 50000));
    TFtpRecorder r;
    ForVsftpd(r, "after-full.bin", true);
    ASSERT_EQ(r.LoginToRest(0), 0);
    TFullStream disk(1000);
    r.Client.SetLocalStream(&disk);
    ASSERT_NE(r.Run([&] { r.Client.Retrieve(); }), 0);
    ASSERT_TRUE(r.Client.LocalWriteFailed());
    TMemoryStream roomy;
    r.Client.SetLocalStream(&roomy);
    EXPECT_EQ(r.Run([&] { r.Client.Retrieve(); }), 0) << r.Client.ErrorMessage();
    EXPECT_FALSE(r.Client.LocalWriteFailed());
    EXPECT_TRUE(roomy.DataString() == FtpPattern(0, 50000));
}

} // namespace
