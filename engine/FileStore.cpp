/*
 * Gives the store interface its default bulk reads and name listing, built on the virtual methods,
 * implements the in-memory store, and picks the store of the process. The memory store keys every
 * file by its folded path, so paths that differ only in letter case reach one file, while the
 * entry keeps the name as written. Folders are a separate set that Write checks and MakeFolder
 * fills, and the lock set only stops Remove. A counter stamps each write with a time 10,000,000
 * units (a second in 100 ns units) after the one before.
 */
#include "engine/FileStore.h"

#include "runtime/Exception.h"
#include "runtime/Strings.h"

#include <utility>

namespace {

constexpr uint64_t SecondInFileTime = 10'000'000;

// Lower-cases the path and cuts trailing backslashes: "C:\Dir\" becomes "c:\dir".
std::string Folded(std::string path) {
    path = LowerCase(path);
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string FolderOf(const std::string& path) {
    // A path without a backslash gives an empty folder, which Write takes as nothing to check.
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::unique_ptr<TFileStore>& Installed() {
    static std::unique_ptr<TFileStore> store;
    return store;
}

} // namespace

std::vector<std::optional<std::string>> TFileStore::ReadAll(const std::vector<std::string>& Paths) {
    // Sized first so each index is filled in place, whatever order Take runs in.
    std::vector<std::optional<std::string>> texts(Paths.size());
    ReadEach(Paths, [&](size_t Index, std::optional<std::string> Text) {
        texts[Index] = std::move(Text);
    });
    return texts;
}

void TFileStore::ReadEach(const std::vector<std::string>& Paths,
                          const std::function<void(size_t, std::optional<std::string>)>& Take) {
    // The base reads the files in order on the calling thread.
    for (size_t i = 0; i < Paths.size(); ++i)
        Take(i, Read(Paths[i]));
}

std::vector<std::string> TFileStore::FileNames(const std::string& Folder) {
    std::vector<std::string> names;
    for (TFileEntry& entry : FileEntries(Folder))
        names.push_back(std::move(entry.Name));
    return names;
}

bool TMemoryFileStore::Exists(const std::string& Path) {
    return FFiles.count(Folded(Path)) != 0;
}

std::optional<std::string> TMemoryFileStore::Read(const std::string& Path) {
    const auto it = FFiles.find(Folded(Path));
    if (it == FFiles.end()) return std::nullopt;
    return it->second.Data;
}

bool TMemoryFileStore::Write(const std::string& Path, std::string_view Data) {
    // Like the file system, a file can only be made in a folder that exists.
    const std::string folder = Folded(FolderOf(Path));
    if (!folder.empty() && !FFolders.count(folder)) return false;
    const size_t slash = Path.rfind('\\');
    // Every write moves the clock, so two writes in a row never share a write time.
    FClock += SecondInFileTime;
    FFiles[Folded(Path)] = {slash == std::string::npos ? Path : Path.substr(slash + 1),
                            std::string(Data), FClock};
    return true;
}

bool TMemoryFileStore::Remove(const std::string& Path) {
    // A locked file stays, and Remove reports false just as it does for a missing one.
    if (FLocked.count(Folded(Path))) return false;
    return FFiles.erase(Folded(Path)) != 0;
}

void TMemoryFileStore::Lock(const std::string& Path) {
    FLocked.insert(Folded(Path));
}

bool TMemoryFileStore::Rename(const std::string& OldPath, const std::string& NewPath) {
    const auto it = FFiles.find(Folded(OldPath));
    if (it == FFiles.end() || Exists(NewPath)) return false;
    // The data is taken out before the erase, which invalidates the iterator.
    std::string data = std::move(it->second.Data);
    const uint64_t written = it->second.WriteTime;
    FFiles.erase(it);
    if (!Write(NewPath, data)) return false;
    // Renaming is no write.
    SetWriteTime(NewPath, written);
    return true;
}

bool TMemoryFileStore::MakeFolder(const std::string& Folder) {
    std::string folder = Folded(Folder);
    // Adds every ancestor: "c:\a\b" adds "c:\a\b", "c:\a" and "c:".
    while (!folder.empty()) {
        FFolders.insert(folder);
        folder = FolderOf(folder);
    }
    return true;
}

bool TMemoryFileStore::FolderExists(const std::string& Folder) {
    std::string folder = Folded(Folder);
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return FFolders.count(folder) != 0;
}

std::vector<TFileEntry> TMemoryFileStore::FileEntries(const std::string& Folder) {
    const std::string folder = Folded(Folder);
    std::vector<TFileEntry> entries;
    // Only files whose parent is exactly the folder count, so files in subfolders are left out.
    for (const auto& [path, file] : FFiles)
        if (FolderOf(path) == folder)
            entries.push_back({file.Name, static_cast<int64_t>(file.Data.size()), file.WriteTime});
    return entries;
}

void TMemoryFileStore::SetWriteTime(const std::string& Path, uint64_t WriteTime) {
    const auto it = FFiles.find(Folded(Path));
    if (it != FFiles.end()) it->second.WriteTime = WriteTime;
}

TFileStore* FileStore() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    static const std::unique_ptr<TFileStore> system = CreateWindowsFileStore();
    return system.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<TFileStore> SetFileStore(std::unique_ptr<TFileStore> Store) {
    return std::exchange(Installed(), std::move(Store));
}

TFileStore& Files() {
    TFileStore* store = FileStore();
    // Throws rather than returning null, so callers can use the store without checking it first.
    if (!store) throw Exception("no file store");
    return *store;
}
