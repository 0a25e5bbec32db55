// The options dialog under Wine and Xvfb, on the real registry below a key of the test's own
// (so the program's settings and other tests are untouched), read back with "reg query":
// every key loads, changes and is written by OK; Cancel and refusals write nothing.
#include "shell/Configuration.h"

#include "gui/Bitmap.h"
#include "gui/Buttons.h"
#include "gui/DateTimePicker.h"
#include "gui/Edit.h"
#include "gui/ListControls.h"
#include "gui/PageControl.h"
#include "gui/Panel.h"
#include "gui/Splitter.h"
#include "gui/StaticControls.h"
#include "gui/TreeView.h"

#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "engine/Translator.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "shell/components/FolderDialog.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every key the dialog uses is placed below this one by TTestRootRegistry, so the program's own
// settings stay untouched.
constexpr const char* TestRoot = "\\Software\\BrioOptionsTest";
// The Options key as reg query names it, with the test root in the path, so RegQuery reads exactly
// what the dialog wrote.
constexpr const char* OptionsPath =
    "HKCU\\Software\\BrioOptionsTest\\Software\\Brio Downloader\\Options";
// Where LaunchOnStartup puts the program's start command, also below the test root.
constexpr const char* RunPath =
    "HKCU\\Software\\BrioOptionsTest\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The system registry below the test's own key.
class TTestRootRegistry : public TRegistryBackend {
  public:
    // Each call forwards to the system registry backend with the key moved under TestRoot by Path.
    bool KeyExists(const std::string& Key) override { return FInner->KeyExists(Path(Key)); }
    std::optional<TRegValue> ReadValue(const std::string& Key, const std::string& Name) override {
        return FInner->ReadValue(Path(Key), Name);
    }
    bool WriteValue(const std::string& Key, const std::string& Name,
                    const TRegValue& Value) override {
        return FInner->WriteValue(Path(Key), Name, Value);
    }
    bool CreateKey(const std::string& Key) override { return FInner->CreateKey(Path(Key)); }
    bool DeleteKey(const std::string& Key) override { return FInner->DeleteKey(Path(Key)); }
    bool DeleteValue(const std::string& Key, const std::string& Name) override {
        return FInner->DeleteValue(Path(Key), Name);
    }
    // Deletes the whole test tree; SetUp calls it before the first write and TearDown after the
    // last.
    void Clear() { FInner->DeleteKey(TestRoot); }

  private:
    // Puts TestRoot in front of Key, adding a separating backslash only when Key lacks one.
    // "Software\X" and "\Software\X" both give "\Software\BrioOptionsTest\Software\X".
    static std::string Path(const std::string& Key) {
        return TestRoot + (Key.starts_with("\\") ? Key : "\\" + Key);
    }
    std::unique_ptr<TRegistryBackend> FInner = CreateWindowsRegistryBackend();
};

// "reg query" of a key: value name to "<type> <data>".
std::map<std::string, std::string> RegQuery(const std::string& Key) {
    // Reads the command's output line by line. Error output goes into the same pipe, but error
    // lines lack the four-space indent, so a missing key gives an empty map.
    std::map<std::string, std::string> values;
    FILE* pipe = _popen(("reg query \"" + Key + "\" 2>&1").c_str(), "r");
    if (!pipe) return values;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Value lines are indented by four spaces, and their name, type and data are separated by
        // four spaces. Key lines and blank lines are skipped. "    TimeOutTime    REG_DWORD
        // 0x7530" maps TimeOutTime to "REG_DWORD 0x7530".
        if (!text.starts_with("    ")) continue;
        text = text.substr(4);
        const size_t nameEnd = text.find("    ");
        if (nameEnd == std::string::npos) continue;
        std::string rest = text.substr(nameEnd + 4);
        const size_t typeEnd = rest.find("    ");
        const std::string type = rest.substr(0, typeEnd);
        // A value with no data has no separator after its type and maps to the type plus a
        // trailing blank.
        const std::string data = typeEnd == std::string::npos ? "" : rest.substr(typeEnd + 4);
        values[text.substr(0, nameEnd)] = type + " " + data;
    }
    _pclose(pipe);
    return values;
}

