#pragma once
// The real files of a join, but a move that copies in small blocks, slowly, as to another
// volume: a copy that stops when asked leaves what it wrote (as a system may), one that cannot
// be stopped runs to its end. CopyBegan turns true once the copy has written a block. Windows
// only.
#include "engine/CombineParts.h"
#include "runtime/FileStream.h"
#include "runtime/WinApi.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class TSlowCopyFiles : public TJoinFiles {
  public:
    TSlowCopyFiles(bool StopsWhenAsked, std::atomic<bool>& CopyBegan)
        : FStopsWhenAsked(StopsWhenAsked), FCopyBegan(CopyBegan) {}
    bool FileExists(const std::string& Path) override { return FFiles->FileExists(Path); }
    int64_t FileSize(const std::string& Path) override { return FFiles->FileSize(Path); }
    bool ForceDirectories(const std::string& Folder) override {
        return FFiles->ForceDirectories(Folder);
    }
    std::unique_ptr<TStream> OpenRead(const std::string& Path) override {
        return FFiles->OpenRead(Path);
    }
    std::unique_ptr<TStream> OpenAppend(const std::string& Path) override {
        return FFiles->OpenAppend(Path);
    }
    std::vector<std::string> Names(const std::string& Folder) override {
        return FFiles->Names(Folder);
    }
    TMoveResult Rename(const std::string& OldPath, const std::string& NewPath,
                       const TStopCheck& Stopped) override {
        if (FFiles->FileExists(NewPath)) return {TMoveResult::NameTaken, ""};
        return Copy(OldPath, NewPath, Stopped);
    }
    TMoveResult Replace(const std::string& OldPath, const std::string& NewPath,
                        const TStopCheck& Stopped) override {
        return Copy(OldPath, NewPath, Stopped);
    }
    bool Delete(const std::string& Path) override { return FFiles->Delete(Path); }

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
    std::unique_ptr<TJoinFiles> FFiles = CreateWindowsJoinFiles();
};
