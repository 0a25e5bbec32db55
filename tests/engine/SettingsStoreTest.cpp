#include "RecordsFixture.h"

#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"

#include <cstring>

namespace {

const std::string OptionsKey = std::string(SettingsKey) + "Options";

using SettingsStoreTest = RecordsFixture;

TEST_F(SettingsStoreTest, EachTypeIsStoredWithItsRegistryTypeAndReadBack) {
    WriteBool("Options", "B", true);
    WriteInteger("Options", "I", -123456);
    WriteString("Options", "S", "C:\\Download");
    const TDateTime when = 46000.123456789;
    WriteDateTime("Options", "D", when);

    EXPECT_EQ(Registry->ReadValue(OptionsKey, "B"), TRegValue::DWord(1));
    EXPECT_EQ(Registry->ReadValue(OptionsKey, "I")->Type, TRegDataType::DWord);
    EXPECT_EQ(Registry->ReadValue(OptionsKey, "S"), TRegValue::String("C:\\Download"));
    const auto binary = Registry->ReadValue(OptionsKey, "D");
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->Type, TRegDataType::Binary);
    EXPECT_EQ(binary->Data.size(), 8u);

    EXPECT_TRUE(ReadBool("Options", "B", false));
    EXPECT_EQ(ReadInteger("Options", "I", 0), -123456);
    EXPECT_EQ(ReadString("Options", "S", "x"), "C:\\Download");
    const TDateTime back = ReadDateTime("Options", "D", 0);
    EXPECT_EQ(std::memcmp(&back, &when, sizeof when), 0) << "bit-exact";
}

struct WrongTypeCase {
    const char* name;
    TRegValue stored;
};

const WrongTypeCase wrongTypes[] = {
    {"text where a number belongs", TRegValue::String("12")},
    {"binary where a number belongs", TRegValue::Binary("1234")},
    {"DWORD of three bytes", {TRegDataType::DWord, "abc"}},
};

TEST_F(SettingsStoreTest, WrongTypesAndMissingValuesReadAsTheCallersDefault) {
    for (const auto& c : wrongTypes) {
        SCOPED_TRACE(c.name);
        Registry->WriteValue(OptionsKey, "K", c.stored);
        EXPECT_EQ(ReadInteger("Options", "K", 77), 77);
        EXPECT_TRUE(ReadBool("Options", "K", true));
        EXPECT_FALSE(ReadBool("Options", "K", false));
    }
    Registry->WriteValue(OptionsKey, "N", TRegValue::DWord(5));
    EXPECT_EQ(ReadString("Options", "N", "def"), "def");
    Registry->WriteValue(OptionsKey, "Short", TRegValue::Binary("1234"));
    EXPECT_EQ(ReadDateTime("Options", "Short", 2.5), 2.5);
    EXPECT_EQ(ReadInteger("Never written", "K", 9), 9);
    EXPECT_EQ(ReadInteger("Options", "Missing", 150), 150);
    EXPECT_EQ(ReadInteger("Options", "Missing", 115), 115);
    EXPECT_FALSE(Registry->KeyExists(std::string(SettingsKey) + "Never written"))
        << "a read never creates the key";
}

TEST_F(SettingsStoreTest, EmptyTextReadsAsDefaultAndAnyNonZeroDwordIsTrue) {
    WriteString("Options", "S", "");
    EXPECT_EQ(ReadString("Options", "S", "56.6k"), "56.6k");
    Registry->WriteValue(OptionsKey, "Seven", TRegValue::DWord(7));
    EXPECT_TRUE(ReadBool("Options", "Seven", false));
    WriteBool("Options", "F", false);
    EXPECT_EQ(Registry->ReadValue(OptionsKey, "F"), TRegValue::DWord(0));
}

TEST_F(SettingsStoreTest, SectionNamesMayNameDeeperKeys) {
    WriteInteger("Main Window Position\\Sub", "Left", 10);
    EXPECT_TRUE(Registry->KeyExists("\\Software\\Brio Downloader\\Main Window Position\\Sub"));
    EXPECT_EQ(ReadInteger("Main Window Position\\Sub", "Left", 0), 10);
}

