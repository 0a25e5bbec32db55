/*
 * Keeps a registry hive in memory and picks the registry backend of the process. Key paths are
 * normalised before every lookup, so "\Software\A" and "software\a\" name one entry of FKeys, and
 * each key maps lower-cased value names to values. CreateKey and WriteValue also add every
 * ancestor key, and DeleteKey removes a key together with its whole subtree. RegistryBackend
 * returns the backend installed last through SetRegistryBackend, else the Windows one.
 */
#include "engine/RegistryBackend.h"

#include "runtime/Strings.h"

#include <utility>

// Stores the lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
TRegValue TRegValue::DWord(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return {TRegDataType::DWord, bytes};
}

std::optional<uint32_t> TRegValue::AsDWord() const {
    if (Type != TRegDataType::DWord || Data.size() != 4) return std::nullopt;
    uint32_t value = 0;
    // Reads from the last byte down, undoing DWord's order: the bytes 04 03 02 01 give 0x01020304.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(Data[i]);
    return value;
}

namespace {

// Registry paths ignore case and stray backslashes at either end or doubled inside.
std::string NormalKey(const std::string& key) {
    std::string result;
    for (const char c : LowerCase(key)) {
        if (c == '\\' && (result.empty() || result.back() == '\\')) continue;
        result += c;
    }
    if (!result.empty() && result.back() == '\\') result.pop_back();
    return result;
}

// True only for a strict descendant: "a\b" is below "a", but "ab" and "a" itself are not, since
// the character after the prefix must be a backslash.
bool IsBelow(const std::string& key, const std::string& parent) {
    return key.size() > parent.size() && key.compare(0, parent.size(), parent) == 0 &&
           key[parent.size()] == '\\';
}

} // namespace

bool TMemoryRegistry::KeyExists(const std::string& key) {
    return FKeys.count(NormalKey(key)) != 0;
}

std::optional<TRegValue> TMemoryRegistry::ReadValue(const std::string& key,
                                                    const std::string& name) {
    const auto k = FKeys.find(NormalKey(key));
    if (k == FKeys.end()) return std::nullopt;
    const auto v = k->second.find(LowerCase(name));
    if (v == k->second.end()) return std::nullopt;
    return v->second;
}

bool TMemoryRegistry::WriteValue(const std::string& key, const std::string& name,
                                 const TRegValue& value) {
    CreateKey(key);
    // Value names are lower-cased too, so "Size" and "size" are one value; writing replaces any
    // earlier value, and the result is always true.
    FKeys[NormalKey(key)][LowerCase(name)] = value;
    return true;
}

bool TMemoryRegistry::CreateKey(const std::string& key) {
    const std::string path = NormalKey(key);
    // Adds each ancestor first, so "software\a\b" creates "software", then "software\a", then
    // itself; operator[] leaves keys that already exist untouched.
    for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        FKeys[path.substr(0, at)];
    FKeys[path];
    return true;
}

bool TMemoryRegistry::DeleteKey(const std::string& key) {
    const std::string path = NormalKey(key);
    if (!FKeys.count(path)) return false;
    // Erasing from the map returns the next iterator, so one pass removes the key and its subtree;
    // the result is false only when the key itself is missing.
    for (auto it = FKeys.begin(); it != FKeys.end();)
        it = it->first == path || IsBelow(it->first, path) ? FKeys.erase(it) : std::next(it);
    return true;
}

bool TMemoryRegistry::DeleteValue(const std::string& key, const std::string& name) {
    const auto k = FKeys.find(NormalKey(key));
    // False when either the key or the value name is missing.
    return k != FKeys.end() && k->second.erase(LowerCase(name)) != 0;
}

namespace {

std::unique_ptr<TRegistryBackend>& Installed() {
    // Kept in a function-local static, so it is built on first use whatever order globals start
    // in.
    static std::unique_ptr<TRegistryBackend> backend;
    return backend;
}

} // namespace

TRegistryBackend* RegistryBackend() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    // Made on the first call that finds nothing installed, and kept for the rest of the process; a
    // backend installed later takes precedence over it.
    static const std::unique_ptr<TRegistryBackend> system = CreateWindowsRegistryBackend();
    return system.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<TRegistryBackend> SetRegistryBackend(std::unique_ptr<TRegistryBackend> backend) {
    // The previous backend goes to the caller, who then owns it; pointers got earlier from
    // RegistryBackend stay valid only while the caller keeps it.
    return std::exchange(Installed(), std::move(backend));
}
