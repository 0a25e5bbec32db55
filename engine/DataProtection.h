#pragma once
// Keeps secrets (the proxy password, a password taken out of a download's URL) out of the
// registry and the record files in clear. On Windows the data-protection API ties the
// protected bytes to the current user; tests install a stand-in. Used from the GUI thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TDataProtector {
  public:
    virtual ~TDataProtector() = default;
    // The protected bytes, or nothing when protecting failed.
    virtual std::optional<std::string> Protect(std::string_view plain) = 0;
    // The plain text again, or nothing when the bytes are not ours or were altered.
    virtual std::optional<std::string> Unprotect(std::string_view blob) = 0;
};

// The protector of the process: the one installed last, else the data-protection API on
// Windows; nothing on other systems, where secrets are then not stored at all.
TDataProtector* DataProtector();
std::unique_ptr<TDataProtector> SetDataProtector(std::unique_ptr<TDataProtector> protector);

// Made by the Windows implementation (crypt32).
std::unique_ptr<TDataProtector> CreateWindowsDataProtector();

// For text files: the protected bytes of a text in upper-case hexadecimal, and back.
// Nothing when there is no protector or it fails, or when the text is not such hex.
std::optional<std::string> ProtectToHex(std::string_view plain);
std::optional<std::string> UnprotectFromHex(std::string_view hex);
