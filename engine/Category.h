#pragma once
// One download category: its name, the file extensions that belong to it, the folder its
// downloads go to, and whether such downloads skip the save-as dialog or show the completion
// window. The category list owns every category. Portable; GUI thread only.
#include <string>
#include <vector>

class TCategory {
  public:
    // The flags start from the settings "ShowSaveDialog" (negated) and "ShowCompletedDialog".
    TCategory();

    std::string Name;
    std::vector<std::string> Extensions; // without the dot, in the order given
    std::string SaveFolder;              // ends with a backslash once set
    bool AutoSave = false;
    bool ShowCompleteDialog = true;

    void SetName(const std::string& aName) { Name = aName; }
    void SetSaveFolder(const std::string& Folder);
    void SetAutoSave(bool Auto) { AutoSave = Auto; }
    void SetShowCompleteDialog(bool Show) { ShowCompleteDialog = Show; }
    // Words separated by blanks; runs of blanks count as one.
    void SetExtensions(const std::string& exts);

    // The file name's extension (after its last dot, trimmed) is one of the extensions,
    // compared in lower case; a name without one compares as the empty text.
    bool BelongsToCategory(const std::string& FileName) const;
    // The category's line of "cat.dat" without its indentation.
    std::string toString() const;
    // Fills the fields from such a line (indentation already removed).
    void FromString(const std::string& Line);
};
