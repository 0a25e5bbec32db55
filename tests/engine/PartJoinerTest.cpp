// The joining of part files against files in memory that can refuse, run out of room,
// crash at any write, or be huge without holding their bytes.
#include "engine/PartJoiner.h"

#include "engine/ResumePlan.h"
#include "runtime/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Thrown by the files at the chosen operation: the process ends there, nothing runs after.
struct TCrash {};

const char* const DiskFull = "There is not enough space on the disk.";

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
    std::unique_ptr<TStream> OpenAppend(const std::string& Path) override {
        const auto found = Files.find(Path);
        if (found == Files.end()) return nullptr;
        return std::make_unique<TWriter>(*this, found->second);
    }
    std::vector<std::string> Names(const std::string& Folder) override {
        std::vector<std::string> names;
        for (const auto& file : Files)
            if (file.first.rfind(Folder + "\\", 0) == 0)
                names.push_back(file.first.substr(Folder.size() + 1));
        return names;
    }
    TMoveResult Rename(const std::string& OldPath, const std::string& NewPath) override {
        if (BeforeRename) BeforeRename(NewPath);
        Step();
        if (Files.count(NewPath)) return {TMoveResult::NameTaken, ""};
        if (FailRenames || Unwritable(NewPath) || !Files.count(OldPath)) return Denied();
        return Move(OldPath, NewPath);
    }
    TMoveResult Replace(const std::string& OldPath, const std::string& NewPath) override {
        Step();
        if (FailReplaces) return {TMoveResult::NameTaken, ""};
        if (Unwritable(NewPath) || !Files.count(OldPath)) return Denied();
        return Move(OldPath, NewPath);
    }
    TMoveResult Copy(const std::string& OldPath, const std::string& NewPath,
                     const TStopCheck& Stopped) override {
        const bool crash = Crashes();
        if (Files.count(NewPath)) return {TMoveResult::NameTaken, ""};
        if (Unwritable(NewPath) || !Files.count(OldPath)) return Denied();
        const TFakeFile& file = Files[OldPath];
        const bool stopped = StopsMidCopy && Stopped && Stopped();
        if (crash || CrashMidCopy || stopped) {
            // A crash at its start writes nothing; else half the file is there.
            if (!crash || CrashHalfWay)
                Files[NewPath] = TFakeFile{file.Data.substr(0, file.Data.size() / 2),
                                           file.Length / 2, file.Virtual};
            if (crash || CrashMidCopy) throw TCrash{};
            return {TMoveResult::Failed, "The request was aborted."};
        }
        if (file.Length > TargetRoom) {
            Files[NewPath] = TFakeFile{file.Data.substr(0, static_cast<size_t>(TargetRoom)),
                                       TargetRoom, file.Virtual};
            TargetRoom = 0;
            return {TMoveResult::Failed, DiskFull};
        }
        TargetRoom -= file.Length;
        Files[NewPath] = file;
        return {};
    }
    bool Delete(const std::string& Path) override {
        Step();
        return Files.erase(Path) > 0;
    }

    void Add(const std::string& Path, const std::string& Data) {
        Files[Path] = TFakeFile{Data, static_cast<int64_t>(Data.size()), false};
    }
    void AddVirtual(const std::string& Path, int64_t Length) {
        Files[Path] = TFakeFile{"", Length, true};
    }

    std::map<std::string, TFakeFile> Files;
    // The folder cannot be made.
    std::string ReadOnlyFolder;
    // The folder exists, but nothing can be put into it.
    std::string UnwritableFolder;
    // Room in the partial-downloads folder, and on the target's volume, where a copy leaves
    // what it wrote when the room runs out.
    int64_t RoomLeft = INT64_MAX;
    int64_t TargetRoom = INT64_MAX;
    bool FailRenames = false;
    // A file at the target refuses to be replaced (open in another program).
    bool FailReplaces = false;
    std::function<void(const std::string& NewPath)> BeforeRename;
    int Reads = 0;
    int64_t Written = 0;
    // A copy to another volume ends half-way: the process ends there (a crash), or the copy
    // is stopped when its stop check says so.
    bool CrashMidCopy = false;
    bool StopsMidCopy = false;
    // Written files grow virtual past this length, so huge joins need no memory.
    int64_t KeepBytes = 1 << 20;
    // The changing operation (write, cut, rename, copy, delete) numbered so is a crash; a
    // write or copy that crashes lands the first half of its bytes when CrashHalfWay is set.
    int CrashAt = 0;
    bool CrashHalfWay = false;
    int Operations = 0;

  private:
    static TMoveResult Denied() { return {TMoveResult::Failed, "Access is denied."}; }
    // Each drive letter is a volume of its own.
    TMoveResult Move(const std::string& OldPath, const std::string& NewPath) {
        if (OldPath.front() != NewPath.front()) return {TMoveResult::OtherVolume, ""};
        Files[NewPath] = std::move(Files[OldPath]);
        Files.erase(OldPath);
        return {};
    }
    bool Unwritable(const std::string& Path) const {
        return !UnwritableFolder.empty() && Path.rfind(UnwritableFolder, 0) == 0;
    }
    bool Crashes() { return ++Operations == CrashAt; }
    void Step() {
        if (Crashes()) throw TCrash{};
    }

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
            const bool crash = FOwner.Crashes();
            const int64_t landed = crash ? (FOwner.CrashHalfWay ? Count / 2 : 0) : Count;
            const int64_t n = std::min(landed, FOwner.RoomLeft);
            FOwner.RoomLeft -= n;
            if (FFile.Length + n > FOwner.KeepBytes) {
                FFile.Virtual = true;
                FFile.Data.clear();
            }
            if (!FFile.Virtual) FFile.Data.append(static_cast<const char*>(Buffer), n);
            FFile.Length += n;
            FOwner.Written += n;
            if (crash) throw TCrash{};
            if (n < Count) throw EWriteError(DiskFull);
            return n;
        }
        int64_t Seek(int64_t, TSeekOrigin) override { return FFile.Length; }
        void SetSize(int64_t Size) override {
            FOwner.Step();
            if (!FFile.Virtual) FFile.Data.resize(static_cast<size_t>(Size));
            FFile.Length = Size;
        }

      private:
        TFakeJoinFiles& FOwner;
        TFakeFile& FFile;
    };
};

