#include "engine/PartJoiner.h"

#include "engine/IndependentGeneralFunctions.h"
#include "engine/ResumePlan.h"
#include "runtime/FileNames.h"
#include "runtime/Streams.h"
#include "runtime/Strings.h"

#include <cmath>
#include <utility>

namespace {

// Another program may create the target between our check and the rename; each lost race
// takes the next unique name.
constexpr int RenameAttempts = 16;

// Not a part file's number, so the copy is never taken for a part.
constexpr const char* CopySuffix = ".part";

} // namespace

TPartJoiner::TPartJoiner(TJoinFiles& Files, std::string TargetName, std::string BaseName,
                         int64_t Size, bool ReplaceTarget, TJoinNames Names)
    : FFiles(Files), FTargetName(std::move(TargetName)), FBaseName(std::move(BaseName)),
      FSize(Size), FReplaceTarget(ReplaceTarget), FNames(std::move(Names)) {}

bool TPartJoiner::EarlierJoinEnded(const std::string& Name, int64_t FirstPartLength, int64_t Length,
                                   int64_t Size) {
    // The first part file goes only by its rename or once its copy is on the disk; while it
    // is there, a file at the name is no proof of anything (the user's, one to be replaced).
    return !Name.empty() && FirstPartLength < 0 && Length >= 0 && (Size == -1 || Length == Size);
}

std::string TPartJoiner::PartFileName(const std::string& BaseName, int64_t Start) {
    return BaseName + "." + IntToStr(Start);
}

TJoinResult TPartJoiner::Fail(TJoinError Error, const std::string& FileName,
                              const std::string& Reason) {
    TJoinResult result;
    result.Error = Error;
    result.FileName = FileName;
    result.Reason = Reason;
    result.Size = FSize;
    result.BytesCombined = FBytesCombined;
    return result;
}

bool TPartJoiner::AppendPart(TStream& First, const std::string& PartName, int64_t& Appended,
                             const TProgress& Progress) {
    const std::unique_ptr<TStream> part = FFiles.OpenRead(PartName);
    if (!part) return false;
    for (;;) {
        const int64_t got = part->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
        if (got <= 0) break;
        if (First.Write(FBuffer.data(), got) != got) throw EWriteError("");
        Appended += got;
        FBytesCombined += got;
        if (Progress) Progress(FBytesCombined, FSize);
        if (got < static_cast<int64_t>(FBuffer.size())) break;
    }
    return true;
}

TJoinResult TPartJoiner::AppendParts(const std::string& FirstPart, int64_t& Pos,
                                     const TProgress& Progress) {
    const std::unique_ptr<TStream> first = FFiles.OpenAppend(FirstPart);
    if (!first) return Fail(TJoinError::CantOpenPart, FirstPart);
    FBuffer.resize(static_cast<size_t>(JoinBlockSize));
    try {
        while (FSize > Pos) {
            const std::string partName = PartFileName(FBaseName, Pos);
            int64_t appended = 0;
            // An empty part would name itself as the next one again.
            if (!AppendPart(*first, partName, appended, Progress) || appended == 0)
                return Fail(TJoinError::CantOpenPart, partName);
            Pos += appended;
        }
    } catch (const std::exception& e) {
        return Fail(TJoinError::CantWrite, FirstPart, e.what());
    }
    return {};
}

void TPartJoiner::CutBack(const std::string& FirstPart, int64_t Length) {
    // When even this fails, the next start of the download cuts the first part back.
    try {
        if (const std::unique_ptr<TStream> first = FFiles.OpenAppend(FirstPart))
            first->SetSize(Length);
    } catch (const std::exception&) {
    }
}

bool TPartJoiner::HandOutNames(const THandOut& HandOut) const {
    return !HandOut || HandOut(FNames);
}

std::string TPartJoiner::CopyName() const {
    return ExtractFilePath(FTargetName) + ExtractFileName(FBaseName) + CopySuffix;
}

TJoinResult TPartJoiner::Place(const std::string& Source, const THandOut& HandOut,
                               bool& OtherVolume) {
    // A file the user agreed to replace may still refuse (open in another program): the
    // download then goes beside it rather than being lost.
    for (int attempt = 0; attempt < RenameAttempts; ++attempt) {
        const bool replace = FReplaceTarget && attempt == 0;
        FNames.Joined = replace ? FTargetName
                                : MakeUniqueFileName(FTargetName, [this](const std::string& Path) {
                                      return FFiles.FileExists(Path);
                                  });
        if (!HandOutNames(HandOut)) return Fail(TJoinError::Stopped, FNames.Joined);
        const TMoveResult moved =
            replace ? FFiles.Replace(Source, FNames.Joined) : FFiles.Rename(Source, FNames.Joined);
        switch (moved.End) {
        case TMoveResult::Moved:
            return Joined(FNames.Joined);
        case TMoveResult::NameTaken:
            break;
        case TMoveResult::OtherVolume:
            OtherVolume = true;
            return Fail(TJoinError::CantWrite, FNames.Joined);
        case TMoveResult::Failed:
            return Fail(TJoinError::CantWrite, FNames.Joined, moved.Reason);
        }
    }
    return Fail(TJoinError::CantRename, FTargetName);
}

TJoinResult TPartJoiner::PlaceCopy(const THandOut& HandOut) {
    // In the target's folder already; a copy that cannot be renamed stays, named by the
    // record, for the next start.
    bool otherVolume = false;
    return Place(FNames.Copy, HandOut, otherVolume);
}

