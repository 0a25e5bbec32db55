// The maker's version file: any reply reads as a version file or none without failing;
// versions compare as decimal numbers; what the program offers from a file is only a web URL
// with a host, and never a download that is not an http ".exe".
#include "fuzz/FuzzSupport.h"
#include "shell/VersionFile.h"

#include <algorithm>
#include <cstdint>

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The value of a decimal version of at most 9 digits on each side, in billionths.
std::optional<std::pair<uint64_t, uint64_t>> Value(std::string_view text) {
    if (!IsDecimalVersion(text)) return std::nullopt;
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    if (whole.size() > 9 || fraction.size() > 9) return std::nullopt;
    uint64_t w = 0, f = 0;
    for (const char c : whole)
        w = w * 10 + static_cast<uint64_t>(c - '0');
    for (size_t i = 0; i < 9; ++i)
        f = f * 10 + (i < fraction.size() ? static_cast<uint64_t>(fraction[i] - '0') : 0);
    return std::make_pair(w, f);
}

bool Clean(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const int status = input.Bool() ? 200 : input.Byte() * 3;
    const std::string other = input.Text(24);
    const std::string_view body = input.Rest();

    const std::optional<TVersionFile> file = ParseVersionFile(status, body);
    if (file) {
        FUZZ_CHECK(status == 200);
        FUZZ_CHECK(IsDecimalVersion(file->Version));
        FUZZ_CHECK(Clean(file->URL) && Clean(file->WhatsNew));
    }

    const TVersionAction action = DecideVersionAction(file);
    if (action == TVersionAction::Download || action == TVersionAction::Browse) {
        FUZZ_CHECK(WebUrlHost(file->URL).has_value());
        FUZZ_CHECK(CompareVersions(file->Version, ProgramVersion) > 0);
    }
    if (action == TVersionAction::Download) {
        const std::string& url = file->URL;
        FUZZ_CHECK(url.size() > 7 && std::equal(url.begin(), url.begin() + 7, "http://",
                                                [](char a, char b) { return (a | 0x20) == b; }));
        const std::string path = url.substr(0, url.find('?'));
        FUZZ_CHECK(path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0);
    }

    // Comparing is a total order that agrees with the numbers' values.
    const std::string version = file ? file->Version : std::string(body.substr(0, 24));
    FUZZ_CHECK(CompareVersions(version, version) == 0);
    FUZZ_CHECK(Sign(CompareVersions(version, other)) == -Sign(CompareVersions(other, version)));
    const auto a = Value(version), b = Value(other);
    if (a && b) FUZZ_CHECK(Sign(CompareVersions(version, other)) == (*a > *b) - (*a < *b));
    return 0;
}
