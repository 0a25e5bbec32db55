#include "engine/PartJoiner.h"

#include "engine/IndependentGeneralFunctions.h"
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
                         int64_t Size)
    : FFiles(Files), FTargetName(std::move(TargetName)), FBaseName(std::move(BaseName)),
      FSize(Size) {}

std::string TPartJoiner::PartFileName(const std::string& BaseName, int64_t Start) {
    return BaseName + "." + IntToStr(Start);
}

std::string TPartJoiner::TemporaryName() const {
    return MakeUniqueFileName(FTargetName + ".tmp",
                              [this](const std::string& Path) { return FFiles.FileExists(Path); });
}

TJoinResult TPartJoiner::Fail(TJoinError Error, const std::string& FileName) {
    if (!FTemporaryName.empty()) FFiles.Delete(FTemporaryName);
    TJoinResult result;
    result.Error = Error;
    result.FileName = FileName;
    result.Size = FSize;
    result.BytesCombined = FBytesCombined;
    return result;
}

bool TPartJoiner::AppendPart(TStream& Target, const std::string& PartName, int64_t& Appended,
                             const TProgress& Progress) {
    const std::unique_ptr<TStream> part = FFiles.OpenRead(PartName);
    if (!part) return false;
    for (;;) {
        const int64_t got = part->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
        if (got <= 0) break;
        if (Target.Write(FBuffer.data(), got) != got) throw EWriteError("short write");
        Appended += got;
        FBytesCombined += got;
        if (Progress) Progress(FBytesCombined, FSize);
        if (got < static_cast<int64_t>(FBuffer.size())) break;
    }
    return true;
}

TJoinResult TPartJoiner::Join(const TProgress& Progress) {
    FBytesCombined = 0;
    FTemporaryName.clear();
    // A download of unknown length is a single part.
    if (FSize == -1) FSize = FFiles.FileSize(PartFileName(FBaseName, 0));
    if (FSize < 0) return Fail(TJoinError::CantOpenPart, PartFileName(FBaseName, 0));
    if (Progress) Progress(0, FSize);
    if (FTargetName.empty()) return Fail(TJoinError::NoTarget, FTargetName);

    const std::string folder = ExcludeTrailingBackslash(ExtractFilePath(FTargetName));
    if (!folder.empty() && !FFiles.ForceDirectories(folder))
        return Fail(TJoinError::CantCreateTarget, FTargetName);
    const std::string temporary = TemporaryName();
    std::unique_ptr<TStream> target = FFiles.Create(temporary);
    if (!target) return Fail(TJoinError::CantCreateTarget, FTargetName);
    FTemporaryName = temporary;

    FBuffer.resize(static_cast<size_t>(JoinBlockSize));
    std::vector<std::string> parts;
    int64_t pos = 0;
    try {
        while (FSize > pos) {
            const std::string partName = PartFileName(FBaseName, pos);
            int64_t appended = 0;
            // An empty part would name itself as the next one again.
            if (!AppendPart(*target, partName, appended, Progress) || appended == 0) {
                target.reset();
                return Fail(TJoinError::CantOpenPart, partName);
            }
            parts.push_back(partName);
            pos += appended;
        }
    } catch (const std::exception&) {
        target.reset();
        return Fail(TJoinError::CantWrite, temporary);
    }
    target.reset();
    FBuffer.clear();
    FBuffer.shrink_to_fit();

    if (pos != FSize || FFiles.FileSize(temporary) != FSize)
        return Fail(TJoinError::SizeMismatch, temporary);

    std::string finalName;
    for (int attempt = 0; attempt < RenameAttempts && finalName.empty(); ++attempt) {
        const std::string candidate = MakeUniqueFileName(
            FTargetName, [this](const std::string& Path) { return FFiles.FileExists(Path); });
        if (FFiles.Rename(temporary, candidate)) finalName = candidate;
    }
    if (finalName.empty()) return Fail(TJoinError::CantRename, FTargetName);
    FTemporaryName.clear();

    for (const std::string& part : parts)
        FFiles.Delete(part);
    TJoinResult result;
    result.TargetName = finalName;
    result.Size = FSize;
    result.BytesCombined = FBytesCombined;
    return result;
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
