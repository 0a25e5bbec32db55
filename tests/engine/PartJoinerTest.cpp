// The joining of part files against files in memory that can refuse, run out of room, or
// be huge without holding their bytes.
#include "engine/PartJoiner.h"

#include "runtime/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

struct TFakeFile {
    std::string Data;
    int64_t Length = 0; // beyond Data when the file is virtual: its bytes are not kept
    bool Virtual = false;
};

class TFakeJoinFiles : public TJoinFiles {
  public:
    bool FileExists(const std::string& Path) override { return Files.count(Path) > 0; }
    int64_t FileSize(const std::string& Path) override {
        const auto found = Files.find(Path);
        return found == Files.end() ? -1 : found->second.Length;
    }
    bool ForceDirectories(const std::string& Folder) override {
        return !ReadOnlyFolder.empty() && Folder.rfind(ReadOnlyFolder, 0) == 0 ? false : true;
    }
    std::unique_ptr<TStream> OpenRead(const std::string& Path) override {
        const auto found = Files.find(Path);
        if (found == Files.end()) return nullptr;
        return std::make_unique<TReader>(*this, found->second);
    }
    std::unique_ptr<TStream> Create(const std::string& Path) override {
        if (!ReadOnlyFolder.empty() && Path.rfind(ReadOnlyFolder, 0) == 0) return nullptr;
        Files[Path] = TFakeFile{};
        return std::make_unique<TWriter>(*this, Files[Path]);
    }
    bool Rename(const std::string& OldPath, const std::string& NewPath) override {
        if (BeforeRename) BeforeRename(NewPath);
        if (FailRenames || Files.count(NewPath) || !Files.count(OldPath)) return false;
        Files[NewPath] = std::move(Files[OldPath]);
        Files.erase(OldPath);
        return true;
    }
    bool Delete(const std::string& Path) override { return Files.erase(Path) > 0; }

    void Add(const std::string& Path, const std::string& Data) {
        Files[Path] = TFakeFile{Data, static_cast<int64_t>(Data.size()), false};
    }
    void AddVirtual(const std::string& Path, int64_t Length) {
        Files[Path] = TFakeFile{"", Length, true};
    }

    std::map<std::string, TFakeFile> Files;
    std::string ReadOnlyFolder;
    int64_t RoomLeft = INT64_MAX;
    bool FailRenames = false;
    std::function<void(const std::string& NewPath)> BeforeRename;
    int Reads = 0;
    // Written files grow virtual past this length, so huge joins need no memory.
    int64_t KeepBytes = 1 << 20;

  private:
    class TReader : public TStream {
      public:
        TReader(TFakeJoinFiles& Owner, const TFakeFile& File) : FOwner(Owner), FFile(File) {}
        int64_t Read(void* Buffer, int64_t Count) override {
            ++FOwner.Reads;
            const int64_t n = std::min(Count, FFile.Length - FPos);
            if (!FFile.Virtual)
                std::copy_n(FFile.Data.data() + FPos, n, static_cast<char*>(Buffer));
            FPos += n;
            return n;
        }
        int64_t Write(const void*, int64_t) override { return 0; }
        int64_t Seek(int64_t, TSeekOrigin) override { return FPos; }
        void SetSize(int64_t) override {}

      private:
        TFakeJoinFiles& FOwner;
        const TFakeFile& FFile;
        int64_t FPos = 0;
    };
    class TWriter : public TStream {
      public:
        TWriter(TFakeJoinFiles& Owner, TFakeFile& File) : FOwner(Owner), FFile(File) {}
        int64_t Read(void*, int64_t) override { return 0; }
        int64_t Write(const void* Buffer, int64_t Count) override {
            const int64_t n = std::min(Count, FOwner.RoomLeft);
            FOwner.RoomLeft -= n;
            if (FFile.Length + n > FOwner.KeepBytes) {
                FFile.Virtual = true;
                FFile.Data.clear();
            }
            if (!FFile.Virtual) FFile.Data.append(static_cast<const char*>(Buffer), n);
            FFile.Length += n;
            return n;
        }
        int64_t Seek(int64_t, TSeekOrigin) override { return FFile.Length; }
        void SetSize(int64_t) override {}

      private:
        TFakeJoinFiles& FOwner;
        TFakeFile& FFile;
    };
};

const std::string Base = "P:\\Partial\\ABCD1234";
const std::string Target = "D:\\Download\\file.zip";

std::string Pattern(size_t Length, char Seed) {
    std::string data(Length, '\0');
    for (size_t i = 0; i < Length; ++i)
        data[i] = static_cast<char>(Seed + i * 7 % 251);
    return data;
}

