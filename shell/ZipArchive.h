#pragma once
// Zip archives for the completion window and the main window's extract commands: the names
// of an archive's entries, the setup program at its root, and extraction of every entry into
// a folder, entries that would land outside it refused. Windows only (libzip over the 8-bit
// file functions); GUI thread.
#include "shell/DownloadCompleteRules.h"

#include <optional>
#include <string>
#include <vector>

// The entry names as stored; nothing when the file is no zip archive.
std::optional<std::vector<std::string>> ZipEntryNames(const std::string& FileName);
// The stored name of the root entry "setup.exe" or "install.exe" (any letter case); "" when
// there is none or FileName is empty; "NOTAZIPFILE" when the file is no zip archive.
std::string FindSetupFileInZip(const std::string& FileName);
// Makes the folder with its parents and writes every entry into it with its folders.
// Entries named to leave the folder, and those the library cannot read, are left out; a file
// that is there already is kept, never replaced. Says what was not written.
TExtraction ExtractAllFromZipFile(const std::string& FileName, const std::string& TargetDir);
// A new, empty folder of its own in the temporary folder, with its trailing backslash;
// "" when none could be made.
std::string MakeFreshTempFolder();
// Extracts the archive into a fresh temporary folder and opens or runs the entry there when
// it was written; Result says what was not. True when the entry was opened or run.
bool ExtractAllAndRun(const std::string& FileName, const std::string& Entry, TExtraction& Result);
