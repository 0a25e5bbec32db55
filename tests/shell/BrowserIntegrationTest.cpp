// The browser integration under Wine: stand-in libraries that log their registration calls,
// browser registry keys written below a key of the test's own, and plug-in folders and Opera
// ini files in a folder of the test's own.
#include "shell/BrowserIntegration.h"

#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "shell/BrowserRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A real key below HKEY_CURRENT_USER, deleted with everything under it in SetUp and TearDown; the
// simulated HKLM and HKCU browser keys are written below it.
constexpr const char* FixtureKey = "Software\\BrioBrowserTest";

// Returns "<missing>" when the file cannot be opened, so an absent file never compares equal to an
// empty one.
std::string ReadText(const std::string& Path) {
    std::ifstream file(Path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return file ? text.str() : "<missing>";
}

void WriteText(const std::string& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary) << Text;
}

// Key is appended to FixtureKey and must start with a backslash. The stored size counts the
// terminating NUL of the REG_SZ data. A failed create ends only this helper, after gtest records
// the failure.
void SetRegString(const std::string& Key, const char* Name, const std::string& Value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(FixtureKey) + Key).c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                   static_cast<DWORD>(Value.size() + 1));
    RegCloseKey(key);
}

// The folder of the running test program, from which the libraries are copied into the program
// folder.
std::string TestFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return ExtractFilePath(path);
}

class BrowserIntegrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, FixtureKey);
        OldRegistry = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
        // Each folder is created if needed and emptied of files, so copies left by an earlier run
        // cannot pass a check; subfolders stay.
        for (const char* folder : {"Program", "Netscape", "Moz1", "Sea", "Opera\\plugins"}) {
            ForceDirectories(Root + folder);
            for (TFileSearch search(Root + folder + "\\*"); search.Found(); search.Next())
                if (!search.Current().IsDirectory())
                    DeleteFile(Root + folder + "\\" + search.Current().Name);
        }
        for (const char* library : {"VOVAVir.dll", "NSHelper.dll", "BDExt.dll"})
            ASSERT_TRUE(CopyFileA((TestFolder() + library).c_str(),
                                  (Root + "Program\\" + library).c_str(), FALSE))
                << library;
        // The plugin the integration copies into browsers; its text tells a fresh copy from the
        // "old plugin" placed in Opera.
        WriteText(Root + "Program\\vezuvi.dll", "plugin v2");
        DeleteFile(Log);
        // The copied libraries append their calls to the file this variable names; TearDown unsets
        // it.
        SetEnvironmentVariableA("BDM_STANDIN_LOG", Log.c_str());

        // CurrentVersion names the subkey under which the Netscape install folder is looked up.
        SetRegString("\\HKLM\\Software\\Netscape\\Netscape 6", "CurrentVersion", "6.2 (en)");
        SetRegString("\\HKLM\\Software\\Netscape\\Netscape 6\\6.2 (en)\\Main", "Install Directory",
                     Root + "Netscape");
        // Two profiles share one folder; a key with "mozilla" later in its name is no profile.
        SetRegString("\\HKCU\\Software\\Mozilla\\Mozilla 1.7\\Extensions", "Plugins",
                     Root + "Moz1");
        SetRegString("\\HKCU\\Software\\Mozilla\\mozilla Firebird\\Extensions", "Plugins",
                     Root + "Moz1\\");
        SetRegString("\\HKCU\\Software\\Mozilla\\SeaMonkey mozilla\\Extensions", "Plugins",
                     Root + "Sea");
        // One value names the folder, one the program in it: the folder is handled once.
        SetRegString("\\HKCU\\Software\\Opera Software", "Last Directory", Root + "Opera");
        SetRegString("\\HKCU\\Software\\Opera Software", "Last CommandLine",
                     Root + "Opera\\opera.exe");
        WriteText(Root + "Opera\\Opera6.ini", OperaIni);
        DeleteFile(Root + "Opera\\Opera.ini");
        WriteText(Root + "Opera\\plugins\\vezuvi.dll", "old plugin");
    }
    // Undoes SetUp: the variable, the real registry tree, and the settings store swapped back in.
    void TearDown() override {
        SetEnvironmentVariableA("BDM_STANDIN_LOG", nullptr);
        RegDeleteTreeA(HKEY_CURRENT_USER, FixtureKey);
        SetRegistryBackend(std::move(OldRegistry));
    }

    // Points the integration at the program folder and at the two simulated roots below
    // FixtureKey; each call builds a new object from the same paths.
    TBrowserIntegration Integration() const {
        const std::string fixture = std::string("\\") + FixtureKey;
        return TBrowserIntegration({Root + "Program\\", HKEY_CURRENT_USER, fixture + "\\HKLM",
                                    HKEY_CURRENT_USER, fixture + "\\HKCU"});
    }
    // Empty when no library wrote a log, so "nothing registered" compares as an empty list.
    std::vector<std::string> Logged() const {
        std::vector<std::string> lines;
        if (!FileExists(Log)) return lines;
        std::istringstream text(ReadText(Log));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    const std::string Root = GetTempDirectory() + "bdm_browsers\\";
    const std::string Log = Root + "standin.log";
    const std::string OperaIni = "[File Types]\r\naudio/mpeg=old\r\n[User Prefs]\r\nx=1\r\n";
    std::unique_ptr<TRegistryBackend> OldRegistry;
};

