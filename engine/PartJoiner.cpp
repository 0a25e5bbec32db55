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

} // namespace

TPartJoiner::TPartJoiner(TJoinFiles& Files, std::string TargetName, std::string BaseName,
                         int64_t Size, bool ReplaceTarget, std::string JoinedName)
    : FFiles(Files), FTargetName(std::move(TargetName)), FBaseName(std::move(BaseName)),
      FSize(Size), FReplaceTarget(ReplaceTarget), FJoinedName(std::move(JoinedName)) {}

bool TPartJoiner::EarlierJoinEnded(const std::string& JoinedName, int64_t FirstPartLength,
                                   int64_t JoinedLength, int64_t Size) {
    // The first part file goes only by the rename; while it is there, a file at the name is
    // one that was there before the join (the user's, or one to be replaced).
    return !JoinedName.empty() && FirstPartLength < 0 && JoinedLength >= 0 &&
           (Size == -1 || JoinedLength == Size);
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

TJoinResult TPartJoiner::MoveToTarget(const std::string& FirstPart, const TRenaming& Renaming,
                                      const TStopCheck& Stopped) {
    // A file the user agreed to replace may still refuse (open in another program): the
    // download then goes beside it rather than being lost.
    if (FReplaceTarget) {
        if (Renaming) Renaming(FTargetName);
        const TMoveResult moved = FFiles.Replace(FirstPart, FTargetName, Stopped);
        if (moved.End == TMoveResult::Moved) return Joined(FTargetName);
        if (moved.End == TMoveResult::Failed) return MoveFailed(FTargetName, moved.Reason);
    }
    for (int attempt = 0; attempt < RenameAttempts; ++attempt) {
        const std::string candidate = MakeUniqueFileName(
            FTargetName, [this](const std::string& Path) { return FFiles.FileExists(Path); });
        if (Renaming) Renaming(candidate);
        const TMoveResult moved = FFiles.Rename(FirstPart, candidate, Stopped);
        if (moved.End == TMoveResult::Moved) return Joined(candidate);
        // Only a name another file took is worth another name: a write that failed (a full
        // disk) fails under every name, and each try would leave a file behind.
        if (moved.End == TMoveResult::Failed) return MoveFailed(candidate, moved.Reason);
    }
    return Fail(TJoinError::CantRename, FTargetName);
}

TJoinResult TPartJoiner::MoveFailed(const std::string& Name, const std::string& Reason) {
    // What a copy to another volume wrote before it failed is nobody's file: a file that was
    // there already ends the move with NameTaken, and one the user agreed to replace is
    // overwritten by then. The next join takes the name again.
    if (FFiles.FileExists(Name)) FFiles.Delete(Name);
    return Fail(TJoinError::CantWrite, Name, Reason);
}

TJoinResult TPartJoiner::EndEarlierJoin(const TProgress& Progress) {
    FSize = FBytesCombined = FFiles.FileSize(FJoinedName);
    if (Progress) Progress(FBytesCombined, FSize);
    // Only deleting the other parts may have been cut off.
    return Joined(FJoinedName);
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

void TPartJoiner::DeleteUnfinishedCopy(int64_t FirstPartLength) {
    // The first part file goes only by the rename, and a rename on one volume leaves nothing
    // at the new name until it is done: a file at the name handed out, while the first part
    // is there, is what a copy to another volume wrote before the process ended (over a file
    // the user agreed to replace, or at a name no file had). Kept, it would push the joined
    // file to a numbered name and take the room the file needs.
    if (!FJoinedName.empty() && FirstPartLength >= 0 && FFiles.FileExists(FJoinedName))
        FFiles.Delete(FJoinedName);
}

TJoinResult TPartJoiner::Join(const TProgress& Progress, const TRenaming& Renaming,
                              const TStopCheck& Stopped) {
    FBytesCombined = 0;
    const std::string firstPart = PartFileName(FBaseName, 0);
    const int64_t firstLength = FFiles.FileSize(firstPart);
    if (EarlierJoinEnded(FJoinedName, firstLength,
                         FJoinedName.empty() ? -1 : FFiles.FileSize(FJoinedName), FSize))
        return EndEarlierJoin(Progress);
    DeleteUnfinishedCopy(firstLength);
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
    const TJoinResult moved = MoveToTarget(firstPart, Renaming, Stopped);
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
