/*
 * Picks the part-file system of the process: the installed one, else on Windows one made on first
 * use and kept. SetPartFiles swaps it in and returns the previous one.
 */
#include "engine/PartFiles.h"

#include <utility>

namespace {

std::unique_ptr<TPartFileSystem>& Installed() {
    static std::unique_ptr<TPartFileSystem> files;
    return files;
}

} // namespace

TPartFileSystem* PartFiles() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    static const std::unique_ptr<TPartFileSystem> system = CreateWindowsPartFiles();
    return system.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<TPartFileSystem> SetPartFiles(std::unique_ptr<TPartFileSystem> Files) {
    return std::exchange(Installed(), std::move(Files));
}
