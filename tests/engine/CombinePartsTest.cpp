// The combining thread on real files under Wine: the join, its progress in the record's
// status, the antivirus run, and a target that cannot be written.
#include "engine/CombineParts.h"
#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "engine/RunFile.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "tests/engine/SlowCopyFiles.h"
#include "tests/runtime/TempFolder.h"
#include "tests/transport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void WriteFile(const std::string& Path, const std::string& Data) {
    TFileStream file(Path, fmCreate);
    file.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
}

std::string ReadFile(const std::string& Path) {
    TFileStream file(Path, fmOpenRead | fmShareDenyNone);
    std::string data(static_cast<size_t>(file.Size()), '\0');
    file.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
    return data;
}

class CombinePartsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TranslateConstants();
        OldRegistry = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
        auto actions = std::make_unique<TRecordingSystemActions>();
        Actions = actions.get();
        OldActions = SetSystemActions(std::move(actions));
        Info = std::make_unique<TLocalDownloadinfo>(
            std::make_unique<TUrl>("http://127.0.0.1/file.bin"), Folder / "ABCD1234");
    }
    void TearDown() override {
        SetSystemActions(std::move(OldActions));
        SetRegistryBackend(std::move(OldRegistry));
    }

    // Part files of the given lengths from byte 0 on; returns the whole file's bytes.
    std::string WriteParts(const std::vector<size_t>& Lengths) {
        std::string whole;
        for (size_t i = 0; i < Lengths.size(); ++i) {
            std::string data(Lengths[i], '\0');
            for (size_t k = 0; k < data.size(); ++k)
                data[k] = static_cast<char>((k * 31 + i * 17) % 256);
            WriteFile(Info->TempFileName + "." + std::to_string(whole.size()), data);
            whole += data;
        }
        Info->FileSize = static_cast<int64_t>(whole.size());
        return whole;
    }
    int PartFilesLeft() {
        int count = 0;
        for (TFileSearch search(Info->TempFileName + ".*"); search.Found(); search.Next())
            if (Info->IsPartFileName(search.Current().Name)) ++count;
        return count;
    }
    // Runs the thread to its end; whether it combined.
    std::optional<bool> Combine() {
        std::optional<bool> combined;
        TCombineEvents events;
        events.OnFilesCombined = [&](TDownloader*, bool Combined) { combined = Combined; };
        events.OnUpdateRow = [this](TLocalDownloadinfo& Row) { Statuses.push_back(Row.Status); };
        events.OnMessage = [this](const std::string& Message) { Messages.push_back(Message); };
        new TCombineParts(nullptr, *Info, events);
        PumpUntil([&] { return combined.has_value(); }, 60000);
        return combined;
    }

    TTempFolder Folder{"combine"};
    std::unique_ptr<TLocalDownloadinfo> Info;
    TRecordingSystemActions* Actions = nullptr;
    std::vector<std::string> Statuses;
    std::vector<std::string> Messages;

  private:
    std::unique_ptr<TRegistryBackend> OldRegistry;
    std::unique_ptr<TSystemActions> OldActions;
};

