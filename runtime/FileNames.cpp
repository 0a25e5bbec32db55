/*
 * Splits Windows file names by text search alone. Folder parts end at the last backslash or colon.
 * Extensions are searched for among dots, backslashes and colons together, so a dot inside a
 * folder name is never taken as the extension.
 */
#include "runtime/FileNames.h"

namespace {

constexpr std::string_view PathDelimiters = "\\:";
constexpr std::string_view ExtensionDelimiters = ".\\:";

bool EndsWithBackslash(std::string_view path) {
    return !path.empty() && path.back() == '\\';
}

} // namespace

std::string ExtractFilePath(std::string_view fileName) {
    const size_t i = fileName.find_last_of(PathDelimiters);
    return i == std::string_view::npos ? std::string() : std::string(fileName.substr(0, i + 1));
}

std::string ExtractFileDir(std::string_view fileName) {
    size_t i = fileName.find_last_of(PathDelimiters);
    if (i == std::string_view::npos) return {};
    // "C:\" and "\\" keep the backslash that makes them a root.
    if (i > 0 && fileName[i] == '\\' &&
        PathDelimiters.find(fileName[i - 1]) == std::string_view::npos)
        return std::string(fileName.substr(0, i));
    // Reached for a colon, or for a backslash right after a delimiter: "C:\a" gives "C:\", "C:a"
    // gives "C:" and "\\srv" gives "\\".
    return std::string(fileName.substr(0, i + 1));
}

std::string ExtractFileName(std::string_view fileName) {
    const size_t i = fileName.find_last_of(PathDelimiters);
    return std::string(i == std::string_view::npos ? fileName : fileName.substr(i + 1));
}

std::string ExtractFileExt(std::string_view fileName) {
    const size_t i = fileName.find_last_of(ExtensionDelimiters);
    // For "C:\dir.d\file" the last delimiter is the backslash, not the dot, so the result is
    // empty.
    if (i == std::string_view::npos || fileName[i] != '.') return {};
    return std::string(fileName.substr(i));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
    const size_t i = fileName.find_last_of(ExtensionDelimiters);
    // "a.b\c" keeps all five characters, and ChangeFileExt(name, ".x") gives "a.b\c.x".
    const size_t keep = i == std::string_view::npos || fileName[i] != '.' ? fileName.size() : i;
    return std::string(fileName.substr(0, keep)) + std::string(extension);
}

std::string IncludeTrailingBackslash(std::string_view path) {
    std::string out(path);
    if (!EndsWithBackslash(path)) out += '\\';
    return out;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
    if (EndsWithBackslash(path)) path.remove_suffix(1);
    return std::string(path);
}
