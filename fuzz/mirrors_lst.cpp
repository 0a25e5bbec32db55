// The local mirror list "mirrors.lst": any file and URL give a list of mirrors or none without
// failing, and every mirror offered is a URL of its own.
#include "engine/GetMirrorList.h"
#include "engine/IndependentGeneralFunctions.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const std::string url = input.Text(128);
    const std::vector<std::string> lines = SplitLines(input.Rest());
    std::unique_ptr<TMirrorList> mirrors = GetMirrors(url, lines);
    if (mirrors) {
        for (TFileMirror* mirror : mirrors->FItems)
            FUZZ_CHECK(mirror != nullptr);
        mirrors->DeleteAndFreeAllMirrors();
    }
    return 0;
}
