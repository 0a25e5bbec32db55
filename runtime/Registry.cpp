/*
 * Wraps the registry API behind one open key. Each key text is split into a base handle and a
 * subkey: the root key for a leading backslash, otherwise the open key. Open resolves against the
 * old key before ChangeKey closes it and takes ownership of the new handle and path. Value
 * operations act on currentKey_. Typed reads go through QueryData, which asks for size and type
 * first and then fetches the bytes. Typed writes all end in PutData, which throws on failure.
 */
#include "runtime/Registry.h"

#include <cstring>

namespace {

// Only a leading backslash anchors a key at the root. An empty key counts as relative.
bool IsRelative(const std::string& key) {
    return key.empty() || key.front() != '\\';
}

// "\Software\X\" and "Software\X" name the same key: the leading backslash only says
// where to start, and a trailing one ends an empty section name.
std::string SubKey(const std::string& key) {
    // For example, "\Software\X\" gives first 1, and last stops before the final backslash, so the
    // result is "Software\X". A lone "\" gives "".
    const size_t first = IsRelative(key) ? 0 : 1;
    size_t last = key.size();
    while (last > first && key[last - 1] == '\\')
        --last;
    return key.substr(first, last - first);
}

// Typed reads throw this when the stored type or byte size does not match the read.
[[noreturn]] void ReadError(const std::string& name) {
    throw ERegistryException("Invalid data type for '" + name + "'");
}

// Registry types outside these four map to rdUnknown, which ReadBinaryData still accepts.
TRegistry::TRegDataType DataTypeOf(DWORD type) {
    using T = TRegistry::TRegDataType;
    switch (type) {
    case REG_SZ:
        return T::rdString;
    case REG_EXPAND_SZ:
        return T::rdExpandString;
    case REG_DWORD:
        return T::rdInteger;
    case REG_BINARY:
        return T::rdBinary;
    default:
        return T::rdUnknown;
    }
}

// The whole data of a value; a value that grows between the two queries is read again.
std::string QueryData(HKEY key, const std::string& name, DWORD& type) {
    // The first query passes no buffer, so it returns only type and size. A missing value fails
    // here and ends in the throw below.
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    std::string data;
    // On ERROR_MORE_DATA the call has put the new, larger size in size, so the next pass allocates
    // that much and asks again.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        data.assign(size, '\0');
        result = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(data.data()), &size);
        if (result == ERROR_SUCCESS) {
            // The second query may report fewer bytes than were allocated.
            data.resize(size);
            return data;
        }
    }
    throw ERegistryException("Failed to get data for '" + name + "'");
}

// Most values fit this: read in one query.
constexpr DWORD SmallValueBytes = 512;

// Value and key names are at most 16383 characters long.
constexpr DWORD MaxNameLength = 16384;

// RegDeleteKeyA removes only a key without subkeys, so children are deleted depth first. Only the
// final delete decides the result: a child that cannot be deleted makes the parent's delete fail
// and return false. If the key cannot be opened for enumeration, its delete is still attempted.
bool DeleteTree(HKEY base, const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(base, subKey.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) == ERROR_SUCCESS) {
        // Collect first: deleting while enumerating would shift the indexes.
        std::vector<std::string> children;
        // One buffer of the largest name plus its terminator is reused for every child.
        std::string name(MaxNameLength, '\0');
        for (DWORD index = 0;; ++index) {
            // length is in and out: the call overwrites it with the name's length, so it is reset
            // on each pass.
            DWORD length = MaxNameLength;
            if (RegEnumKeyExA(key, index, name.data(), &length, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS)
                break;
            children.push_back(name.substr(0, length));
        }
        // Closing before recursing keeps only one enumeration handle open per level.
        RegCloseKey(key);
        for (const std::string& child : children)
            DeleteTree(base, subKey + "\\" + child);
    }
    return RegDeleteKeyA(base, subKey.c_str()) == ERROR_SUCCESS;
}

} // namespace

