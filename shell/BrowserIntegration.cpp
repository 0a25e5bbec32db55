/*
 * Installs and removes the program's browser hooks. It runs the register or unregister entry of
 * helper libraries in the program folder, finds browser folders through the registry and copies
 * the plugin file there, and writes file types into Opera's ini files. TKey wraps a read-only
 * registry key for those lookups. UpdateBrowserIntegrationSettings applies the stored options and
 * UninstallBD takes the hooks away, each public step running under Guarded with its own procedure
 * name.
 */
#include "shell/BrowserIntegration.h"

#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/Exception.h"
#include "runtime/Files.h"
#include "shell/BrowserRules.h"

#include <algorithm>

namespace {

// An open registry key, closed with the object.
class TKey {
  public:
    TKey(HKEY Root, const std::string& Path) {
        // A leading backslash is dropped, so an empty prefix joined with "\Software\..." still
        // gives a path relative to the root.
        std::string path = Path.starts_with("\\") ? Path.substr(1) : Path;
        // Read access only; a key that cannot be opened leaves the object false.
        if (RegOpenKeyExA(Root, path.c_str(), 0, KEY_READ, &FKey) != ERROR_SUCCESS) FKey = nullptr;
    }
    ~TKey() {
        if (FKey) RegCloseKey(FKey);
    }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    explicit operator bool() const { return FKey != nullptr; }

