// URI references, the HTTP client's URL splitter and the redirect step: no input crashes
// them, a split reference joins back to itself, and a redirect that is followed names a host
// and a path that cannot carry a line break or any other control byte into the next request.
#include "fuzz/FuzzSupport.h"
#include "transport/HttpRedirect.h"
#include "transport/SplitUrl.h"
#include "transport/UriReference.h"

namespace {

bool Clean(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const std::string base = "http://" + input.Text(64);
    const std::string location(input.Rest());

    const TUriParts parts = SplitUriReference(location);
    FUZZ_CHECK(JoinUriReference(parts) == location);
    RemoveDotSegments(parts.Path);
    SplitUrl(location, base);
    DocumentNameOf(location);

    const THttpRedirect redirect = ResolveRedirect(base, location);
    if (redirect.Error == 0) {
        FUZZ_CHECK(!redirect.Host.empty());
        FUZZ_CHECK(!redirect.Path.empty());
        if (Clean(base)) {
            FUZZ_CHECK(Clean(redirect.Host));
            FUZZ_CHECK(Clean(redirect.Port));
            FUZZ_CHECK(Clean(redirect.Path));
        }
    }
    return 0;
}
