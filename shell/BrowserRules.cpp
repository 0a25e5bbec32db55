/*
 * Pure string rules for the browser integration, none touching the registry or any file: a
 * case-insensitive prefix test on profile key names, the folder taken from a registry value, a
 * trailing-backslash guard, and the list of file-type entries that point at the plug-in.
 */
#include "shell/BrowserRules.h"

#include "runtime/Strings.h"

bool IsMozillaKey(const std::string& Name) {
    return LowerCase(Name).starts_with("mozilla");
}

std::string OperaFolderOf(const std::string& Value, bool NamesFolder) {
    if (NamesFolder) return Value + "\\";
    // Both "\" and ":" count as separators, so "C:prog.exe" gives "C:" and "C:\Apps\b.exe" gives
    // "C:\Apps\"; a value with neither gives "".
    const size_t last = Value.find_last_of("\\:");
    return last == std::string::npos ? std::string() : Value.substr(0, last + 1);
}

std::string WithBackslash(const std::string& Folder) {
    return Folder.empty() || Folder.back() == '\\' ? Folder : Folder + "\\";
}

std::vector<std::pair<std::string, std::string>> OperaFileTypes(const std::string& PluginFolder) {
    static const std::pair<const char*, const char*> types[] = {
        {"audio/mpeg", "mp3,mp2,"},
        {"video/mpeg", "mpg,mpeg,"},
        {"video/quicktime", ","},
        {"video/x-msvideo", "avi,"},
        {"video/msvideo", "avi,"},
        {"video/x-ms-asf", "asf,"},
        {"application/octet-stream", "exe,"},
        {"application/x-msdownload", "exe,"},
        {"application/zip", "zip,"},
        {"application/gzip", "gz,"},
        {"application/arj", "arj,"},
        {"application/rar", "rar,"},
    };
    std::vector<std::pair<std::string, std::string>> values;
    // PluginFolder is joined as given, so it must already end in "\"; each value ends in "|" and
    // its extension list ends in ",", and "video/quicktime" gets a bare ",".
    for (const auto& [type, extensions] : types)
        values.emplace_back(type, "6,," + PluginFolder + PluginFileName +
                                      ",Brio Downloader Opera plugin," + extensions + "|");
    return values;
}
