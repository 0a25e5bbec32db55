#include "shell/StoredRecords.h"

#include "engine/FileStore.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/RecordCache.h"

#include <exception>
#include <functional>
#include <system_error>
#include <utility>

namespace {

// The record files of a folder as its listing gives them, and when its cache was written.
struct TRecordFiles {
    std::vector<TFileEntry> Records;
    std::optional<uint64_t> CacheWritten;
};

TRecordFiles ListRecordFiles(const std::string& Folder) {
    TRecordFiles files;
    for (TFileEntry& entry : Files().FileEntries(Folder)) {
        if (SameText(ExtractFileExt(entry.Name), ".dat"))
            files.Records.push_back(std::move(entry));
        else if (SameText(entry.Name, RecordCacheFileName))
            files.CacheWritten = entry.WriteTime;
    }
    return files;
}

// The folder's cache, or an empty one when it is missing or not a cache.
TRecordCache ReadRecordCache(const std::string& Folder, const TRecordFiles& Listed) {
    if (!Listed.CacheWritten) return {};
    const std::optional<std::string> data = Files().Read(Folder + RecordCacheFileName);
    std::optional<TRecordCache> cache = data ? DecodeRecordCache(*data) : std::nullopt;
    return cache ? std::move(*cache) : TRecordCache();
}

// Hands each record's text to Take: the cached one while it holds, else its file's, read on
// a few threads at once; then brings the cache up to date. Writing it may fail: that costs
// only the next start's time.
void ReadRecordTexts(const std::string& Folder, const TRecordFiles& Listed,
                     const std::function<void(size_t, std::optional<std::string>)>& Take) {
    const TRecordCache cache = ReadRecordCache(Folder, Listed);
    TRecordCache kept;
    std::vector<size_t> changed;
    std::vector<std::string> paths;
    for (size_t i = 0; i < Listed.Records.size(); ++i) {
        const TFileEntry& file = Listed.Records[i];
        if (const std::string* text = CachedText(cache, file, Listed.CacheWritten.value_or(0))) {
            Take(i, *text);
            kept.emplace(file.Name, TCachedText{file.WriteTime, *text});
        } else {
            changed.push_back(i);
            paths.push_back(Folder + file.Name);
        }
    }
    std::vector<std::optional<std::string>> read(paths.size());
    Files().ReadEach(paths, [&](size_t Index, std::optional<std::string> Text) {
        read[Index] = Text;
        Take(changed[Index], std::move(Text));
    });
    bool renewed = false;
    for (size_t k = 0; k < changed.size(); ++k)
        if (read[k]) {
            const TFileEntry& file = Listed.Records[changed[k]];
            kept.emplace(file.Name, TCachedText{file.WriteTime, std::move(*read[k])});
            renewed = true;
        }
    if (renewed || kept.size() != cache.size())
        Files().Write(Folder + RecordCacheFileName, EncodeRecordCache(kept));
}

} // namespace

TStoredRecords ReadStoredRecords(const std::string& Folder, bool CheckTargets) {
    TStoredRecords stored{{}, TPartListing()};
    const TRecordFiles listed = ListRecordFiles(Folder);
    for (const TFileEntry& entry : listed.Records)
        stored.Records.push_back({Folder + entry.Name, std::nullopt, std::nullopt, std::nullopt});
    // Listed meanwhile: reading waits on the file system far more than listing does. A
    // listing that fails fails the whole read, as it would without the thread.
    std::exception_ptr listFailure;
    const auto list = [&]() noexcept {
        try {
            stored.Parts = TPartListing(Folder);
        } catch (...) {
            listFailure = std::current_exception();
        }
    };
    std::optional<std::thread> lister;
    try {
        lister.emplace(list);
    } catch (const std::system_error&) {
        list();
    }
    // Each record's values are read, and its target looked for, on the thread that read it:
    // the reading threads mostly wait, and the load is left only what needs the program.
    ReadRecordTexts(Folder, listed, [&](size_t Index, std::optional<std::string> Text) {
        TStoredRecord& record = stored.Records[Index];
        record.Text = std::move(Text);
        if (!record.Text || !IsRecordText(*record.Text)) return;
        record.Fields = ReadDatFields(*record.Text);
        // Record files hold the English status.
        if (CheckTargets && record.Fields->Status == "Done")
            record.TargetFound = Files().Exists(record.Fields->LocalFileName);
    });
    if (lister) lister->join();
    if (listFailure) std::rethrow_exception(listFailure);
    return stored;
}

TRecordPrefetch::TRecordPrefetch(std::string Folder, bool CheckTargets)
    : FFolder(std::move(Folder)), FCheckTargets(CheckTargets) {
    try {
        FThread = std::thread([this]() noexcept {
            try {
                FRead = ReadStoredRecords(FFolder, FCheckTargets);
            } catch (const std::exception&) {
                // The load reads the folder itself.
                FRead.reset();
            }
        });
    } catch (const std::system_error&) {
        // No thread: the load reads the folder itself.
    }
}

TRecordPrefetch::~TRecordPrefetch() {
    Join();
}

void TRecordPrefetch::Join() {
    if (FThread.joinable()) FThread.join();
}

std::optional<TStoredRecords> TRecordPrefetch::Take(const std::string& Folder) {
    Join();
    if (!SameText(Folder, FFolder)) return std::nullopt;
    return std::exchange(FRead, std::nullopt);
}
