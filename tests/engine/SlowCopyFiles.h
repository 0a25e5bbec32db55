#pragma once
// The real files of a join, each folder a volume of its own: a rename to another folder is
// refused as one to another volume, and the copy then made runs in small blocks, slowly. A
// copy that stops when asked leaves what it wrote (as a system may), one that cannot be
// stopped runs to its end. CopyBegan turns true once the copy has written a block. Windows
// only.
#include "runtime/FileNames.h"
#include "runtime/FileStream.h"
#include "runtime/WinApi.h"
#include "tests/engine/ForwardingJoinFiles.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class TSlowCopyFiles : public TForwardingJoinFiles {
  public:
    TSlowCopyFiles(bool StopsWhenAsked, std::atomic<bool>& CopyBegan)
        : FStopsWhenAsked(StopsWhenAsked), FCopyBegan(CopyBegan) {}
    TMoveResult Rename(const std::string& OldPath, const std::string& NewPath) override {
        if (Across(OldPath, NewPath)) return {TMoveResult::OtherVolume, ""};
        return FFiles->Rename(OldPath, NewPath);
    }
    TMoveResult Replace(const std::string& OldPath, const std::string& NewPath) override {
        if (Across(OldPath, NewPath)) return {TMoveResult::OtherVolume, ""};
        return FFiles->Replace(OldPath, NewPath);
    }
    TMoveResult Copy(const std::string& OldPath, const std::string& NewPath,
                     const TStopCheck& Stopped) override {
        if (FFiles->FileExists(NewPath)) return {TMoveResult::NameTaken, ""};
        TFileStream source(OldPath, fmOpenRead | fmShareDenyWrite);
        TFileStream target(NewPath, fmCreate);
        std::vector<char> block(static_cast<size_t>(Block));
        for (int64_t at = 0; at < source.Size(); at += Block) {
            if (FStopsWhenAsked && Stopped && Stopped())
                return {TMoveResult::Failed, "The request was aborted."};
            const int64_t n = std::min(Block, source.Size() - at);
            source.ReadBuffer(block.data(), n);
            target.WriteBuffer(block.data(), n);
            FCopyBegan = true;
            Sleep(BlockMs);
        }
        return {};
    }

  private:
    static constexpr int64_t Block = 4096;
    static constexpr DWORD BlockMs = 5;

    static bool Across(const std::string& OldPath, const std::string& NewPath) {
        return ExtractFilePath(OldPath) != ExtractFilePath(NewPath);
    }

    const bool FStopsWhenAsked;
    std::atomic<bool>& FCopyBegan;
};