TEST_F(BrowserIntegrationTest, TurningEverythingOnRegistersCopiesAndAnnounces) {
    Integration().RegisterExtDll();
    Integration().UpdateBrowserIntegrationSettings();

    // BDExt.dll comes first because RegisterExtDll runs before UpdateBrowserIntegrationSettings.
    EXPECT_EQ(Logged(), (std::vector<std::string>{"BDExt.dll DllRegisterServer",
                                                  "VOVAVir.dll DllRegisterServer",
                                                  "NSHelper.dll DllRegisterServer"}));
    EXPECT_EQ(ReadText(Root + "Netscape\\Plugins\\vezuvi.dll"), "plugin v2");
    EXPECT_EQ(ReadText(Root + "Moz1\\vezuvi.dll"), "plugin v2");
    // The SeaMonkey key has "mozilla" only later in its name, so it is no profile and gets no
    // copy.
    EXPECT_EQ(ReadText(Root + "Sea\\vezuvi.dll"), "<missing>");
    EXPECT_EQ(ReadText(Root + "Opera\\plugins\\vezuvi.dll"), "old plugin") << "never overwritten";
    // Last Directory and the folder of Last CommandLine are the same, so one entry remains.
    EXPECT_EQ(Integration().GetOperaPath(), std::vector<std::string>{Root + "Opera\\"});
    EXPECT_EQ(Integration().GetMozillaPath(),
              (std::vector<std::string>{Root + "Moz1\\", Root + "Moz1\\"}));

    std::string expected = "[File Types]\r\n";
    // The [File Types] section is rebuilt from OperaFileTypes, dropping the old audio/mpeg line,
    // while the other sections stay as written.
    for (const auto& [name, value] : OperaFileTypes(Root + "Opera\\plugins\\"))
        expected += name + "=" + value + "\r\n";
    expected += "[User Prefs]\r\nx=1\r\n";
    EXPECT_EQ(ReadText(Root + "Opera\\Opera6.ini"), expected);
    EXPECT_EQ(ReadText(Root + "Opera\\Opera.ini"), "<missing>") << "only existing ini files";
    // The Netscape protocol handlers went into the settings store's registry.
    EXPECT_TRUE(RegistryBackend()->ReadValue(
        "\\Software\\Netscape\\Netscape Navigator\\Automation Protocols", "http"));
}

TEST_F(BrowserIntegrationTest, AnOperaValueNamingNoFolderIsSkipped) {
    // Run from a folder of the test's own: a folder named by nothing would be this one.
    const std::string current = Root + "Current\\";
    // Any plugins folder left here by an earlier run is removed, so its absence below means this
    // run made none.
    ForceDirectories(current);
    DeleteFile(current + "plugins\\vezuvi.dll");
    RemoveDir(current + "plugins");
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    SetCurrentDirectoryA(current.c_str());
    // A program name with no folder: OperaFolderOf gives "", and the integration must skip it
    // rather than use the current folder.
    SetRegString("\\HKCU\\Software\\Opera Software", "Last CommandLine", "opera.exe");
    const std::vector<std::string> folders = Integration().GetOperaPath();
    Integration().UpdateBrowserIntegrationSettings();
    // Restored before the checks, so a failed expectation still leaves the process in its old
    // folder.
    SetCurrentDirectoryA(before);
    EXPECT_EQ(folders, std::vector<std::string>{Root + "Opera\\"});
    EXPECT_FALSE(DirectoryExists(current + "plugins")) << "no \"plugins\\\" where it runs";
}

TEST_F(BrowserIntegrationTest, UninstallRemovesThePluginsAndUnregistersButKeepsTheIniLines) {
    Integration().UpdateBrowserIntegrationSettings();
    const std::string ini = ReadText(Root + "Opera\\Opera6.ini");
    DeleteFile(Log);

    // Only VOVAVir.dll is unregistered. The browser copies go, while the ini lines and the
    // program's own plugin stay.
    Integration().UninstallBD();
    EXPECT_EQ(Logged(), std::vector<std::string>{"VOVAVir.dll DllUnregisterServer"});
    for (const char* plugin :
         {"Netscape\\Plugins\\vezuvi.dll", "Moz1\\vezuvi.dll", "Opera\\plugins\\vezuvi.dll"})
        EXPECT_FALSE(FileExists(Root + plugin)) << plugin;
    EXPECT_EQ(ReadText(Root + "Opera\\Opera6.ini"), ini);
    EXPECT_TRUE(FileExists(Root + "Program\\vezuvi.dll"));
}

TEST_F(BrowserIntegrationTest, SwitchedOffTheCopiesGoAndNothingRegisters) {
    Integration().UpdateBrowserIntegrationSettings();
    DeleteFile(Log);
    // Written to the in-memory settings store that SetUp installed.
    WriteBool(OptionsSection, "EnableBrowserIntegration", false);
    Integration().UpdateBrowserIntegrationSettings();
    EXPECT_TRUE(Logged().empty()) << ::testing::PrintToString(Logged());
    EXPECT_FALSE(FileExists(Root + "Netscape\\Plugins\\vezuvi.dll"));
    EXPECT_FALSE(FileExists(Root + "Opera\\plugins\\vezuvi.dll"));
}

TEST_F(BrowserIntegrationTest, MissingLibrariesAndBrowsersAreSkipped) {
    for (const char* library : {"VOVAVir.dll", "NSHelper.dll", "BDExt.dll", "vezuvi.dll"})
        DeleteFile(Root + "Program\\" + library);
    // No browser keys at all, so no browser is found.
    RegDeleteTreeA(HKEY_CURRENT_USER, FixtureKey);
    Integration().RegisterExtDll();
    Integration().UpdateBrowserIntegrationSettings();
    Integration().UninstallBD();
    EXPECT_TRUE(Logged().empty()) << ::testing::PrintToString(Logged());
    EXPECT_TRUE(Integration().GetMozillaPath().empty());
    EXPECT_EQ(Integration().GetNSPath(), "");
}

} // namespace
