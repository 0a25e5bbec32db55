#pragma once
// Parts of Windows file names: "\" separates folders and ":" ends a drive, as in the class
// library (which does not treat "/" as a separator in these). Pure text work, no file system
// access. Portable.
#include <string>
#include <string_view>

// The folder with its trailing "\" (or the drive with its ":"); "" for a bare name.
std::string ExtractFilePath(std::string_view fileName);
// The folder without its trailing "\", except where that "\" is the root ("C:\", "\").
std::string ExtractFileDir(std::string_view fileName);
// The text after the last "\" or ":".
std::string ExtractFileName(std::string_view fileName);
// The last "." of the name and what follows it ("" when the name has no dot).
std::string ExtractFileExt(std::string_view fileName);
// Replaces the extension (with its dot), or appends one when the name has none.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);

std::string IncludeTrailingBackslash(std::string_view path); // "" becomes "\"
std::string ExcludeTrailingBackslash(std::string_view path);
