// Uploads of the FTP client against the harness's vsftpd and pyftpdlib: the stored file is
// the local bytes, from a restart offset or appended, in passive and active mode; and the
// uploads that must end with an error.
#include "tests/support/ServerEnv.h"
#include "tests/transport/FtpTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FtpUploadTest = TFtpServerTest;

// What the remote file holds before the upload and how the upload adds to it.
enum TUploadKind {
    Replace, // a longer old file is replaced by the whole local file
    Resume,  // the remote holds the first bytes; REST and the local file from there
    Append,  // the remote holds the first bytes; the local file holds the rest
};

struct TUploadCase {
    const char* Name;
    const char* Server; // "vsftpd", or a pyftpdlib user
    bool Passive;
    void (TCustomFtpCli::*Start)();
    bool Full; // the request logs in and quits itself
    TUploadKind Kind;
    TFtpRequest Request;
    const char* Verb;
};

const TUploadCase UploadCases[] = {
    {"StorePassive", "vsftpd", true, &TCustomFtpCli::Store, false, Replace, ftpStore, "STOR"},
    {"StoreActive", "vsftpd", false, &TCustomFtpCli::Store, false, Replace, ftpStore, "STOR"},
    {"FullStore", "vsftpd", true, &TCustomFtpCli::FullStore, true, Replace, ftpFullStore, "STOR"},
    {"ResumeStore", "vsftpd", true, &TCustomFtpCli::ResumeStore, false, Resume, ftpResumeStore,
     "STOR"},
    {"FullResumeStoreActive", "vsftpd", false, &TCustomFtpCli::FullResumeStore, true, Resume,
     ftpFullResumeStore, "STOR"},
    {"StoreAppend", "vsftpd", true, &TCustomFtpCli::StoreAppend, false, Append, ftpStoreAppend,
     "APPE"},
    // pyftpdlib connects in active mode as soon as PORT is answered, before APPE.
    {"FullStoreAppendActiveConnectsEarly", "bdm", false, &TCustomFtpCli::FullStoreAppend, true,
     Append, ftpFullStore, "APPE"},
    {"StoreFirstReply125", "early", true, &TCustomFtpCli::Store, false, Replace, ftpStore, "STOR"},
    {"ResumeStorePyftpdlib", "bdm", true, &TCustomFtpCli::ResumeStore, false, Resume,
     ftpResumeStore, "STOR"},
};

class FtpUploadCaseTest : public FtpUploadTest, public testing::WithParamInterface<TUploadCase> {
  protected:
    void Configure(TFtpRecorder& r, const std::string& name) {
        const TUploadCase& c = GetParam();
        if (std::string(c.Server) == "vsftpd")
            ForVsftpd(r, name, c.Passive);
        else
            ForPyftpdlib(r, c.Server, name);
        r.Client.SetPassive(c.Passive);
    }
    // The remote file as the server itself wrote it, so that it may write it again.
    void Seed(const std::string& name, const std::string& data) {
        TFtpRecorder r;
        Configure(r, name);
        r.Client.LocalFileName = FtpTempFile("seed.bin");
        WriteWholeFile(r.Client.LocalFileName, data);
        ASSERT_EQ(r.Run([&] { r.Client.FullStore(); }), 0) << r.Client.ErrorMessage();
    }
};

TEST_P(FtpUploadCaseTest, TheStoredFileIsTheLocalBytes) {
    const TUploadCase& c = GetParam();
    const std::string root =
        std::string(c.Server) == "vsftpd" ? root_ : ServerEnv("BDM_PYFTPDLIB_ROOT");
    const int64_t size = 300000, have = c.Kind == Replace ? 0 : 123457;
    const std::string name = std::string("up ") + c.Name + ".bin";
    const std::string remote = Expect(root, name);
    ASSERT_NO_FATAL_FAILURE(
        Seed(name, c.Kind == Replace ? std::string(size + 5000, 'x') : FtpPattern(0, have)));
    ASSERT_EQ(ReadWholeFile(remote).size(), size_t(c.Kind == Replace ? size + 5000 : have));
    const std::string local = FtpTempFile(std::string("up-") + c.Name);
    WriteWholeFile(local, c.Kind == Append ? FtpPattern(have, size - have) : FtpPattern(0, size));

    TFtpRecorder r;
    Configure(r, name);
    r.Client.LocalFileName = local;
    int64_t lastCount = -1;
    r.Client.OnProgress = [&](TCustomFtpCli*, int64_t count, bool&) { lastCount = count; };
    if (!c.Full) {
        ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0) << r.Client.ErrorMessage();
        ASSERT_EQ(r.Run([&] { r.Client.SetTypeBinary(); }), 0);
        ASSERT_EQ(r.Run([&] { r.Client.Cwd(); }), 0);
    }
    r.Client.RestartOffset = c.Kind == Resume ? have : 0;
    ASSERT_EQ(r.Run([&] { (r.Client.*c.Start)(); }), 0) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Dones.back().Kind, c.Request);
    EXPECT_EQ(r.Client.State(), fsReady);
    EXPECT_TRUE(ReadWholeFile(remote) == FtpPattern(0, size)) << ReadWholeFile(remote).size();
    EXPECT_EQ(lastCount, size - have);
    EXPECT_EQ(r.Client.RestartOffset, 0);

    const std::vector<std::string> verbs = r.Verbs();
    const std::string transfer = c.Verb + std::string(" ") + name;
    EXPECT_NE(std::find(r.Commands.begin(), r.Commands.end(), transfer), r.Commands.end());
    const bool rest = std::find(verbs.begin(), verbs.end(), "REST") != verbs.end();
    EXPECT_EQ(rest, c.Kind == Resume);
    if (c.Kind == Resume) {
        EXPECT_NE(std::find(r.Commands.begin(), r.Commands.end(), "REST 123457"), r.Commands.end());
    }
    EXPECT_EQ(verbs.back(), c.Full ? "QUIT" : c.Verb);
    if (c.Full) {
        EXPECT_EQ(r.Client.ReplyCode(), 226);
    }
}

