#include "shell/StoredRecords.h"

#include "engine/FileStore.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

#include <exception>
#include <system_error>
#include <utility>

std::vector<std::string> GetDatFileNames(const std::string& Folder) {
    std::vector<std::string> names;
    for (const std::string& name : Files().FileNames(Folder))
        if (SameText(ExtractFileExt(name), ".dat")) names.push_back(Folder + name);
    return names;
}

TStoredRecords ReadStoredRecords(const std::string& Folder) {
    std::vector<std::string> dat = GetDatFileNames(Folder);
    std::vector<std::optional<std::string>> texts = Files().ReadAll(dat);
    return {std::move(dat), std::move(texts), TPartListing(Folder)};
}

TRecordPrefetch::TRecordPrefetch(std::string Folder) : FFolder(std::move(Folder)) {
    try {
        FThread = std::thread([this]() noexcept {
            try {
                FRead = ReadStoredRecords(FFolder);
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
