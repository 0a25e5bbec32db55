/*
 * Converts 8-bit text to UTF-16 and back with the system's two-call pattern: the first call, given
 * no buffer, returns the length needed and the second fills a string of that length. AnsiToUtf8
 * goes through UTF-16 as its middle step.
 */
#include "runtime/WideText.h"

#include <climits>

// Texts past INT_MAX bytes cannot be passed to the conversion functions; none of ours are.
std::wstring AnsiToWide(std::string_view text, UINT codePage) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    // A failed count gives 0, so failure comes back as an empty string rather than an error.
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    if (needed > 0) MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string WideToAnsi(std::wstring_view text, UINT codePage) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(needed), '\0');
    if (needed > 0)
        WideCharToMultiByte(codePage, 0, text.data(), length, ansi.data(), needed, nullptr,
                            nullptr);
    return ansi;
}

std::string AnsiToUtf8(std::string_view text) {
    return WideToAnsi(AnsiToWide(text), CP_UTF8);
}
