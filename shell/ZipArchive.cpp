/*
 * Reads zip archives through libzip over an 8-bit Win32 file source: it lists entry names, finds
 * the setup entry, extracts every entry under a folder, and extracts into a new temporary folder
 * and then runs one entry. OpenZip is the only way an archive is opened. ExtractAllFromZipFile
 * resolves each name with EntryTargetPath, makes the folders, and hands each file entry to
 * WriteEntry. WriteEntry creates the file with CREATE_NEW, so a file that is already there comes
 * back as Existing and is listed as kept. ExtractAllAndRun chains MakeFreshTempFolder, the
 * extraction and OpenOrRunFile, and the hourglass cursor covers each extraction.
 */
#include "shell/ZipArchive.h"

#include "gui/Screen.h"
#include "runtime/Files.h"
#include "runtime/Handle.h"
#include "runtime/WinApi.h"
#include "shell/DownloadCompleteRules.h"

#include <zip.h>

#include <memory>
#include <random>

namespace {

// Deleter of TZip: zip_discard closes the read-only archive without writing anything back.
struct TZipCloser {
    void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
    void operator()(zip_file_t* File) const { zip_fclose(File); }
};

// Opened through the 8-bit file functions, as every path of the program is.
TZip OpenZip(const std::string& FileName) {
    // The error holder is only filled and freed; callers learn of a failure from the null archive
    // alone.
    zip_error_t error;
    zip_error_init(&error);
    // Offset 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_win32a_create(FileName.c_str(), 0, -1, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    // A source that failed to open as an archive is still the caller's, so it is freed here; on
    // success the archive owns it.
    if (source && !archive) zip_source_free(source);
    zip_error_fini(&error);
    return TZip(archive);
}

// Existing marks an entry whose target file is already present; the caller lists it as kept, not
// as failed.
enum class TWritten { Written, Failed, Existing };

TWritten WriteEntry(zip_t* Archive, zip_uint64_t Index, const std::string& Target) {
    std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip_fopen_index(Archive, Index, 0));
    if (!entry) return TWritten::Failed;
    // written outlives the inner block, and the block's end closes the handle, so a partial file
    // is closed before it is deleted below.
    bool written = true;
    {
        // Made new, so a file of the user's is never overwritten.
        THandle file(CreateFileA(Target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        // ERROR_FILE_EXISTS and ERROR_ALREADY_EXISTS both mean the user's file stays; any other
        // error is a failure.
        if (!file)
            return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS
                       ? TWritten::Existing
                       : TWritten::Failed;
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof(buffer));
            // zip_fread gives 0 at the entry's end and a negative value on a read error, so only a
            // clean end counts as written.
            if (read <= 0) {
                written = read == 0;
                break;
            }
            DWORD done = 0;
            // A short write fails the entry just as an error does.
            if (!WriteFile(file.Get(), buffer, static_cast<DWORD>(read), &done, nullptr) ||
                done != static_cast<DWORD>(read)) {
                written = false;
                break;
            }
        }
    }
    // A half-written file is worse than none.
    if (!written) DeleteFile(Target);
    return written ? TWritten::Written : TWritten::Failed;
}

} // namespace

// Names are the raw stored bytes, with no encoding conversion; an entry whose name cannot be read
// is skipped, so the list can be shorter than the entry count.
std::optional<std::vector<std::string>> ZipEntryNames(const std::string& FileName) {
    TZip archive = OpenZip(FileName);
    if (!archive) return std::nullopt;
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name =
                zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            names.emplace_back(name);
    return names;
}

std::string FindSetupFileInZip(const std::string& FileName) {
    // An empty name returns "" before any open, so it is never reported as NotAZipFile.
    if (FileName.empty()) return "";
    const std::optional<std::vector<std::string>> names = ZipEntryNames(FileName);
    return names ? FindSetupEntry(*names) : NotAZipFile;
}

TExtraction ExtractAllFromZipFile(const std::string& FileName, const std::string& TargetDir) {
    // The hourglass while the entries are written, the arrow again however it ends.
    struct THourglass {
        THourglass() { Screen.SetCursor(crHourGlass); }
        ~THourglass() { Screen.SetCursor(crDefault); }
    } hourglass;
    TExtraction result;
    // When the folder or the archive cannot be opened, Opened stays false and no entry is listed.
    if (!ForceDirectories(TargetDir)) return result;
    TZip archive = OpenZip(FileName);
    if (!archive) return result;
    result.Opened = true;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* stored = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        // A nameless entry is listed as "#" and its 1-based position, e.g. "#3" for the third, and
        // always fails because it gets no target.
        const std::string name = stored ? stored : "#" + std::to_string(i + 1);
        const std::optional<std::string> target =
            stored ? EntryTargetPath(TargetDir, name) : std::nullopt;
        if (!target) {
            result.Failed.push_back(name);
            continue;
        }
        // A target ending in a backslash is a folder entry: only the folder is made.
        if (target->back() == '\\') {
            if (!ForceDirectories(*target)) result.Failed.push_back(name);
            continue;
        }
        // The parent folder is the text before the last backslash, e.g. "C:\T\a\b.txt" gives
        // "C:\T\a".
        const size_t slash = target->find_last_of('\\');
        const TWritten written = ForceDirectories(target->substr(0, slash))
                                     ? WriteEntry(archive.get(), index, *target)
                                     : TWritten::Failed;
        // Written entries appear in neither list.
        if (written == TWritten::Failed) result.Failed.push_back(name);
        if (written == TWritten::Existing) result.Kept.push_back(name);
    }
    return result;
}

std::string MakeFreshTempFolder() {
    const std::string temp = GetTempDirectory();
    // Seeded from random_device so separate runs try different names.
    std::random_device seed;
    std::mt19937 random(seed());
    // CreateDirectory fails on a name that exists, so the folder is ours alone.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        // Eight hex digits, e.g. "BrioSetup0A1B2C3D"; up to 100 names are tried, stopping early on
        // any error other than a taken name.
        snprintf(name, sizeof(name), "BrioSetup%08X", static_cast<unsigned>(random()));
        const std::string folder = temp + name;
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return "";
}

bool ExtractAllAndRun(const std::string& FileName, const std::string& Entry, TExtraction& Result) {
    const std::string folder = MakeFreshTempFolder();
    // Reset first so a caller never sees earlier lists when no folder could be made.
    Result = {};
    if (folder.empty()) return false;
    Result = ExtractAllFromZipFile(FileName, folder);
    const std::optional<std::string> target = EntryTargetPath(folder, Entry);
    // The entry is resolved like any extracted name; if it was not written, false is returned
    // while Result still says why.
    if (!target || !FileExists(*target)) return false;
    OpenOrRunFile(*target);
    return true;
}
