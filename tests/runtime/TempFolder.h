/*
 * Names the folder after the given name and the process id, so separate test processes get
 * separate folders. Any leftover copy is cleared before the folder is created. The constructor and
 * destructor delete the tree depth first, files before their folder. Copying is disabled so that
 * only one object removes the folder.
 */
#pragma once
// A fresh folder under the user's temporary folder for one test, removed with all it holds.
#include "runtime/Files.h"

#include <string>

class TTempFolder {
  public:
    explicit TTempFolder(const std::string& name)
        : path_(GetTempDirectory() + "bdm-" + name + "-" + std::to_string(GetCurrentProcessId())) {
        RemoveTree(path_);
        ForceDirectories(path_);
    }
    ~TTempFolder() { RemoveTree(path_); }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    static void RemoveTree(const std::string& folder) {
        for (TFileSearch search(folder + "\\*"); search.Found(); search.Next()) {
            const std::string name = folder + "\\" + search.Current().Name;
            if (search.Current().IsDirectory())
                RemoveTree(name);
            else
                DeleteFile(name);
        }
        RemoveDir(folder);
    }

    std::string path_;
};