const std::string Base = "P:\\Partial\\ABCD1234";
// On another volume than the parts, and on theirs.
const std::string Target = "D:\\Download\\file.zip";
const std::string SameVolumeTarget = "P:\\Download\\file.zip";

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
    TJoinResult Join(int64_t Size, const std::string& TargetName = Target,
                     bool ReplaceTarget = false) {
        TPartJoiner joiner(Files, TargetName, Base, Size, ReplaceTarget);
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
    AddParts({10, static_cast<size_t>(3 * JoinBlockSize + 10)});
    ASSERT_EQ(Join(3 * JoinBlockSize + 20).Error, TJoinError::None);
    EXPECT_LE(Files.Reads, 4);
}

TEST_F(PartJoinerTest, TheFirstPartIsRenamedNotCopied) {
    const std::string whole = AddParts({600000, 1000});
    ASSERT_EQ(Join(601000, SameVolumeTarget).Error, TJoinError::None);
    EXPECT_EQ(Files.Files[SameVolumeTarget].Data, whole);
    EXPECT_EQ(Files.Written, 1000);
    EXPECT_EQ(Files.Reads, 1);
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

// Each failure keeps every part file with its own bytes and leaves no target.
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
     Base + ".0"},
    {"FirstPartLongerThanTheSize",
     [](TFakeJoinFiles&) {},
     {250},
     200,
     TJoinError::SizeMismatch,
     Base + ".0"},
    {"DiskFullWhileWriting",
     [](TFakeJoinFiles& f) { f.RoomLeft = 50; },
     {100, 100},
     200,
     TJoinError::CantWrite,
     Base + ".0"},
    {"UnwritableTargetFolder",
     [](TFakeJoinFiles& f) { f.UnwritableFolder = "D:\\Download"; },
     {100, 100, 100},
     300,
     TJoinError::CantWrite,
     Target},
    {"RenameRefused",
     [](TFakeJoinFiles& f) { f.FailRenames = true; },
     {100, 100},
     200,
     TJoinError::CantWrite,
     Target},
    {"TargetVolumeFullWhileMoving",
     [](TFakeJoinFiles& f) { f.TargetRoom = 150; },
     {100, 100},
     200,
     TJoinError::CantWrite,
     Target},
    {"NoTargetName", [](TFakeJoinFiles&) {}, {100}, 100, TJoinError::NoTarget, ""},
};

