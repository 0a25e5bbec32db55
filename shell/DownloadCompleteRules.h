#pragma once
// The rules behind the completion window: which archive entry is the setup program, where an
// archive entry may be written, how a finished file is opened or run, and how its URL is
// shown. Portable; running and opening go through the system-actions service.
#include <optional>
#include <string>
#include <vector>

// What the setup finder answers for a file that is no zip archive.
constexpr const char* NotAZipFile = "NOTAZIPFILE";

// Whether the path names a zip archive by its extension, in any letter case.
bool IsZipFileName(const std::string& Path);
// The first name that is "setup.exe" or "install.exe" in any letter case, so only entries at
// the archive's root; "" when there is none.
std::string FindSetupEntry(const std::vector<std::string>& Names);
// Every "/" as "\".
std::string ConvertSlashToBackSlash(std::string Text);
// Where the entry is written inside Folder, its folders kept; nothing for a name that would
// leave the folder (a ".." step, a root, a drive or a stream name), names a device in any
// step ("PRN", "com1.txt") or names nothing.
std::optional<std::string> EntryTargetPath(const std::string& Folder, const std::string& EntryName);
// A program (".exe", any letter case) is run with its quoted path as the whole command line;
// anything else, a folder too, is opened by the shell.
void OpenOrRunFile(const std::string& ShellFile);
// The URL as the window shows it: without a password.
std::string ShownUrl(const std::string& Url);

// What an extraction into a folder did not write.
struct TExtraction {
    bool Opened = false;             // the archive was read and the folder made
    std::vector<std::string> Failed; // entries refused or not written
    std::vector<std::string> Kept;   // entries whose file was there already: never replaced
    bool Complete() const { return Opened && Failed.empty() && Kept.empty(); }
};
// What the user is told about an extraction of the archive that left something out; "" when
// it wrote every entry.
std::string ExtractionProblems(const TExtraction& Result, const std::string& Archive);