class PartJoinerTest : public ::testing::Test {
  protected:
    // Part files of the given lengths from byte 0 on; returns the whole file's bytes.
    std::string AddParts(const std::vector<size_t>& Lengths) {
        std::string whole;
        for (size_t i = 0; i < Lengths.size(); ++i) {
            const std::string data = Pattern(Lengths[i], static_cast<char>('a' + i));
            Files.Add(TPartJoiner::PartFileName(Base, static_cast<int64_t>(whole.size())), data);
            whole += data;
        }
        return whole;
    }
    size_t PartFilesLeft() const {
        return static_cast<size_t>(
            std::count_if(Files.Files.begin(), Files.Files.end(),
                          [](const auto& f) { return f.first.rfind(Base, 0) == 0; }));
    }
    TJoinResult Join(int64_t Size, const std::string& TargetName = Target) {
        TPartJoiner joiner(Files, TargetName, Base, Size);
        return joiner.Join([this](int64_t Done, int64_t) { Progress.push_back(Done); });
    }

    TFakeJoinFiles Files;
    std::vector<int64_t> Progress;
};

TEST_F(PartJoinerTest, ThreePartsBecomeTheTargetAndThePartsGo) {
    const std::string whole = AddParts({300, 200, 500});
    const TJoinResult result = Join(1000);
    ASSERT_EQ(result.Error, TJoinError::None);
    EXPECT_EQ(result.TargetName, Target);
    EXPECT_EQ(Files.Files[Target].Data, whole);
    EXPECT_EQ(Files.Files.size(), 1u) << "a part or the temporary file was left";
    EXPECT_EQ(Progress.front(), 0);
    EXPECT_EQ(Progress.back(), 1000);
}

TEST_F(PartJoinerTest, ManyPartsJoinByteIdentical) {
    std::vector<size_t> lengths;
    for (size_t i = 0; i < 60; ++i)
        lengths.push_back(1 + (i * 7919) % 20000);
    const std::string whole = AddParts(lengths);
    const TJoinResult result = Join(static_cast<int64_t>(whole.size()));
    ASSERT_EQ(result.Error, TJoinError::None);
    EXPECT_EQ(Files.Files[Target].Data, whole);
    EXPECT_EQ(PartFilesLeft(), 0u);
}

TEST_F(PartJoinerTest, UnknownSizeTakesTheSinglePart) {
    const std::string whole = AddParts({777});
    const TJoinResult result = Join(-1);
    ASSERT_EQ(result.Error, TJoinError::None);
    EXPECT_EQ(result.Size, 777);
    EXPECT_EQ(Files.Files[Target].Data, whole);
}

TEST_F(PartJoinerTest, PartsAreReadInLargeBlocks) {
    AddParts({static_cast<size_t>(3 * JoinBlockSize + 10)});
    ASSERT_EQ(Join(3 * JoinBlockSize + 10).Error, TJoinError::None);
    EXPECT_LE(Files.Reads, 4);
}

TEST_F(PartJoinerTest, PartsBeyondFourGigabytesKeepTheirOffsets) {
    const int64_t first = (int64_t{1} << 32) + 5;
    Files.AddVirtual(TPartJoiner::PartFileName(Base, 0), first);
    Files.Add(Base + ".4294967301", "tail!");
    const TJoinResult result = Join(first + 5);
    ASSERT_EQ(result.Error, TJoinError::None);
    EXPECT_EQ(Files.FileSize(Target), first + 5);
    EXPECT_EQ(result.BytesCombined, first + 5);
    EXPECT_EQ(PartFilesLeft(), 0u);
}

// Each failure keeps every part file, leaves no temporary file and no target.
struct TFailureCase {
    const char* Name;
    std::function<void(TFakeJoinFiles&)> Arrange;
    std::vector<size_t> Parts;
    int64_t Size;
    TJoinError Error;
    std::string FileName;
};

const TFailureCase FailureCases[] = {
    {"ReadOnlyTargetFolder",
     [](TFakeJoinFiles& f) { f.ReadOnlyFolder = "D:\\Download"; },
     {100, 100},
     200,
     TJoinError::CantCreateTarget,
     Target},
    {"MissingMiddlePart",
     [](TFakeJoinFiles& f) { f.Files.erase(TPartJoiner::PartFileName(Base, 100)); },
     {100, 100, 100},
     300,
     TJoinError::CantOpenPart,
     Base + ".100"},
    {"EmptyPartNamesItselfAgain",
     [](TFakeJoinFiles& f) { f.Add(TPartJoiner::PartFileName(Base, 100), ""); },
     {100, 50},
     150,
     TJoinError::CantOpenPart,
     Base + ".100"},
    {"PartsShorterThanTheSize",
     [](TFakeJoinFiles&) {},
     {100, 100},
     250,
     TJoinError::CantOpenPart,
     Base + ".200"},
    {"LastPartLongerThanTheSize",
     [](TFakeJoinFiles&) {},
     {100, 120},
     200,
     TJoinError::SizeMismatch,
     Target + ".tmp"},
    {"DiskFullWhileWriting",
     [](TFakeJoinFiles& f) { f.RoomLeft = 150; },
     {100, 100},
     200,
     TJoinError::CantWrite,
     Target + ".tmp"},
    {"RenameRefused",
     [](TFakeJoinFiles& f) { f.FailRenames = true; },
     {100, 100},
     200,
     TJoinError::CantRename,
     Target},
    {"NoTargetName", [](TFakeJoinFiles&) {}, {100}, 100, TJoinError::NoTarget, ""},
};

