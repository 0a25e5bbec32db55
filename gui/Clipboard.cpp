/*
 * Reads and writes CF_TEXT on the system clipboard through one shared instance. A read checks for
 * text, opens the clipboard, copies the locked block up to its NUL and closes the clipboard again.
 * A write builds a moveable global block and hands it to the clipboard.
 */
#include "gui/Clipboard.h"

#include "runtime/WinApi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

bool TClipboard::HasText() const {
    return IsClipboardFormatAvailable(CF_TEXT);
}

std::string TClipboard::AsText() const {
    return TryAsText().value_or("");
}

std::optional<std::string> TClipboard::TryAsText() const {
    return TryAsText(SIZE_MAX);
}

std::optional<std::string> TClipboard::TryAsText(size_t MaxLength) const {
    // No text, or a failed open, gives nullopt before anything is locked.
    if (!HasText() || !OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            // The block may be larger than the text; the text ends at its NUL.
            text.emplace(bytes, strnlen(bytes, std::min<size_t>(GlobalSize(data), MaxLength)));
            // Example: for a 100-byte block holding "hello world" and MaxLength 5, the text is
            // "hello".
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool TClipboard::SetAsText(const std::string& value) {
    // The extra byte holds the NUL that CF_TEXT needs.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, value.size() + 1);
    if (!block) return false;
    memcpy(GlobalLock(block), value.c_str(), value.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return false;
    }
    // Clears every other format, so the clipboard then holds only this text.
    EmptyClipboard();
    // The clipboard owns the block once SetClipboardData succeeds.
    bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    // On failure the block is still ours to free.
    if (!ok) GlobalFree(block);
    return ok;
}