TJoinResult TPartJoiner::CopyToTargetVolume(const std::string& FirstPart, const THandOut& HandOut,
                                            const TStopCheck& Stopped) {
    FNames.Joined.clear();
    for (int attempt = 0; attempt < RenameAttempts; ++attempt) {
        // A file at the name that the record does not name is left alone.
        FNames.Copy = MakeUniqueFileName(
            CopyName(), [this](const std::string& Path) { return FFiles.FileExists(Path); });
        if (!HandOutNames(HandOut)) return Fail(TJoinError::Stopped, FNames.Copy);
        const TMoveResult copied = FFiles.Copy(FirstPart, FNames.Copy, Stopped);
        if (copied.End == TMoveResult::NameTaken) continue;
        if (copied.End != TMoveResult::Moved) {
            // What it wrote is the download's own, and of no use.
            FFiles.Delete(FNames.Copy);
            return Fail(TJoinError::CantWrite, FTargetName, copied.Reason);
        }
        // The copy is on the disk: either file alone is the whole download, so a kill between
        // the two steps finds one of them.
        FFiles.Delete(FirstPart);
        return PlaceCopy(HandOut);
    }
    return Fail(TJoinError::CantRename, FTargetName);
}

TJoinResult TPartJoiner::MoveToTarget(const std::string& FirstPart, const THandOut& HandOut,
                                      const TStopCheck& Stopped) {
    bool otherVolume = false;
    const TJoinResult placed = Place(FirstPart, HandOut, otherVolume);
    return otherVolume ? CopyToTargetVolume(FirstPart, HandOut, Stopped) : placed;
}

void TPartJoiner::TakeSizeOf(const std::string& Name, const TProgress& Progress) {
    FSize = FBytesCombined = FFiles.FileSize(Name);
    if (Progress) Progress(FBytesCombined, FSize);
}

TJoinResult TPartJoiner::Joined(const std::string& FinalName) {
    DeletePartFiles();
    TJoinResult result;
    result.TargetName = FinalName;
    result.Size = FSize;
    result.BytesCombined = FBytesCombined;
    return result;
}

void TPartJoiner::DeletePartFiles() {
    // Every part file of the download, also those a join cut off by a crash left beside
    // the chain it took the next time.
    const std::vector<std::string> names =
        FFiles.Names(ExcludeTrailingBackslash(ExtractFilePath(FBaseName)));
    for (const int64_t start : PartFileStarts(names, ExtractFileName(FBaseName)))
        if (start > 0) FFiles.Delete(PartFileName(FBaseName, start));
}

TJoinResult TPartJoiner::Join(const TProgress& Progress, const THandOut& HandOut,
                              const TStopCheck& Stopped) {
    FBytesCombined = 0;
    const std::string firstPart = PartFileName(FBaseName, 0);
    const int64_t firstLength = FFiles.FileSize(firstPart);
    const auto movedOnTo = [&](const std::string& Name) {
        return EarlierJoinEnded(Name, firstLength, Name.empty() ? -1 : FFiles.FileSize(Name),
                                FSize);
    };
    // A copy stands there only until its rename, and whole once the first part is gone.
    if (movedOnTo(FNames.Copy)) {
        TakeSizeOf(FNames.Copy, Progress);
        return PlaceCopy(HandOut);
    }
    if (movedOnTo(FNames.Joined)) {
        TakeSizeOf(FNames.Joined, Progress);
        // Only deleting the other parts may have been cut off.
        return Joined(FNames.Joined);
    }
    // A copy cut off is the download's own file; no other file at any name is touched. Its
    // name goes once the file has.
    if (firstLength >= 0 && !FNames.Copy.empty() &&
        (!FFiles.FileExists(FNames.Copy) || FFiles.Delete(FNames.Copy)))
        FNames.Copy.clear();
    // A download of unknown length is a single part.
    if (FSize == -1) FSize = firstLength;
    if (FSize < 0) return Fail(TJoinError::CantOpenPart, firstPart);
    if (Progress) Progress(0, FSize);
    if (FTargetName.empty()) return Fail(TJoinError::NoTarget, FTargetName);

    const std::string folder = ExcludeTrailingBackslash(ExtractFilePath(FTargetName));
    if (!folder.empty() && !FFiles.ForceDirectories(folder))
        return Fail(TJoinError::CantCreateTarget, FTargetName);
    if (firstLength < 0 || (firstLength == 0 && FSize > 0))
        return Fail(TJoinError::CantOpenPart, firstPart);

    FBytesCombined = firstLength;
    if (Progress) Progress(FBytesCombined, FSize);
    int64_t pos = firstLength;
    if (FSize > pos) {
        const TJoinResult appended = AppendParts(firstPart, pos, Progress);
        FBuffer.clear();
        FBuffer.shrink_to_fit();
        if (appended.Error != TJoinError::None) {
            CutBack(firstPart, firstLength);
            return appended;
        }
    }
    if (pos != FSize || FFiles.FileSize(firstPart) != FSize) {
        CutBack(firstPart, firstLength);
        return Fail(TJoinError::SizeMismatch, firstPart);
    }
    const TJoinResult moved = MoveToTarget(firstPart, HandOut, Stopped);
    if (moved.Error != TJoinError::None) CutBack(firstPart, firstLength);
    return moved;
}

int CombinePercent(int64_t BytesCombined, int64_t Size) {
    if (Size <= 0) return 100;
    return static_cast<int>(
        std::nearbyint(100.0 * static_cast<double>(BytesCombined) / static_cast<double>(Size)));
}

std::string AntivirusCommandLine(const std::string& Program, const std::string& Parameters,
                                 const std::string& FileName) {
    const bool quoted = Program.size() >= 2 && Program.front() == '"' && Program.back() == '"';
    const std::string program = quoted ? Program : "\"" + Program + "\"";
    return program + " " + Parameters + " \"" + FileName + "\"";
}