TEST_F(SettingsStoreTest, ProxyPasswordIsStoredProtectedUnderItsOwnName) {
    WriteProtectedString("Options", "HTTPProxyPass", "s3cret");
    const auto stored = Registry->ReadValue(OptionsKey, "HTTPProxyPass");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Type, TRegDataType::Binary);
    EXPECT_EQ(stored->Data.find("s3cret"), std::string::npos);
    EXPECT_EQ(ReadProtectedString("Options", "HTTPProxyPass", ""), "s3cret");
    EXPECT_EQ(ReadOptionString("HTTPProxyPass"), "s3cret");
}

TEST_F(SettingsStoreTest, ClearProxyPasswordOfOlderVersionReadsAndIsProtectedAtOnce) {
    Registry->WriteValue(OptionsKey, "HTTPProxyPass", TRegValue::String("old"));
    EXPECT_EQ(ReadProtectedString("Options", "HTTPProxyPass", ""), "old");
    EXPECT_EQ(Registry->ReadValue(OptionsKey, "HTTPProxyPass")->Type, TRegDataType::Binary);
    EXPECT_EQ(ReadProtectedString("Options", "HTTPProxyPass", ""), "old");
}

TEST_F(SettingsStoreTest, AlteredOrUnprotectablePasswordIsNeverKeptInClear) {
    Registry->WriteValue(OptionsKey, "HTTPProxyPass", TRegValue::Binary("garbage"));
    EXPECT_EQ(ReadProtectedString("Options", "HTTPProxyPass", "def"), "def");
    auto protector = SetDataProtector(nullptr);
    const bool hasSystemProtector = DataProtector() != nullptr;
    if (!hasSystemProtector) {
        WriteProtectedString("Options", "HTTPProxyPass", "new");
        EXPECT_EQ(Registry->ReadValue(OptionsKey, "HTTPProxyPass"), TRegValue::Binary("garbage"));
        EXPECT_FALSE(Reports.empty());
    }
    SetDataProtector(std::move(protector));
}

TEST_F(SettingsStoreTest, SystemEntries) {
    const std::string internet =
        "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    EXPECT_EQ(ReadProxySettings(), "");
    EXPECT_FALSE(UseProxySettings());
    EXPECT_FALSE(OptionDefaultBool("UseHTTPProxy"));
    Registry->WriteValue(internet, "ProxyServer", TRegValue::String("http=proxy:8080"));
    Registry->WriteValue(internet, "ProxyEnable", TRegValue::DWord(1));
    EXPECT_EQ(ReadProxySettings(), "http=proxy:8080");
    EXPECT_TRUE(UseProxySettings());
    EXPECT_TRUE(ReadOptionBool("UseFTPProxy")) << "the system's choice is the default";
    Registry->WriteValue(internet, "ProxyEnable", TRegValue::String("1"));
    EXPECT_FALSE(UseProxySettings());

    SetProgramPath("C:\\Prog\\brio.exe");
    SetDllPath("C:\\Prog\\");
    EXPECT_EQ(Registry->ReadValue("\\Software\\Brio Downloader", "Path"),
              TRegValue::String("C:\\Prog\\brio.exe"));
    EXPECT_EQ(Registry->ReadValue("\\Software\\Brio Downloader", "DllPath"),
              TRegValue::String("C:\\Prog\\VOVAVir.dll"));

    const std::string menu =
        "\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Download with Brio Downloader";
    CreateIERightClickEntry("C:\\Prog\\");
    EXPECT_EQ(Registry->ReadValue(menu, ""), TRegValue::String("C:\\Prog\\bdie.htm"));
    EXPECT_EQ(Registry->ReadValue(menu, "contexts"), TRegValue::DWord(34));
    RemoveIERightClickEntry();
    EXPECT_FALSE(Registry->KeyExists(menu));

    WriteNSRegistrySettings();
    const std::string ns = "\\Software\\Netscape\\Netscape Navigator\\Automation Protocols";
    EXPECT_EQ(Registry->ReadValue(ns, "ftp"),
              TRegValue::String("BrioDownloaderNS.ProtocolHandler"));
    EXPECT_EQ(Registry->ReadValue(ns, "http"),
              TRegValue::String("BrioDownloaderNS.ProtocolHandler"));

    const std::string run = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    SetLaunchOnStartup(true, "C:\\Program Files\\Brio\\brio.exe");
    EXPECT_EQ(Registry->ReadValue(run, "Brio Downloader"),
              TRegValue::String("\"C:\\Program Files\\Brio\\brio.exe\""));
    SetLaunchOnStartup(false, "C:\\Program Files\\Brio\\brio.exe");
    EXPECT_FALSE(Registry->ReadValue(run, "Brio Downloader"));
}

