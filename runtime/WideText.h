#pragma once
// Conversions between the program's 8-bit texts (the system's ANSI code page unless another
// is named) and UTF-16, for the places that speak wide text: the tree's captions and export,
// Unicode clipboard data. Any thread.
#include "runtime/WinApi.h"

#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view text, UINT codePage = CP_ACP);
// Characters the code page lacks become its default character ("?").
std::string WideToAnsi(std::wstring_view text, UINT codePage = CP_ACP);
// The text from the system's ANSI code page to UTF-8.
std::string AnsiToUtf8(std::string_view text);
