/*
 * Implements the settings store over the registry backend. Each read fetches one value, checks its
 * type and otherwise keeps the caller's default. Each write builds a typed value and stores it.
 * Every body runs inside Guarded under the routine's signature. Booleans and integers are DWORDs,
 * dates the raw bytes of a double, and secrets data-protector blobs. The remaining routines write
 * fixed system and browser keys straight through the backend, outside any section.
 */
#include "engine/Registry.h"

#include "engine/DataProtection.h"
#include "engine/RegistryBackend.h"
#include "engine/Translator.h"
#include "runtime/Exception.h"

#include <cstring>
#include <optional>

namespace {

constexpr const char* InternetSettingsKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const char* ProgramKey = "\\Software\\Brio Downloader";
constexpr const char* IEMenuExtKey = "\\Software\\Microsoft\\Internet Explorer\\MenuExt\\";
constexpr const char* NetscapeProtocolsKey =
    "\\Software\\Netscape\\Netscape Navigator\\Automation Protocols";
constexpr const char* RunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Context bits of Internet Explorer's menu extensions: images (2) and links (32).
constexpr uint32_t IEContextImagesAndLinks = 34;

// Every routine reaches the store through this; with no backend the throw ends the Guarded body,
// so reads keep their default and writes store nothing.
TRegistryBackend& Backend() {
    TRegistryBackend* backend = RegistryBackend();
    if (!backend) throw Exception("no registry");
    return *backend;
}

// No separator is added because SettingsKey already ends in a backslash: section "Options" becomes
// SettingsKey followed by "Options".
std::string SectionKey(const std::string& Section) {
    return SettingsKey + Section;
}

// The value of a section, or nothing when the key or the value is missing; a read never
// creates the key.
std::optional<TRegValue> ReadSetting(const std::string& Section, const std::string& Keyname) {
    return Backend().ReadValue(SectionKey(Section), Keyname);
}

// A write the backend refuses throws, so the Guarded caller reports it instead of it passing
// unnoticed.
void WriteSetting(const std::string& Section, const std::string& Keyname, const TRegValue& v) {
    if (!Backend().WriteValue(SectionKey(Section), Keyname, v))
        throw Exception("cannot write " + Keyname);
}

// Only String and ExpandString count as text, and ExpandString comes back unexpanded; any other
// type reads as missing.
std::optional<std::string> AsText(const std::optional<TRegValue>& value) {
    if (!value) return std::nullopt;
    if (value->Type != TRegDataType::String && value->Type != TRegDataType::ExpandString)
        return std::nullopt;
    // A value written by another program may still carry its terminator.
    const size_t end = value->Data.find('\0');
    // Data "abc\0" gives "abc"; data with no zero byte is kept whole.
    return end == std::string::npos ? value->Data : value->Data.substr(0, end);
}

// The key name is the translated menu text, so removal must use the same translation as creation.
std::string MenuExtKey() {
    return IEMenuExtKey + Translate("Download with Brio Downloader");
}

} // namespace

bool ReadBool(const std::string& Section, const std::string& Keyname, bool Value) {
    bool result = Value;
    Guarded("function ReadBool(Section, Keyname: String; Value: boolean): boolean", [&] {
        // Any non-zero DWORD is true, so a stored 2 reads as true.
        if (const auto value = ReadSetting(Section, Keyname))
            if (const auto dword = value->AsDWord()) result = *dword != 0;
    });
    return result;
}

int ReadInteger(const std::string& Section, const std::string& Keyname, int Value) {
    int result = Value;
    Guarded("function ReadInteger(Section, Keyname: String; Value: integer): integer", [&] {
        if (const auto value = ReadSetting(Section, Keyname))
            if (const auto dword = value->AsDWord()) result = static_cast<int32_t>(*dword);
    });
    return result;
}

std::string ReadString(const std::string& Section, const std::string& Keyname,
                       const std::string& Value) {
    std::string result = Value;
    Guarded("function ReadString(Section, Keyname: String; Value: string): string", [&] {
        const auto text = AsText(ReadSetting(Section, Keyname));
        if (text && !text->empty()) result = *text;
    });
    return result;
}

TDateTime ReadDateTime(const std::string& Section, const std::string& Keyname, TDateTime Value) {
    TDateTime result = Value;
    Guarded("function ReadDateTime(Section, Keyname: String; Value: TDateTime): TDateTime", [&] {
        const auto value = ReadSetting(Section, Keyname);
        // Only a binary value of exactly sizeof(double) bytes is taken; any other type or length
        // leaves the default.
        if (value && value->Type == TRegDataType::Binary && value->Data.size() == sizeof(double))
            std::memcpy(&result, value->Data.data(), sizeof(double));
    });
    return result;
}

void WriteBool(const std::string& Section, const std::string& Keyname, bool Value) {
    Guarded("procedure WriteBool(Section, Keyname: String; Value: boolean)",
            [&] { WriteSetting(Section, Keyname, TRegValue::DWord(Value ? 1 : 0)); });
}

void WriteInteger(const std::string& Section, const std::string& Keyname, int Value) {
    Guarded("procedure WriteInteger(Section, Keyname: String; Value: integer)", [&] {
        WriteSetting(Section, Keyname, TRegValue::DWord(static_cast<uint32_t>(Value)));
    });
}

