// The data-protection API behind TDataProtector: the bytes can be read back only by the
// same Windows user, which is what keeps a stored password away from other accounts.
#include "engine/DataProtection.h"

#include "runtime/WinApi.h"

#include <wincrypt.h>

namespace {

class TWindowsDataProtector : public TDataProtector {
  public:
    std::optional<std::string> Protect(std::string_view plain) override { return Run(plain, true); }
    std::optional<std::string> Unprotect(std::string_view blob) override {
        return Run(blob, false);
    }

  private:
    static std::optional<std::string> Run(std::string_view input, bool protect) {
        DATA_BLOB in{static_cast<DWORD>(input.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(input.data()))};
        DATA_BLOB out{};
        // No prompt may appear: the program stores and reads these without the user.
        const BOOL ok = protect ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                   CRYPTPROTECT_UI_FORBIDDEN, &out)
                                : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                     CRYPTPROTECT_UI_FORBIDDEN, &out);
        if (!ok) return std::nullopt;
        std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
        return result;
    }
};

} // namespace

std::unique_ptr<TDataProtector> CreateWindowsDataProtector() {
    return std::make_unique<TWindowsDataProtector>();
}
