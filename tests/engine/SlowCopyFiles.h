#pragma once
// The real files of a join, but a move that copies in small blocks, slowly, as to another
// volume: a copy that stops when asked leaves what it wrote (as a system may), one that cannot
// be stopped runs to its end. CopyBegan turns true once the copy has written a block. Windows
// only.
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
    TMoveResult Rename(const std::string& OldPath, const std::string& NewPath,
                       const TStopCheck& Stopped) override {
        if (FFiles->FileExists(NewPath)) return {TMoveResult::NameTaken, ""};
        return Copy(OldPath, NewPath, Stopped);
    }
    TMoveResult Replace(const std::string& OldPath, const std::string& NewPath,
                        const TStopCheck& Stopped) override {
        return Copy(OldPath, NewPath, Stopped);
    }

  private:
    static constexpr int64_t Block = 4096;
    static constexpr DWORD BlockMs = 5;

    TMoveResult Copy(const std::string& OldPath, const std::string& NewPath,
                     const TStopCheck& Stopped) {
        {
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
        }
        FFiles->Delete(OldPath);
        return {};
    }

    const bool FStopsWhenAsked;
    std::atomic<bool>& FCopyBegan;
};
