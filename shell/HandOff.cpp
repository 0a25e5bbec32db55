#include "shell/HandOff.h"

#include "engine/Url.h"

#include <cstring>

std::optional<std::string> TakeHandOffText(uintptr_t DwData, const void* Data, size_t Size) {
    if (DwData != 0 || (!Data && Size != 0)) return std::nullopt;
    const char* text = static_cast<const char*>(Data);
    // The sender counts its NUL into the size; a sender that leaves it out must not make
    // us read past the buffer.
    const void* nul = Size ? std::memchr(text, '\0', Size) : nullptr;
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : Size;
    if (length > MaxHandOffText) return std::nullopt;
    return std::string(text, length);
}

bool IsDownloadUrl(const std::string& Text) {
    if (Text.empty()) return false;
    const TUrl url(Text);
    return url.FProtocol == "http" || url.FProtocol == "ftp";
}
