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

TStoredRecords ReadStoredRecords(const std::string& Folder, bool CheckTargets) {
    TStoredRecords stored{{}, TPartListing()};
    const std::vector<std::string> dat = GetDatFileNames(Folder);
    for (const std::string& path : dat)
        stored.Records.push_back({path, std::nullopt, std::nullopt, std::nullopt});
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
    Files().ReadEach(dat, [&](size_t Index, std::optional<std::string> Text) {
        TStoredRecord& record = stored.Records[Index];
        record.Text = std::move(Text);
        if (!record.Text || record.Text->find('\0') != std::string::npos) return;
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
