#pragma once
// The start-up clean-up of the partial-downloads folder: part files left by a download
// whose record is gone. The folder is the user's choice and may hold anything, so only names
// the program makes are touched. Portable; GUI thread only.
#include <set>
#include <string>
#include <vector>

// Whether Text is a base name the program gives its records and part files: eight digits or
// capital letters.
bool IsBaseName(const std::string& Text);

// Of the names listed in the folder, those to delete: "<base>.<digits>" where the base is
// eight digits or capital letters, no record file of the base is listed in any form
// (IsRecordFileExtension), and no live record has the base (LiveBases: base names in
// capitals, without folder).
std::vector<std::string> StalePartFiles(const std::vector<std::string>& Names,
                                        const std::set<std::string>& LiveBases);

// Deletes the stale part files of "PartialDownloadsDirectory", sparing the coordinator's
// records.
void CleanUpTempDirectory();
