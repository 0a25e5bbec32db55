/*
 * Normalises what the add-category window was given: new extension words are merged into the
 * monitored list, and a folder without a drive is put under the default download folder.
 */
#include "shell/CategoryChecks.h"

#include "runtime/FileNames.h"
#include "runtime/Strings.h"

#include <sstream>

std::string MergeExtensions(const std::string& All, const std::string& Typed) {
    std::string all = All;
    std::istringstream words(Trim(Typed));
    for (std::string word; words >> word;)
        if (all.find(word) == std::string::npos) all += " " + word;
    return LowerCase(Trim(all));
}

std::string FullCategoryFolder(const std::string& Folder, const std::string& DefaultFolder) {
    std::string folder = IncludeTrailingBackslash(Folder);
    // Only ":\" marks a full path, so a folder such as "Music\Rock" becomes
    // "<default>\Music\Rock".
    if (folder.find(":\\") == std::string::npos)
        folder = IncludeTrailingBackslash(DefaultFolder) + folder;
    return ExcludeTrailingBackslash(folder);
}