class PartJoinerFailureTest : public PartJoinerTest,
                              public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(PartJoinerFailureTest, KeepsEveryPartAndReportsTheFile) {
    const TFailureCase& c = GetParam();
    AddParts(c.Parts);
    c.Arrange(Files);
    const std::map<std::string, TFakeFile> before = Files.Files;
    const TJoinResult result = Join(c.Size, c.Error == TJoinError::NoTarget ? "" : Target);
    EXPECT_EQ(result.Error, c.Error);
    EXPECT_EQ(result.FileName, c.FileName);
    ASSERT_EQ(Files.Files.size(), before.size()) << "a file was added or taken away";
    for (const auto& [name, file] : before)
        EXPECT_EQ(Files.Files[name].Data, file.Data) << name;
    EXPECT_FALSE(Files.FileExists(Target));
}

INSTANTIATE_TEST_SUITE_P(Failures, PartJoinerFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A disk that fills up during the join: the join fails with the system's reason, leaving no
// file at the target or beside it, the user's file it was to replace as it was, and every
// part with its bytes; a retry while the disk is still full fails the same and leaves nothing
// either; once there is room, the next join puts the whole file under the name the download
// chose.
TEST_F(PartJoinerTest, AFullDiskFailsWithItsReasonAndAfterRoomIsMadeTheChosenNameTakesTheFile) {
    struct Row {
        const char* Name;
        int64_t TFakeJoinFiles::*Room;
        bool Replace;
        std::string FileName;
    };
    const Row rows[] = {
        {"the partial folder's, appending to the first part", &TFakeJoinFiles::RoomLeft, false,
         TPartJoiner::PartFileName(Base, 0)},
        {"the target's, moving the joined file there", &TFakeJoinFiles::TargetRoom, false, Target},
        {"the target's, replacing the user's file", &TFakeJoinFiles::TargetRoom, true, Target},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Files = TFakeJoinFiles{};
        const std::string whole = AddParts({300000, 200000, 100});
        if (row.Replace) Files.Add(Target, "the user's old file");
        const std::map<std::string, TFakeFile> parts = Files.Files;
        Files.*row.Room = 100000;
        for (const char* attempt : {"first", "retried"}) {
            SCOPED_TRACE(attempt);
            const TJoinResult result = Join(500100, Target, row.Replace);
            EXPECT_EQ(result.Error, TJoinError::CantWrite);
            EXPECT_EQ(result.FileName, row.FileName);
            EXPECT_EQ(result.Reason, DiskFull);
            EXPECT_EQ(Files.Files.size(), parts.size())
                << "a file was left at or beside the target";
            for (const auto& [name, file] : parts)
                EXPECT_TRUE(Files.Files[name].Data == file.Data) << name;
        }
        Files.*row.Room = INT64_MAX;
        const TJoinResult result = Join(500100, Target, row.Replace);
        ASSERT_EQ(result.Error, TJoinError::None);
        EXPECT_EQ(result.TargetName, Target);
        EXPECT_TRUE(Files.Files[Target].Data == whole);
        EXPECT_EQ(Files.Files.size(), 1u);
    }
}

// What a restarted download does before it joins again (the controller's resume): a
// complete part file longer than its part is cut back.
void ResumeAfterCrash(TFakeJoinFiles& Files, int64_t Size) {
    const auto sizeOf = [&](int64_t Start) {
        return Files.FileSize(TPartJoiner::PartFileName(Base, Start));
    };
    if (AllPartsDoneByChain(Size, PartChainLength(sizeOf), true)) return;
    const std::vector<int64_t> starts = PartFileStarts(Files.Names("P:\\Partial"), "ABCD1234");
    for (const TResumePart& part : PlanResume(starts, sizeOf, Size)) {
        const int64_t length = part.Range.End - part.Range.Start + 1;
        if (part.Complete && part.BytesDone > length)
            Files.OpenAppend(TPartJoiner::PartFileName(Base, part.Range.Start))->SetSize(length);
    }
}

// The names a join hands out, kept as its record keeps them: each before the step that uses
// it, none once the join is being stopped.
struct TKeptNames {
    TJoinNames Names;
    TPartJoiner::THandOut HandOut() {
        return [this](const TJoinNames& Given) {
            Names = Given;
            return true;
        };
    }
};

TEST_F(PartJoinerTest, ACrashAtAnyWriteLosesNoByteAndTheNextStartJoinsAgain) {
    const std::string whole = AddParts({1000, static_cast<size_t>(2 * JoinBlockSize + 300), 777});
    const auto size = static_cast<int64_t>(whole.size());
    const std::map<std::string, TFakeFile> parts = Files.Files;
    ASSERT_EQ(Join(size).Error, TJoinError::None);
    const int operations = Files.Operations;
    for (const bool halfWay : {false, true}) {
        for (int crashAt = 1; crashAt <= operations; ++crashAt) {
            SCOPED_TRACE(testing::Message() << "crash at " << crashAt << " half way " << halfWay);
            Files = TFakeJoinFiles{};
            Files.Files = parts;
            Files.CrashAt = crashAt;
            Files.CrashHalfWay = halfWay;
            TKeptNames kept;
            TPartJoiner killed(Files, Target, Base, size);
            EXPECT_THROW(killed.Join(nullptr, kept.HandOut()), TCrash);
            Files.CrashAt = 0;
            if (Files.FileExists(Target)) {
                // The join had ended: only deleting the parts was cut off.
                EXPECT_EQ(Files.Files[Target].Data, whole);
                continue;
            }
            ResumeAfterCrash(Files, size);
            TPartJoiner next(Files, Target, Base, size, false, kept.Names);
            ASSERT_EQ(next.Join(nullptr).Error, TJoinError::None);
            EXPECT_EQ(Files.Files[Target].Data, whole);
            EXPECT_EQ(Files.Files.size(), 1u) << "a part file or the copy was left";
        }
    }
}

// Where the target is: on the parts' volume, where the joined file is renamed, or on another,
// where it is copied beside the target first.
struct TVolumeRow {
    const char* Name;
    const std::string& Target;
};
const TVolumeRow VolumeRows[] = {{"one volume", SameVolumeTarget}, {"two volumes", Target}};

// What stands at the target before a join.
struct TTargetRow {
    const char* Name;
    bool FileThere;
    bool Replace;
};
const TTargetRow TargetRows[] = {
    {"nothing at the target", false, false},
    {"the user's file at the target", true, false},
    {"a file the user agreed to replace", true, true},
};

// A join cut off (killed or stopped) at each of its steps, and the download's next start as
// the controller makes it: it ends with one joined file identical to the download, no part or
// copy left, and every file someone else put at a name (before the join, or after the cut at
// the name it was about to take) still there byte for byte.
class PartJoinerAgainTest : public PartJoinerTest {
  protected:
    struct TCut {
        const TVolumeRow& Volume;
        const TTargetRow& Row;
        std::string Whole;
        std::map<std::string, TFakeFile> Before;
        std::map<std::string, std::string> Others;
    };

    TCut Arrange(const TVolumeRow& Volume, const TTargetRow& Row) {
        Files = TFakeJoinFiles{};
        TCut cut{
            Volume, Row, AddParts({1000, static_cast<size_t>(JoinBlockSize + 300), 777}), {}, {}};
        if (Row.FileThere) Files.Add(Volume.Target, Pattern(cut.Whole.size(), 'u'));
        // A file the user agreed to replace is the download's to take.
        if (Row.FileThere && !Row.Replace)
            cut.Others[Volume.Target] = Files.Files[Volume.Target].Data;
        cut.Before = Files.Files;
        return cut;
    }
    void Restore(const TCut& Cut) {
        Files = TFakeJoinFiles{};
        Files.Files = Cut.Before;
    }
    TPartJoiner Joiner(const TCut& Cut, TJoinNames Names = {}) {
        return TPartJoiner(Files, Cut.Volume.Target, Base, static_cast<int64_t>(Cut.Whole.size()),
                           Cut.Row.Replace, std::move(Names));
    }
    // After the cut, the user saves a file of their own at the name the download was about to
    // take, when nothing is there.
    void SomeoneSavesAtTheName(TCut& Cut, const TJoinNames& Kept) {
        const std::string name = Kept.Joined.empty() ? Cut.Volume.Target : Kept.Joined;
        if (Files.FileExists(name)) return;
        Files.Add(name, "someone else's file");
        Cut.Others[name] = "someone else's file";
    }
    void NextStartEndsDone(const TCut& Cut, const TJoinNames& Kept) {
        const auto size = static_cast<int64_t>(Cut.Whole.size());
        const auto sizeOf = [&](const std::string& Path) {
            return Path.empty() ? -1 : Files.FileSize(Path);
        };
        const int64_t first = sizeOf(TPartJoiner::PartFileName(Base, 0));
        if (!TPartJoiner::EarlierJoinEnded(Kept.Copy, first, sizeOf(Kept.Copy), size) &&
            !TPartJoiner::EarlierJoinEnded(Kept.Joined, first, sizeOf(Kept.Joined), size))
            ResumeAfterCrash(Files, size);
        const TJoinResult result = Joiner(Cut, Kept).Join(nullptr);
        ASSERT_EQ(result.Error, TJoinError::None);
        EXPECT_TRUE(Files.Files[result.TargetName].Data == Cut.Whole);
        if (Cut.Others.empty()) {
            EXPECT_EQ(result.TargetName, Cut.Volume.Target);
        }
        for (const auto& [name, data] : Cut.Others)
            EXPECT_TRUE(Files.FileExists(name) && Files.Files[name].Data == data)
                << name << " was not kept";
        EXPECT_EQ(Files.Files.size(), Cut.Others.size() + 1) << "a part, a copy or a second file";
    }
    template <class TEachCut> void ForEachCut(const TEachCut& CutOnce) {
        for (const TVolumeRow& volume : VolumeRows)
            for (const TTargetRow& row : TargetRows)
                for (const bool someone : {false, true}) {
                    SCOPED_TRACE(testing::Message() << volume.Name << ", " << row.Name
                                                    << (someone ? ", a file saved after" : ""));
                    CutOnce(volume, row, someone);
                }
    }
};

TEST_F(PartJoinerAgainTest, AJoinKilledAtAnyStepEndsDoneAtTheNextStart) {
    ForEachCut([this](const TVolumeRow& Volume, const TTargetRow& Row, bool Someone) {
        TCut cut = Arrange(Volume, Row);
        ASSERT_EQ(Joiner(cut).Join(nullptr).Error, TJoinError::None);
        const int operations = Files.Operations;
        for (const bool halfWay : {false, true})
            for (int crashAt = 1; crashAt <= operations; ++crashAt) {
                SCOPED_TRACE(testing::Message()
                             << "killed at " << crashAt << " half way " << halfWay);
                TCut again = cut;
                Restore(again);
                Files.CrashAt = crashAt;
                Files.CrashHalfWay = halfWay;
                TKeptNames kept;
                EXPECT_THROW(Joiner(again).Join(nullptr, kept.HandOut()), TCrash);
                Files.CrashAt = 0;
                if (Someone) SomeoneSavesAtTheName(again, kept.Names);
                NextStartEndsDone(again, kept.Names);
            }
    });
}

// Stopped (the program ends) at any point it asks: at each block it appends, at each name it
// hands out (then not kept), at each block it copies.
TEST_F(PartJoinerAgainTest, AJoinStoppedAtAnyPointEndsDoneAtTheNextStart) {
    struct TStopThrown : std::exception {};
    ForEachCut([this](const TVolumeRow& Volume, const TTargetRow& Row, bool Someone) {
        TCut cut = Arrange(Volume, Row);
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(testing::Message() << "stopped at " << stopAt);
            TCut again = cut;
            Restore(again);
            int asks = 0;
            const auto stopped = [&] { return ++asks >= stopAt; };
            TJoinNames kept;
            try {
                Joiner(again).Join(
                    [&](int64_t, int64_t) {
                        if (stopped()) throw TStopThrown();
                    },
                    [&](const TJoinNames& Names) {
                        if (stopped()) return false;
                        kept = Names;
                        return true;
                    },
                    stopped);
            } catch (const TStopThrown&) {
                // Stopped before the joiner made anything.
            }
            if (asks < stopAt) break;
            if (Someone) SomeoneSavesAtTheName(again, kept);
            NextStartEndsDone(again, kept);
        }
    });
}

