// Real files behind TFileStore, through the runtime's file functions and file streams.
#include "engine/FileStore.h"

#include "runtime/FileStream.h"
#include "runtime/Files.h"

namespace {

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

    bool Write(const std::string& Path, std::string_view Data) override {
        try {
            TFileStream stream(Path, fmCreate | fmShareDenyWrite);
            stream.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
            return true;
        } catch (const EStreamError&) {
            return false;
        }
    }

    bool Remove(const std::string& Path) override { return DeleteFile(Path); }

    bool MakeFolder(const std::string& Folder) override { return ForceDirectories(Folder); }

    std::vector<std::string> FileNames(const std::string& Folder) override {
        std::string pattern = Folder;
        if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
        std::vector<std::string> names;
        for (TFileSearch search(pattern + "*"); search.Found(); search.Next())
            if (!search.Current().IsDirectory()) names.push_back(search.Current().Name);
        return names;
    }
};

} // namespace

std::unique_ptr<TFileStore> CreateWindowsFileStore() {
    return std::make_unique<TWindowsFileStore>();
}
