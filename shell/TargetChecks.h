#pragma once
// Where a download is saved: the path proposed for a new download, and the checks a path the
// user chose must pass before a download may use it (the save-as window's Start and
// Schedule, the properties window's OK). The checks stop at the first that fails, and the
// write test never touches a file the user already has. Portable; GUI thread only.
#include <functional>
#include <memory>
#include <string>

class TUrl;

// What the checks need of the file system; the program's works on real files.
class TTargetFileSystem {
  public:
    virtual ~TTargetFileSystem() = default;
    virtual bool FileExists(const std::string& Path) = 0;
    virtual bool FolderExists(const std::string& Folder) = 0;
    // Makes the folder and every missing parent; true when it exists afterwards.
    virtual bool MakeFolder(const std::string& Folder) = 0;
    // Whether a new file can be written in the folder: one is made under a name that no
    // file has and deleted again.
    virtual bool CanCreateFileIn(const std::string& Folder) = 0;
    // Whether the existing file can be opened for writing; its content stays as it is.
    virtual bool CanWriteFile(const std::string& Path) = 0;
};

// The questions (Yes: true) and refusals the checks show; both are required.
struct TTargetPrompts {
    std::function<bool(const std::string& Question)> Ask;
    std::function<void(const std::string& Text)> Refuse;
};

struct TTargetCheck {
    bool Accepted = false;
    // The refusal concerns the path itself: the path edit takes the focus.
    bool FocusPath = false;
    // A file is there and the user agreed to replace it: the download takes its place.
    bool Overwrite = false;
};

// Trims Path in place, then: it needs a file name and a folder, without characters or device
// names the system refuses, within the system's length; an existing file must be overwritten
// (asked); no other record may use it (InUse); a missing folder is made (asked); the file
// must be writable there.
TTargetCheck CheckTargetPath(std::string& Path, TTargetFileSystem& Files,
                             const TTargetPrompts& Prompts,
                             const std::function<bool(const std::string&)>& InUse);

// The folder with its trailing "\" and the URL's file name ("%20" as blanks) made unique;
// the folder and the translated "Unknown" when the URL names no file.
std::string ProposedTargetPath(const TUrl& Url, const std::string& Folder);

// The checks' file system on real files (Windows only).
std::unique_ptr<TTargetFileSystem> CreateWindowsTargetFileSystem();
