// The completion window's rules: the setup program in an archive's names, where an entry may
// be written, how a file is opened or run, and the URL shown.
#include "shell/DownloadCompleteRules.h"
#include "engine/RunFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(DownloadCompleteRules, FindsTheSetupProgramAtTheRootOnly) {
    struct TRow {
        const char* Name;
        std::vector<std::string> Entries;
        const char* Setup;
    };
    const TRow rows[] = {
        {"mixed case at the root", {"readme.txt", "SetUp.EXE"}, "SetUp.EXE"},
        {"install.exe", {"data/", "data/a.bin", "install.exe"}, "install.exe"},
        {"the first of both", {"Install.exe", "setup.exe"}, "Install.exe"},
        {"only in a folder", {"bin/setup.exe", "bin\\install.exe"}, ""},
        {"a longer name", {"mysetup.exe", "setup.exe.txt"}, ""},
        {"no entries", {}, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(FindSetupEntry(row.Entries), row.Setup);
    }
}

TEST(DownloadCompleteRules, AnArchiveIsKnownByItsExtensionInAnyCase) {
    EXPECT_TRUE(IsZipFileName("C:\\Download\\file.zip"));
    EXPECT_TRUE(IsZipFileName("C:\\Download\\FILE.ZIP"));
    EXPECT_FALSE(IsZipFileName("C:\\Download\\file.zip.txt"));
    EXPECT_FALSE(IsZipFileName("C:\\Download\\zip"));
}

TEST(DownloadCompleteRules, EntriesStayInsideTheFolder) {
    const std::string folder = "C:\\Unpacked";
    struct TRow {
        const char* Entry;
        std::optional<std::string> Target;
    };
    const TRow rows[] = {
        {"readme.txt", "C:\\Unpacked\\readme.txt"},
        {"bin/tool.exe", "C:\\Unpacked\\bin\\tool.exe"},
        {"bin/", "C:\\Unpacked\\bin\\"},
        {"./bin//tool.exe", "C:\\Unpacked\\bin\\tool.exe"},
        {"a..b/c..txt", "C:\\Unpacked\\a..b\\c..txt"},
        {"../evil.txt", std::nullopt},
        {"..\\evil.txt", std::nullopt},
        {"bin/../../evil.txt", std::nullopt},
        {"bin/../readme.txt", std::nullopt},
        {"... /evil.txt", std::nullopt},
        {".. /evil.txt", std::nullopt},
        {"/etc/evil.txt", std::nullopt},
        {"\\evil.txt", std::nullopt},
        {"\\\\server\\share\\evil.txt", std::nullopt},
        {"C:/evil.txt", std::nullopt},
        {"C:evil.txt", std::nullopt},
        {"readme.txt:stream", std::nullopt},
        {"PRN", std::nullopt},
        {"bin/com1.txt", std::nullopt},
        {"aux .log", std::nullopt},
        {"CONOUT$/readme.txt", std::nullopt},
        {"nul/", std::nullopt},
        {"console/com10.txt", "C:\\Unpacked\\console\\com10.txt"},
        {"", std::nullopt},
        {"./", std::nullopt},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Entry);
        EXPECT_EQ(EntryTargetPath(folder, row.Entry), row.Target);
    }
    EXPECT_EQ(EntryTargetPath("C:\\Unpacked\\", "a.txt"), "C:\\Unpacked\\a.txt");
}

TEST(DownloadCompleteRules, ProgramsRunWithTheirPathQuotedAndTheRestOpens) {
    auto recording = std::make_unique<TRecordingSystemActions>();
    TRecordingSystemActions* actions = recording.get();
    std::unique_ptr<TSystemActions> old = SetSystemActions(std::move(recording));
    OpenOrRunFile("C:\\My Downloads\\setup tool.exe");
    OpenOrRunFile("C:\\My Downloads\\SETUP.EXE");
    OpenOrRunFile("C:\\My Downloads\\notes.txt");
    OpenOrRunFile("C:\\My Downloads\\");
    EXPECT_EQ(actions->Calls, (std::vector<std::string>{"run \"C:\\My Downloads\\setup tool.exe\"",
                                                        "run \"C:\\My Downloads\\SETUP.EXE\"",
                                                        "open C:\\My Downloads\\notes.txt",
                                                        "open C:\\My Downloads\\"}));
    SetSystemActions(std::move(old));
}

TEST(DownloadCompleteRules, TheUrlIsShownWithoutItsPassword) {
    EXPECT_EQ(ShownUrl("ftp://joe:secret@127.0.0.1/pub/file.zip"),
              "ftp://joe@127.0.0.1/pub/file.zip");
    EXPECT_EQ(ShownUrl("http://127.0.0.1/file.zip"), "http://127.0.0.1/file.zip");
}

TEST(DownloadCompleteRules, AnExtractionThatLeftSomethingOutNamesItsEntries) {
    std::vector<std::string> many;
    for (int i = 1; i <= 12; ++i)
        many.push_back("f" + std::to_string(i));
    struct TRow {
        const char* Name;
        TExtraction Result;
        std::string Told;
    };
    const TRow rows[] = {
        {"all written", {true, {}, {}}, ""},
        {"not read", {false, {}, {}}, "Couldn't extract C:\\in\\a.zip"},
        {"failed and kept",
         {true, {"../x"}, {"a.txt", "b.txt"}},
         "These files were not extracted:\r../x\r\r"
         "These files exist already and were not replaced:\ra.txt\rb.txt"},
        {"a long list is cut",
         {true, many, {}},
         "These files were not extracted:\rf1\rf2\rf3\rf4\rf5\rf6\rf7\rf8\rf9\rf10\r..."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ExtractionProblems(row.Result, "C:\\in\\a.zip"), row.Told);
        EXPECT_EQ(row.Result.Complete(), row.Told.empty());
    }
}

} // namespace
