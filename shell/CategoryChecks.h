#pragma once
// The add-category window's rules on what the user typed: the monitored extensions grown by
// the category's new words, and a folder given without a drive placed under the default
// download folder. Portable.
#include <string>

// All with every blank-separated word of Typed that does not occur in it (a substring
// test: "mp" is in "mp3") appended after a blank; the result trimmed and in lower case.
std::string MergeExtensions(const std::string& All, const std::string& Typed);
// A folder without ":\" is relative to DefaultFolder; the result has no trailing "\".
std::string FullCategoryFolder(const std::string& Folder, const std::string& DefaultFolder);
