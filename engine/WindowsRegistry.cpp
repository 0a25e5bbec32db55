// The current user's registry behind TRegistryBackend, through the runtime's TRegistry. Each
// call opens its key, works and closes it again, so no key stays open between settings.
#include "engine/RegistryBackend.h"

#include "runtime/Registry.h"

namespace {

// Maps Win32 value type codes to TRegDataType; any code other than these four, REG_MULTI_SZ or
// REG_QWORD for instance, becomes Other, which WriteValue writes back as binary data.
TRegDataType TypeOf(DWORD type) {
    switch (type) {
    case REG_SZ:
        return TRegDataType::String;
    case REG_EXPAND_SZ:
        return TRegDataType::ExpandString;
    case REG_DWORD:
        return TRegDataType::DWord;
    case REG_BINARY:
        return TRegDataType::Binary;
    default:
        return TRegDataType::Other;
    }
}

// A key path starting at the root, as TRegistry expects it.
std::string Rooted(const std::string& key) {
    // Example: "Software\X" becomes "\Software\X", "\Software\X" stays as it is, and an empty key
    // becomes "\".
    return !key.empty() && key.front() == '\\' ? key : "\\" + key;
}

class TWindowsRegistry : public TRegistryBackend {
  public:
    bool KeyExists(const std::string& key) override {
        // Read access is enough to check for a key, so no write rights are needed.
        TRegistry registry(KEY_READ);
        return registry.KeyExists(Rooted(key));
    }

    std::optional<TRegValue> ReadValue(const std::string& key, const std::string& name) override {
        TRegistry registry(KEY_READ);
        TRegValue value;
        DWORD type = REG_NONE;
        try {
            // A missing key, a missing value and a runtime exception all give nullopt, so callers
            // cannot tell an absent value from a failed read.
            if (!registry.OpenKeyReadOnly(Rooted(key)) || !registry.ReadData(name, type, value.Data))
                return std::nullopt;
        } catch (const ERegistryException&) {
            return std::nullopt;
        }
        value.Type = TypeOf(type);
        // The stored terminator (or several, written by other programs) is not part of a text.
        if (value.Type == TRegDataType::String || value.Type == TRegDataType::ExpandString)
            while (!value.Data.empty() && value.Data.back() == '\0')
                value.Data.pop_back();
        return value;
    }

    bool WriteValue(const std::string& key, const std::string& name,
                    const TRegValue& value) override {
        // Default access here, since the key is written; passing true to OpenKey makes a missing
        // key, as CreateKey relies on.
        TRegistry registry;
        if (!registry.OpenKey(Rooted(key), true)) return false;
        try {
            switch (value.Type) {
            case TRegDataType::String:
                registry.WriteString(name, value.Data);
                break;
            case TRegDataType::ExpandString:
                registry.WriteExpandString(name, value.Data);
                break;
            case TRegDataType::DWord:
                // A value AsDWord cannot read is stored as 0.
                registry.WriteInteger(name, static_cast<int32_t>(value.AsDWord().value_or(0)));
                break;
            case TRegDataType::Binary:
            // An Other value is written as binary data, so its original type code is not kept.
            case TRegDataType::Other:
                registry.WriteBinaryData(name, value.Data.data(),
                                         static_cast<int64_t>(value.Data.size()));
                break;
            }
            return true;
        } catch (const ERegistryException&) {
            return false;
        }
    }

    bool CreateKey(const std::string& key) override {
        TRegistry registry;
        return registry.OpenKey(Rooted(key), true);
    }

    bool DeleteKey(const std::string& key) override {
        TRegistry registry;
        return registry.DeleteKey(Rooted(key));
    }

    bool DeleteValue(const std::string& key, const std::string& name) override {
        TRegistry registry;
        // Opened without creating, so deleting from an absent key returns false instead of making
        // the key.
        return registry.OpenKey(Rooted(key), false) && registry.DeleteValue(name);
    }
};

} // namespace

std::unique_ptr<TRegistryBackend> CreateWindowsRegistryBackend() {
    return std::make_unique<TWindowsRegistry>();
}
