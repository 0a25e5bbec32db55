#pragma once
// The texts of the folder picker, free of any window: its built-in "New folder" button and
// label captions by language, the choice of a caption for a language, and the path shortened
// for its status line. Portable.
#include "runtime/StringList.h"

#include <cstdint>
#include <string>

// Entries "<language id>=<text>" (four hexadecimal digits) and one "Default=<text>".
TStringList DefaultNewFolderCaptions();
TStringList DefaultLabelCaptions();

// The value named languageId, else the value of "Default", else the first entry's value;
// "" for an empty list.
std::string CaptionForLanguage(const TStringList& captions, const std::string& languageId);

// A language id as four upper-case hexadecimal digits ("0407").
std::string LanguageIdText(uint16_t languageId);

// The path in at most maxLength characters: folders after the first are replaced by "..."
// until it fits; when even the last name does not, its end after "...".
std::string ShortenPath(const std::string& path, size_t maxLength);
