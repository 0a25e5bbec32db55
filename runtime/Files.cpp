/*
 * Answers questions about existence, size and the temp folder through Win32 attribute calls.
 * Delete, rename and folder removal each wrap one call and return whether it succeeded. Missing
 * folder chains are built recursively. TFileSearch wraps FindFirstFileA and FindNextFileA: the
 * constructor loads the first entry that is not "." or "..", Next advances to the next such entry,
 * and the destructor closes the search handle. found_ tells whether current_ holds an entry.
 */
#include "runtime/Files.h"

#include "runtime/FileNames.h"

namespace {

bool HasAttributes(const std::string& name, bool directory) {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    // A name that is missing or cannot be queried counts as absent for both files and folders.
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == directory;
}

} // namespace

bool FileExists(const std::string& fileName) {
    return HasAttributes(fileName, false);
}

bool DirectoryExists(const std::string& directory) {
    return HasAttributes(directory, true);
}

bool ForceDirectories(const std::string& directory) {
    const std::string dir = ExcludeTrailingBackslash(directory);
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    // Walk up first: CreateDirectoryA makes one level only. A drive ("C:\") or the root of
    // a share ends the walk because it exists.
    const std::string parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
    if (CreateDirectoryA(dir.c_str(), nullptr)) return true;
    // Another thread or process may have made it meanwhile.
    return GetLastError() == ERROR_ALREADY_EXISTS && DirectoryExists(dir);
}

bool DeleteFile(const std::string& fileName) {
    return DeleteFileA(fileName.c_str()) != 0;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
    return MoveFileA(oldName.c_str(), newName.c_str()) != 0;
}

bool RemoveDir(const std::string& directory) {
    return RemoveDirectoryA(directory.c_str()) != 0;
}

int64_t FileSize(const std::string& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Returns -1 when the attributes cannot be read; a folder name is not rejected here.
    if (!GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                data.nFileSizeLow);
}

std::string GetTempDirectory() {
    char buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    // Zero means failure, and a larger value is the buffer size the path would need; both give an
    // empty string.
    if (length == 0 || length > sizeof buffer) return {};
    return std::string(buffer, length);
}

TFileSearch::TFileSearch(const std::string& pattern) {
    WIN32_FIND_DATAA data;
    handle_ = FindFirstFileA(pattern.c_str(), &data);
    // When the first entry is "." or "..", the search goes on through SkipDots.
    found_ = handle_ != INVALID_HANDLE_VALUE && (Take(data) || SkipDots());
}

TFileSearch::~TFileSearch() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
}

bool TFileSearch::Next() {
    // Once the search has run out, found_ stays false and FindNextFileA is not called again.
    found_ = found_ && SkipDots();
    return found_;
}

bool TFileSearch::Take(const WIN32_FIND_DATAA& data) {
    current_.Name = data.cFileName;
    current_.Size =
        static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    current_.Attr = data.dwFileAttributes;
    // Keeps the raw FILETIME as one 64-bit count, without converting it to a TDateTime.
    current_.WriteTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime;
    return current_.Name != "." && current_.Name != "..";
}

bool TFileSearch::SkipDots() {
    WIN32_FIND_DATAA data;
    while (FindNextFileA(handle_, &data)) {
        if (Take(data)) return true;
    }
    return false;
}
