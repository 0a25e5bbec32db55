// The records' cache: any file is refused or decoded, and what decodes encodes to a cache that
// decodes the same.
#include "fuzz/FuzzSupport.h"
#include "shell/RecordCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<TRecordCache> cache =
        DecodeRecordCache(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!cache) return 0;
    const std::optional<TRecordCache> again = DecodeRecordCache(EncodeRecordCache(*cache));
    FUZZ_CHECK(again && again->size() == cache->size());
    for (const auto& [name, cached] : *cache) {
        const auto it = again->find(name);
        FUZZ_CHECK(it != again->end() && it->second.WriteTime == cached.WriteTime &&
                   it->second.Text == cached.Text);
    }
    return 0;
}
