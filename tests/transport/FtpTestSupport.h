#pragma once
// Helpers of the FTP client tests under Wine: a client whose commands and request ends
// are recorded, runs of one request with a deadline, and files of a known pattern.
#include "runtime/Files.h"
#include "transport/FtpClient.h"

#include "tests/support/ServerEnv.h"
#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The byte at offset i of the generated files: not periodic in any block size.
inline char FtpPatternByte(int64_t i) {
    return static_cast<char>((i * 2654435761u) >> 13);
}

inline std::string FtpPattern(int64_t from, int64_t count) {
    std::string data(static_cast<size_t>(count), '\0');
    for (int64_t i = 0; i < count; ++i)
        data[size_t(i)] = FtpPatternByte(from + i);
    return data;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

struct TFtpDone {
    TFtpRequest Kind;
    int Error;
    int ReplyCode;
};

// One client with everything it says recorded.
class TFtpRecorder {
  public:
    TFtpRecorder() {
        Client.OnCommand = [this](TCustomFtpCli*, std::string& cmd) { Commands.push_back(cmd); };
        Client.OnRequestDone = [this](TCustomFtpCli* sender, TFtpRequest kind, uint16_t error) {
            Dones.push_back({kind, error, sender->ReplyCode()});
        };
    }

    // Starts a request and waits for its end; the error it ended with, or -1 on time-out.
    int Run(const std::function<void()>& start, DWORD timeoutMs = 20000) {
        const size_t before = Dones.size();
        start();
        if (!PumpUntil([&] { return Dones.size() > before; }, timeoutMs)) return -1;
        return Dones.back().Error;
    }

    // Logs in, then binary type, CWD, SIZE and REST as the part downloader does; the error
    // of the first request that failed, else 0.
    int LoginToRest(int64_t offset) {
        int error = Run([&] { Client.ConnectLogin(); });
        if (error != 0) return error;
        for (auto step : {&TCustomFtpCli::SetTypeBinary, &TCustomFtpCli::Cwd, &TCustomFtpCli::Size,
                          &TCustomFtpCli::Rest}) {
            Client.RestartOffset = offset;
            if ((error = Run([&] { (Client.*step)(); })) != 0) return error;
        }
        return 0;
    }

    // Commands without their arguments past the verb, for PORT whose port changes.
    std::vector<std::string> Verbs() const {
        std::vector<std::string> verbs;
        for (const std::string& cmd : Commands)
            verbs.push_back(cmd.substr(0, cmd.find(' ')));
        return verbs;
    }

    TFtpClient Client;
    std::vector<std::string> Commands;
    std::vector<TFtpDone> Dones;
};

// A part file in a fresh temporary folder of the test's own.
inline std::string FtpTempFile(const std::string& name) {
    const std::string dir = GetTempDirectory() + "bdm-ftp-tests\\";
    ForceDirectories(dir);
    const std::string path = dir + name;
    DeleteFile(path);
    return path;
}

// A test against the harness's FTP servers: the files it serves are written into their
// folders and removed afterwards.
class TFtpServerTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = ServerEnv("BDM_VSFTPD_ROOT");
        ASSERT_FALSE(root_.empty()) << "run through the server harness";
    }
    void TearDown() override {
        for (const std::string& path : created_)
            std::remove(path.c_str());
    }
    std::string Serve(const std::string& root, const std::string& name, const std::string& data) {
        const std::string path = root + "\\" + name;
        WriteWholeFile(path, data);
        created_.push_back(path);
        return path;
    }
    // A file the server will write: removed afterwards, and gone before the test.
    std::string Expect(const std::string& root, const std::string& name) {
        const std::string path = root + "\\" + name;
        std::remove(path.c_str());
        created_.push_back(path);
        return path;
    }

    // A client set up for vsftpd (or its second instance) and the file name.
    void ForVsftpd(TFtpRecorder& r, const std::string& file, bool passive,
                   const char* portVariable = "BDM_VSFTPD_PORT") {
        r.Client.HostName = "127.0.0.1";
        r.Client.Port = ServerEnv(portVariable);
        r.Client.UserName = ServerEnv("BDM_VSFTPD_USER");
        r.Client.PassWord = ServerEnv("BDM_VSFTPD_PASSWORD");
        r.Client.HostDirName = "/";
        r.Client.HostFileName = file;
        r.Client.Options |= ftpNoAutoStartDownloadAt;
        r.Client.SetPassive(passive);
    }
    void ForPyftpdlib(TFtpRecorder& r, const std::string& user, const std::string& file) {
        r.Client.HostName = "127.0.0.1";
        r.Client.Port = ServerEnv("BDM_PYFTPDLIB_PORT");
        r.Client.UserName = user;
        r.Client.PassWord = ServerEnv("BDM_PYFTPDLIB_PASSWORD");
        r.Client.HostDirName = "/";
        r.Client.HostFileName = file;
        r.Client.Options |= ftpNoAutoStartDownloadAt;
        r.Client.SetPassive(true);
    }

    std::string root_;
    std::vector<std::string> created_;
};