// Saves what the screen shows of a window as a 24-bit bitmap file.
void SaveWindowBitmap(HWND Window, const std::string& Path) {
    RECT rect;
    GetWindowRect(Window, &rect);
    // GetWindowRect includes the frame, so the capture covers the whole window as it appears on
    // the screen.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height makes a bottom-up bitmap, the row order a .bmp file stores, so the pixel
    // bits can be written unchanged.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // Lets pending drawing into the DIB section finish before its bits are read.
    GdiFlush();
    // Each 24-bit row is padded to a multiple of four bytes: a width of 101 gives 303 bytes,
    // rounded up to 304.
    const DWORD size = static_cast<DWORD>(((width * 3 + 3) & ~3) * height);
    BITMAPFILEHEADER file{
        0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0,
        0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    // The file holds the file header, the info header and the pixel bits, in that order.
    std::string data(reinterpret_cast<const char*>(&file), sizeof file);
    data.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    data.append(static_cast<const char*>(bits), size);
    Files().Write(Path, data);
    // The old object is selected back before the bitmap is deleted, since a bitmap still selected
    // into a DC cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Pairs of visible child windows of Parent whose rectangles overlap, by their texts.
std::vector<std::string> OverlappingChildren(HWND Parent) {
    std::vector<std::pair<RECT, std::string>> children;
    // Only direct children are walked, and only visible ones count.
    for (HWND child = GetWindow(Parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT rect;
        GetWindowRect(child, &rect);
        char text[128] = "";
        GetWindowTextA(child, text, sizeof text);
        children.push_back({rect, text});
    }
    std::vector<std::string> overlaps;
    // Each pair is tested once. IntersectRect fails for rectangles that merely touch, because
    // right and bottom edges are exclusive, so adjacent controls are no overlap.
    for (size_t i = 0; i < children.size(); ++i)
        for (size_t j = i + 1; j < children.size(); ++j) {
            RECT common;
            if (IntersectRect(&common, &children[i].first, &children[j].first))
                overlaps.push_back(children[i].second + " / " + children[j].second);
        }
    return overlaps;
}

using TBoxMember = TCheckBox* TForm_Configuration::*;
// Each check box with its registry value name; the tests toggle every box, then check what OK
// wrote and what a new dialog loads back.
const std::pair<TBoxMember, const char*> Boxes[] = {
    {&TForm_Configuration::CheckBox_Launch, "LaunchOnStartup"},
    {&TForm_Configuration::CheckBox_MonitorClipboard, "MonitorClipboard"},
    {&TForm_Configuration::CheckBox_BrowserIntegration, "EnableBrowserIntegration"},
    {&TForm_Configuration::CheckBox_IE, "IntegrateWithInternetExplorer"},
    {&TForm_Configuration::CheckBox_Netscape, "IntegrateWithNetscape"},
    {&TForm_Configuration::CheckBox_Opera, "IntegrateWithOpera"},
    {&TForm_Configuration::CheckBox_DateFolders, "DateFolders"},
    {&TForm_Configuration::CheckBox_ProgressBars, "DrawProgressBars"},
    {&TForm_Configuration::CheckBox_GridLines, "GridLines"},
    {&TForm_Configuration::CheckBox_RemoveSuccessful, "RemoveSuccessfulDownloadFromList"},
    {&TForm_Configuration::CheckBox_RemoveUnexisting, "RemoveUnexistingFilesFromList"},
    {&TForm_Configuration::CheckBox_AutoDownload, "AlwaysDownloadWhenConnected"},
    {&TForm_Configuration::CheckBox_Disconnect, "DisconnectAfterDownload"},
    {&TForm_Configuration::CheckBox_SaveDialog, "ShowSaveDialog"},
    {&TForm_Configuration::CheckBox_DownloadWindow, "ShowDownloadWindow"},
    {&TForm_Configuration::CheckBox_CompleteDialog, "ShowCompletedDialog"},
    {&TForm_Configuration::CheckBox_TrayIcons, "ShowSystemTrayIcons"},
    {&TForm_Configuration::CheckBox_UseSchedule, "UseSchedule"},
    {&TForm_Configuration::CheckBox_VirusCheck, "VirusChecking"},
    {&TForm_Configuration::CheckBox_HTTPProxy, "UseHTTPProxy"},
    {&TForm_Configuration::CheckBox_FTPProxy, "UseFTPProxy"},
    {&TForm_Configuration::CheckBox_PassiveMode, "PassiveMode"},
    {&TForm_Configuration::CheckBox_LocalMirrors, "TryLocalMirrorlist"},
    {&TForm_Configuration::CheckBox_AutoClose, "AutoCloseAfterDownloads"},
    {&TForm_Configuration::CheckBox_MinimizeToTray, "MinimizeToTray"},
    {&TForm_Configuration::CheckBox_DisabledIcon, "ShowDisabledIcon"},
    {&TForm_Configuration::CheckBox_StartMinimized, "StartMinimized"},
    {&TForm_Configuration::CheckBox_CheckUpdates, "CheckForUpdates"},
};

using TEditMember = TEdit* TForm_Configuration::*;
// Each edit, the text typed and the registry data it gives.
const std::tuple<TEditMember, const char*, const char*, const char*> Edits[] = {
    {&TForm_Configuration::Edit_DefaultFolder, "DefaultDownloadDirectory", "D:\\Stuff",
     "REG_SZ D:\\Stuff"},
    {&TForm_Configuration::Edit_AntivirusPath, "AntivirusExecutablePath", "C:\\av\\scan.exe",
     "REG_SZ C:\\av\\scan.exe"},
    {&TForm_Configuration::Edit_AntivirusParameters, "AntivirusExecutableParameters", "/quiet",
     "REG_SZ /quiet"},
    {&TForm_Configuration::Edit_HTTPAddress, "HTTPProxyAddress", "web.example",
     "REG_SZ web.example"},
    {&TForm_Configuration::Edit_HTTPPort, "HTTPProxyPort", "3128", "REG_SZ 3128"},
    {&TForm_Configuration::Edit_HTTPUser, "HTTPProxyUser", "ann", "REG_SZ ann"},
    {&TForm_Configuration::Edit_FTPAddress, "FTPProxyAddress", "files.example",
     "REG_SZ files.example"},
    {&TForm_Configuration::Edit_FTPPort, "FTPProxyPort", "2121", "REG_SZ 2121"},
    {&TForm_Configuration::Edit_MaxDownloads, "MaxSimultaneousDownloads", "5", "REG_DWORD 0x5"},
    {&TForm_Configuration::Edit_SplitParts, "SplitParts", "6", "REG_DWORD 0x6"},
    {&TForm_Configuration::Edit_SplitSize, "SmallestSplitSize", "200", "REG_DWORD 0xc8"},
    {&TForm_Configuration::Edit_TimeOut, "TimeOutTime", "45", "REG_DWORD 0xafc8"},
    {&TForm_Configuration::Edit_RetryDelay, "RetryDelay", "7", "REG_DWORD 0x7"},
    {&TForm_Configuration::Edit_RetryTimes, "RetryTimes", "3", "REG_DWORD 0x3"},
};

// Runs each test with its own registry tree, a scripted prompt in place of message boxes, and a
// translations folder holding one German file; TearDown puts all three back.
class ConfigurationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto registry = std::make_unique<TTestRootRegistry>();
        // A raw pointer kept before ownership passes to the settings store, for Clear in TearDown.
        Registry = registry.get();
        Registry->Clear();
        OldRegistry = SetRegistryBackend(std::move(registry));
        // Answers records every question asked and supplies the scripted answers.
        OldPrompt = SetPrompt(&Answers);
        // The program's folders, of which the partial-downloads folder's default is one.
        SetProgramFolders(Folder + "BrioDownloader.exe");
        // The global folder is swapped for the test's and restored in TearDown.
        OldTranslations = std::exchange(TranslationsFolder, Folder + "Translations");
        Files().MakeFolder(Folder + "Translations");
        // A translation file: header lines up to "# FILE INFO END", then a source line followed by
        // its translation. The author line later shows as Label_Author.
        Files().Write(Folder + "Translations\\deutsch.bdt",
                      "language=Deutsch\r\nauthor=Anna\r\nemail=anna@example.com\r\n"
                      "date=2026-12-01\r\ncomment=Test\r\n# FILE INFO END\r\nOptions\r\n"
                      "Optionen\r\n");
        TranslateConstants();
    }
    void TearDown() override {
        // The dialog goes first, while the test registry and prompt are still in place.
        Dialog.reset();
        TranslationsFolder = OldTranslations;
        SetPrompt(OldPrompt);
        // Clear comes before restoring the old backend, because that call destroys the test
        // backend and leaves Registry dangling.
        Registry->Clear();
        SetRegistryBackend(std::move(OldRegistry));
    }
    // A new dialog, shown: it loads the settings.
    TForm_Configuration& Open() {
        // Only one dialog exists at a time: the old one is destroyed before the new one is built.
        Dialog.reset();
        Dialog = std::make_unique<TForm_Configuration>(nullptr);
        // Set before Show, because showing loads the settings; OK writes this path, quoted, as the
        // start command.
        Dialog->ProgramFileName = "C:\\Program Files\\Brio\\BrioDownloader.exe";
        Dialog->Show();
        // Lets the shown dialog process its pending messages before the test works on it.
        PumpFor(50);
        return *Dialog;
    }

    // The questions asked, for failure messages.
    std::string Asked() const {
        // Empty when nothing was asked; used as the failure message when OK is refused.
        std::string text;
        for (const auto& question : Answers.Asked)
            text += question.Text + "\n";
        return text;
    }

    const std::string Folder = GetTempDirectory() + "bdm_options\\";
    TTestRootRegistry* Registry = nullptr;
    TScriptedPrompt Answers;
    std::unique_ptr<TForm_Configuration> Dialog;

  private:
    std::unique_ptr<TRegistryBackend> OldRegistry;
    TPromptService* OldPrompt = nullptr;
    std::string OldTranslations;
};

TEST_F(ConfigurationTest, OkOnAFreshProfileWritesEveryKeyOfEveryPage) {
    TForm_Configuration& dialog = Open();
    // OK must succeed on a fresh profile; otherwise the questions asked are printed.
    ASSERT_TRUE(dialog.SpeedButton_OKClick()) << Asked();
    const auto stored = RegQuery(OptionsPath);
    for (const TOptionKey& key : OptionKeys()) {
        // Keys without a page and TranslationFile are not required here.
        if (key.Page == NoPage || std::string(key.Name) == "TranslationFile") continue;
        EXPECT_TRUE(stored.count(key.Name)) << key.Name;
    }
    // The dialog shows the clipboard monitor off on a fresh profile, and OK stores that.
    EXPECT_EQ(stored.at("MonitorClipboard"), "REG_DWORD 0x0");
    // The time-out is stored in milliseconds, here 30000. Likewise, the Edits table's 45 is stored
    // as 0xafc8, which is 45000.
    EXPECT_EQ(stored.at("TimeOutTime"), "REG_DWORD 0x7530");
    EXPECT_EQ(stored.at("Extensions"), std::string("REG_SZ ") + BuiltInExtensions);
    EXPECT_EQ(stored.at("Date1"), "REG_SZ Month");
    EXPECT_EQ(stored.at("ConnectionType"), "REG_SZ 56.6k");
    EXPECT_EQ(stored.at("CurrentLanguage"), "REG_SZ English <default>");
    // No Run value: the start-up box keeps its fresh-profile state.
    EXPECT_FALSE(RegQuery(RunPath).count("Brio Downloader"));
}

TEST_F(ConfigurationTest, TheTreeStartsAHundredWideAndTheTimeCombosFitTheirFirstText) {
    WriteBool(OptionsSection, "UseSchedule", true);
    TForm_Configuration& dialog = Open();
    EXPECT_EQ(dialog.TreeView1->Width(), 100);
    TBitmap measure;
    for (TComboBox* combo : {dialog.ComboBox_StartTime, dialog.ComboBox_EndTime}) {
        // A bitmap canvas with the combo's font measures the first item; each combo must be
        // exactly that wide plus 30 pixels.
        measure.Canvas().Font().Assign(combo->Font());
        EXPECT_EQ(combo->Width(), measure.Canvas().TextWidth(combo->Items().Strings(0)) + 30);
    }
    dialog.ShowPage(5);
    HoldForScreenshot();
}

TEST_F(ConfigurationTest, EveryChangeIsWrittenByOkAndLoadedAgain) {
    {
        TForm_Configuration& dialog = Open();
        // Every box is flipped from what the dialog loaded, so each stored value shows the box was
        // read and written.
        for (const auto& [box, key] : Boxes)
            (dialog.*box)->SetChecked(!(dialog.*box)->Checked());
        for (const auto& [edit, key, text, data] : Edits)
            (dialog.*edit)->SetText(text);
        dialog.Edit_HTTPPass->SetText("s3cret");
        // Mixed case, extra blanks and a line break, to show how the list is normalised when
        // stored.
        dialog.Memo_Extensions->SetText("  ZIP   rar\r\nMP3 ");
        dialog.ComboBox_Date[0]->SetItemIndex(1);
        dialog.ComboBox_Date[1]->SetItemIndex(3);
        dialog.ComboBox_Date[2]->SetItemIndex(0);
        dialog.ComboBox_Divider[0]->SetItemIndex(2);
        dialog.ComboBox_Divider[1]->SetItemIndex(0);
        dialog.ComboBox_Theme->SetItemIndex(1);
        // The change handlers are called directly after each choice, as the dialog's own reaction
        // to it.
        dialog.ThemeChange();
        dialog.ColorBoxes[0]->SetSelected(clRed);
        // With OtherConnectionType chosen, the typed speed is stored below as 0x3039, which is
        // 12345.
        dialog.ComboBox_ConnectionType->SetItemIndex(OtherConnectionType);
        dialog.ConnectionTypeChange();
        dialog.Edit_Bps->SetText("12345");
        dialog.RadioButton_AlwaysConnected->SetChecked(false);
        dialog.RadioButton_DialUp->SetChecked(true);
        // Indexes 5 and 40 come back below as 2.5 and 20 hours of a day, so the combos step by
        // half an hour: 5 × 0.5 = 2.5 and 40 × 0.5 = 20.
        dialog.ComboBox_StartTime->SetItemIndex(5);
        dialog.ComboBox_EndTime->SetItemIndex(40);
        dialog.CheckBox_Days[1]->SetChecked(true);
        dialog.CheckBox_Days[6]->SetChecked(true);
        // Day numbers of the date-time value; the checks below compare only their whole-day part.
        dialog.DateTimePicker_Start->SetDateTime(46000);
        dialog.DateTimePicker_End->SetDateTime(46100);
        dialog.RadioButton_NoEnd->SetChecked(false);
        dialog.RadioButton_EndBy->SetChecked(true);
        // Item 1 is the Deutsch file from SetUp; LanguageChange previews it.
        dialog.ComboBox_Language->SetItemIndex(1);
        dialog.LanguageChange();
        ASSERT_TRUE(dialog.SpeedButton_OKClick()) << Asked();
    }
    const auto stored = RegQuery(OptionsPath);
    // A box whose default is on was switched off, and one whose default is off was switched on.
    // MonitorClipboard always gives 1, because the dialog shows it off on a fresh profile, so
    // flipping turns it on.
    for (const auto& [box, key] : Boxes)
        EXPECT_EQ(stored.at(key), OptionDefaultBool(key) && std::string(key) != "MonitorClipboard"
                                      ? "REG_DWORD 0x0"
                                      : "REG_DWORD 0x1")
            << key;
    for (const auto& [edit, key, text, data] : Edits)
        EXPECT_EQ(stored.at(key), data) << key;
    // The password is stored as binary and must still read back through ReadProtectedString.
    EXPECT_TRUE(stored.at("HTTPProxyPass").starts_with("REG_BINARY ")) << "kept protected";
    EXPECT_EQ(ReadProtectedString(OptionsSection, "HTTPProxyPass", ""), "s3cret");
    // Lowercased, with blanks and line breaks collapsed to single spaces.
    EXPECT_EQ(stored.at("Extensions"), "REG_SZ zip rar mp3");
    // Date combo indexes 1, 3 and 0 give Year, Day and none; divider indexes 2 and 0 give _ and
    // none.
    EXPECT_EQ(stored.at("Date1"), "REG_SZ Year");
    EXPECT_EQ(stored.at("Date2"), "REG_SZ Day");
    EXPECT_EQ(stored.at("Date3"), "REG_SZ none");
    EXPECT_EQ(stored.at("DateDivider1"), "REG_SZ _");
    EXPECT_EQ(stored.at("DateDivider2"), "REG_SZ none");
    EXPECT_EQ(stored.at("ColorTheme"), "REG_DWORD 0x1");
    // Theme 1 is Brio, and clRed is stored as 0xff; the other theme's colours are not written.
    EXPECT_EQ(stored.at("Brio_Color_Background"), "REG_DWORD 0xff");
    EXPECT_FALSE(stored.count("Standard_Color_Background")) << "only the chosen theme";
    EXPECT_EQ(stored.at("ConnectionType"), "REG_SZ Other");
    EXPECT_EQ(stored.at("ConnectionSpeed"), "REG_DWORD 0x3039");
    EXPECT_EQ(stored.at("AlwaysConnect"), "REG_DWORD 0x0");
    EXPECT_EQ(stored.at("ConnectUsingDialUp"), "REG_DWORD 0x1");
    EXPECT_EQ(stored.at("ScheduledStartTime"), "REG_DWORD 0x5");
    EXPECT_EQ(stored.at("ScheduledEndTime"), "REG_DWORD 0x28");
    EXPECT_EQ(stored.at("ScheduledWeekly_Mon"), "REG_DWORD 0x1");
    EXPECT_EQ(stored.at("ScheduledWeekly_Sat"), "REG_DWORD 0x1");
    EXPECT_EQ(stored.at("ScheduledWeekly_Sun"), "REG_DWORD 0x0");
    EXPECT_EQ(stored.at("ScheduledRecurrence_NoEnd"), "REG_DWORD 0x0");
    EXPECT_EQ(stored.at("ScheduledRecurrence_EndBy"), "REG_DWORD 0x1");
    // StartTime and EndTime hold fractions of a day: 2.5 / 24 and 20 / 24.
    EXPECT_DOUBLE_EQ(ReadDateTime(OptionsSection, "StartTime", 0), 2.5 / 24);
    EXPECT_DOUBLE_EQ(ReadDateTime(OptionsSection, "EndTime", 0), 20.0 / 24);
    EXPECT_EQ(static_cast<int>(ReadDateTime(OptionsSection, "ScheduledRecurrence_StartTime", 0)),
              46000);
    EXPECT_EQ(static_cast<int>(ReadDateTime(OptionsSection, "ScheduledRecurrence_EndTime", 0)),
              46100);
    EXPECT_EQ(stored.at("CurrentLanguage"), "REG_SZ Deutsch");
    // The language name and its file are stored together.
    EXPECT_EQ(stored.at("TranslationFile"), "REG_SZ deutsch.bdt");
    // Quoted, so that the blank in the path does not cut the command.
    EXPECT_EQ(RegQuery(RunPath).at("Brio Downloader"),
              "REG_SZ \"C:\\Program Files\\Brio\\BrioDownloader.exe\"");

    // Shown again, the dialog loads what was written.
    TForm_Configuration& again = Open();
    // The new dialog shows each box as the registry now holds it, and each edit the text typed.
    for (const auto& [box, key] : Boxes)
        EXPECT_EQ((again.*box)->Checked(), ReadBool(OptionsSection, key, false)) << key;
    for (const auto& [edit, key, text, data] : Edits)
        EXPECT_EQ((again.*edit)->Text(), text);
    EXPECT_EQ(again.Edit_HTTPPass->Text(), "s3cret");
    EXPECT_EQ(again.ComboBox_Date[0]->ItemIndex(), 1);
    EXPECT_EQ(again.ComboBox_Divider[0]->ItemIndex(), 2);
    EXPECT_EQ(again.ComboBox_Theme->ItemIndex(), 1);
    EXPECT_EQ(again.ColorBoxes[0]->Selected(), clRed);
    EXPECT_TRUE(again.Button_Reset->Enabled()) << "a Brio colour differs from its default";
    EXPECT_EQ(again.ComboBox_ConnectionType->ItemIndex(), OtherConnectionType);
    EXPECT_EQ(again.Edit_Bps->Text(), "12345");
    EXPECT_EQ(again.ComboBox_StartTime->ItemIndex(), 5);
    EXPECT_TRUE(again.RadioButton_EndBy->Checked());
    EXPECT_EQ(again.ComboBox_Language->ItemIndex(), 1);
    EXPECT_EQ(again.Label_Author->Caption(), "Anna");
}

TEST_F(ConfigurationTest, CancelWritesNothingButTheDialogsOwnPlaceAndKeepsTheLanguage) {
    WriteString(OptionsSection, "Extensions", "zip");
    // No translation active, so Translate below returns "Options" unless the dialog switched
    // languages.
    Translator = nullptr;
    // Taken before the dialog opens, so it holds the Extensions value written above.
    const auto before = RegQuery(OptionsPath);
    TForm_Configuration& dialog = Open();
    dialog.CheckBox_GridLines->SetChecked(true);
    dialog.Edit_RetryTimes->SetText("99");
    dialog.ComboBox_Language->SetItemIndex(1);
    dialog.LanguageChange();
    EXPECT_EQ(dialog.Label_Author->Caption(), "Anna") << "the language is previewed";
    EXPECT_EQ(Translate("Options"), "Options") << "but not switched";
    dialog.SpeedButton_CancelClick();
    dialog.Close();
    auto after = RegQuery(OptionsPath);
    // These four values hold the dialog's size and its tree's width and selection, and are written
    // even on Cancel. Each must be present once and is removed before the comparison.
    for (const char* own : {"ConfigurationFormWidth", "ConfigurationFormHeight",
                            "Options_SectionsListWidth", "Options_SelectedItem"})
        EXPECT_EQ(after.erase(own), 1u) << own;
    EXPECT_EQ(after, before);
}

TEST_F(ConfigurationTest, ALanguageWhoseFileFailsToLoadIsStoredWithItsOwnFile) {
    // An earlier language and its file, which must not survive under the new name.
    WriteString(OptionsSection, "CurrentLanguage", "Old");
    WriteString(OptionsSection, "TranslationFile", "old.bdt");
    Translator = nullptr;
    TForm_Configuration& dialog = Open();
    // Listed when the dialog opened, gone when chosen.
    ASSERT_TRUE(Files().Remove(Folder + "Translations\\deutsch.bdt"));
    dialog.ComboBox_Language->SetItemIndex(dialog.ComboBox_Language->Items().IndexOf("Deutsch"));
    dialog.LanguageChange();
    // The author label is not filled from a file that failed to load.
    EXPECT_NE(dialog.Label_Author->Caption(), "Anna");
    ASSERT_TRUE(dialog.SpeedButton_OKClick()) << Asked();
    const auto stored = RegQuery(OptionsPath);
    EXPECT_EQ(stored.at("CurrentLanguage"), "REG_SZ Deutsch");
    EXPECT_EQ(stored.at("TranslationFile"), "REG_SZ deutsch.bdt")
        << "never the old language's file under the new name";
}

TEST_F(ConfigurationTest, FolderPickersSpeakTheProgramsLanguage) {
    // Last in the language list, and gone again at the end: the other tests choose the first.
    const std::string file = Folder + "Translations\\zz_captions.bdt";
    // Translations for the folder picker's title and its new-folder button.
    Files().Write(file, "language=Zz Captions\r\n# FILE INFO END\r\nCurrent folder:\r\nHere:\r\n"
                        "New folder\r\nMake one\r\n");
    TTranslator translator(TranslationsFolder);
    const bool loaded = translator.LoadTranslation("zz_captions.bdt");
    // Removed right after loading, so later dialogs do not list it; the translator already holds
    // its texts.
    Files().Remove(file);
    ASSERT_TRUE(loaded);
    // The global Translator points at this local object and is cleared below, before the object
    // goes out of scope.
    Translator = &translator;
    std::vector<std::string> shown;
    // Records each folder picker's title, new-folder caption and start folder instead of showing
    // it.
    Answers.OnDialog = [&](TCommonDialog& Dialog) {
        auto& picker = dynamic_cast<TFolderDialog&>(Dialog);
        shown.push_back(picker.Title() + "|" + picker.NewFolderCaption() + "|" + picker.Folder());
        return false;
    };
    TForm_Configuration& dialog = Open();
    dialog.Edit_DefaultFolder->SetText("D:\\Stuff");
    dialog.Edit_PartialFolder->SetText("D:\\Parts");
    // Each button opens its picker at the folder typed in its edit.
    dialog.Button_DefaultFolder->Click();
    dialog.Button_PartialFolder->Click();
    Translator = nullptr;
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Here:|Make one|D:\\Stuff", "Here:|Make one|D:\\Parts"}));
}

TEST_F(ConfigurationTest, ABadNumberStopsOkOnItsPageAndNothingIsWritten) {
    // 2147484 is the first count of seconds whose milliseconds, 2147484000, exceed 2147483647, the
    // largest 32-bit signed value. "00" reads as zero.
    const struct {
        const char* Name;
        TEditMember Edit;
        const char* Text;
        const char* Refusal;
    } rows[] = {
        {"empty", &TForm_Configuration::Edit_TimeOut, "", "You have to enter a number."},
        {"too large", &TForm_Configuration::Edit_TimeOut, "2147484", "You have to enter a number."},
        {"no download would run", &TForm_Configuration::Edit_MaxDownloads, "0",
         "You have to enter a number of at least 1."},
        {"no part to fetch", &TForm_Configuration::Edit_SplitParts, "00",
         "You have to enter a number of at least 1."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh dialog per row, opened on page 0, so the jump to page 8 is the refusal's doing.
        TForm_Configuration& dialog = Open();
        dialog.ShowPage(0);
        SetForegroundWindow(dialog.Handle());
        PumpFor(20);
        // A change that OK would write if the number were accepted.
        dialog.CheckBox_GridLines->SetChecked(true);
        TEdit* edit = dialog.*row.Edit;
        edit->SetText(row.Text);
        // Cleared so that the refusal is the only question counted.
        Answers.Asked.clear();
        EXPECT_FALSE(dialog.SpeedButton_OKClick());
        EXPECT_EQ(dialog.SelectedPage(), 8);
        EXPECT_TRUE(edit->Focused());
        ASSERT_EQ(Answers.Asked.size(), 1u);
        EXPECT_EQ(Answers.Asked[0].Text, row.Refusal);
        EXPECT_EQ(Answers.Asked[0].Flags & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        // The Options key was never created: OK wrote nothing at all.
        EXPECT_TRUE(RegQuery(OptionsPath).empty());
    }
}

TEST_F(ConfigurationTest, APartialFolderThatCannotMoveIsReportedAndNothingIsWritten) {
    const std::string old = Folder + "Partial";
    const std::string moved = Folder + "Moved";
    // Both folders are emptied of files, so leftovers from earlier runs do not change the outcome.
    for (const std::string& folder : {old, moved}) {
        Files().MakeFolder(folder);
        for (const std::string& name : Files().FileNames(folder))
            Files().Remove(folder + "\\" + name);
    }
    WriteString(OptionsSection, "PartialDownloadsDirectory", old);
    // A download's info file and one part file in the old folder.
    Files().Write(old + "\\A1B2C3D4.dat", "[Info]\r\n");
    Files().Write(old + "\\A1B2C3D4.0", "part");
    // A file of the same name in the new folder makes the move fail.
    Files().Write(moved + "\\A1B2C3D4.0", "other");
    // Taken after the old folder was stored, so it already holds PartialDownloadsDirectory.
    const auto before = RegQuery(OptionsPath);

    TForm_Configuration& dialog = Open();
    // A running download must block the move. The scripted Yes answers the first question, and the
    // second reports the refusal.
    dialog.AnyDownloadRunning = [] { return true; };
    dialog.Edit_PartialFolder->SetText(moved);
    Answers.Answers = {IDYES};
    EXPECT_FALSE(dialog.SpeedButton_OKClick());
    ASSERT_EQ(Answers.Asked.size(), 2u);
    EXPECT_EQ(Answers.Asked[1].Text, "You have downloads in progress. Pause them first!");
    // The edit is put back to the folder still in use.
    EXPECT_EQ(dialog.Edit_PartialFolder->Text(), old);
    EXPECT_EQ(RegQuery(OptionsPath), before);

    dialog.AnyDownloadRunning = [] { return false; };
    dialog.Edit_PartialFolder->SetText(moved);
    Answers.Asked.clear();
    Answers.Answers = {IDYES};
    EXPECT_FALSE(dialog.SpeedButton_OKClick());
    ASSERT_EQ(Answers.Asked.size(), 2u);
    // The move fails on the part file that already exists in the new folder. The report names the
    // old file's path, and both old files stay where they were.
    EXPECT_NE(Answers.Asked[1].Text.find(old + "\\A1B2C3D4.0"), std::string::npos)
        << Answers.Asked[1].Text;
    EXPECT_EQ(RegQuery(OptionsPath), before);
    EXPECT_EQ(Files().Read(old + "\\A1B2C3D4.0"), "part");
    EXPECT_TRUE(Files().Exists(old + "\\A1B2C3D4.dat"));

    // With the conflict gone, the same OK moves the part file and stores the new folder.
    Files().Remove(moved + "\\A1B2C3D4.0");
    Answers.Asked.clear();
    Answers.Answers = {IDYES};
    EXPECT_TRUE(dialog.SpeedButton_OKClick());
    EXPECT_EQ(Files().Read(moved + "\\A1B2C3D4.0"), "part");
    EXPECT_EQ(ReadString(OptionsSection, "PartialDownloadsDirectory", ""), moved);
}

TEST_F(ConfigurationTest, LeavingANumberEmptySaysSoPutsItBackAndStaysThere) {
    TForm_Configuration& dialog = Open();
    // Page 8 holds the number edits; the dialog is brought to the front so focus changes take
    // effect.
    dialog.ShowPage(8);
    SetForegroundWindow(dialog.Handle());
    PumpFor(20);
    for (TEdit* edit : {dialog.Edit_RetryTimes, dialog.Edit_TimeOut}) {
        SCOPED_TRACE(edit == dialog.Edit_TimeOut ? "time-out" : "retry times");
        Answers.Asked.clear();
        edit->SetFocus();
        // The loaded value, which the refusal must restore.
        const std::string entered = edit->Text();
        ASSERT_FALSE(entered.empty());
        edit->SetText("");
        // Moving the focus away is what triggers the check on the emptied edit.
        dialog.Edit_SplitParts->SetFocus();
        ASSERT_EQ(Answers.Asked.size(), 1u);
        EXPECT_EQ(Answers.Asked[0].Text, "You have to enter a number.");
        EXPECT_EQ(edit->Text(), entered);
        EXPECT_TRUE(edit->Focused());
        // A number leaves quietly.
        edit->SetText("7");
        dialog.Edit_SplitParts->SetFocus();
        EXPECT_EQ(Answers.Asked.size(), 1u);
        EXPECT_TRUE(dialog.Edit_SplitParts->Focused());
    }
    // The two further mirror boxes are shown but stay unusable.
    EXPECT_TRUE(dialog.CheckBox_SearchMirrors1->Visible());
    EXPECT_FALSE(dialog.CheckBox_SearchMirrors2->Enabled());
}

TEST_F(ConfigurationTest, EveryPageIsReachedFromTheTree) {
    TForm_Configuration& dialog = Open();
    // A fixed size, so the overlap checks and any screenshots use the same layout.
    dialog.SetBounds(40, 40, 520, 420);
    // The box is set and its click handler run, so the schedule page is checked in its switched-on
    // state.
    dialog.CheckBox_UseSchedule->SetChecked(true);
    dialog.ScheduleClick();
    // With BDM_OPTIONS_SHOTS naming a folder, each page is saved there as page<N>.bmp.
    const char* shots = std::getenv("BDM_OPTIONS_SHOTS");
    for (int page = 0; page < TForm_Configuration::PageCount; ++page) {
        // Selecting tree item N must show page N with no overlapping visible direct children.
        dialog.TreeView1->SetSelected(dialog.TreeView1->Items().Item(page));
        EXPECT_EQ(dialog.SelectedPage(), page);
        EXPECT_TRUE(dialog.Pages[page]->Visible());
        EXPECT_EQ(OverlappingChildren(dialog.Pages[page]->Handle()), std::vector<std::string>{})
            << "page " << page;
        // When screenshots are wanted, a longer pause lets the page paint before the capture.
        PumpFor(shots ? 300 : 20);
        if (shots)
            SaveWindowBitmap(dialog.Handle(),
                             shots + std::string("\\page") + std::to_string(page) + ".bmp");
    }
}

TEST_F(ConfigurationTest, TabStopsOnlyAtControlsThatShowTheFocusAndTheDialogIsOneToAnswer) {
    TForm_Configuration& dialog = Open();
    const LONG_PTR style = GetWindowLongPtrA(dialog.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "a dialog is not kept";
    // Starts on page 1 with the tree focused, so the Tab presses run on from there.
    dialog.TreeView1->SetSelected(dialog.TreeView1->Items().Item(1));
    SetForegroundWindow(dialog.Handle());
    dialog.TreeView1->SetFocus();
    PumpFor(50);
    // Each stop is judged when the focus lands on it: a window may be gone by the end.
    struct TStop {
        HWND Window;
        bool Visible;
        std::string Name;
    };
    std::vector<TStop> stops;
    HWND current = GetFocus();
    for (int i = 0, lost = 0; i < 16; ++i) {
        // The key is posted to the focused window as a press and a release; 16 presses are
        // recorded.
        PostMessageA(current, WM_KEYDOWN, VK_TAB, 1);
        PostMessageA(current, WM_KEYUP, VK_TAB, 0xC0000001);
        PumpFor(30);
        // A window of another test on the shared display can take the activation, leaving
        // no focus in this program at all, or a handle already gone: take it back and press
        // again.
        if (!IsWindow(GetFocus()) && ++lost < 10) {
            SetForegroundWindow(dialog.Handle());
            SetFocus(current);
            PumpFor(30);
            // This press is repeated. lost caps the retries at 10, after which a lost focus is
            // recorded as it came out.
            --i;
            continue;
        }
        current = GetFocus();
        char text[64] = "", cls[64] = "";
        GetWindowTextA(current, text, sizeof text);
        GetClassNameA(current, cls, sizeof cls);
        stops.push_back(
            {current, IsWindowVisible(current) != 0, std::string(cls) + " \"" + text + "\""});
    }
    for (const TStop& stop : stops) {
        EXPECT_NE(stop.Window, dialog.PageControl1->Handle())
            << "its tabs are hidden: nothing shows";
        EXPECT_TRUE(stop.Visible) << stop.Name;
    }
    // True if any press landed on Window.
    const auto reached = [&](HWND Window) {
        return std::any_of(stops.begin(), stops.end(),
                           [&](const TStop& Stop) { return Stop.Window == Window; });
    };
    EXPECT_TRUE(reached(dialog.SpeedButton_OK->Handle()));
    EXPECT_TRUE(reached(dialog.Edit_DefaultFolder->Handle()));
}

TEST_F(ConfigurationTest, TheDateCombosAreEnabledOnlyWithDateFolders) {
    const auto enabled = [](TForm_Configuration& Dialog) {
        std::vector<bool> states;
        // Three date combos and two dividers: five states in all.
        for (TComboBox* combo : Dialog.ComboBox_Date)
            states.push_back(IsWindowEnabled(combo->Handle()) != 0);
        for (TComboBox* combo : Dialog.ComboBox_Divider)
            states.push_back(IsWindowEnabled(combo->Handle()) != 0);
        return states;
    };
    const std::vector<bool> none(5, false), all(5, true);
    WriteBool(OptionsSection, "DateFolders", false);
    TForm_Configuration& dialog = Open();
    EXPECT_EQ(enabled(dialog), none);
    // BM_CLICK clicks the box as the user would, so its handler enables or disables the combos at
    // once.
    SendMessageA(dialog.CheckBox_DateFolders->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(enabled(dialog), all);
    SendMessageA(dialog.CheckBox_DateFolders->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(enabled(dialog), none);
    WriteBool(OptionsSection, "DateFolders", true);
    // A dialog opened with DateFolders stored on starts with all five enabled.
    EXPECT_EQ(enabled(Open()), all);
}

} // namespace