// access_ applies only to OpenKey; OpenKeyReadOnly always asks for KEY_READ.
TRegistry::TRegistry(REGSAM access) : access_(access) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY rootKey) {
    // The open key and its path belong to the old root.
    CloseKey();
    rootKey_ = rootKey;
}

HKEY TRegistry::BaseKey(bool relative) const {
    // Absolute keys resolve against the root, and so do relative keys when no key is open.
    return relative && currentKey_ ? currentKey_ : rootKey_;
}

void TRegistry::ChangeKey(HKEY key, const std::string& path) {
    CloseKey();
    currentKey_ = key;
    currentPath_ = path;
}

bool TRegistry::Open(const std::string& key, bool canCreate, REGSAM access) {
    const bool relative = IsRelative(key);
    const std::string subKey = SubKey(key);
    HKEY opened = nullptr;
    // BaseKey reads currentKey_ here, before ChangeKey closes it. Closing first would leave a
    // relative open without its parent.
    const LONG result =
        canCreate ? RegCreateKeyExA(BaseKey(relative), subKey.c_str(), 0, nullptr,
                                    REG_OPTION_NON_VOLATILE, access, nullptr, &opened, nullptr)
                  : RegOpenKeyExA(BaseKey(relative), subKey.c_str(), 0, access, &opened);
    // On failure the previously open key stays open and unchanged.
    if (result != ERROR_SUCCESS) return false;
    // Example: with "Software\X" open, the relative key "Y" records the path "Software\X\Y". An
    // absolute key records its subkey alone.
    const bool below = relative && currentKey_ && !currentPath_.empty();
    ChangeKey(opened, below ? currentPath_ + "\\" + subKey : subKey);
    return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    return Open(key, canCreate, access_);
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    return Open(key, false, KEY_READ);
}

void TRegistry::CloseKey() {
    // With no key open this only clears the path.
    if (currentKey_) RegCloseKey(currentKey_);
    currentKey_ = nullptr;
    currentPath_.clear();
}

bool TRegistry::KeyExists(const std::string& key) {
    HKEY opened = nullptr;
    // This opens and closes a handle of its own, so the open key does not change.
    if (RegOpenKeyExA(BaseKey(IsRelative(key)), SubKey(key).c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
    const std::string subKey = SubKey(key);
    // An empty name would make the walk below empty the whole base key.
    if (subKey.empty()) return false;
    return DeleteTree(BaseKey(IsRelative(key)), subKey);
}

bool TRegistry::ValueExists(const std::string& name) const {
    // GetDataSize returns -1 only for a missing value, so a zero-byte value still exists.
    return GetDataSize(name) >= 0;
}

bool TRegistry::DeleteValue(const std::string& name) {
    return RegDeleteValueA(currentKey_, name.c_str()) == ERROR_SUCCESS;
}

TRegistry::TRegDataType TRegistry::GetDataType(const std::string& name) const {
    // Null data and size pointers make the query fetch only the type.
    DWORD type = REG_NONE;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, nullptr) !=
        ERROR_SUCCESS)
        return TRegDataType::rdUnknown;
    return DataTypeOf(type);
}

int64_t TRegistry::GetDataSize(const std::string& name) const {
    DWORD size = 0;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return -1;
    return size;
}

