// The target checks' file system on real files.
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/WinApi.h"
#include "shell/TargetChecks.h"

namespace {

class TWindowsTargetFileSystem : public TTargetFileSystem {
  public:
    bool FileExists(const std::string& Path) override { return ::FileExists(Path); }
    bool FolderExists(const std::string& Folder) override { return DirectoryExists(Folder); }
    bool MakeFolder(const std::string& Folder) override { return ForceDirectories(Folder); }
    bool CanCreateFileIn(const std::string& Folder) override {
        // GetTempFileNameA makes the file under a name it finds free.
        char name[MAX_PATH + 1] = {};
        if (!GetTempFileNameA(ExcludeTrailingBackslash(Folder).c_str(), "bdm", 0, name))
            return false;
        DeleteFileA(name);
        return true;
    }
    bool CanWriteFile(const std::string& Path) override {
        // OPEN_EXISTING without truncation: the file stays as it is.
        HANDLE file = CreateFileA(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }
};

} // namespace

std::unique_ptr<TTargetFileSystem> CreateWindowsTargetFileSystem() {
    return std::make_unique<TWindowsTargetFileSystem>();
}
