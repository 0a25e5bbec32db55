// Records, "cat.dat" and "serverstats.txt" survive a crash while they are saved: a program
// saving them without pause is killed at random moments, and after each kill every file
// still holds one whole version of itself.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/IniDocument.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/ServerStats.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/Handle.h"
#include "runtime/WinApi.h"
#include "tests/engine/SaveCrashCommon.h"
#include "tests/runtime/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr int Rounds = 15;

std::string RecordUrl(int Index) {
    return "http://127.0.0.1:8080/file" + std::to_string(Index) + ".bin";
}

std::string ProgramFolderOfTest() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return ExtractFilePath(std::string(path, length));
}

class SaveCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TranslateConstants();
        for (int i = 0; i < SaveCrashRecords; ++i) {
            TLocalDownloadinfo record(std::make_unique<TUrl>(RecordUrl(i)),
                                      CrashRecordBase(Folder, i));
            record.LocalFileName = Folder + "target" + std::to_string(i);
            record.Description = CrashDescription(false);
            record.SaveToDatFile();
        }
        ASSERT_TRUE(Files().Write(Folder + "cat.dat",
                                  "Docs\t" + CrashExtensions(false) + "\tNo\tC:\\D\\\tYes\r\n"));
        TServerStats stats(Folder);
        for (const char* host : CrashHosts)
            stats.AddPing(host, 30);
    }

    // Starts the saving program and kills it once it saved everything at least once, a
    // random while later.
    void SaveAndKill(std::mt19937& random) {
        DeleteFile(Folder + "ready");
        std::string commandLine = "\"" + ProgramFolderOfTest() + "save_loop.exe\" \"" +
                                  ExcludeTrailingBackslash(Folder) + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                   CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process));
        THandle processHandle(process.hProcess), threadHandle(process.hThread);
        for (int waited = 0; !FileExists(Folder + "ready") && waited < 10000; waited += 5)
            Sleep(5);
        ASSERT_TRUE(FileExists(Folder + "ready"));
        Sleep(std::uniform_int_distribution<DWORD>(0, 40)(random));
        TerminateProcess(processHandle.Get(), 9);
        WaitForSingleObject(processHandle.Get(), INFINITE);
    }

    void ExpectWholeFiles() {
        for (int i = 0; i < SaveCrashRecords; ++i) {
            const TIniDocument dat(Files().Read(CrashRecordBase(Folder, i) + ".dat").value_or(""));
            EXPECT_EQ(dat.ReadString(DatSection, "URL", ""), RecordUrl(i));
            EXPECT_EQ(dat.ReadString(DatSection, "LocalFileName", ""),
                      Folder + "target" + std::to_string(i));
            const std::string description = dat.ReadString(DatSection, "Description", "");
            EXPECT_TRUE(description == CrashDescription(false) ||
                        description == CrashDescription(true))
                << "record " << i << ": " << description.substr(0, 20);
        }
        TCategoryList categories(Folder + "cat.dat");
        ASSERT_EQ(categories.Count(), 1);
        const std::string extensions = categories.Get(0)->toString();
        EXPECT_TRUE(extensions == "Docs\t" + CrashExtensions(false) + "\tNo\tC:\\D\\\tYes" ||
                    extensions == "Docs\t" + CrashExtensions(true) + "\tNo\tC:\\D\\\tYes")
            << extensions;
        const TServerStats stats(Folder);
        EXPECT_EQ(stats.Servers.size(), std::size(CrashHosts));
        EXPECT_EQ(stats.Domains.size(), 1u);
    }

    TTempFolder Temp{"savecrash"};
    const std::string Folder = Temp.Path() + "\\";
};

TEST_F(SaveCrashTest, KilledWhileSavingLosesNoFile) {
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < Rounds && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        SaveAndKill(random);
        ExpectWholeFiles();
    }
}

} // namespace
