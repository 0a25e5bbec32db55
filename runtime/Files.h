#pragma once
// The file system through the 8-bit Windows functions, with "\" paths: tests, creation,
// deletion, renaming, 64-bit sizes and a listing of the entries matching a pattern.
// Any thread may call these.
#include "runtime/WinApi.h"

#include <cstdint>
#include <string>

// windows.h maps DeleteFile to DeleteFileA; the program's DeleteFile takes a std::string.
#undef DeleteFile

bool FileExists(const std::string& fileName); // a file, not a folder
bool DirectoryExists(const std::string& directory);
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool ForceDirectories(const std::string& directory);
bool DeleteFile(const std::string& fileName);
// Fails when newName exists already.
bool RenameFile(const std::string& oldName, const std::string& newName);
// Removes an empty folder.
bool RemoveDir(const std::string& directory);
// The size in bytes, or -1 when the file cannot be found.
int64_t FileSize(const std::string& fileName);
// The user's folder for temporary files, with its trailing backslash.
std::string GetTempDirectory();

// Attribute bits of a listed entry (the FILE_ATTRIBUTE_* values).
constexpr uint32_t faReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr uint32_t faHidden = FILE_ATTRIBUTE_HIDDEN;
constexpr uint32_t faSysFile = FILE_ATTRIBUTE_SYSTEM;
constexpr uint32_t faDirectory = FILE_ATTRIBUTE_DIRECTORY;
constexpr uint32_t faArchive = FILE_ATTRIBUTE_ARCHIVE;

struct TSearchRec {
    std::string Name; // the name only, without the folder
    int64_t Size = 0;
    uint32_t Attr = 0;
    uint64_t WriteTime = 0; // the last write, in FILETIME units
    bool IsDirectory() const { return (Attr & faDirectory) != 0; }
};

// The entries that match a pattern such as "C:\Partial Downloads\*.*", in the order the
// file system gives them; "." and ".." are left out. Holds the search handle until it is
// destroyed:
//   for (TFileSearch search(pattern); search.Found(); search.Next()) use(search.Current());
class TFileSearch {
  public:
    explicit TFileSearch(const std::string& pattern);
    ~TFileSearch();
    TFileSearch(const TFileSearch&) = delete;
    TFileSearch& operator=(const TFileSearch&) = delete;

    bool Found() const { return found_; }
    const TSearchRec& Current() const { return current_; }
    // Moves to the next entry; false (and Found() false) at the end.
    bool Next();

  private:
    bool Take(const WIN32_FIND_DATAA& data);
    bool SkipDots();

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool found_ = false;
    TSearchRec current_;
};
