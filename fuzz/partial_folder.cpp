// The names a partial-downloads folder lists, which the user may have put there: moving the
// folder takes only record files, the part files of those records and the records' cache, and
// the start-up clean-up deletes only part files whose record is gone. Every other name stays.
#include "engine/LocalDownloadInfo.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/Strings.h"
#include "shell/PartialFolderCleanUp.h"
#include "shell/PartialFolderMove.h"
#include "shell/RecordCache.h"

#include <algorithm>
#include <set>

namespace {

bool Digits(const std::string& Text) {
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<base>.<extension>" of a base the program gives; "" when the name is none of that form.
std::string ExtensionOf(const std::string& Name) {
    const size_t dot = Name.find('.');
    if (dot == std::string::npos || !IsBaseName(Name.substr(0, dot))) return "";
    return Name.substr(dot + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    std::vector<std::string> names;
    while (!input.Empty() && names.size() < 64)
        names.push_back(input.Text(40));
    std::set<std::string> records;
    // Bases with a record in any form the program writes or keeps aside.
    std::set<std::string> kept;
    for (const std::string& name : names) {
        if (SameText(ExtensionOf(name), "dat"))
            records.insert(UpperCase(name.substr(0, name.find('.'))));
        const size_t dot = name.find('.');
        if (dot != std::string::npos && IsRecordFileExtension(name.substr(dot + 1)))
            kept.insert(UpperCase(name.substr(0, dot)));
    }

    for (const std::string& name : PartialFilesToMove(names)) {
        FUZZ_CHECK(std::find(names.begin(), names.end(), name) != names.end());
        if (SameText(name, RecordCacheFileName)) continue;
        const std::string extension = ExtensionOf(name);
        const std::string base = UpperCase(name.substr(0, name.find('.')));
        FUZZ_CHECK(SameText(extension, "dat") || (Digits(extension) && records.count(base)));
    }
    for (const std::string& name : StalePartFiles(names, {})) {
        FUZZ_CHECK(Digits(ExtensionOf(name)));
        FUZZ_CHECK(kept.count(UpperCase(name.substr(0, name.find('.')))) == 0);
    }
    return 0;
}
