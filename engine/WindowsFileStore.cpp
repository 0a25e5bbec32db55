// Real files behind TFileStore, through the runtime's file functions and file streams.
#include "engine/FileStore.h"

#include "runtime/FileStream.h"
#include "runtime/Files.h"
#include "runtime/WinApi.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace {

// Under Wine every file opened is a few round trips to its server; a few threads keep them
// overlapped. Below some files per thread, starting threads costs more than it saves.
constexpr size_t ReadThreads = 4;
constexpr size_t MinFilesPerThread = 64;

// A virus scanner, an indexer or a viewer may hold the file open for a moment, and the
// replace fails meanwhile: such a write is tried again for up to about a second.
constexpr int ReplaceAttempts = 10;
constexpr DWORD ReplaceRetryStepMs = 20;

bool PutInPlace(const std::string& Temporary, const std::string& Path) {
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExA(Temporary.c_str(), Path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (attempt == ReplaceAttempts ||
            (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
             error != ERROR_LOCK_VIOLATION))
            return false;
        Sleep(ReplaceRetryStepMs * static_cast<DWORD>(attempt));
    }
}

class TWindowsFileStore : public TFileStore {
  public:
    bool Exists(const std::string& Path) override { return FileExists(Path); }

    std::optional<std::string> Read(const std::string& Path) override {
        try {
            // Others may be writing the file (a download's parts): share it as they do.
            TFileStream stream(Path, fmOpenRead | fmShareDenyNone);
            std::string data(static_cast<size_t>(stream.Size()), '\0');
            stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
            return data;
        } catch (const EStreamError&) {
            return std::nullopt;
        }
    }

    void ReadEach(const std::vector<std::string>& Paths,
                  const std::function<void(size_t, std::optional<std::string>)>& Take) override {
        std::atomic<size_t> next{0};
        // Each thread takes the next path not yet taken; a file that cannot be read, or a
        // text that cannot be held, is nothing. Read keeps no state of its own.
        const auto work = [&]() noexcept {
            for (size_t i = next++; i < Paths.size(); i = next++) {
                std::optional<std::string> text;
                try {
                    text = Read(Paths[i]);
                } catch (const std::exception&) {
                    text.reset();
                }
                try {
                    Take(i, std::move(text));
                } catch (const std::exception&) {
                    // What Take could not keep stays unknown to it.
                }
            }
        };
        const size_t wanted = std::min(ReadThreads - 1, Paths.size() / MinFilesPerThread);
        // Reserved, so that adding a started thread never moves the list and never fails.
        std::vector<std::thread> helpers;
        helpers.reserve(wanted);
        try {
            while (helpers.size() < wanted)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer helpers: this thread reads what they do not.
        }
        work();
        for (std::thread& helper : helpers)
            helper.join();
    }

    bool Write(const std::string& Path, std::string_view Data) override {
        // Written beside the file and flushed, then put in its place in one step: a crash
        // never leaves the file cut short. A temporary file left by a crash is replaced by
        // the next write.
        const std::string temporary = Path + std::string(TemporaryFileSuffix);
        try {
            TFileStream stream(temporary, fmCreate | fmShareDenyWrite);
            stream.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
            if (!FlushFileBuffers(stream.Handle())) throw EWriteError("cannot flush " + temporary);
        } catch (const EStreamError&) {
            DeleteFile(temporary);
            return false;
        }
        if (PutInPlace(temporary, Path)) return true;
        DeleteFile(temporary);
        return false;
    }

    bool Remove(const std::string& Path) override { return DeleteFile(Path); }

    bool Rename(const std::string& OldPath, const std::string& NewPath) override {
        return RenameFile(OldPath, NewPath);
    }

    bool MakeFolder(const std::string& Folder) override { return ForceDirectories(Folder); }
    bool FolderExists(const std::string& Folder) override { return DirectoryExists(Folder); }

    std::vector<TFileEntry> FileEntries(const std::string& Folder) override {
        std::string pattern = Folder;
        if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
        std::vector<TFileEntry> entries;
        for (TFileSearch search(pattern + "*"); search.Found(); search.Next()) {
            const TSearchRec& found = search.Current();
            if (!found.IsDirectory()) entries.push_back({found.Name, found.Size, found.WriteTime});
        }
        return entries;
    }
};

} // namespace

std::unique_ptr<TFileStore> CreateWindowsFileStore() {
    return std::make_unique<TWindowsFileStore>();
}
