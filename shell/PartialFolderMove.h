#pragma once
// Moving the partial-downloads folder: the record files and the part files of those records
// go from the old folder to the new one, and the records in memory follow them, so a paused
// download resumes from the moved parts. All or nothing: when one file cannot be moved, the
// ones already moved go back and every record stays where it was. Portable; GUI thread only,
// with no download running.
#include "engine/LocalDownloadInfo.h"

#include <string>
#include <vector>

// The names of a folder that belong to downloads: record files ("<base>.dat", and the forms
// of IsRecordFileExtension: one set aside unreadable) and part files ("<base>.<digits>" with
// a record file of that base beside them), the base being one the program gives
// (IsBaseName), and the records' cache. Other files stay, whatever they are named.
std::vector<std::string> PartialFilesToMove(const std::vector<std::string>& Names);

struct TPartialMoveResult {
    // Everything moved (or there was nothing to move): the new folder is the one to keep.
    bool Moved = true;
    // The files that could not be moved, or not moved back, with their old paths.
    std::vector<std::string> Failed;
};

// Moves the downloads' files from OldFolder to NewFolder (made when missing) and points the
// records of OldFolder at NewFolder. The same folder moves nothing.
TPartialMoveResult MovePartialDownloads(const std::string& OldFolder, const std::string& NewFolder,
                                        const std::vector<TLocalDownloadinfo*>& Records);
