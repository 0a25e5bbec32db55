#pragma once
// The files the engine keeps (record files, part files, "cat.dat", the statistics file and
// pages), reached through one small interface so the formats can be tested without a disk.
// Paths are Windows paths with "\" separators. The Windows implementation works on real
// files; TMemoryFileStore keeps them in memory. GUI thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Appended to a path to name the file Write fills before putting it in the path's place.
constexpr std::string_view TemporaryFileSuffix = ".tmp";

// A plain file as its folder's listing gives it.
struct TFileEntry {
    std::string Name; // without folder
    int64_t Size = 0;
    // When it was last written, in the file system's units (100 ns on Windows); every write
    // moves it on, though not always by more than the file system's resolution.
    uint64_t WriteTime = 0;
};

class TFileStore {
  public:
    virtual ~TFileStore() = default;

    virtual bool Exists(const std::string& Path) = 0;
    // The whole file, or nothing when it is missing or cannot be read.
    virtual std::optional<std::string> Read(const std::string& Path) = 0;
    // Each file as Read gives it, in the order of the paths.
    std::vector<std::optional<std::string>> ReadAll(const std::vector<std::string>& Paths);
    // Hands each file as Read gives it to Take, with its index among the paths, on the thread
    // that read it. The Windows store reads them on a few threads at once, since opening a
    // file costs far more than its bytes, so Take runs on several threads at once (once per
    // index) and does its work with the file there; nothing else may use the store until it
    // returns.
    virtual void ReadEach(const std::vector<std::string>& Paths,
                          const std::function<void(size_t, std::optional<std::string>)>& Take);
    // Replaces the file with the bytes, all at once: a crash in the middle leaves the old
    // file or the new one, never a mix or nothing. The new bytes may go first into a file
    // named Path + TemporaryFileSuffix, which a crash can leave beside the file.
    virtual bool Write(const std::string& Path, std::string_view Data) = 0;
    virtual bool Remove(const std::string& Path) = 0;
    // Fails when NewPath exists.
    virtual bool Rename(const std::string& OldPath, const std::string& NewPath) = 0;
    // Creates the folder with any missing parents.
    virtual bool MakeFolder(const std::string& Folder) = 0;
    virtual bool FolderExists(const std::string& Folder) = 0;
    // The plain files directly in the folder.
    virtual std::vector<TFileEntry> FileEntries(const std::string& Folder) = 0;
    // Their names.
    std::vector<std::string> FileNames(const std::string& Folder);
};

// Files and folders in memory; names compare without regard to letter case, as on Windows.
class TMemoryFileStore : public TFileStore {
  public:
    bool Exists(const std::string& Path) override;
    std::optional<std::string> Read(const std::string& Path) override;
    bool Write(const std::string& Path, std::string_view Data) override;
    bool Remove(const std::string& Path) override;
    bool Rename(const std::string& OldPath, const std::string& NewPath) override;
    bool MakeFolder(const std::string& Folder) override;
    bool FolderExists(const std::string& Folder) override;
    std::vector<TFileEntry> FileEntries(const std::string& Folder) override;

    // Moves the file's write time, as a write the file system could not tell apart would.
    void SetWriteTime(const std::string& Path, uint64_t WriteTime);
    // The file cannot be removed from now on, as one another program holds open.
    void Lock(const std::string& Path);

  private:
    struct TFile {
        std::string Name; // as written
        std::string Data;
        uint64_t WriteTime = 0;
    };
    // Each write is a second after the one before.
    uint64_t FClock = 0;
    std::map<std::string, TFile> FFiles; // by lower-case full path
    std::set<std::string> FFolders;      // lower-case, without trailing backslash
    std::set<std::string> FLocked;       // lower-case full paths
};

// The store of the process: the one installed last, else real files on Windows; nothing on
// other systems until a test installs one.
TFileStore* FileStore();
std::unique_ptr<TFileStore> SetFileStore(std::unique_ptr<TFileStore> Store);

// Made by the Windows implementation.
std::unique_ptr<TFileStore> CreateWindowsFileStore();

// The store, or an exception for the caller's Guarded() when there is none.
TFileStore& Files();
