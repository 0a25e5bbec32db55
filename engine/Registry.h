#pragma once
// The settings store: typed values by section and key under the current user's
// "\Software\Brio Downloader\" key, each read at its point of use with that call site's
// default, plus the few system and browser entries the program keeps outside its own key.
// Nothing here throws or shows anything: failures are reported and reads give the default.
// GUI thread only; each call opens and closes its key, so nothing is cached.
#include "runtime/DateTime.h"

#include <string>

// The key of the program's settings; a section's key is this followed by its name.
constexpr const char* SettingsKey = "\\Software\\Brio Downloader\\";

bool ReadBool(const std::string& Section, const std::string& Keyname, bool Value);
int ReadInteger(const std::string& Section, const std::string& Keyname, int Value);
// An empty stored text reads as the default.
std::string ReadString(const std::string& Section, const std::string& Keyname,
                       const std::string& Value);
TDateTime ReadDateTime(const std::string& Section, const std::string& Keyname, TDateTime Value);

void WriteBool(const std::string& Section, const std::string& Keyname, bool Value);
void WriteInteger(const std::string& Section, const std::string& Keyname, int Value);
void WriteString(const std::string& Section, const std::string& Keyname, const std::string& Value);
void WriteDateTime(const std::string& Section, const std::string& Keyname, TDateTime Value);

// A secret text (the proxy password) under its usual value name, stored as the protected
// bytes of the data protector (REG_BINARY). A text stored in clear by an older version still
// reads, and is stored protected at once. Without a protector nothing is stored.
std::string ReadProtectedString(const std::string& Section, const std::string& Keyname,
                                const std::string& Value);
void WriteProtectedString(const std::string& Section, const std::string& Keyname,
                          const std::string& Value);

// The system's Internet settings of the current user: "ProxyServer", "" when missing.
std::string ReadProxySettings();
// True when the system's "ProxyEnable" is a non-zero DWORD.
bool UseProxySettings();

// Values the browser-integration libraries read: "Path" (the running program file) and
// "DllPath" (the program folder, with its backslash, + "VOVAVir.dll").
void SetProgramPath(const std::string& ProgramFileName);
void SetDllPath(const std::string& ProgramFolder);

// Internet Explorer's context-menu entry, named by the translation of "Download with Brio
// Downloader"; remove it before another language is loaded.
void CreateIERightClickEntry(const std::string& ProgramFolder);
void RemoveIERightClickEntry();
// Netscape's automation protocol handlers for "ftp" and "http".
void WriteNSRegistrySettings();

// The "Brio Downloader" value of the current user's Run key: start with Windows.
void SetLaunchOnStartup(bool Launch, const std::string& ProgramFileName);