bool TRegistry::ReadData(const std::string& name, DWORD& type, std::string& data) const {
    char small[SmallValueBytes];
    // Values up to SmallValueBytes fit this stack buffer and are read in this one query.
    DWORD size = sizeof small;
    const LONG result = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(small), &size);
    if (result == ERROR_SUCCESS) {
        data.assign(small, size);
        return true;
    }
    // Any error other than ERROR_MORE_DATA, such as a missing value, returns false.
    if (result != ERROR_MORE_DATA) return false;
    // A larger value is read again by QueryData, which also refreshes type.
    data = QueryData(currentKey_, name, type);
    return true;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    std::string name(MaxNameLength, '\0');
    // The loop condition makes the list empty when no key is open.
    for (DWORD index = 0; currentKey_; ++index) {
        DWORD length = MaxNameLength;
        if (RegEnumValueA(currentKey_, index, name.data(), &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        // The returned length excludes the terminator.
        names.push_back(name.substr(0, length));
    }
    return names;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
    std::vector<std::string> names;
    std::string name(MaxNameLength, '\0');
    for (DWORD index = 0; currentKey_; ++index) {
        DWORD length = MaxNameLength;
        if (RegEnumKeyExA(currentKey_, index, name.data(), &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name.substr(0, length));
    }
    return names;
}

std::string TRegistry::ReadString(const std::string& name) const {
    // Only this read returns "" for a missing value; the others throw through QueryData.
    if (!ValueExists(name)) return {};
    DWORD type = REG_NONE;
    std::string data = QueryData(currentKey_, name, type);
    if (type != REG_SZ && type != REG_EXPAND_SZ) ReadError(name);
    // The stored terminator (or several, written by other programs) is not part of the text.
    while (!data.empty() && data.back() == '\0')
        data.pop_back();
    return data;
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
    DWORD type = REG_NONE;
    const std::string data = QueryData(currentKey_, name, type);
    // A REG_DWORD of any length other than 4 bytes throws rather than being read partially.
    if (type != REG_DWORD || data.size() != sizeof(int32_t)) ReadError(name);
    int32_t value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

bool TRegistry::ReadBool(const std::string& name) const {
    return ReadInteger(name) != 0;
}

double TRegistry::ReadDouble(const std::string& name) const {
    DWORD type = REG_NONE;
    const std::string data = QueryData(currentKey_, name, type);
    // The double is the 8 raw bytes of a REG_BINARY value, as WriteFloat and WriteDateTime store
    // it.
    if (type != REG_BINARY || data.size() != sizeof(double)) ReadError(name);
    double value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

TDateTime TRegistry::ReadDateTime(const std::string& name) const {
    return ReadDouble(name);
}

double TRegistry::ReadFloat(const std::string& name) const {
    return ReadDouble(name);
}

int64_t TRegistry::ReadBinaryData(const std::string& name, void* buffer, int64_t bufferSize) const {
    DWORD type = REG_NONE;
    const std::string data = QueryData(currentKey_, name, type);
    const TRegDataType dataType = DataTypeOf(type);
    // Accepting rdUnknown lets values of types without an enum entry be read as bytes. Strings and
    // REG_DWORD values throw.
    if (dataType != TRegDataType::rdBinary && dataType != TRegDataType::rdUnknown) ReadError(name);
    // Data larger than bufferSize throws before anything is copied, so buffer is untouched.
    if (static_cast<int64_t>(data.size()) > bufferSize) ReadError(name);
    std::memcpy(buffer, data.data(), data.size());
    return static_cast<int64_t>(data.size());
}

void TRegistry::PutData(const std::string& name, const void* data, DWORD size, DWORD type) {
    if (RegSetValueExA(currentKey_, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) !=
        ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    // The size includes the terminator c_str supplies: "ab" stores 3 bytes, and ReadString strips
    // the terminator again.
    PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_SZ);
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_EXPAND_SZ);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
    PutData(name, &value, sizeof value, REG_DWORD);
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    // The bool is stored as 1 or 0. ReadBool treats any non-zero REG_DWORD as true.
    WriteInteger(name, value);
}

void TRegistry::WriteDateTime(const std::string& name, TDateTime value) {
    PutData(name, &value, sizeof value, REG_BINARY);
}

void TRegistry::WriteFloat(const std::string& name, double value) {
    PutData(name, &value, sizeof value, REG_BINARY);
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int64_t bufferSize) {
    PutData(name, buffer, static_cast<DWORD>(bufferSize), REG_BINARY);
}
