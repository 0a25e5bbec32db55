#pragma once
// The system registry: one open key at a time under a root key (HKEY_CURRENT_USER unless
// set), typed reads that throw ERegistryException on a value of another type or size (and,
// but for strings, on a missing value), and typed writes. A key text with a leading backslash
// ("\Software\Brio Downloader\Options") starts at the root key; without one it is relative to the
// open key. Date-times and floats are REG_BINARY values of the 8 bytes of a double. Owns its open
// key; one thread.
#include "runtime/DateTime.h"
#include "runtime/Exception.h"
#include "runtime/WinApi.h"

#include <cstdint>
#include <string>
#include <vector>

class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

class TRegistry {
  public:
    enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    // Closes the open key.
    void SetRootKey(HKEY rootKey);
    HKEY CurrentKey() const { return currentKey_; }
    // The open key's path below the root, without a leading backslash.
    const std::string& CurrentPath() const { return currentPath_; }

    // Opens the key (creating it and the missing keys above it when canCreate) and makes it
    // the open key; false when it does not exist or cannot be opened.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key);
    // Deletes the key with all its subkeys and values.
    bool DeleteKey(const std::string& key);

    // Value operations work on the open key.
    bool ValueExists(const std::string& name) const;
    bool DeleteValue(const std::string& name);
    TRegDataType GetDataType(const std::string& name) const;
    // Bytes of the value's data, -1 when it is missing.
    int64_t GetDataSize(const std::string& name) const;
    // The value's type and data, false when it is missing: a single query for most values,
    // where the typed reads ask for the type and size first.
    bool ReadData(const std::string& name, DWORD& type, std::string& data) const;
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetKeyNames() const;

    // A missing string value reads as "".
    std::string ReadString(const std::string& name) const;
    int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const; // any non-zero REG_DWORD is true
    TDateTime ReadDateTime(const std::string& name) const;
    double ReadFloat(const std::string& name) const;
    // Copies the data into buffer and returns its length; throws when it does not fit.
    int64_t ReadBinaryData(const std::string& name, void* buffer, int64_t bufferSize) const;

    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value);
    void WriteDateTime(const std::string& name, TDateTime value);
    void WriteFloat(const std::string& name, double value);
    void WriteBinaryData(const std::string& name, const void* buffer, int64_t bufferSize);

  private:
    HKEY BaseKey(bool relative) const;
    void ChangeKey(HKEY key, const std::string& path);
    bool Open(const std::string& key, bool canCreate, REGSAM access);
    void PutData(const std::string& name, const void* data, DWORD size, DWORD type);
    double ReadDouble(const std::string& name) const;

    REGSAM access_;
    HKEY rootKey_ = HKEY_CURRENT_USER;
    HKEY currentKey_ = nullptr;
    std::string currentPath_;
};
