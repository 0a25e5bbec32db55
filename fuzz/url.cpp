// The URL unit: any text splits without failing into fields of the documented shapes, and
// the file name a download takes from a URL stays a plain name in its folder.
#include "engine/Url.h"
#include "engine/IndependentGeneralFunctions.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const std::string text(input.Rest());
    TUrl url(text);
    FUZZ_CHECK(url.FHost.find('/') == std::string::npos);
    FUZZ_CHECK(url.FFileName.find('/') == std::string::npos);
    FUZZ_CHECK(url.FExtension.find('.') == std::string::npos);
    if (!url.FHost.empty()) {
        FUZZ_CHECK(url.FPath.front() == '/' && url.FPath.back() == '/');
        if (url.FProtocol == "http") FUZZ_CHECK(url.FFileName.find('?') == std::string::npos);
    }
    const std::string name = SafeFileNameFromUrl(url);
    FUZZ_CHECK(name.find_first_of("\\/:") == std::string::npos);
    FUZZ_CHECK(name != "." && name != "..");

    const std::string rebuilt = url.GetUrl();
    TUrl again(rebuilt);
    UrlWithPassword(UrlWithoutPassword(text), "secret");
    return 0;
}
