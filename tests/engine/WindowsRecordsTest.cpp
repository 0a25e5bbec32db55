// The settings store on the real registry, records and pages on real files, under Windows.
#include "engine/Constants.h"
#include "engine/DataProtection.h"
#include "engine/FileStore.h"
#include "engine/GeneralFunctions.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/ServerStats.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Section name passed to the settings functions; its values land in the key that SetUp and
// TearDown delete and RegQuery lists.
const char* const TestSection = "Wine Test";

// What reg.exe, a separate program, sees in the test's key.
std::string RegQuery() {
    // Output stays empty until an attempt reads at least one line; after five empty tries the
    // empty string is returned, and the callers' find checks then fail.
    std::string output;
    // Started while the machine is busy, Wine's command processor now and then prints
    // nothing at all: ask again.
    for (int attempt = 0; attempt < 5 && output.empty(); ++attempt) {
        // reg.exe prints each value as name, type and data separated by four spaces, the layout
        // the finds in the first test search for.
        FILE* pipe = _popen("reg.exe query \"HKCU\\Software\\Brio Downloader\\Wine Test\"", "r");
        // A failed _popen uses up an attempt, and the loop tries again while attempts remain.
        if (!pipe) continue;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        _pclose(pipe);
    }
    return output;
}

class WindowsRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Deleting the key before each test keeps values left by a run that stopped midway from
        // being read back as this run's.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brio Downloader\\Wine Test");
        Folder = GetTempDirectory() + "brio records test";
        TranslateConstants();
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brio Downloader\\Wine Test");
        // The record test points the partial downloads folder at Folder through the real options
        // key, so the value is removed to keep that setting from outliving the test.
        RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Brio Downloader\\Options",
                           "PartialDownloadsDirectory");
        // Only the folder's top level is emptied, which holds everything the tests create, so
        // RemoveDir then finds the folder empty.
        for (TFileSearch search(Folder + "\\*"); search.Found(); search.Next())
            DeleteFile(Folder + "\\" + search.Current().Name);
        RemoveDir(Folder);
    }
    std::string Folder;
};

TEST_F(WindowsRecordsTest, EveryTypeIsInTheRegistryAndReadsBack) {
    WriteBool(TestSection, "Flag", true);
    WriteInteger(TestSection, "Number", -2);
    WriteString(TestSection, "Text", "C:\\Download");
    // A fraction with many digits, so any rounding of the stored value would show in the memcmp
    // below.
    const TDateTime when = 46000.123456789;
    WriteDateTime(TestSection, "When", when);
    WriteProtectedString(TestSection, "HTTPProxyPass", "s3cret");

    EXPECT_TRUE(ReadBool(TestSection, "Flag", false));
    EXPECT_EQ(ReadInteger(TestSection, "Number", 0), -2);
    EXPECT_EQ(ReadString(TestSection, "Text", ""), "C:\\Download");
    const TDateTime back = ReadDateTime(TestSection, "When", 0);
    // memcmp compares the doubles bit for bit, so the binary value must carry all eight bytes
    // unchanged.
    EXPECT_EQ(std::memcmp(&back, &when, sizeof when), 0);
    EXPECT_EQ(ReadProtectedString(TestSection, "HTTPProxyPass", ""), "s3cret");

    const std::string reg = RegQuery();
    // Puts what reg.exe saw into the test log, which shows the key's contents when a find below
    // fails.
    std::printf("%s", reg.c_str());
    EXPECT_NE(reg.find("Flag    REG_DWORD    0x1"), std::string::npos);
    // -2 is kept as a 32-bit DWORD in two's complement: 0x100000000 - 2 = 0xfffffffe.
    EXPECT_NE(reg.find("Number    REG_DWORD    0xfffffffe"), std::string::npos);
    EXPECT_NE(reg.find("Text    REG_SZ    C:\\Download"), std::string::npos);
    EXPECT_NE(reg.find("When    REG_BINARY    "), std::string::npos);
    // The protected string is stored as binary, not as REG_SZ.
    EXPECT_NE(reg.find("HTTPProxyPass    REG_BINARY    "), std::string::npos);
    // "s3cret" in the hexadecimal reg.exe shows for binary values.
    EXPECT_EQ(reg.find("733363726574"), std::string::npos);
}

