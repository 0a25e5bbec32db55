#pragma once
// What the record files of the partial-downloads folder held when they were last read, kept
// beside them in one file: with thousands of records, opening each file is most of a start,
// and one read replaces the opening of every file that has not changed since. A record's file
// stays what it is; its cached text stands for it only while the listing shows the file as it
// was when read. Portable.
#include "engine/FileStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The cache's name in the folder.
extern const char* const RecordCacheFileName;

struct TCachedText {
    uint64_t WriteTime = 0; // the file's when it was read
    std::string Text;
};
// By file name as the listing gave it.
using TRecordCache = std::unordered_map<std::string, TCachedText>;

std::string EncodeRecordCache(const TRecordCache& Cache);
// Nothing for anything but a whole cache.
std::optional<TRecordCache> DecodeRecordCache(std::string_view Data);

// The text cached for the listed file when the file cannot have changed since it was read:
// the same size and write time, and that time clearly before the cache's own (a later write
// within the file system's resolution would leave the time as it was).
const std::string* CachedText(const TRecordCache& Cache, const TFileEntry& File,
                              uint64_t CacheWriteTime);
