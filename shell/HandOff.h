#pragma once
// What a second start of the program hands to the running one: the text of a WM_COPYDATA
// message and the decision whether a text names a download. Portable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The longest text taken from another process; longer ones are refused whole.
constexpr size_t MaxHandOffText = 64 * 1024;

// The text of a hand-off: dwData must be 0 (any other value is another program's message),
// and at most Size bytes are read from Data, up to the first NUL. Nothing for a foreign
// message, a missing buffer or a text longer than MaxHandOffText.
std::optional<std::string> TakeHandOffText(uintptr_t DwData, const void* Data, size_t Size);

// Whether a command-line or handed-over text is a URL the program downloads: its protocol
// is "http" or "ftp".
bool IsDownloadUrl(const std::string& Text);