TEST_F(WindowsRecordsTest, WrongTypesReadAsDefaults) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brio Downloader\\Wine Test", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Three bytes are written for "12" below: the two digits and the terminating zero.
    const char text[] = "12";
    RegSetValueExA(key, "TextNumber", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 3);
    const DWORD seven = 7;
    RegSetValueExA(key, "Seven", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
    RegSetValueExA(key, "Short", 0, REG_BINARY, reinterpret_cast<const BYTE*>(text), 2);
    RegSetValueExA(key, "Empty", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(key);

    // A number kept as text is not parsed, because its type is not REG_DWORD, so the default 5
    // comes back rather than 12.
    EXPECT_EQ(ReadInteger(TestSection, "TextNumber", 5), 5);
    EXPECT_FALSE(ReadBool(TestSection, "TextNumber", false));
    // A DWORD of 7 reads as true, so any nonzero value counts and not only 1.
    EXPECT_TRUE(ReadBool(TestSection, "Seven", false));
    EXPECT_EQ(ReadString(TestSection, "Seven", "d"), "d");
    // Two bytes are fewer than the eight of a TDateTime, so the default comes back instead of a
    // partial value.
    EXPECT_EQ(ReadDateTime(TestSection, "Short", 1.5), 1.5);
    // An empty REG_SZ counts as no value, so the default comes back rather than "".
    EXPECT_EQ(ReadString(TestSection, "Empty", "56.6k"), "56.6k");
    EXPECT_EQ(ReadString(TestSection, "Missing", "x"), "x");
    // A subkey that does not exist also reads as the default, with no error.
    EXPECT_EQ(ReadInteger("Wine Test\\Never", "K", 3), 3);
}

TEST_F(WindowsRecordsTest, ContextMenuEntryCreatedAndRemovedWithWhatItHolds) {
    const char* key = "Software\\Microsoft\\Internet Explorer\\MenuExt\\Download with Brio "
                      "Downloader";
    // The trailing backslash is passed in, and the expected value shows the file name appended
    // directly after it.
    CreateIERightClickEntry("C:\\Prog\\");
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, "C:\\Prog\\bdie.htm");
    DWORD contexts = 0;
    size = sizeof contexts;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, key, "contexts", RRF_RT_REG_DWORD, nullptr, &contexts,
                           &size),
              ERROR_SUCCESS);
    EXPECT_EQ(contexts, 34u);
    HKEY sub = nullptr;
    // An extra subkey under the entry, so removal must delete the key together with its contents,
    // not only an empty key.
    RegCreateKeyA(HKEY_CURRENT_USER, (std::string(key) + "\\Inner").c_str(), &sub);
    RegCloseKey(sub);
    RemoveIERightClickEntry();
    HKEY gone = nullptr;
    // Opening must fail after removal, which means the key and its subkey are both gone.
    EXPECT_NE(RegOpenKeyA(HKEY_CURRENT_USER, key, &gone), ERROR_SUCCESS);
}

TEST_F(WindowsRecordsTest, DataProtectionApiRoundTrip) {
    const auto hex = ProtectToHex("pa:ss");
    // Protection gives an empty optional on failure, and the rest of the test needs a value.
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->find("70613A7373"), std::string::npos);
    EXPECT_EQ(UnprotectFromHex(*hex), "pa:ss");
    // Well-formed hex that was never protected fails to unprotect, and so does text that is not
    // hex at all.
    EXPECT_FALSE(UnprotectFromHex("00112233")) << "not protected bytes";
    EXPECT_FALSE(UnprotectFromHex("XYZ1"));
}