// The program ends while a join copies its file to another volume: the combiner's end waits
// for the join, and what stays at the target's volume is nothing or the whole copy under the
// download's own name that the stored record keeps, never a part of a file. The next start
// ends "Done" with the file under the chosen name and nothing else left.
TEST_F(CombinePartsTest, ACombinerFreedDuringACopyLeavesNoHalfFileAndTheNextStartEndsDone) {
    struct Row {
        const char* Name;
        bool StopsWhenAsked;
    };
    const Row rows[] = {{"a copy that stops when asked", true},
                        {"a copy that cannot be stopped", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string whole = WriteParts({200000, 100000, 5000});
        // A folder of its own: the files double takes it for another volume.
        const std::string folder = Folder / (row.StopsWhenAsked ? "a" : "b");
        Info->LocalFileName = folder + "\\file.bin";
        Info->SaveToDatFile();
        std::atomic<bool> copyBegan{false};
        std::unique_ptr<TPartsCombiner> combiner = CreateThreadCombiner(
            [&] { return std::make_unique<TSlowCopyFiles>(row.StopsWhenAsked, copyBegan); });
        bool ended = false;
        TCombineEvents events;
        events.OnFilesCombined = [&](TDownloader*, bool) { ended = true; };
        combiner->Combine(nullptr, *Info, events);
        ASSERT_TRUE(PumpUntil([&] { return copyBegan.load(); }, 60000));
        combiner.reset();
        EXPECT_FALSE(ended) << "a stopped join reports nothing";
        EXPECT_FALSE(FileExists(Info->LocalFileName)) << "a file at the target";
        const std::string copy = folder + "\\ABCD1234.part";
        const TDatFields kept = ReadDatFields(ReadFile(Info->TempFileName + ".dat"));
        EXPECT_EQ(kept.JoinCopyFileName, copy);
        if (row.StopsWhenAsked) {
            EXPECT_FALSE(FileExists(copy)) << "a half copy";
            EXPECT_EQ(ReadFile(Info->TempFileName + ".0"), whole.substr(0, 200000));
            EXPECT_EQ(PartFilesLeft(), 3);
        } else {
            EXPECT_EQ(ReadFile(copy), whole);
            EXPECT_FALSE(FileExists(Info->TempFileName + ".0"));
        }

        Info = std::make_unique<TLocalDownloadinfo>(nullptr, Info->TempFileName);
        ASSERT_EQ(Combine(), true);
        EXPECT_EQ(Info->LocalFileName, folder + "\\file.bin");
        EXPECT_EQ(ReadFile(Info->LocalFileName), whole);
        EXPECT_FALSE(FileExists(copy));
        EXPECT_EQ(PartFilesLeft(), 0);
    }
}

// A folder on another volume than From, or "" when none is found: under Wine, Z: is the
// machine's root, where /dev/shm is a file system of its own.
std::string OtherVolume(const std::string& From) {
    const std::string folder = "Z:\\dev\\shm\\bdm-combine-" + std::to_string(GetCurrentProcessId());
    if (!ForceDirectories(folder)) return "";
    const std::string probe = From + "\\probe";
    WriteFile(probe, "x");
    const bool across = !MoveFileExA(probe.c_str(), (folder + "\\probe").c_str(), 0) &&
                        GetLastError() == ERROR_NOT_SAME_DEVICE;
    DeleteFile(probe);
    DeleteFile(folder + "\\probe");
    if (across) return folder;
    RemoveDir(folder);
    return "";
}

// The joined file goes to another volume as a copy: whole when it runs to its end, and
// nothing there, every part with its bytes, when it is stopped half-way (the program ends).
TEST_F(CombinePartsTest, AJoinToAnotherVolumeCopiesTheWholeFileOrWhenStoppedLeavesNothingThere) {
    const std::string other = OtherVolume(Folder.Path());
    if (other.empty()) GTEST_SKIP() << "no second volume";
    struct Row {
        const char* Name;
        int StopAfter; // blocks; -1: never
    };
    const Row rows[] = {{"copied to its end", -1}, {"stopped after two blocks", 2}};
    const auto firstLength = static_cast<size_t>(5 * JoinBlockSize + 77);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string whole = WriteParts({firstLength, 1000});
        const std::string target = other + "\\file.bin";
        const std::unique_ptr<TJoinFiles> files = CreateWindowsJoinFiles();
        TPartJoiner joiner(*files, target, Info->TempFileName, Info->FileSize);
        int asked = 0;
        const TJoinResult result = joiner.Join(
            nullptr, nullptr, [&] { return row.StopAfter >= 0 && ++asked > row.StopAfter; });
        EXPECT_FALSE(FileExists(other + "\\ABCD1234.part")) << "the copy was left";
        if (row.StopAfter < 0) {
            EXPECT_EQ(result.Error, TJoinError::None);
            EXPECT_TRUE(FileExists(target) && ReadFile(target) == whole);
            EXPECT_EQ(PartFilesLeft(), 0);
        } else {
            EXPECT_EQ(result.Error, TJoinError::CantWrite);
            EXPECT_FALSE(FileExists(target)) << "a half file at the target";
            EXPECT_EQ(PartFilesLeft(), 2);
            EXPECT_TRUE(ReadFile(Info->TempFileName + ".0") == whole.substr(0, firstLength));
        }
        DeleteFile(target);
    }
    RemoveDir(other);
}

