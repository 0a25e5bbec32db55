/*
 * Picks the process's protector and turns protected bytes into upper-case hex text and back.
 * ProtectToHex and UnprotectFromHex ask DataProtector afresh on each call, so a protector
 * installed by SetDataProtector takes effect at once for both directions.
 */
#include "engine/DataProtection.h"

#include "runtime/Strings.h"

#include <utility>

namespace {

std::unique_ptr<TDataProtector>& Installed() {
    static std::unique_ptr<TDataProtector> protector;
    return protector;
}

} // namespace

TDataProtector* DataProtector() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    // Made once, on the first call that finds nothing installed, and kept for the life of the
    // process; installing a null protector later falls back to this one.
    static const std::unique_ptr<TDataProtector> system = CreateWindowsDataProtector();
    return system.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<TDataProtector> SetDataProtector(std::unique_ptr<TDataProtector> protector) {
    return std::exchange(Installed(), std::move(protector));
}

std::optional<std::string> ProtectToHex(std::string_view plain) {
    TDataProtector* protector = DataProtector();
    if (!protector) return std::nullopt;
    const auto blob = protector->Protect(plain);
    if (!blob) return std::nullopt;
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(blob->size() * 2);
    // Each byte gives two digits, high nibble first: the byte 0xA7 gives "A7".
    for (const unsigned char b : *blob) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

std::optional<std::string> UnprotectFromHex(std::string_view hex) {
    TDataProtector* protector = DataProtector();
    // Empty or odd-length text fails before anything is decoded.
    if (!protector || hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    std::string blob;
    blob.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        // One pair that HexDigitValue rejects with a negative value fails the whole text.
        if (high < 0 || low < 0) return std::nullopt;
        blob += static_cast<char>(high * 16 + low);
    }
    return protector->Unprotect(blob);
}
