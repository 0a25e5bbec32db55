/*
 * Implements the text helpers over std::string_view and returns new std::string copies. A blank is
 * any byte up to the space, and case folds only for ASCII letters, so bytes >= 0x80 pass through
 * unchanged and compare by their unsigned value. StrToInt and StrToIntDef share one parser and
 * differ only in what a rejected text yields: an EConvertError or the fallback.
 */
#include "runtime/Strings.h"

#include "runtime/Exception.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Trims blanks and drops one leading "+", which std::from_chars would refuse. The parse must then
// consume every byte: " +42 " gives 42 and "-5" gives -5, while "4x", "", "++1" and any value
// outside int64_t fail.
bool ParseInt(std::string_view text, int64_t& value) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string IntToStr(int64_t value) { return std::to_string(value); }

int64_t StrToInt(std::string_view text) {
    int64_t value = 0;
    if (!ParseInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int64_t StrToIntDef(std::string_view text, int64_t fallback) {
    int64_t value = 0;
    return ParseInt(text, value) ? value : fallback;
}

std::string TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return std::string(text);
}

std::string TrimRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string UpperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
    return out;
}

// Both bytes are lowered before the unsigned compare, so "_" (0x5F) sorts before letters of either
// case. When one text is a prefix of the other, the shorter sorts first, so "ab" < "abc".
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view text) {
    return text.size() >= prefix.size() && SameText(prefix, text.substr(0, prefix.size()));
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The search resumes after each replacement, so inserted text is never scanned again: replacing
// "a" by "aa" in "aa" with rfReplaceAll gives "aaaa". Without rfReplaceAll the loop stops after
// the first hit, and the tail from at is appended unchanged.
std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags) {
    if (oldPattern.empty()) return std::string(text);
    const auto same = [&](char a, char b) {
        return (flags & rfIgnoreCase) ? AsciiLower(a) == AsciiLower(b) : a == b;
    };
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                                     oldPattern.begin(), oldPattern.end(), same);
        if (hit == text.end()) break;
        const auto found = static_cast<size_t>(hit - text.begin());
        out.append(text.substr(at, found - at)).append(newPattern);
        at = found + oldPattern.size();
        if (!(flags & rfReplaceAll)) break;
    }
    return out.append(text.substr(at));
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The copy measures with a null buffer, because a va_list may be read only once. The buffer
    // gets one extra byte for the terminator, which the last resize drops. A negative length
    // (format error) or an empty result gives "".
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return out;
}
