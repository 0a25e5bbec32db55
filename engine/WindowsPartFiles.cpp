// Real part files behind TPartFileSystem: lengths from the directory entry, so a part being
// written by its downloader is never opened again only to be measured.
#include "engine/FileStore.h"
#include "engine/PartFiles.h"
#include "runtime/FileStream.h"
#include "runtime/Files.h"

namespace {

class TWindowsPartFiles : public TPartFileSystem {
  public:
    int64_t Size(const std::string& Path) override { return FileSize(Path); }

    std::vector<std::string> Names(const std::string& Folder) override {
        return Files().FileNames(Folder);
    }

    bool CreateEmpty(const std::string& Path) override {
        if (FileExists(Path)) return false;
        try {
            TFileStream stream(Path, fmCreate | fmShareDenyWrite);
            return true;
        } catch (const EStreamError&) {
            return false;
        }
    }

    bool Remove(const std::string& Path) override { return DeleteFile(Path); }

    bool SetSize(const std::string& Path, int64_t Size) override {
        try {
            // The part's own downloader may still hold it open for writing.
            TFileStream stream(Path, fmOpenWrite | fmShareDenyNone);
            stream.SetSize(Size);
            return true;
        } catch (const EStreamError&) {
            return false;
        }
    }
};

} // namespace

std::unique_ptr<TPartFileSystem> CreateWindowsPartFiles() {
    return std::make_unique<TWindowsPartFiles>();
}
