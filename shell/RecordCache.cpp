/*
 * Encodes the record cache as a signature followed by one entry per file: a name with a 4-byte
 * length, an 8-byte write time and a text with a 4-byte length, every number stored low byte
 * first. Decoding walks the same layout with TReader and rejects the whole cache on a short,
 * oversized, empty-named or repeated entry. CachedText then lets a decoded entry stand for a
 * listed file only when its write time and text size match the listing and that time lies at least
 * the write-time resolution before the cache file's own.
 */
#include "shell/RecordCache.h"

const char* const RecordCacheFileName = "records.cache";

namespace {

constexpr std::string_view Signature = "BDM record cache 1\n";
// Beyond any name a listing gives and any record the program writes.
constexpr uint64_t MaxNameLength = 1024;
constexpr uint64_t MaxTextLength = 16 * 1024 * 1024;
// The coarsest write-time resolution among the file systems (FAT's two seconds).
constexpr uint64_t WriteTimeResolution = 2 * 10'000'000ULL;

// Low byte first: 0x0102 in 2 bytes gives 0x02 then 0x01; bits above Bytes * 8 are dropped.
void PutNumber(std::string& Out, uint64_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        Out += static_cast<char>((Value >> (8 * i)) & 0xFF);
}

void PutText(std::string& Out, std::string_view Text) {
    PutNumber(Out, Text.size(), 4);
    Out += Text;
}

// Reads the cache front to back; every read fails past the end.
class TReader {
  public:
    explicit TReader(std::string_view Data) : FData(Data) {}

    bool AtEnd() const { return FData.empty(); }

    bool Number(uint64_t& Value, int Bytes) {
        // A short tail fails without consuming anything, which ends the decode as a failure.
        if (FData.size() < static_cast<size_t>(Bytes)) return false;
        Value = 0;
        for (int i = 0; i < Bytes; ++i)
            Value |= uint64_t(static_cast<unsigned char>(FData[i])) << (8 * i);
        FData.remove_prefix(Bytes);
        return true;
    }

    bool Text(std::string_view& Value, uint64_t MaxLength) {
        uint64_t length = 0;
        // The length is checked against both the limit and what remains before any bytes are
        // taken, so a corrupt length cannot reach past the data.
        if (!Number(length, 4) || length > MaxLength || length > FData.size()) return false;
        Value = FData.substr(0, length);
        FData.remove_prefix(length);
        return true;
    }

    bool Skip(std::string_view Expected) {
        if (!FData.starts_with(Expected)) return false;
        FData.remove_prefix(Expected.size());
        return true;
    }

  private:
    std::string_view FData;
};

} // namespace

std::string EncodeRecordCache(const TRecordCache& Cache) {
    std::string out(Signature);
    for (const auto& [name, cached] : Cache) {
        PutText(out, name);
        PutNumber(out, cached.WriteTime, 8);
        PutText(out, cached.Text);
    }
    return out;
}

std::optional<TRecordCache> DecodeRecordCache(std::string_view Data) {
    TReader reader(Data);
    if (!reader.Skip(Signature)) return std::nullopt;
    TRecordCache cache;
    while (!reader.AtEnd()) {
        std::string_view name;
        std::string_view text;
        uint64_t written = 0;
        // An entry with an empty name fails the whole decode, as does any read that runs short.
        if (!reader.Text(name, MaxNameLength) || name.empty() || !reader.Number(written, 8) ||
            !reader.Text(text, MaxTextLength))
            return std::nullopt;
        // A repeated name fails the whole cache rather than keeping either entry.
        if (!cache.emplace(std::string(name), TCachedText{written, std::string(text)}).second)
            return std::nullopt;
    }
    return cache;
}

const std::string* CachedText(const TRecordCache& Cache, const TFileEntry& File,
                              uint64_t CacheWriteTime) {
    const auto it = Cache.find(File.Name);
    if (it == Cache.end()) return nullptr;
    const TCachedText& cached = it->second;
    // The text is the file's whole contents, so its length must equal the listed size.
    const bool same = cached.WriteTime == File.WriteTime &&
                      cached.Text.size() == static_cast<uint64_t>(File.Size);
    // Times count 100 ns units, so the resolution is 2 s: a file written at 100 s with a cache
    // written at 101 s is not settled. The first test keeps the unsigned subtraction from
    // wrapping.
    const bool settled =
        File.WriteTime < CacheWriteTime && CacheWriteTime - File.WriteTime >= WriteTimeResolution;
    return same && settled ? &cached.Text : nullptr;
}