TEST_F(CombinePartsTest, ManyPartsJoinByteIdenticalIntoANewFolder) {
    std::vector<size_t> lengths;
    for (size_t i = 0; i < 40; ++i)
        lengths.push_back(1 + (i * 104729) % 300000);
    const std::string whole = WriteParts(lengths);
    Info->LocalFileName = Folder / "new\\deeper\\file.bin";
    ASSERT_EQ(Combine(), true);
    EXPECT_EQ(ReadFile(Info->LocalFileName), whole);
    EXPECT_EQ(PartFilesLeft(), 0);
    ASSERT_FALSE(Statuses.empty());
    EXPECT_EQ(Statuses.front(), "Combining files (0%)");
    EXPECT_EQ(Statuses.back(), "Combining files (100%)");
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Actions->Calls.empty()) << "no antivirus run while VirusChecking is off";
}

TEST_F(CombinePartsTest, ATargetFolderThatCannotBeWrittenKeepsThePartsAndFails) {
    WriteParts({1000, 2000, 500});
    // A file stands where the target's folder would have to be made.
    WriteFile(Folder / "blocked", "not a folder");
    Info->LocalFileName = Folder / "blocked\\file.bin";
    ASSERT_EQ(Combine(), false);
    EXPECT_EQ(PartFilesLeft(), 3);
    EXPECT_EQ(Info->State, StateFailed);
    EXPECT_NE(Info->Status, StatusDone);
    EXPECT_EQ(Info->Status, "Couldn't open " + Info->LocalFileName);
    EXPECT_EQ(Messages, std::vector<std::string>{Info->Status});
}

TEST_F(CombinePartsTest, ATargetTheJoinedFileCannotTakeKeepsEveryPartWithItsBytes) {
    const std::string whole = WriteParts({1000, 2000, 500});
    // A folder stands at the target's name: the joined first part cannot be moved there.
    Info->LocalFileName = Folder / "file.bin";
    ASSERT_TRUE(ForceDirectories(Info->LocalFileName));
    ASSERT_EQ(Combine(), false);
    EXPECT_EQ(PartFilesLeft(), 3);
    EXPECT_EQ(ReadFile(Info->TempFileName + ".0"), whole.substr(0, 1000));
    EXPECT_EQ(ReadFile(Info->TempFileName + ".1000"), whole.substr(1000, 2000));
    EXPECT_EQ(Info->State, StateFailed);
    EXPECT_EQ(Info->Status, "Couldn't open " + Info->LocalFileName);
}

TEST_F(CombinePartsTest, AMissingPartKeepsTheOthersAndFails) {
    WriteParts({100, 100, 100});
    DeleteFile(Info->TempFileName + ".200");
    Info->LocalFileName = Folder / "file.bin";
    ASSERT_EQ(Combine(), false);
    EXPECT_EQ(PartFilesLeft(), 2);
    EXPECT_FALSE(FileExists(Info->LocalFileName));
    EXPECT_FALSE(FileExists(Info->LocalFileName + ".tmp"));
    EXPECT_EQ(Info->Status, "Couldn't open " + Info->TempFileName + ".200");
}

TEST_F(CombinePartsTest, AFileAtTheTargetStaysAndTheRecordTakesTheNewName) {
    const std::string whole = WriteParts({4096, 100});
    const std::string target = Folder / "file.bin";
    WriteFile(target, "mine");
    Info->LocalFileName = target;
    ASSERT_EQ(Combine(), true);
    EXPECT_EQ(ReadFile(target), "mine");
    EXPECT_EQ(Info->LocalFileName, Folder / "file(1).bin");
    EXPECT_EQ(ReadFile(Info->LocalFileName), whole);
}

