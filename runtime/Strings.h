#pragma once
// Helpers for the program's 8-bit texts: numbers, trimming, ASCII case, comparisons without
// case, and printf-style formatting. Portable; Windows code pages treat bytes >= 0x80 as
// letters of their own, so case is changed for ASCII letters only.
#include <cstdint>
#include <string>
#include <string_view>

std::string IntToStr(int64_t value);
// Throws EConvertError for a text that is not a whole decimal number in range.
int64_t StrToInt(std::string_view text);
int64_t StrToIntDef(std::string_view text, int64_t fallback);

std::string Trim(std::string_view text);      // drops bytes <= ' ' at both ends
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// <0, 0 or >0 comparing without ASCII case.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view text);
// The value of a hexadecimal digit of either case; -1 for any other byte.
int HexDigitValue(char c);

// StringReplace flags, combined with "|": every occurrence instead of the first; letters
// matched without ASCII case.
using TReplaceFlags = unsigned;
constexpr TReplaceFlags rfReplaceAll = 1;
constexpr TReplaceFlags rfIgnoreCase = 2;
// Replaces oldPattern by newPattern, scanning left to right past each replacement; an empty
// oldPattern replaces nothing.
std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
