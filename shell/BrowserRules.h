#pragma once
// What the browser integration decides without touching a browser: which Mozilla profile
// keys count, the plug-in folder an Opera registry value names, and the Opera "File Types"
// values that announce the plug-in. Portable.
#include <string>
#include <utility>
#include <vector>

// The plug-in file copied into the browsers' plug-in folders.
constexpr const char* PluginFileName = "vezuvi.dll";

// A sub-key of "\Software\Mozilla" whose name starts with "mozilla", in any case.
bool IsMozillaKey(const std::string& Name);

// The folder an Opera value names: the value itself with a "\" when it is a folder, else the
// text up to and including its last "\" or ":" (the folder of a program path).
std::string OperaFolderOf(const std::string& Value, bool NamesFolder);

// The text with a trailing "\" ensured; "" stays "".
std::string WithBackslash(const std::string& Folder);

// The twelve "File Types" values naming the plug-in in PluginFolder (with its "\"), in order.
std::vector<std::pair<std::string, std::string>> OperaFileTypes(const std::string& PluginFolder);