INSTANTIATE_TEST_SUITE_P(Uploads, FtpUploadCaseTest, testing::ValuesIn(UploadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TFailureCase {
    const char* Name;
    // Prepares the client after login; the local file holds 200000 bytes.
    std::function<void(TCustomFtpCli& client)> Prepare;
    int Error;
    const char* LastReplyStart;
    bool CommandSent; // STOR went to the server
};

const TFailureCase FailureCases[] = {
    {"CancelledBeforeTheFileOpens",
     [](TCustomFtpCli& client) {
         client.OnReadyToTransmit = [](TCustomFtpCli*, bool& cancel) { cancel = true; };
     },
     426, "426 Transmit cancelled by application", false},
    {"MissingLocalFile",
     [](TCustomFtpCli& client) { client.LocalFileName = FtpTempFile("no such upload.bin"); }, 426,
     "426 Unable to open local file ", false},
    {"ServerRefusesTheName",
     [](TCustomFtpCli& client) { client.HostFileName = "no/such/folder/x.bin"; }, 553, "553", true},
    // The server would keep the bytes before the cut as the whole file and answer 226.
    {"CutByProgress",
     [](TCustomFtpCli& client) {
         client.OnProgress = [](TCustomFtpCli*, int64_t count, bool& abort) {
             abort = count >= 30000;
         };
     },
     426, "426 Upload ended before the end of the local file", true},
    {"CutByTransferLimit", [](TCustomFtpCli& client) { client.TransferLimit = 50000; }, 426,
     "426 Upload ended before the end of the local file", true},
};

class FtpUploadFailureTest : public FtpUploadTest,
                             public testing::WithParamInterface<TFailureCase> {};

TEST_P(FtpUploadFailureTest, EndsWithItsErrorAndTheClientGoesOn) {
    const TFailureCase& c = GetParam();
    const std::string name = std::string("fail ") + c.Name + ".bin";
    const std::string remote = Expect(root_, name);
    TFtpRecorder r;
    ForVsftpd(r, name, true);
    r.Client.LocalFileName = FtpTempFile(std::string("fail-") + c.Name);
    WriteWholeFile(r.Client.LocalFileName, FtpPattern(0, 200000));
    std::string shown;
    r.Client.OnDisplay = [&](TCustomFtpCli*, std::string& msg) { shown += msg + "\n"; };
    ASSERT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 0);
    c.Prepare(r.Client);
    EXPECT_EQ(r.Run([&] { r.Client.Store(); }), c.Error);
    EXPECT_EQ(r.Client.ReplyCode(), c.Error);
    EXPECT_EQ(r.Client.LastReply().rfind(c.LastReplyStart, 0), 0u) << r.Client.LastReply();
    EXPECT_EQ(r.Client.ErrorMessage().rfind(c.LastReplyStart, 0), 0u) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Verbs().back(), c.CommandSent ? "STOR" : "PASV");
    EXPECT_EQ(r.Client.State(), fsReady);
    if (c.Error == 426 && !c.CommandSent) {
        EXPECT_NE(shown.find("! " + r.Client.LastReply()), std::string::npos);
    }
    if (c.CommandSent && c.Error == 426) {
        EXPECT_LT(ReadWholeFile(remote).size(), 200000u);
    }

    // The same connection still carries a whole upload.
    r.Client.OnReadyToTransmit = nullptr;
    r.Client.OnProgress = nullptr;
    r.Client.TransferLimit = 0;
    r.Client.HostFileName = name;
    r.Client.LocalFileName = FtpTempFile("after-failure.bin");
    WriteWholeFile(r.Client.LocalFileName, FtpPattern(7, 20000));
    ASSERT_EQ(r.Run([&] { r.Client.Store(); }), 0) << r.Client.ErrorMessage();
    EXPECT_TRUE(ReadWholeFile(remote) == FtpPattern(7, 20000));
}

INSTANTIATE_TEST_SUITE_P(Failures, FtpUploadFailureTest, testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FtpUploadTest, NotConnectedIsMisuse) {
    TFtpClient client;
    std::string reported;
    client.OnError = [&](TCustomFtpCli*, std::string& msg) { reported = msg; };
    client.LocalFileName = "x";
    client.Store();
    EXPECT_EQ(reported, "FTP component not connected");
}

} // namespace
