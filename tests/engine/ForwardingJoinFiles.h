/*
 * Implements every TJoinFiles call by handing it unchanged to a Windows implementation built by
 * CreateWindowsJoinFiles. A derived double overrides only the calls it wants to change and reaches
 * the real ones through FFiles. No call adds checks or state of its own, and results, failed moves
 * included, come back just as the real object returns them.
 */
#pragma once
// The real files of a join, each call passed on: test doubles derive from it and change only
// the moves. Windows only.
#include "engine/CombineParts.h"

#include <memory>
#include <string>
#include <vector>

class TForwardingJoinFiles : public TJoinFiles {
  public:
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
    TMoveResult Rename(const std::string& OldPath, const std::string& NewPath) override {
        return FFiles->Rename(OldPath, NewPath);
    }
    TMoveResult Replace(const std::string& OldPath, const std::string& NewPath) override {
        return FFiles->Replace(OldPath, NewPath);
    }
    TMoveResult Copy(const std::string& OldPath, const std::string& NewPath,
                     const TStopCheck& Stopped) override {
        return FFiles->Copy(OldPath, NewPath, Stopped);
    }
    bool Delete(const std::string& Path) override { return FFiles->Delete(Path); }

  protected:
    // Made once per object by the default member initializer and owned by it; being const, a
    // derived double can call through it but cannot swap it.
    const std::unique_ptr<TJoinFiles> FFiles = CreateWindowsJoinFiles();
};
