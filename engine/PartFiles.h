#pragma once
// The part files of the downloads as the controller sees them: lengths, the names in the
// partial-downloads folder, empty new parts, deletion and cutting back. The Windows
// implementation works on real files without reading them; tests install one in memory.
// Paths are Windows paths. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPartFileSystem {
  public:
    virtual ~TPartFileSystem() = default;
    // The length in bytes; -1 when the file is missing or cannot be opened.
    virtual int64_t Size(const std::string& Path) = 0;
    // Names (without folder) of the plain files directly in the folder.
    virtual std::vector<std::string> Names(const std::string& Folder) = 0;
    // Creates the file empty, replacing nothing that exists.
    virtual bool CreateEmpty(const std::string& Path) = 0;
    virtual bool Remove(const std::string& Path) = 0;
    // Sets the length of an existing file (cuts or extends it).
    virtual bool SetSize(const std::string& Path, int64_t Size) = 0;
};

// The part files of the process: the one installed last, else real files on Windows; none
// on other systems until a test installs one.
TPartFileSystem* PartFiles();
std::unique_ptr<TPartFileSystem> SetPartFiles(std::unique_ptr<TPartFileSystem> Files);
// Made by the Windows implementation.
std::unique_ptr<TPartFileSystem> CreateWindowsPartFiles();