// The process killed right after the joined file took its name, before the record said Done:
// the record file already names that file, and the next join ends with it rather than making
// a second copy; the file that was at the target before stays the user's.
TEST_F(CombinePartsTest, AJoinKilledRightAfterItsRenameEndsWithThatFileAtTheNextStart) {
    const std::string whole = WriteParts({4096, 100, 50});
    const std::string target = Folder / "file.bin";
    const std::string joined = Folder / "file(1).bin";
    WriteFile(target, "mine");
    Info->LocalFileName = target;
    Info->SaveToDatFile();
    ASSERT_EQ(Combine(), true);
    ASSERT_EQ(Info->LocalFileName, joined);
    // What the record file held when the kill came: saved before the rename.
    const TDatFields kept = ReadDatFields(ReadFile(Info->TempFileName + ".dat"));
    ASSERT_EQ(kept.JoinedFileName, joined);
    ASSERT_EQ(kept.LocalFileName, target);
    // The parts after the first one, not yet deleted.
    WriteFile(Info->TempFileName + ".4096", whole.substr(4096, 100));
    WriteFile(Info->TempFileName + ".4196", whole.substr(4196));

    Info = std::make_unique<TLocalDownloadinfo>(nullptr, Info->TempFileName);
    ASSERT_EQ(Info->JoinedFileName, joined);
    ASSERT_EQ(Combine(), true);
    EXPECT_EQ(Info->LocalFileName, joined);
    EXPECT_EQ(ReadFile(joined), whole);
    EXPECT_EQ(ReadFile(target), "mine");
    EXPECT_FALSE(FileExists(Folder / "file(2).bin")) << "a second copy was made";
    EXPECT_EQ(PartFilesLeft(), 0);
}

// A record of an earlier version keeps the name its join's copy was writing when the program
// ended; the user has since saved a file of their own there. The next start keeps it and
// puts the download beside it.
TEST_F(CombinePartsTest, AFileAtTheNameAnEarlierVersionsRecordKeptStaysTheUsers) {
    const std::string whole = WriteParts({4096, 100});
    const std::string target = Folder / "file.bin";
    Info->LocalFileName = target;
    Info->JoinedFileName = target;
    WriteFile(target, "the user's own file");
    ASSERT_EQ(Combine(), true);
    EXPECT_EQ(ReadFile(target), "the user's own file");
    EXPECT_EQ(Info->LocalFileName, Folder / "file(1).bin");
    EXPECT_EQ(ReadFile(Info->LocalFileName), whole);
    EXPECT_EQ(PartFilesLeft(), 0);
}

TEST_F(CombinePartsTest, AFileTheUserAgreedToReplaceTakesTheDownload) {
    const std::string whole = WriteParts({4096, 100});
    const std::string target = Folder / "file.bin";
    WriteFile(target, "the user's old file, longer than nothing");
    Info->LocalFileName = target;
    Info->OverwriteTarget = true;
    ASSERT_EQ(Combine(), true);
    EXPECT_EQ(Info->LocalFileName, target);
    EXPECT_EQ(ReadFile(target), whole);
    EXPECT_FALSE(FileExists(Folder / "file(1).bin"));
    EXPECT_EQ(PartFilesLeft(), 0);
}

TEST_F(CombinePartsTest, TheAntivirusProgramRunsQuotedOnTheJoinedFile) {
    WriteBool(OptionsSection, "VirusChecking", true);
    WriteString(OptionsSection, "AntivirusExecutablePath", "C:\\Program Files\\av\\scan.exe");
    WriteString(OptionsSection, "AntivirusExecutableParameters", "/quiet");
    WriteParts({10});
    Info->LocalFileName = Folder / "file.bin";
    ASSERT_EQ(Combine(), true);
    EXPECT_EQ(Actions->Calls, std::vector<std::string>{"run \"C:\\Program Files\\av\\scan.exe\" "
                                                       "/quiet \"" +
                                                       Info->LocalFileName + "\""});
}

TEST_F(CombinePartsTest, UnknownSizeJoinsTheSinglePart) {
    const std::string whole = WriteParts({12345});
    Info->FileSize = -1;
    Info->LocalFileName = Folder / "file.bin";
    ASSERT_EQ(Combine(), true);
    EXPECT_EQ(ReadFile(Info->LocalFileName), whole);
    EXPECT_EQ(PartFilesLeft(), 0);
}

} // namespace
