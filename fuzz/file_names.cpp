// File-name helpers: a safe name stays a plain name in its folder (no separator, no drive, no
// control byte, no trailing dot or blank, no device name of any form), unique names keep their
// folder, and the file-mask match agrees with a plain recursive matcher.
#include "engine/IndependentGeneralFunctions.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

namespace {

// "*" any run, "?" any one character, letters without regard to case.
bool Reference(std::string_view name, std::string_view mask) {
    if (mask.empty()) return name.empty();
    if (mask[0] == '*')
        return Reference(name, mask.substr(1)) ||
               (!name.empty() && Reference(name.substr(1), mask));
    if (name.empty()) return false;
    if (mask[0] != '?' && LowerCase(mask.substr(0, 1)) != LowerCase(name.substr(0, 1)))
        return false;
    return Reference(name.substr(1), mask.substr(1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const std::string mask = input.Text(12);
    const std::string name(input.Rest());

    const std::string safe = SafeFileName(name);
    FUZZ_CHECK(safe.find_first_of("\\/:<>\"|?*") == std::string::npos);
    for (const char c : safe)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
    FUZZ_CHECK(safe.empty() || (safe.back() != '.' && safe.back() != ' '));
    FUZZ_CHECK(!IsWindowsDevice(safe));
    FUZZ_CHECK(SafeFileName(safe) == safe);

    const std::string folder = "C:\\Down\\";
    const std::string unique =
        MakeUniqueFileName(folder + safe, [&](const std::string& p) { return p.size() % 3 != 0; });
    FUZZ_CHECK(ExtractFilePath(unique) == ExtractFilePath(folder + safe));

    if (name.size() <= 12) FUZZ_CHECK(MatchesMask(name, mask) == Reference(name, mask));
    IsDigitsAfterDot(name);
    ReplaceEscapedSpaces(name);
    return 0;
}
