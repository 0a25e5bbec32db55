#include "shell/PartListing.h"

#include "engine/PartFiles.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

#include <algorithm>

TPartListing::TPartListing(const std::string& Folder)
    : FFolder(IncludeTrailingBackslash(Folder)), FFolderKey(UpperCase(FFolder)) {
    TPartFileSystem* files = PartFiles();
    if (!files) return;
    for (std::string& name : files->Names(FFolder))
        FEntries.push_back({UpperCase(name), std::move(name)});
    std::sort(FEntries.begin(), FEntries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Key < b.Key; });
}

bool TPartListing::Lists(const std::string& Folder) const {
    return !FFolder.empty() && UpperCase(IncludeTrailingBackslash(Folder)) == FFolderKey;
}

std::optional<std::vector<std::string>>
TPartListing::NamesOf(const std::string& TempFileName) const {
    if (UpperCase(ExtractFilePath(TempFileName)) != FFolderKey) return std::nullopt;
    // The names that begin with the stem sort together, from the stem itself on.
    const std::string stem = UpperCase(ExtractFileName(TempFileName)) + ".";
    std::vector<std::string> names;
    for (auto entry =
             std::lower_bound(FEntries.begin(), FEntries.end(), stem,
                              [](const TEntry&e, const std::string&key) { return e.Key < key; });
         entry != FEntries.end() && entry->Key.starts_with(stem); ++entry)
        names.push_back(entry->Name);
    return names;
}

std::optional<int64_t> TPartListing::BytesOf(const std::string& TempFileName) const {
    const auto names = NamesOf(TempFileName);
    if (!names) return std::nullopt;
    TPartFileSystem* files = PartFiles();
    int64_t bytes = 0;
    for (const std::string& name : *names)
        if (files && UpperCase(name).find(".DAT") == std::string::npos)
            bytes += std::max<int64_t>(files->Size(FFolder + name), 0);
    return bytes;
}
