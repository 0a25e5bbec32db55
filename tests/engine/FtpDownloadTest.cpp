// Whole downloads over FTP through the download controller: split into parts fetched at
// once from vsftpd, and resumed from the part files after an interruption.
#include "engine/DMDownloader.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Url.h"
#include "runtime/Files.h"

#include "tests/support/ServerEnv.h"
#include "tests/transport/FtpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

namespace {

constexpr int64_t FileBytes = 6 << 20;

class FtpDownloadTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = ServerEnv("BDM_VSFTPD_ROOT");
        ASSERT_FALSE(root_.empty()) << "run through the server harness";
        source_ = root_ + "\\whole.bin";
        WriteWholeFile(source_, FtpPattern(0, FileBytes));
        folder_ = GetTempDirectory() + "bdm-ftp-download\\";
        ForceDirectories(folder_);
        base_ = folder_ + "FTPTEST1";
        for (const auto& part : PartFiles())
            DeleteFile(part.second);
        DeleteFile(base_ + ".dat");
    }
    void TearDown() override { std::remove(source_.c_str()); }

    std::string Url() const {
        return "ftp://" + ServerEnv("BDM_VSFTPD_USER") + ":" + ServerEnv("BDM_VSFTPD_PASSWORD") +
               "@127.0.0.1:" + ServerEnv("BDM_VSFTPD_PORT") + "/whole.bin";
    }
    // The part files by start byte.
    std::map<int64_t, std::string> PartFiles() const {
        std::map<int64_t, std::string> parts;
        WIN32_FIND_DATAA found;
        const HANDLE find = FindFirstFileA((base_ + ".*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return parts;
        do {
            const std::string name = found.cFileName;
            const std::string suffix = name.substr(name.find('.') + 1);
            if (!suffix.empty() && std::all_of(suffix.begin(), suffix.end(), ::isdigit))
                parts[std::stoll(suffix)] = folder_ + name;
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return parts;
    }
    std::string Joined() const {
        std::string joined;
        for (const auto& part : PartFiles())
            joined += ReadWholeFile(part.second);
        return joined;
    }
    // Runs the download until all parts are done or it fails; true when done.
    bool RunDownload(TLocalDownloadinfo& info) {
        bool done = false, failed = false;
        TDownloader downloader(&info, 4, false, false, true, true);
        downloader.OnAllPartsDone = [&](TDownloader*) { done = true; };
        downloader.OnDownloadError = [&](TDownloader*) { failed = true; };
        downloader.StartDownload();
        PumpUntil([&] { return done || failed; }, 60000);
        EXPECT_FALSE(failed) << info.Status << " " << downloader.FErrorText;
        PumpFor(200);
        return done;
    }
    // The REST offsets vsftpd was asked for since the log had skip bytes, each once (the
    // part asks before its retrieval and again inside it).
    std::vector<int64_t> RestOffsets(size_t skip) const {
        const std::string log = ReadWholeFile(ServerEnv("BDM_VSFTPD_LOG")).substr(skip);
        std::vector<int64_t> offsets;
        for (size_t at = 0; (at = log.find("\"REST ", at)) != std::string::npos; ++at)
            offsets.push_back(std::stoll(log.substr(at + 6)));
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        return offsets;
    }

    std::string root_, source_, folder_, base_;
};

TEST_F(FtpDownloadTest, FourPartsJoinedThenResumedFetchingOnlyTheMissingBytes) {
    TLocalDownloadinfo info(std::make_unique<TUrl>(Url()), base_);
    info.LocalFileName = folder_ + "whole.bin";
    ASSERT_TRUE(RunDownload(info));
    EXPECT_EQ(info.FileSize, FileBytes);
    std::map<int64_t, std::string> parts = PartFiles();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_TRUE(Joined() == FtpPattern(0, FileBytes));

    // An interruption: the second part lost its second half, the fourth all but 10 bytes.
    const auto second = std::next(parts.begin()), fourth = std::prev(parts.end());
    const int64_t secondLength = FileSize(second->second);
    WriteWholeFile(second->second, FtpPattern(second->first, secondLength / 2));
    WriteWholeFile(fourth->second, FtpPattern(fourth->first, 10));
    const size_t logBefore = ReadWholeFile(ServerEnv("BDM_VSFTPD_LOG")).size();

    ASSERT_TRUE(RunDownload(info));
    EXPECT_TRUE(Joined() == FtpPattern(0, FileBytes));
    const std::vector<int64_t> expected = {second->first + secondLength / 2, fourth->first + 10};
    EXPECT_EQ(RestOffsets(logBefore), expected);
}

} // namespace