TEST_F(WindowsRecordsTest, ManyFilesReadAtOnceComeInTheirOrderAndMissingOnesAsNothing) {
    // Creates Folder, which SetUp only names.
    ForceDirectories(Folder);
    // Enough files for several reading threads; every seventh is missing, every fifth empty.
    std::vector<std::string> paths;
    for (int i = 0; i < 500; ++i) {
        paths.push_back(Folder + "\\F" + std::to_string(i) + ".dat");
        // Missing files are skipped before the write, so i = 10, where both i % 7 == 3 and i % 5
        // == 0, has no file at all.
        if (i % 7 == 3) continue;
        std::ofstream(paths.back(), std::ios::binary)
            << (i % 5 == 0 ? std::string() : "[Options]\r\nN=" + std::to_string(i) + "\r\n");
    }
    // One entry comes back per path, in the order given, however the reading threads finish.
    const auto texts = Files().ReadAll(paths);
    ASSERT_EQ(texts.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(texts[i], Files().Read(paths[i])) << paths[i];
    EXPECT_FALSE(texts[3]);
    // Index 5 is an existing empty file and reads as an empty string, unlike the empty optional of
    // index 3.
    EXPECT_EQ(texts[5], "");
    EXPECT_EQ(texts[499], "[Options]\r\nN=499\r\n");
    // No paths in gives no results out.
    EXPECT_TRUE(Files().ReadAll({}).empty());
}

TEST_F(WindowsRecordsTest, AWriteWaitsForAReaderThatHoldsTheFileForAMoment) {
    ForceDirectories(Folder);
    const std::string path = Folder + "\\held.dat";
    struct Row {
        const char* name;
        DWORD heldMs; // INFINITE: for longer than the write waits
        bool written;
    };
    // In the first row the reader lets go after 150 ms, within the time the write waits; in the
    // second it holds on while the write runs, so the write has to give up.
    const Row rows[] = {{"held for a moment", 150, true}, {"held throughout", INFINITE, false}};
    for (const Row& row : rows) {
        ASSERT_TRUE(Files().Write(path, "old")) << row.name;
        // As a virus scanner or a C runtime's reader opens it: others may not delete it.
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << row.name;
        // The thread stands in for the reader, and it releases the handle itself only in the timed
        // row.
        std::thread reader([&] {
            if (row.heldMs != INFINITE) {
                Sleep(row.heldMs);
                CloseHandle(held);
            }
        });
        // Write must report whether "new" reached the file: true when the handle closes in time,
        // false when it stays open.
        EXPECT_EQ(Files().Write(path, "new"), row.written) << row.name;
        reader.join();
        // In the held-throughout row the handle closes only after the write has returned, so the
        // Read below and the next row's Write find the file free.
        if (row.heldMs == INFINITE) CloseHandle(held);
        EXPECT_EQ(Files().Read(path), row.written ? "new" : "old") << row.name;
        // Whether the write succeeds or gives up, no ".tmp" file is left beside the target.
        EXPECT_FALSE(FileExists(path + ".tmp")) << row.name;
    }
}

TEST_F(WindowsRecordsTest, RecordOnDiskReadBackAndDeletedWithItsPartFiles) {
    // Records go into the folder this option names; TearDown removes the value again.
    WriteString("Options", "PartialDownloadsDirectory", Folder);
    // The URL carries a user and a password and is about 4000 characters long, so the record must
    // keep a long value whole.
    const std::string url = "http://u:pw@h.example/" + std::string(4000, 'x') + ".zip";
    TLocalDownloadinfo record(std::make_unique<TUrl>(url), "");
    ASSERT_TRUE(FileExists(record.DatFileName()));
    record.LocalFileName = "C:\\Download\\f.zip";
    record.SetStatus(StatusDone);
    // 3,000,000,000 is above the 2,147,483,647 that a signed 32-bit integer holds, so the size
    // must be saved and read as 64 bits.
    record.FileSize = 3'000'000'000;
    record.NumOfParts = 2;
    record.Description = "desc";
    record.SaveToDatFile();

    std::ifstream dat(record.DatFileName(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(dat)), {});
    dat.close();
    // The saved text must not hold the password in its user:pw@ form; it goes under its own
    // URLPassword key instead.
    EXPECT_EQ(text.find(":pw@"), std::string::npos);
    EXPECT_NE(text.find("URLPassword="), std::string::npos);

    // Loading takes the record's temp base name, and the URL is rebuilt from the file with its
    // password, as the equality below shows.
    TLocalDownloadinfo loaded(nullptr, record.TempFileName);
    ASSERT_TRUE(loaded.Url);
    EXPECT_EQ(loaded.Url->FUrl, url);
    EXPECT_EQ(loaded.LocalFileName, record.LocalFileName);
    EXPECT_EQ(loaded.Status, StatusDone);
    EXPECT_EQ(loaded.State, 8);
    EXPECT_EQ(loaded.FileSize, 3'000'000'000);
    EXPECT_EQ(loaded.NumOfParts, 2);
    EXPECT_EQ(loaded.Description, "desc");
    // The file keeps dates to the second.
    EXPECT_NEAR(loaded.Created, record.Created, 1.0 / SecsPerDay);
    EXPECT_NEAR(loaded.LastActivity, record.LastActivity, 1.0 / SecsPerDay);

    // Two part files with numeric extensions and one with another extension, all sharing the
    // record's base name.
    for (const char* ext : {".0", ".1048576", ".txt"})
        std::ofstream(record.TempFileName + ext) << "part";
    std::ofstream(Folder + "\\unrelated.0") << "keep";
    // Only the numeric part files are deleted; the .txt file, the .dat file and a file with the
    // same extension but another base name stay.
    loaded.DeletePartFiles();
    EXPECT_FALSE(FileExists(record.TempFileName + ".0"));
    EXPECT_FALSE(FileExists(record.TempFileName + ".1048576"));
    EXPECT_TRUE(FileExists(record.TempFileName + ".txt"));
    EXPECT_TRUE(FileExists(record.DatFileName()));
    EXPECT_TRUE(FileExists(Folder + "\\unrelated.0"));
    // The .dat file is removed only by its own call, separately from the part files.
    loaded.DeleteDatFile();
    EXPECT_FALSE(FileExists(record.DatFileName()));
}

TEST_F(WindowsRecordsTest, RecordFilesOfThePlatformsIniFunctionsAndBack) {
    ForceDirectories(Folder);
    // A record as older versions wrote it, the password still inside its URL.
    const std::string old = Folder + "\\OLD12345.dat";
    // The platform's own INI writer builds the file, so the record reader must accept the format
    // it produces.
    WritePrivateProfileStringA("Options", "URL", "ftp://joe:pw@h.example/f.bin", old.c_str());
    WritePrivateProfileStringA("Options", "LocalFileName", "C:\\f.bin", old.c_str());
    WritePrivateProfileStringA("Options", "Status", "Couldn't login", old.c_str());
    WritePrivateProfileStringA("Options", "FileSize", "4294967296", old.c_str());
    WritePrivateProfileStringA("Options", "Created", "12/9/2025 8:05:09 PM", old.c_str());
    TLocalDownloadinfo record(nullptr, Folder + "\\OLD12345");
    ASSERT_TRUE(record.Url);
    // The password is taken out of the old URL into its own field.
    EXPECT_EQ(record.Url->FPassword, "pw");
    EXPECT_EQ(record.LocalFileName, "C:\\f.bin");
    EXPECT_EQ(record.Status, StatusCouldntLogin);
    // 4294967296 is 2^32, one past what 32 bits hold, so the size must not wrap to 0.
    EXPECT_EQ(record.FileSize, 4294967296LL);
    // 8:05:09 PM is 20:05:09, which is 72000 + 300 + 9 = 72309 seconds, added to the day as a
    // fraction of SecsPerDay.
    EXPECT_NEAR(record.Created, 46000 + (20 * 3600 + 5 * 60 + 9) / double(SecsPerDay), 1e-9);

    // Saving rewrites the same file in place through the record's own writer.
    record.SaveToDatFile();
    char value[256] = {};
    GetPrivateProfileStringA("Options", "Status", "", value, sizeof value, old.c_str());
    // A record that failed to log in is saved back as paused.
    EXPECT_STREQ(value, "Paused");
    GetPrivateProfileStringA("Options", "URL", "", value, sizeof value, old.c_str());
    // The user name stays in the URL; only the password is taken out.
    EXPECT_STREQ(value, "ftp://joe@h.example/f.bin");
    GetPrivateProfileStringA("Options", "Created", "", value, sizeof value, old.c_str());
    // The date is written back in the same text form it was read in.
    EXPECT_STREQ(value, "12/9/2025 8:05:09 PM");
}

TEST_F(WindowsRecordsTest, BaseNamesAvoidStemsOnDisk) {
    ForceDirectories(Folder);
    std::set<std::string> stems;
    for (int i = 0; i < 200; ++i) {
        // 200 random eight-character stems, each left on disk as a .dat file, occupy names in
        // Folder.
        const std::string stem = TLocalDownloadinfo::GenerateRandomAlphaNums(8);
        stems.insert(stem);
        std::ofstream(Folder + "\\" + stem + ".dat") << "";
    }
    for (int i = 0; i < 200; ++i) {
        const std::string base = TLocalDownloadinfo::GetTempBaseName(Folder);
        // The base name is Folder, a backslash and the stem, so skipping Folder.size() + 1
        // characters leaves the stem alone.
        const std::string name = base.substr(Folder.size() + 1);
        ASSERT_EQ(name.size(), 8u);
        // No generated name may match a stem already on disk.
        EXPECT_EQ(stems.count(name), 0u) << name;
    }
}

TEST_F(WindowsRecordsTest, StatisticsPagesWrittenAsHtml) {
    // Kept beside the test program so a person can open them afterwards.
    const std::string pages = ExtractFilePath(GetProgramFileName()) + "statistics pages\\";
    ForceDirectories(pages);
    DeleteFile(pages + "serverstats.txt");
    TServerStats stats(pages);
    auto recorder = std::make_unique<TRecordingSystemActions>();
    // The reference is taken before the recorder moves into SetSystemActions; the object lives
    // while it is installed, so the reference holds until the old actions are restored below.
    const std::vector<std::string>& opened = recorder->Calls;
    auto oldActions = SetSystemActions(std::move(recorder));
    const char* hosts[] = {"ftp.example.de", "www.example.com", "mirror.example.net",
                           "dl.example.com"};
    for (int i = 0; i < 4; ++i) {
        // Pings of 20, 55, 90 and 125 and speeds from 60000 up to 150000, one of each per host.
        stats.AddPing(hosts[i], 20 + 35 * i);
        stats.AddSpeed(hosts[i], 60000 + 30000 * i);
    }
    stats.WriteHtml();
    // WriteHtml asks the system actions to open something exactly once, and the recorder keeps
    // that call instead of carrying it out.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(FileExists(pages + "StatisticsPing.html"));
    EXPECT_TRUE(FileExists(pages + "StatisticsSpeed.html"));
    // The ping page must be over 500 bytes, not merely created.
    EXPECT_GT(FileSize(pages + "StatisticsPing.html"), 500);
    // Restoring the previous actions frees the recorder, so opened must not be read after this
    // line.
    SetSystemActions(std::move(oldActions));
}

} // namespace
