// The FTP client through the harness's dante to its vsftpd: both connections go through the
// SOCKS server, at levels 4 and 5 (dante knows no 4A), with and without a SOCKS login, in
// passive mode whatever was asked for.
#include "tests/support/ServerEnv.h"
#include "tests/transport/FtpTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One SOCKS setup per row: Type is the level passed to SetConnectionType, and Login picks the
// dante port that asks for credentials.
struct TSocksCase {
    const char* Name;
    TFtpConnectionType Type;
    bool Login; // the dante instance that asks for a username and password
};

// Three rows: level 5 with and without a login, and level 4 without one.
const TSocksCase SocksCases[] = {
    {"Socks5", ftpSocks5, false},
    {"Socks5WithLogin", ftpSocks5, true},
    {"Socks4", ftpSocks4, false},
};

class FtpSocksTest : public TFtpServerTest, public testing::WithParamInterface<TSocksCase> {
  protected:
    // Points the client at the dante on loopback; the port and any credentials come from the
    // harness environment, and the credentials are set only for the login case.
    void Through(TFtpRecorder& r, const TSocksCase& c) {
        r.Client.SetConnectionType(c.Type);
        r.Client.SocksServer = "127.0.0.1";
        r.Client.SocksPort = ServerEnv(c.Login ? "BDM_DANTE_AUTH_PORT" : "BDM_DANTE_PORT");
        if (c.Login) {
            r.Client.SocksUserCode = ServerEnv("BDM_DANTE_USER");
            r.Client.SocksPassword = ServerEnv("BDM_DANTE_PASSWORD");
        }
    }
};

TEST_P(FtpSocksTest, PartFromAnOffsetComesThroughTheSocksServer) {
    const TSocksCase& c = GetParam();
    const int64_t size = 200000, offset = 54321;
    Serve(root_, "socks.bin", FtpPattern(0, size));
    TFtpRecorder r;
    ForVsftpd(r, "socks.bin", false);
    Through(r, c);
    // Active mode is asked for, yet Passive() still reports true, and the verb tail below shows
    // PASV instead of PORT.
    r.Client.SetPassive(false);
    EXPECT_TRUE(r.Client.Passive());
    // LoginToRest leaves the client logged in, with SIZE answered and REST sent at the offset.
    ASSERT_EQ(r.LoginToRest(offset), 0) << r.Client.ErrorMessage();
    EXPECT_EQ(r.Client.RemoteSize(), size);
    r.Client.LocalFileName = FtpTempFile(std::string("socks-") + c.Name);
    r.Client.RestartOffset = offset;
    ASSERT_EQ(r.Run([&] { r.Client.ResumeRetrieve(); }), 0) << r.Client.ErrorMessage();
    // The part must hold bytes 54321 to 199999 of the source, 145679 bytes in all.
    EXPECT_TRUE(ReadWholeFile(r.Client.LocalFileName) == FtpPattern(offset, size - offset));
    const std::vector<std::string> verbs = r.Verbs();
    // The last three verbs are those of ResumeRetrieve alone.
    const std::vector<std::string> tail(verbs.end() - 3, verbs.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"PASV", "REST", "RETR"}));
    // The control connection stands to the SOCKS server; its Port still names vsftpd's.
    EXPECT_EQ(r.Client.ControlSocket().PeerPort(), r.Client.SocksPort);
    EXPECT_EQ(r.Client.ControlSocket().Port(), r.Client.Port);
    // Ends the connection the test left open.
    r.Client.Abort();
}

INSTANTIATE_TEST_SUITE_P(Levels, FtpSocksTest, testing::ValuesIn(SocksCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using FtpSocksOtherTest = TFtpServerTest;

// An upload of 150000 bytes from pattern offset 3 goes through SOCKS 5 with no login, and the file
// the server stores must equal them.
TEST_F(FtpSocksOtherTest, UploadThroughSocks5) {
    const std::string remote = Expect(root_, "socks up.bin");
    TFtpRecorder r;
    ForVsftpd(r, "socks up.bin", true);
    r.Client.SetConnectionType(ftpSocks5);
    r.Client.SocksServer = "127.0.0.1";
    r.Client.SocksPort = ServerEnv("BDM_DANTE_PORT");
    r.Client.LocalFileName = FtpTempFile("socks-up.bin");
    WriteWholeFile(r.Client.LocalFileName, FtpPattern(3, 150000));
    ASSERT_EQ(r.Run([&] { r.Client.FullStore(); }), 0) << r.Client.ErrorMessage();
    EXPECT_TRUE(ReadWholeFile(remote) == FtpPattern(3, 150000));
}

// A wrong SOCKS password must end ConnectLogin with 20015 and reply code 500, leave the client
// unconnected and in fsReady.
TEST_F(FtpSocksOtherTest, WrongSocksPasswordEndsTheLogin) {
    TFtpRecorder r;
    ForVsftpd(r, "x.bin", true);
    r.Client.SetConnectionType(ftpSocks5);
    r.Client.SocksServer = "127.0.0.1";
    r.Client.SocksPort = ServerEnv("BDM_DANTE_AUTH_PORT");
    r.Client.SocksUserCode = ServerEnv("BDM_DANTE_USER");
    r.Client.SocksPassword = "not the password";
    EXPECT_EQ(r.Run([&] { r.Client.ConnectLogin(); }), 20015);
    EXPECT_EQ(r.Client.ReplyCode(), 500);
    EXPECT_FALSE(r.Client.Connected());
    EXPECT_EQ(r.Client.State(), fsReady);
}

} // namespace
