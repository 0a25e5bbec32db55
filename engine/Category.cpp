/*
 * Holds one category's settings and converts them to and from a tab-separated line: name,
 * blank-separated extensions, a Yes/No save flag, folder, and a Yes/No completion flag. It also
 * decides by extension whether a file name belongs to the category.
 */
#include "engine/Category.h"

#include "engine/OptionsKeys.h"
#include "runtime/Strings.h"

namespace {

const char* YesNo(bool value) {
    return value ? "Yes" : "No";
}

// The fields of a line split at single tabs.
std::vector<std::string> Fields(const std::string& line) {
    // Empty fields are kept and a line with no tab gives one field, so fields[0] always exists:
    // "a\t\tb" gives "a", "", "b".
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

} // namespace

// The header's member defaults are replaced here by the settings read at construction.
TCategory::TCategory()
    : AutoSave(!ReadBool(OptionsSection, "ShowSaveDialog", true)),
      ShowCompleteDialog(ReadBool(OptionsSection, "ShowCompletedDialog", true)) {}

void TCategory::SetSaveFolder(const std::string& Folder) {
    SaveFolder = Folder;
    if (!SaveFolder.empty() && SaveFolder.back() != '\\') SaveFolder += '\\';
}

void TCategory::SetExtensions(const std::string& exts) {
    Extensions.clear();
    std::string text = exts;
    // Deletes one blank of each pair until none remain, so "zip   rar" becomes "zip rar"; an empty
    // text still yields one empty extension.
    for (size_t pair = text.find("  "); pair != std::string::npos; pair = text.find("  "))
        text.erase(pair, 1);
    for (size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ')) {
        Extensions.push_back(text.substr(0, blank));
        text.erase(0, blank + 1);
    }
    Extensions.push_back(text);
}

bool TCategory::BelongsToCategory(const std::string& FileName) const {
    const size_t dot = FileName.rfind('.');
    // "a.tar.GZ " gives "gz", the trimmed text after the last dot.
    const std::string ext =
        dot == std::string::npos ? "" : LowerCase(Trim(FileName.substr(dot + 1)));
    for (const std::string& e : Extensions)
        if (LowerCase(e) == ext) return true;
    return false;
}

std::string TCategory::toString() const {
    std::string exts;
    for (const std::string& e : Extensions)
        exts += (exts.empty() ? "" : " ") + e;
    return Name + "\t" + exts + "\t" + YesNo(AutoSave) + "\t" + SaveFolder + "\t" +
           YesNo(ShowCompleteDialog);
}

void TCategory::FromString(const std::string& Line) {
    const std::vector<std::string> fields = Fields(Line);
    SetName(fields[0]);
    if (fields.size() > 1) SetExtensions(fields[1]);
    // Anything but exactly "Yes" reads as false; missing trailing fields keep the constructor's
    // settings.
    if (fields.size() > 2) SetAutoSave(fields[2] == "Yes");
    // Lines of older versions end with the folder and keep the default show flag.
    if (fields.size() > 3) SetSaveFolder(fields[3]);
    if (fields.size() > 4) SetShowCompleteDialog(fields[4] == "Yes");
}
