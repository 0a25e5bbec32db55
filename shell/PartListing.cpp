#include "shell/PartListing.h"

#include "engine/PartFiles.h"
#include "engine/ResumePlan.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

#include <algorithm>

namespace {

struct TPartSpan {
    int64_t Start;
    int64_t End; // past the last byte
};

// A join appends the parts to the first part file and deletes them only at its end: until
// then, and after a join cut off, the first part holds bytes the next parts hold too. Each
// byte of the file counts once.
int64_t BytesCovered(std::vector<TPartSpan> Parts) {
    std::sort(Parts.begin(), Parts.end(),
              [](const TPartSpan& a, const TPartSpan& b) { return a.Start < b.Start; });
    int64_t bytes = 0;
    int64_t reached = 0;
    for (const TPartSpan& part : Parts) {
        if (part.End <= reached) continue;
        bytes += part.End - std::max(part.Start, reached);
        reached = part.End;
    }
    return bytes;
}

} // namespace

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
    if (!files) return 0;
    const std::string stem = ExtractFileName(TempFileName);
    int64_t bytes = 0;
    std::vector<TPartSpan> parts;
    for (const std::string& name : *names) {
        if (UpperCase(name).find(".DAT") != std::string::npos) continue;
        const int64_t size = std::max<int64_t>(files->Size(FFolder + name), 0);
        int64_t start = 0;
        if (PartStartOf(name, stem, start) && PartFitsInRange(start, size))
            parts.push_back({start, start + size});
        else
            bytes += size;
    }
    return bytes + BytesCovered(std::move(parts));
}