// The process ended while the joined file was copied to another volume: half of it stands
// at the download's own copy name that the record kept, the first part still there. The
// download's next start removes that half copy and joins again.
TEST_F(PartJoinerAgainTest, AJoinCutOffInItsCopyRemovesItsHalfCopyAtTheNextStart) {
    for (const TTargetRow& row : TargetRows) {
        SCOPED_TRACE(row.Name);
        TCut cut = Arrange(VolumeRows[1], row);
        Files.CrashMidCopy = true;
        TKeptNames kept;
        EXPECT_THROW(Joiner(cut).Join(nullptr, kept.HandOut()), TCrash);
        ASSERT_EQ(kept.Names.Copy, "D:\\Download\\ABCD1234.part");
        ASSERT_EQ(Files.FileSize(kept.Names.Copy), static_cast<int64_t>(cut.Whole.size()) / 2)
            << "the copy's half";
        Files.CrashMidCopy = false;
        NextStartEndsDone(cut, kept.Names);
    }
}

// A record of an earlier version names the file its copy was writing, the first part still
// there: that file may be the user's by now, and is never deleted.
TEST_F(PartJoinerAgainTest, AFileAtTheNameAnEarlierVersionKeptIsNeverDeleted) {
    for (const TVolumeRow& volume : VolumeRows) {
        SCOPED_TRACE(volume.Name);
        TCut cut = Arrange(volume, TargetRows[0]);
        TJoinNames kept;
        kept.Joined = volume.Target;
        SomeoneSavesAtTheName(cut, kept);
        NextStartEndsDone(cut, kept);
    }
}

