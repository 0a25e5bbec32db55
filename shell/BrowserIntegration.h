#pragma once
// The program's hooks into the web browsers: the self-registration of the integration
// libraries beside the program, the plug-in copied into the Netscape, Mozilla and Opera
// plug-in folders, Opera's "File Types" lines, and "/uninstall". Each routine guards itself:
// a failing browser is reported and skipped, never stops the caller. A library or plug-in
// file that is missing is skipped. GUI thread only.
#include "runtime/WinApi.h"

#include <string>
#include <vector>

class TBrowserIntegration {
  public:
    // Where the program's files are (with its "\"), and the registry roots the browsers are
    // looked up under: a root key and a path put before every key (tests use a key of their
    // own for both).
    struct TPlaces {
        std::string ProgramFolder;
        HKEY MachineRoot = HKEY_LOCAL_MACHINE;
        std::string MachinePrefix;
        HKEY UserRoot = HKEY_CURRENT_USER;
        std::string UserPrefix;
    };
    explicit TBrowserIntegration(TPlaces Places) : FPlaces(std::move(Places)) {}
    // The program's files in ProgramFolder, the browsers under the system's own keys.
    explicit TBrowserIntegration(const std::string& ProgramFolder)
        : TBrowserIntegration(
              TPlaces{ProgramFolder, HKEY_LOCAL_MACHINE, "", HKEY_CURRENT_USER, ""}) {}

    void RegisterExtDll();
    void EnableIEIntegration();
    void DisableIEIntegration();
    void EnableNetscapeIntegration();
    void RemoveNetscapePlugins();
    void TurnOperaIntegrationOn();
    void TurnOperaIntegrationOff();
    // "/uninstall": the Opera and Netscape/Mozilla copies go, Internet Explorer's library is
    // unregistered; settings, registry values and ini lines stay.
    void UninstallBD();
    // What the settings select, at every start and after the options dialog.
    void UpdateBrowserIntegrationSettings();

    // The folder lookups.
    std::string GetNSPath();
    std::vector<std::string> GetMozillaPath();
    std::vector<std::string> GetOperaPath();

  private:
    // Calls an entry point of one of the libraries beside the program; its result is ignored.
    void CallLibrary(const char* Library, const char* EntryPoint);
    std::string GetNSPathFromRegistry(const std::string& Key);
    void CopyNS6Plugin();
    void CopyMozillaPlugin();
    // Copies the plug-in into the folder unless a copy is there already.
    void CopyPlugin(const std::string& Folder);
    void WriteOperaFileTypes(const std::string& IniFile, const std::string& PluginFolder);

    TPlaces FPlaces;
};