TEST_F(SettingsStoreTest, ContextMenuEntryIsNamedInTheLanguageLoadedAtTheTime) {
    const std::string menuExt = "\\Software\\Microsoft\\Internet Explorer\\MenuExt\\";
    TTranslator translator("C:\\Prog\\Translations");
    translator.Translation = std::make_unique<TTranslation>(
        "de.bdt", std::vector<std::string>{"Download with Brio Downloader", "Mit Brio laden"});
    TTranslator* old = std::exchange(Translator, &translator);
    CreateIERightClickEntry("C:\\Prog\\");
    EXPECT_TRUE(Registry->KeyExists(menuExt + "Mit Brio laden"));
    EXPECT_FALSE(Registry->KeyExists(menuExt + "Download with Brio Downloader"));
    translator.Translation.reset();
    RemoveIERightClickEntry();
    EXPECT_TRUE(Registry->KeyExists(menuExt + "Mit Brio laden"))
        << "after a change of language the old entry is not found";
    Translator = old;
}

struct OptionDefaultCase {
    const char* key;
    const char* expected; // as ReadOption* gives it, in text
};

const OptionDefaultCase optionDefaults[] = {
    {"MaxSimultaneousDownloads", "3"},
    {"TimeOutTime", "30000"},
    {"MonitorClipboard", "true"},
    {"ShowSaveDialog", "true"},
    {"DefaultDownloadDirectory", "C:\\Download"},
    {"ConnectionType", "56.6k"},
    {"CurrentLanguage", "English <default>"},
    {"CategoriesPanelWidth", "115"},
    {"Options_SectionsListWidth", "100"},
    {"never a key", ""},
};

TEST_F(SettingsStoreTest, OptionsTableDefaults) {
    for (const auto& c : optionDefaults) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(OptionDefaultString(c.key), c.expected);
    }
    EXPECT_EQ(ReadOptionInteger("SplitParts"), 4);
    WriteInteger("Options", "SplitParts", 8);
    EXPECT_EQ(ReadOptionInteger("splitparts"), 8);
    EXPECT_EQ(std::string(FindOptionKey("MonitorClipboard")->OtherDefault), "false");
    EXPECT_EQ(ColorThemeOf(5), TColorTheme::Custom);
    EXPECT_EQ(ColorKeyName(TColorTheme::Brio, TColorPart::Paused), "Brio_Color_Paused");
    EXPECT_EQ(static_cast<unsigned>(ColorKeyDefault(TColorTheme::Brio, TColorPart::Paused)),
              0x80000011u);
    EXPECT_EQ(ColorKeyDefault(TColorTheme::Custom, TColorPart::Error), 0x0000FF);
    EXPECT_EQ(ColumnWidthKey(7), "VDT_Downloads_ColWidth_SavePath");
    EXPECT_EQ(ColumnPositionDefault(6), 7);
    EXPECT_FALSE(ColumnVisibleDefault(8));
    int keys = 0;
    for (const TOptionKey& key : OptionKeys())
        keys += key.Protected ? 1 : 0;
    EXPECT_EQ(keys, 1) << "only the proxy password is a secret";
}

} // namespace
