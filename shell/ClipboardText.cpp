/*
 * Reads CF_TEXT with the clipboard opened and closed inside the one call, so no caller is left
 * holding it.
 */
#include "shell/ClipboardText.h"

#include "runtime/WinApi.h"

#include <cstring>

std::optional<std::string> ReadClipboardText() {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            // Another program's data: read no further than its block.
            text.emplace(bytes, strnlen(bytes, GlobalSize(data)));
            // Unlock before CloseClipboard; the handle belongs to the clipboard and is not freed
            // here.
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}
