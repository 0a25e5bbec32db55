// The current user's registry behind TRegistryBackend, through the runtime's TRegistry. Each
// call opens its key, works and closes it again, so no key stays open between settings.
#include "engine/RegistryBackend.h"

#include "runtime/Registry.h"

namespace {

TRegDataType TypeOf(TRegistry::TRegDataType type) {
    switch (type) {
    case TRegistry::TRegDataType::rdString:
        return TRegDataType::String;
    case TRegistry::TRegDataType::rdExpandString:
        return TRegDataType::ExpandString;
    case TRegistry::TRegDataType::rdInteger:
        return TRegDataType::DWord;
    case TRegistry::TRegDataType::rdBinary:
        return TRegDataType::Binary;
    case TRegistry::TRegDataType::rdUnknown:
        break;
    }
    return TRegDataType::Other;
}

// A key path starting at the root, as TRegistry expects it.
std::string Rooted(const std::string& key) {
    return !key.empty() && key.front() == '\\' ? key : "\\" + key;
}

class TWindowsRegistry : public TRegistryBackend {
  public:
    bool KeyExists(const std::string& key) override {
        TRegistry registry(KEY_READ);
        return registry.KeyExists(Rooted(key));
    }

    std::optional<TRegValue> ReadValue(const std::string& key, const std::string& name) override {
        TRegistry registry(KEY_READ);
        if (!registry.OpenKeyReadOnly(Rooted(key)) || !registry.ValueExists(name))
            return std::nullopt;
        try {
            TRegValue value;
            value.Type = TypeOf(registry.GetDataType(name));
            switch (value.Type) {
            case TRegDataType::String:
            case TRegDataType::ExpandString:
                value.Data = registry.ReadString(name);
                break;
            case TRegDataType::DWord:
                value = TRegValue::DWord(static_cast<uint32_t>(registry.ReadInteger(name)));
                break;
            case TRegDataType::Binary:
            case TRegDataType::Other: {
                const int64_t size = registry.GetDataSize(name);
                if (size < 0) return std::nullopt;
                value.Data.resize(static_cast<size_t>(size));
                if (value.Type == TRegDataType::Binary && size > 0)
                    registry.ReadBinaryData(name, value.Data.data(), size);
                break;
            }
            }
            return value;
        } catch (const ERegistryException&) {
            return std::nullopt;
        }
    }

    bool WriteValue(const std::string& key, const std::string& name,
                    const TRegValue& value) override {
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
                registry.WriteInteger(name, static_cast<int32_t>(value.AsDWord().value_or(0)));
                break;
            case TRegDataType::Binary:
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
        return registry.OpenKey(Rooted(key), false) && registry.DeleteValue(name);
    }
};

} // namespace

std::unique_ptr<TRegistryBackend> CreateWindowsRegistryBackend() {
    return std::make_unique<TWindowsRegistry>();
}
