/*
 * Finds part files in the partial-downloads folder whose base has neither a record file there nor
 * a live download, and deletes them. StalePartFiles decides from the names alone, so any listing
 * can be given to it; CleanUpTempDirectory supplies the folder's listing and the coordinator's
 * temporary file names, then removes each name it gets back.
 */
#include "shell/PartialFolderCleanUp.h"

#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "shell/Downloads.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t BaseNameLength = 8;

// The cast to unsigned char keeps bytes above 127 valid input for toupper.
std::string Upper(std::string Text) {
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return Text;
}

bool IsDigits(const std::string& Text) {
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

// Lower-case letters fail: "0a1b2c3d" is no base name.
bool IsBaseName(const std::string& Text) {
    return Text.size() == BaseNameLength &&
           std::all_of(Text.begin(), Text.end(),
                       [](unsigned char c) { return std::isdigit(c) || (c >= 'A' && c <= 'Z'); });
}

std::vector<std::string> StalePartFiles(const std::vector<std::string>& Names,
                                        const std::set<std::string>& LiveBases) {
    // A record in any form keeps its parts: one set aside unreadable waits for whoever mends
    // it, and one a crash left in its temporary file still holds the download.
    std::set<std::string> records;
    for (const std::string& name : Names) {
        const size_t dot = name.find('.');
        // Everything after the first dot goes to IsRecordFileExtension, and the base is kept in
        // capitals to match the part names.
        if (dot != std::string::npos && IsRecordFileExtension(name.substr(dot + 1)))
            records.insert(Upper(name.substr(0, dot)));
    }
    std::vector<std::string> stale;
    for (const std::string& name : Names) {
        const size_t dot = name.find('.');
        if (dot == std::string::npos) continue;
        const std::string base = name.substr(0, dot);
        // "0A1B2C3D.3" can be stale, while "0a1b2c3d.3", "0A1B2C3D.tmp" and "notes.txt" are never
        // touched.
        if (!IsBaseName(base) || !IsDigits(name.substr(dot + 1))) continue;
        if (records.count(base) || LiveBases.count(base)) continue;
        stale.push_back(name);
    }
    return stale;
}

void CleanUpTempDirectory() {
    Guarded("procedure TForm_Main.CleanUpTempDirectory", [] {
        const std::string folder = IncludeTrailingBackslash(ReadString(
            OptionsSection, "PartialDownloadsDirectory", DefaultPartialDownloadsDirectory));
        std::set<std::string> live;
        // Without a coordinator the live set stays empty, and only the record files in the folder
        // spare any parts.
        if (DownloadSystem)
            for (const auto* info : DownloadSystem->Downloads.FItems)
                live.insert(Upper(ExtractFileName(info->TempFileName)));
        // Only names StalePartFiles returns are removed, each joined to the folder with its
        // trailing backslash.
        for (const std::string& name : StalePartFiles(Files().FileNames(folder), live))
            Files().Remove(folder + name);
    });
}
