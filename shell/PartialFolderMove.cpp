/*
 * Picks the files of the old partial-downloads folder that belong to downloads and renames them
 * into the new folder one at a time. At the first failed rename, the ones already moved are
 * renamed back. Only when every rename succeeded are the records in memory pointed at the new
 * folder, so a failure leaves all of them as they were.
 */
#include "shell/PartialFolderMove.h"

#include "engine/FileStore.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/PartialFolderCleanUp.h"
#include "shell/RecordCache.h"

#include <algorithm>
#include <set>

namespace {

// ASCII digits only, and at least one.
bool AllDigits(const std::string& Text) {
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

} // namespace

std::vector<std::string> PartialFilesToMove(const std::vector<std::string>& Names) {
    // Only names the program makes: the folder is the user's choice and may hold anything.
    const auto split = [](const std::string& Name) -> std::pair<std::string, std::string> {
        const size_t dot = Name.find('.');
        // A name with no dot or with a base the program does not make splits to two empty strings;
        // an empty extension is never all digits.
        if (dot == std::string::npos || !IsBaseName(Name.substr(0, dot))) return {};
        return {Name.substr(0, dot), Name.substr(dot + 1)};
    };
    // A record set aside unreadable goes too, and keeps its part files: left behind, both
    // would be lost to whoever mends it.
    std::set<std::string> records;
    for (const std::string& name : Names)
        if (const auto [base, extension] = split(name); IsRecordFileExtension(extension))
            records.insert(base);
    std::vector<std::string> moved;
    for (const std::string& name : Names) {
        const auto [base, extension] = split(name);
        const bool record = IsRecordFileExtension(extension);
        // A part moves only beside a record of the same base: "0A1B2C3D.2" moves when
        // "0A1B2C3D.dat" is listed.
        const bool part = AllDigits(extension) && records.count(base) > 0;
        // The records' cache stays true of them: renaming keeps their write times.
        const bool cache = SameText(name, RecordCacheFileName);
        if (record || part || cache) moved.push_back(name);
    }
    return moved;
}

TPartialMoveResult MovePartialDownloads(const std::string& OldFolder, const std::string& NewFolder,
                                        const std::vector<TLocalDownloadinfo*>& Records) {
    TPartialMoveResult result;
    const std::string from = IncludeTrailingBackslash(OldFolder);
    const std::string to = IncludeTrailingBackslash(NewFolder);
    // Both paths end in a backslash, so "C:\Parts" and "C:\Parts\" count as the same folder.
    if (SameText(from, to)) return result;
    TFileStore& files = Files();
    const std::vector<std::string> names = PartialFilesToMove(files.FileNames(from));
    // The new folder is made only when there is something to move; if that fails, the folder
    // itself is reported and nothing is renamed.
    if (!names.empty() && !files.MakeFolder(to)) {
        result.Moved = false;
        result.Failed.push_back(to);
        return result;
    }
    std::vector<std::string> done;
    for (const std::string& name : names) {
        if (files.Rename(from + name, to + name)) {
            done.push_back(name);
            continue;
        }
        result.Moved = false;
        result.Failed.push_back(from + name);
        // The first failure stops the moving; the undoing follows.
        break;
    }
    if (!result.Moved) {
        // A file that cannot be moved back is reported under its new path, so Failed may hold the
        // path that failed plus such new paths.
        for (const std::string& name : done)
            if (!files.Rename(to + name, from + name)) result.Failed.push_back(to + name);
        return result;
    }
    // Only records whose temporary file lies in the old folder are pointed at the new one;
    // ExtractFilePath keeps the trailing backslash that from has too.
    for (TLocalDownloadinfo* info : Records)
        if (SameText(ExtractFilePath(info->TempFileName), from))
            info->TempFileName = to + ExtractFileName(info->TempFileName);
    return result;
}
