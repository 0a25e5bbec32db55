// Entry names of a downloaded zip archive: whatever name the archive holds, the place it is
// written to lies inside the extraction folder as Windows reads the path (no step that
// climbs, no drive, root or stream, no device), and that place read as a name again gives
// itself. The setup finder only ever answers a name of the archive.
#include "fuzz/FuzzSupport.h"
#include "runtime/FileNames.h"
#include "shell/DownloadCompleteRules.h"

#include <algorithm>

namespace {

// The steps of a relative path as Windows opens it: blanks and dots at the end of a step go.
std::vector<std::string> WindowsSteps(std::string_view path) {
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        std::string step(path.substr(start, end - start));
        while (!step.empty() && (step.back() == '.' || step.back() == ' '))
            step.pop_back();
        steps.push_back(step);
        start = end + 1;
    }
    return steps;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const std::string folder = input.Bool() ? "C:\\Unpacked" : "C:\\Temp\\BrioSetup0000ABCD\\";
    // The archive's names as the zip library hands them over: C strings.
    std::vector<std::string> names;
    while (!input.Empty() && names.size() < 16) {
        std::string name = input.Text();
        name.erase(std::min(name.find('\0'), name.size()));
        names.push_back(name);
    }

    const std::string prefix = IncludeTrailingBackslash(folder);
    for (const std::string& name : names) {
        const std::optional<std::string> target = EntryTargetPath(folder, name);
        if (!target) continue;
        FUZZ_CHECK(target->compare(0, prefix.size(), prefix) == 0);
        std::string_view relative = std::string_view(*target).substr(prefix.size());
        FUZZ_CHECK(relative.find_first_of(":/") == std::string_view::npos);
        // A folder entry keeps one closing "\"; its steps are checked without it.
        if (!relative.empty() && relative.back() == '\\') relative.remove_suffix(1);
        for (const std::string& step : WindowsSteps(relative)) {
            FUZZ_CHECK(!step.empty());
            FUZZ_CHECK(!IsWindowsDevice(step));
        }
        FUZZ_CHECK(EntryTargetPath(folder, std::string(target->substr(prefix.size()))) == target);
    }

    const std::string setup = FindSetupEntry(names);
    FUZZ_CHECK(setup.empty() || std::find(names.begin(), names.end(), setup) != names.end());
    return 0;
}