void WriteString(const std::string& Section, const std::string& Keyname, const std::string& Value) {
    Guarded("procedure WriteString(Section, Keyname: String; Value: string)",
            [&] { WriteSetting(Section, Keyname, TRegValue::String(Value)); });
}

void WriteDateTime(const std::string& Section, const std::string& Keyname, TDateTime Value) {
    Guarded("procedure WriteDateTime(Section, Keyname: String; Value: TDateTime)", [&] {
        // The double is stored as its bytes lie in memory, which is what ReadDateTime copies back.
        std::string bytes(sizeof(double), '\0');
        std::memcpy(bytes.data(), &Value, sizeof(double));
        WriteSetting(Section, Keyname, TRegValue::Binary(bytes));
    });
}

std::string ReadProtectedString(const std::string& Section, const std::string& Keyname,
                                const std::string& Value) {
    std::string result = Value;
    Guarded("function ReadProtectedString(Section, Keyname: String; Value: string): string", [&] {
        const auto value = ReadSetting(Section, Keyname);
        if (!value) return;
        std::optional<std::string> text;
        // A binary value is a protected blob; with no protector, or when Unprotect gives nothing,
        // text stays empty and the default is returned.
        if (value->Type == TRegDataType::Binary) {
            if (TDataProtector* protector = DataProtector())
                text = protector->Unprotect(value->Data);
        } else if ((text = AsText(value)) && !text->empty()) {
            // Reached only for a non-empty String or ExpandString; other non-binary types read as
            // missing and are left in place.
            WriteProtectedString(Section, Keyname, *text);
        }
        if (text && !text->empty()) result = *text;
    });
    return result;
}

void WriteProtectedString(const std::string& Section, const std::string& Keyname,
                          const std::string& Value) {
    Guarded("procedure WriteProtectedString(Section, Keyname: String; Value: string)", [&] {
        TDataProtector* protector = DataProtector();
        // Both failures throw before WriteSetting, so a String value is never written under this
        // name.
        if (!protector) throw Exception("no data protection");
        const auto blob = protector->Protect(Value);
        if (!blob) throw Exception("cannot protect " + Keyname);
        WriteSetting(Section, Keyname, TRegValue::Binary(*blob));
    });
}

std::string ReadProxySettings() {
    std::string result;
    Guarded("function ReadProxySettings: string", [&] {
        // Read from the system key, not a section; a missing or non-text value leaves result at
        // "".
        if (const auto text = AsText(Backend().ReadValue(InternetSettingsKey, "ProxyServer")))
            result = *text;
    });
    return result;
}

bool UseProxySettings() {
    bool result = false;
    Guarded("function UseProxySettings: boolean", [&] {
        if (const auto value = Backend().ReadValue(InternetSettingsKey, "ProxyEnable"))
            if (const auto dword = value->AsDWord()) result = *dword != 0;
    });
    return result;
}

void SetProgramPath(const std::string& ProgramFileName) {
    // Written to the program's own key, the parent of every section's key.
    Guarded("procedure SetProgramPath",
            [&] { Backend().WriteValue(ProgramKey, "Path", TRegValue::String(ProgramFileName)); });
}

void SetDllPath(const std::string& ProgramFolder) {
    Guarded("procedure SetDllPath", [&] {
        // The file name is appended directly, so a folder "X\" gives "X\VOVAVir.dll".
        Backend().WriteValue(ProgramKey, "DllPath",
                             TRegValue::String(ProgramFolder + "VOVAVir.dll"));
    });
}

void CreateIERightClickEntry(const std::string& ProgramFolder) {
    Guarded("procedure CreateIERightClickEntry", [&] {
        TRegistryBackend& backend = Backend();
        const std::string key = MenuExtKey();
        // When the key cannot be made, neither value is written.
        if (!backend.CreateKey(key)) return;
        // The empty value name sets the key's default value, the page the menu entry runs.
        backend.WriteValue(key, "", TRegValue::String(ProgramFolder + "bdie.htm"));
        backend.WriteValue(key, "contexts", TRegValue::DWord(IEContextImagesAndLinks));
    });
}

void RemoveIERightClickEntry() {
    Guarded("procedure RemoveIERightClickEntry", [&] { Backend().DeleteKey(MenuExtKey()); });
}

void WriteNSRegistrySettings() {
    Guarded("procedure WriteNSRegistrySettings", [&] {
        TRegistryBackend& backend = Backend();
        const TRegValue handler = TRegValue::String("BrioDownloaderNS.ProtocolHandler");
        backend.WriteValue(NetscapeProtocolsKey, "ftp", handler);
        backend.WriteValue(NetscapeProtocolsKey, "http", handler);
    });
}

// Turning it off deletes the value rather than storing an empty command.
void SetLaunchOnStartup(bool Launch, const std::string& ProgramFileName) {
    Guarded("procedure SetLaunchOnStartup(Launch: boolean)", [&] {
        // Quoted: Windows splits an unquoted Run command at its first blank, so a path such
        // as "C:\Program Files\..." would start "C:\Program" instead.
        if (Launch)
            Backend().WriteValue(RunKey, "Brio Downloader",
                                 TRegValue::String("\"" + ProgramFileName + "\""));
        else
            Backend().DeleteValue(RunKey, "Brio Downloader");
    });
}