// A join stopped while its file is copied to another volume (the program ends) leaves nothing
// at the target, however the copy ended, and keeps every part for the next start.
TEST_F(PartJoinerTest, AJoinStoppedInItsCopyLeavesNothingAtTheTargetAndEveryPart) {
    AddParts({1000, 300, 777});
    const std::map<std::string, TFakeFile> parts = Files.Files;
    Files.StopsMidCopy = true;
    TPartJoiner joiner(Files, Target, Base, 2077);
    const TJoinResult result = joiner.Join(nullptr, nullptr, [] { return true; });
    EXPECT_EQ(result.Error, TJoinError::CantWrite);
    EXPECT_FALSE(Files.FileExists(Target));
    EXPECT_EQ(Files.Files.size(), parts.size());
    for (const auto& [name, file] : parts)
        EXPECT_EQ(Files.Files[name].Data, file.Data) << name;
}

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

TEST_F(PartJoinerTest, AFileTheUserAgreedToReplaceIsReplacedWhenItCanBe) {
    struct Row {
        const char* Name;
        bool FileThere;
        bool Refuses;
        const char* Joined; // where the download goes
    };
    const Row rows[] = {
        {"no file: the target", false, false, "D:\\Download\\file.zip"},
        {"a file: replaced", true, false, "D:\\Download\\file.zip"},
        {"a file that refuses: kept, the download beside it", true, true,
         "D:\\Download\\file(1).zip"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Files.Files.clear();
        const std::string whole = AddParts({10, 10});
        if (row.FileThere) Files.Add(Target, "the user's old file");
        Files.FailReplaces = row.Refuses;
        const TJoinResult result = Join(20, Target, true);
        ASSERT_EQ(result.Error, TJoinError::None);
        EXPECT_EQ(result.TargetName, row.Joined);
        EXPECT_EQ(Files.Files[row.Joined].Data, whole);
        if (row.Refuses) {
            EXPECT_EQ(Files.Files[Target].Data, "the user's old file");
        }
        EXPECT_EQ(PartFilesLeft(), 0u);
    }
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
