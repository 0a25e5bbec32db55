#pragma once
// Where the settings store keeps its values: a small view of the current user's registry
// hive. The Windows implementation opens real keys; TMemoryRegistry keeps them in memory so
// native tests can script what the registry holds. Used from the GUI thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The registry types the program reads and writes; anything else reads as Other.
enum class TRegDataType { String, ExpandString, DWord, Binary, Other };

// One value as the registry holds it: a text without its terminator, the four bytes of a
// DWORD in little-endian order, or the raw bytes of a binary value.
struct TRegValue {
    TRegDataType Type = TRegDataType::Other;
    std::string Data;

    static TRegValue String(const std::string& text) { return {TRegDataType::String, text}; }
    static TRegValue DWord(uint32_t value);
    static TRegValue Binary(const std::string& bytes) { return {TRegDataType::Binary, bytes}; }

    // The DWORD held, or nothing when the value is not a four-byte DWORD.
    std::optional<uint32_t> AsDWord() const;
    bool operator==(const TRegValue&) const = default;
};

// Key paths are below HKEY_CURRENT_USER, such as "\Software\Brio Downloader\Options"; a
// leading backslash is allowed and letter case does not matter, as in the registry.
class TRegistryBackend {
  public:
    virtual ~TRegistryBackend() = default;

    virtual bool KeyExists(const std::string& key) = 0;
    // Nothing when the key or the value is missing or cannot be read.
    virtual std::optional<TRegValue> ReadValue(const std::string& key, const std::string& name) = 0;
    // Creates the key and the missing keys above it. An empty name is the default value.
    virtual bool WriteValue(const std::string& key, const std::string& name,
                            const TRegValue& value) = 0;
    virtual bool CreateKey(const std::string& key) = 0;
    // Deletes the key with everything below it.
    virtual bool DeleteKey(const std::string& key) = 0;
    virtual bool DeleteValue(const std::string& key, const std::string& name) = 0;
};

// The hive in memory, for tests and for builds without a registry.
class TMemoryRegistry : public TRegistryBackend {
  public:
    bool KeyExists(const std::string& key) override;
    std::optional<TRegValue> ReadValue(const std::string& key, const std::string& name) override;
    bool WriteValue(const std::string& key, const std::string& name,
                    const TRegValue& value) override;
    bool CreateKey(const std::string& key) override;
    bool DeleteKey(const std::string& key) override;
    bool DeleteValue(const std::string& key, const std::string& name) override;

  private:
    using TValues = std::map<std::string, TRegValue>;
    std::map<std::string, TValues> FKeys; // by normalised key path
};

// The backend of the process: the one installed last, else the system registry on Windows.
// Nothing on other systems until a test installs one.
TRegistryBackend* RegistryBackend();
// Installs a backend (nullptr restores the default) and returns the previous one.
std::unique_ptr<TRegistryBackend> SetRegistryBackend(std::unique_ptr<TRegistryBackend> backend);

// Made by the Windows implementation; declared here so the accessor can fall back to it.
std::unique_ptr<TRegistryBackend> CreateWindowsRegistryBackend();