    // A string value; "" when missing or of another type.
    std::string ReadString(const char* Name) const {
        char data[2048];
        // One byte is kept back for the terminator written after the data; a value longer than the
        // buffer fails the query and reads as empty.
        DWORD type = 0, size = sizeof data - 1;
        if (RegQueryValueExA(FKey, Name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return "";
        data[size] = '\0';
        return data;
    }
    std::vector<std::string> SubKeys() const {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            // Reset each round, because the call replaces it with the length of the name it
            // copied.
            DWORD length = sizeof name;
            // Any failure ends the list, whether it is the normal end of the keys or a name too
            // long for the buffer.
            if (RegEnumKeyExA(FKey, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
        return names;
    }
    // The values in the registry's order, each as its text; a value that is not a string
    // ends the list there.
    std::vector<std::string> StringValues() const {
        std::vector<std::string> values;
        char name[256];
        char data[2048];
        for (DWORD i = 0;; ++i) {
            // Both sizes are reset each round, since each call overwrites them.
            DWORD nameLength = sizeof name, type = 0, size = sizeof data - 1;
            if (RegEnumValueA(FKey, i, name, &nameLength, nullptr, &type,
                              reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
                (type != REG_SZ && type != REG_EXPAND_SZ))
                break;
            data[size] = '\0';
            values.emplace_back(data);
        }
        return values;
    }

  private:
    HKEY FKey = nullptr;
};

} // namespace

void TBrowserIntegration::CallLibrary(const char* Library, const char* EntryPoint) {
    const std::string path = FPlaces.ProgramFolder + Library;
    if (!FileExists(path)) return;
    // By full path only: never a library of that name found elsewhere on the search path.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return;
    using TEntry = HRESULT(WINAPI*)();
    // The entry takes no arguments and its result is ignored; the library is freed as soon as it
    // returns.
    if (auto entry =
            reinterpret_cast<TEntry>(reinterpret_cast<void*>(GetProcAddress(module, EntryPoint))))
        entry();
    FreeLibrary(module);
}

void TBrowserIntegration::RegisterExtDll() {
    Guarded("procedure RegisterExtDll", [&] { CallLibrary("BDExt.dll", "DllRegisterServer"); });
}

void TBrowserIntegration::EnableIEIntegration() {
    Guarded("procedure EnableIEIntegration",
            [&] { CallLibrary("VOVAVir.dll", "DllRegisterServer"); });
}

void TBrowserIntegration::DisableIEIntegration() {
    Guarded("procedure DisableIEIntegration",
            [&] { CallLibrary("VOVAVir.dll", "DllUnregisterServer"); });
}

void TBrowserIntegration::EnableNetscapeIntegration() {
    Guarded("procedure EnableNetscapeIntegration", [&] {
        CallLibrary("NSHelper.dll", "DllRegisterServer");
        // The helper is registered first, then the registry settings are written, then the plugin
        // is copied for Netscape 6 and for each Mozilla key.
        WriteNSRegistrySettings();
        CopyNS6Plugin();
        CopyMozillaPlugin();
    });
}

std::string TBrowserIntegration::GetNSPathFromRegistry(const std::string& Key) {
    // Follows CurrentVersion: a version V leads to Key\V\Main and its Install Directory, with a
    // backslash added. Any missing key or value gives an empty path.
    const TKey key(FPlaces.MachineRoot, FPlaces.MachinePrefix + Key);
    if (!key) return "";
    const std::string version = key.ReadString("CurrentVersion");
    if (version.empty()) return "";
    const TKey main(FPlaces.MachineRoot, FPlaces.MachinePrefix + Key + "\\" + version + "\\Main");
    if (!main) return "";
    return WithBackslash(main.ReadString("Install Directory"));
}

std::string TBrowserIntegration::GetNSPath() {
    const std::string path = GetNSPathFromRegistry("\\Software\\Netscape\\Netscape 6");
    // The Netscape 6 key is tried before the plain Netscape key.
    return path.empty() ? GetNSPathFromRegistry("\\Software\\Netscape\\Netscape") : path;
}

std::vector<std::string> TBrowserIntegration::GetMozillaPath() {
    std::vector<std::string> folders;
    const std::string base = FPlaces.UserPrefix + "\\Software\\Mozilla";
    const TKey mozilla(FPlaces.UserRoot, base);
    if (!mozilla) return folders;
    for (const std::string& name : mozilla.SubKeys()) {
        if (!IsMozillaKey(name)) continue;
        const TKey extensions(FPlaces.UserRoot, base + "\\" + name + "\\Extensions");
        // A matching key without an Extensions subkey still adds an empty entry, which the callers
        // skip.
        folders.push_back(extensions ? WithBackslash(extensions.ReadString("Plugins")) : "");
    }
    return folders;
}

std::vector<std::string> TBrowserIntegration::GetOperaPath() {
    std::vector<std::string> folders;
    const TKey opera(FPlaces.UserRoot, FPlaces.UserPrefix + "\\Software\\Opera Software");
    if (!opera) return folders;
    for (const std::string& value : opera.StringValues()) {
        if (value.empty()) continue;
        // OperaFolderOf is told whether the value itself is an existing folder.
        const std::string folder = OperaFolderOf(value, DirectoryExists(value));
        // A value naming no folder (a bare program name) would put "plugins\" wherever the
        // program runs.
        if (folder.empty()) continue;
        // Duplicates are dropped, so each folder gets one plugin copy and one set of ini writes.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

void TBrowserIntegration::CopyPlugin(const std::string& Folder) {
    // Makes the folder first so the copy has somewhere to go; neither result is checked.
    ForceDirectories(Folder);
    // Fail-if-exists: a copy already there, even an older one, is left alone.
    CopyFileA((FPlaces.ProgramFolder + PluginFileName).c_str(), (Folder + PluginFileName).c_str(),
              TRUE);
}

void TBrowserIntegration::CopyNS6Plugin() {
    const std::string folder = GetNSPath();
    if (!folder.empty()) CopyPlugin(folder + "Plugins\\");
}

void TBrowserIntegration::CopyMozillaPlugin() {
    for (const std::string& folder : GetMozillaPath())
        if (!folder.empty()) CopyPlugin(folder);
}

void TBrowserIntegration::RemoveNetscapePlugins() {
    Guarded("procedure RemoveNetscapePlugins", [&] {
        const std::string folder = GetNSPath();
        if (!folder.empty()) DeleteFile(folder + "Plugins\\" + PluginFileName);
        for (const std::string& entry : GetMozillaPath())
            if (!entry.empty()) DeleteFile(entry + PluginFileName);
    });
}

void TBrowserIntegration::WriteOperaFileTypes(const std::string& IniFile,
                                              const std::string& PluginFolder) {
    for (const auto& [name, value] : OperaFileTypes(PluginFolder))
        if (!WritePrivateProfileStringA("File Types", name.c_str(), value.c_str(), IniFile.c_str()))
            throw Exception("cannot write " + IniFile);
}

void TBrowserIntegration::TurnOperaIntegrationOn() {
    Guarded("procedure TurnOperaIntegrationOn", [&] {
        for (const std::string& folder : GetOperaPath()) {
            const std::string plugins = folder + "plugins\\";
            CopyPlugin(plugins);
            // Only the ini files that exist are written, each pointing its file types at the
            // plugins folder.
            for (const char* ini : {"Opera6.ini", "Opera.ini", "OperaDef6.ini"})
                if (FileExists(folder + ini)) WriteOperaFileTypes(folder + ini, plugins);
        }
    });
}

void TBrowserIntegration::TurnOperaIntegrationOff() {
    Guarded("procedure TurnOperaIntegrationOff", [&] {
        for (const std::string& folder : GetOperaPath())
            DeleteFile(folder + "plugins\\" + PluginFileName);
    });
}

void TBrowserIntegration::UninstallBD() {
    TurnOperaIntegrationOff();
    RemoveNetscapePlugins();
    DisableIEIntegration();
}

void TBrowserIntegration::UpdateBrowserIntegrationSettings() {
    // With integration off, only the Netscape, Mozilla and Opera plugins are removed. The IE
    // integration is left as it is here, and also when its own option is off.
    if (!ReadBool(OptionsSection, "EnableBrowserIntegration", true)) {
        RemoveNetscapePlugins();
        TurnOperaIntegrationOff();
        return;
    }
    if (ReadBool(OptionsSection, "IntegrateWithInternetExplorer", true)) EnableIEIntegration();
    if (ReadBool(OptionsSection, "IntegrateWithNetscape", true))
        EnableNetscapeIntegration();
    else
        RemoveNetscapePlugins();
    if (ReadBool(OptionsSection, "IntegrateWithOpera", true))
        TurnOperaIntegrationOn();
    else
        TurnOperaIntegrationOff();
}