class PartJoinerFailureTest : public PartJoinerTest,
                              public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(PartJoinerFailureTest, KeepsEveryPartAndReportsTheFile) {
    const TFailureCase& c = GetParam();
    AddParts(c.Parts);
    c.Arrange(Files);
    const size_t parts = PartFilesLeft();
    const TJoinResult result = Join(c.Size, c.Error == TJoinError::NoTarget ? "" : Target);
    EXPECT_EQ(result.Error, c.Error);
    EXPECT_EQ(result.FileName, c.FileName);
    EXPECT_EQ(PartFilesLeft(), parts);
    EXPECT_FALSE(Files.FileExists(Target));
    EXPECT_FALSE(Files.FileExists(Target + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Failures, PartJoinerFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PartJoinerTest, AFileAtTheTargetIsNeverOverwritten) {
    const std::string whole = AddParts({10, 10});
    Files.Add(Target, "the user's own file");
    const TJoinResult result = Join(20);
    ASSERT_EQ(result.Error, TJoinError::None);
    EXPECT_EQ(result.TargetName, "D:\\Download\\file(1).zip");
    EXPECT_EQ(Files.Files[Target].Data, "the user's own file");
    EXPECT_EQ(Files.Files[result.TargetName].Data, whole);
}

TEST_F(PartJoinerTest, AFileAppearingJustBeforeTheRenameIsKept) {
    const std::string whole = AddParts({10, 10});
    Files.BeforeRename = [this](const std::string& NewPath) {
        if (NewPath == Target && !Files.FileExists(Target)) Files.Add(Target, "raced in");
    };
    const TJoinResult result = Join(20);
    ASSERT_EQ(result.Error, TJoinError::None);
    EXPECT_EQ(result.TargetName, "D:\\Download\\file(1).zip");
    EXPECT_EQ(Files.Files[Target].Data, "raced in");
    EXPECT_EQ(Files.Files[result.TargetName].Data, whole);
}

TEST_F(PartJoinerTest, AStaleTemporaryFileIsLeftAlone) {
    const std::string whole = AddParts({10});
    Files.Add(Target + ".tmp", "someone else's");
    ASSERT_EQ(Join(10).Error, TJoinError::None);
    EXPECT_EQ(Files.Files[Target + ".tmp"].Data, "someone else's");
    EXPECT_EQ(Files.Files[Target].Data, whole);
}

struct TPercentCase {
    const char* Name;
    int64_t Done;
    int64_t Size;
    int Percent;
};

const TPercentCase PercentCases[] = {
    {"Nothing", 0, 1000, 0},        {"HalfToEvenDown", 5, 1000, 0},
    {"HalfToEvenUp", 15, 1000, 2},  {"All", 1000, 1000, 100},
    {"EmptyFileIsDone", 0, 0, 100}, {"BeyondFourGigabytes", int64_t{3} << 32, int64_t{4} << 32, 75},
};

class CombinePercentTest : public ::testing::TestWithParam<TPercentCase> {};

TEST_P(CombinePercentTest, RoundsLikeTheStatusShowsIt) {
    EXPECT_EQ(CombinePercent(GetParam().Done, GetParam().Size), GetParam().Percent);
}

INSTANTIATE_TEST_SUITE_P(Percents, CombinePercentTest, ::testing::ValuesIn(PercentCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TAntivirusCase {
    const char* Name;
    const char* Program;
    const char* Parameters;
    const char* CommandLine;
};

const TAntivirusCase AntivirusCases[] = {
    {"PlainPathIsQuoted", "C:\\av\\scan.exe", "/quiet",
     "\"C:\\av\\scan.exe\" /quiet \"D:\\Download\\file.zip\""},
    {"PathWithBlanksCannotStartAnotherProgram", "C:\\Program Files\\AV\\scan.exe", "/quiet",
     "\"C:\\Program Files\\AV\\scan.exe\" /quiet \"D:\\Download\\file.zip\""},
    {"QuotedPathIsNotQuotedAgain", "\"C:\\av\\scan.exe\"", "",
     "\"C:\\av\\scan.exe\"  \"D:\\Download\\file.zip\""},
};

class AntivirusCommandLineTest : public ::testing::TestWithParam<TAntivirusCase> {};

TEST_P(AntivirusCommandLineTest, QuotesProgramAndFile) {
    const TAntivirusCase& c = GetParam();
    EXPECT_EQ(AntivirusCommandLine(c.Program, c.Parameters, Target), c.CommandLine);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, AntivirusCommandLineTest,
                         ::testing::ValuesIn(AntivirusCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
