/*
 * Holds the table of every key of the "Options" section and answers lookups and reads against it.
 * FindOptionKey scans the table by name without regard to letter case. DefaultText turns a row
 * into its default text, computing it where the row asks for that. The typed default and read
 * functions convert that text and pass it to the settings readers as the fallback. Colour and
 * download-list column keys are not rows of the table but are built from small constant arrays
 * indexed by theme, part or column.
 */
#include "engine/OptionsKeys.h"

#include "engine/Constants.h"
#include "runtime/DateTime.h"
#include "runtime/Strings.h"

namespace {

using T = TOptionType;
using C = TComputedDefault;
// Marks a row whose Default text is used as it stands.
constexpr C Fixed = C::None;

// One row per key; the order is the alphabetical order in which the keys are documented.
constexpr TOptionKey Keys[] = {
    {"AfterDownloadsCompleted", T::Bool, "false", Fixed, NoPage, nullptr, false},
    {"AlwaysConnect", T::Bool, "true", Fixed, PageConnection, nullptr, false},
    {"AlwaysDownloadWhenConnected", T::Bool, "true", Fixed, PageConnection, nullptr, false},
    {"AntivirusExecutablePath", T::String, "", Fixed, PageAntiVirus, nullptr, false},
    {"AntivirusExecutableParameters", T::String, "", Fixed, PageAntiVirus, nullptr, false},
    {"AutoCloseAfterDownloads", T::Bool, "false", Fixed, PageGeneral, nullptr, false},
    {"ButtonsVisible", T::Bool, "true", Fixed, NoPage, nullptr, false},
    // 150 when the category panel is rebuilt.
    {"CategoriesPanelWidth", T::Integer, "115", Fixed, NoPage, "150", false},
    {"CheckForUpdates", T::Bool, "true", Fixed, PageGeneral, nullptr, false},
    {"ChoosenCategory", T::Integer, "0", Fixed, NoPage, nullptr, false},
    {"ColorTheme", T::Integer, "0", Fixed, PageDownloadList, nullptr, false},
    {"ConfigurationFormWidth", T::Integer, "500", Fixed, NoPage, nullptr, false},
    {"ConfigurationFormHeight", T::Integer, "400", Fixed, NoPage, nullptr, false},
    {"ConnectUsingDialUp", T::Bool, "false", Fixed, PageConnection, nullptr, false},
    {"ConnectionSpeed", T::Integer, "0", Fixed, PageConnection, nullptr, false},
    {"ConnectionType", T::String, "56.6k", Fixed, PageConnection, nullptr, false},
    {"CurrentLanguage", T::String, "English <default>", Fixed, PageLanguage, nullptr, false},
    {"Date1", T::String, "Month", Fixed, PageFolders, nullptr, false},
    {"Date2", T::String, "Day", Fixed, PageFolders, nullptr, false},
    {"Date3", T::String, "Year", Fixed, PageFolders, nullptr, false},
    {"DateDivider1", T::String, "-", Fixed, PageFolders, nullptr, false},
    {"DateDivider2", T::String, "-", Fixed, PageFolders, nullptr, false},
    {"DateFolders", T::Bool, "false", Fixed, PageFolders, nullptr, false},
    {"DefaultDownloadDirectory", T::String, "C:\\Download", Fixed, PageFolders, nullptr, false},
    {"DisconnectAfterDownload", T::Bool, "false", Fixed, PageConnection, nullptr, false},
    {"DownloadBasket", T::Bool, "false", Fixed, NoPage, nullptr, false},
    {"DownloadCompleteFormWidth", T::Integer, "320", Fixed, NoPage, nullptr, false},
    {"DownloadCompleteFormHeight", T::Integer, "170", Fixed, NoPage, nullptr, false},
    {"DrawProgressBars", T::Bool, "true", Fixed, PageDownloadList, nullptr, false},
    {"EnableBrowserIntegration", T::Bool, "true", Fixed, PageIntegration, nullptr, false},
    {"EndTime", T::DateTime, "", C::Now, PageScheduler, nullptr, false},
    // The clipboard monitor and the browser integration read it with "".
    {"Extensions", T::String, BuiltInExtensions, Fixed, PageIntegration, "", false},
    {"FTPProxyAddress", T::String, "", Fixed, PageProxy, nullptr, false},
    {"FTPProxyPort", T::String, "", Fixed, PageProxy, nullptr, false},
    {"GridLines", T::Bool, "false", Fixed, PageDownloadList, nullptr, false},
    {"HTTPProxyAddress", T::String, "", Fixed, PageProxy, nullptr, false},
    {"HTTPProxyPort", T::String, "", Fixed, PageProxy, nullptr, false},
    {"HTTPProxyUser", T::String, "", Fixed, PageProxy, nullptr, false},
    {"HTTPProxyPass", T::String, "", Fixed, PageProxy, nullptr, true},
    {"IntegrateWithInternetExplorer", T::Bool, "true", Fixed, PageIntegration, nullptr, false},
    {"IntegrateWithNetscape", T::Bool, "true", Fixed, PageIntegration, nullptr, false},
    {"IntegrateWithOpera", T::Bool, "true", Fixed, PageIntegration, nullptr, false},
    {"LargeButtons", T::Bool, "true", Fixed, NoPage, nullptr, false},
    {"LastCheckedForUpdate", T::Integer, "0", Fixed, NoPage, nullptr, false},
    {"LaunchOnStartup", T::Bool, "false", Fixed, PageIntegration, nullptr, false},
    {"MaxSimultaneousDownloads", T::Integer, "3", Fixed, PagePerformance, nullptr, false},
    {"MinimizeToTray", T::Bool, "false", Fixed, PageGeneral, nullptr, false},
    {"MirrorTimeOutTime", T::Integer, "10000", Fixed, NoPage, nullptr, false},
    {"ModemConnectionEntry", T::String, "", Fixed, PageConnection, nullptr, false},
    // False in the options dialog and when the options are applied.
    {"MonitorClipboard", T::Bool, "true", Fixed, PageIntegration, "false", false},
    {"Options_SectionsListWidth", T::Integer, "100", Fixed, NoPage, nullptr, false},
    {"Options_SelectedItem", T::Integer, "0", Fixed, NoPage, nullptr, false},
    {"PartialDownloadsDirectory", T::String, "", C::PartialDownloadsFolder, PageFolders, nullptr,
     false},
    {"PassiveMode", T::Bool, "false", Fixed, PageProxy, nullptr, false},
    {"PropertiesFormWidth", T::Integer, "400", Fixed, NoPage, nullptr, false},
    {"PropertiesFormHeight", T::Integer, "200", Fixed, NoPage, nullptr, false},
    {"RemoveSuccessfulDownloadFromList", T::Bool, "false", Fixed, PageDownloadList, nullptr, false},
    {"RemoveUnexistingFilesFromList", T::Bool, "true", Fixed, PageDownloadList, nullptr, false},
    {"RetryDelay", T::Integer, "30", Fixed, PagePerformance, nullptr, false},
    {"RetryTimes", T::Integer, "10", Fixed, PagePerformance, nullptr, false},
    {"ScheduledStartTime", T::Integer, "0", Fixed, PageScheduler, nullptr, false},
    {"ScheduledEndTime", T::Integer, "0", Fixed, PageScheduler, nullptr, false},
    {"ScheduledWeekly_Mon", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"ScheduledWeekly_Tue", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"ScheduledWeekly_Wed", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"ScheduledWeekly_Thu", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"ScheduledWeekly_Fri", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"ScheduledWeekly_Sat", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"ScheduledWeekly_Sun", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"ScheduledRecurrence_StartTime", T::DateTime, "", C::Now, PageScheduler, nullptr, false},
    {"ScheduledRecurrence_EndTime", T::DateTime, "", C::Now, PageScheduler, nullptr, false},
    {"ScheduledRecurrence_NoEnd", T::Bool, "true", Fixed, PageScheduler, nullptr, false},
    {"ScheduledRecurrence_EndBy", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"SearchMirrors", T::Bool, "true", Fixed, NoPage, nullptr, false},
    {"ShowCategories", T::Bool, "true", Fixed, NoPage, nullptr, false},
    {"ShowCompletedDialog", T::Bool, "true", Fixed, PageDialogs, nullptr, false},
    {"ShowDisabledIcon", T::Bool, "true", Fixed, PageGeneral, nullptr, false},
    {"ShowDownloadWindow", T::Bool, "true", Fixed, PageDialogs, nullptr, false},
    {"ShowSaveDialog", T::Bool, "true", Fixed, PageDialogs, nullptr, false},
    {"ShowSystemTrayIcons", T::Bool, "false", Fixed, PageDialogs, nullptr, false},
    {"SmallestSplitSize", T::Integer, "100", Fixed, PagePerformance, nullptr, false},
    {"SplitParts", T::Integer, "4", Fixed, PagePerformance, nullptr, false},
    {"StartMinimized", T::Bool, "false", Fixed, PageGeneral, nullptr, false},
    {"StartTime", T::DateTime, "", C::Now, PageScheduler, nullptr, false},
    {"TimeOutTime", T::Integer, "30000", Fixed, PagePerformance, nullptr, false},
    {"TranslationFile", T::String, "", Fixed, PageLanguage, nullptr, false},
    {"TryLocalMirrorlist", T::Bool, "true", Fixed, PagePerformance, nullptr, false},
    {"UseHTTPProxy", T::Bool, "", C::SystemProxyEnabled, PageProxy, nullptr, false},
    {"UseFTPProxy", T::Bool, "", C::SystemProxyEnabled, PageProxy, nullptr, false},
    {"UseSchedule", T::Bool, "false", Fixed, PageScheduler, nullptr, false},
    {"VDT_Downloads_SortByColumn", T::Integer, "0", Fixed, NoPage, nullptr, false},
    {"VDT_Downloads_SortDirectionAscending", T::Bool, "true", Fixed, NoPage, nullptr, false},
    {"VirusChecking", T::Bool, "false", Fixed, PageAntiVirus, nullptr, false},
};

// Indexed by TColorTheme's value, so the order must stay Standard 0, Brio 1, Custom 2; for
// example, Brio with Paused gives "Brio_Color_Paused".
const char* const ThemeNames[] = {"Standard", "Brio", "Custom"};
// Indexed in TColorPart order, which both colour arrays below follow as well.
const char* const PartNames[] = {"Background", "Downloading", "Paused", "Done", "Error", "Other"};
// A system colour is its index with the top bit set: COLOR_WINDOW 5, COLOR_GRAYTEXT 17.
constexpr unsigned SystemWindowColour = 0x80000005u;
constexpr unsigned SystemGrayTextColour = 0x80000011u;
// Defaults per part in TColorPart order; the entry for Other is 0 in both tables.
const unsigned StandardColours[] = {SystemWindowColour, 0xFF0000, 0x008080, 0x008000, 0x0000FF, 0};
// Custom has no table of its own: ColorKeyDefault uses the Standard colours for it.
const unsigned BrioColours[] = {0xF0FBFF, 0x800000, SystemGrayTextColour, 0x008000, 0x000080, 0};

// Indexed by column number, and each name ends the column keys; for example, column 1 gives
// "VDT_Downloads_ColWidth_Status".
const char* const ColumnSuffixes[DownloadListColumns] = {"FileName",  "Status",   "Completed",
                                                         "Total",     "TimeLeft", "kbps",
                                                         "TimeAdded", "SavePath", "Description"};
// Default widths by column; for example, kbps (column 5) is 50.
const int ColumnWidths[DownloadListColumns] = {100, 60, 65, 60, 60, 50, 105, 80, 70};
// TimeAdded (6) and Description (8) start hidden.
const bool ColumnVisible[DownloadListColumns] = {true, true,  true, true, true,
                                                 true, false, true, false};
// SavePath stands before TimeAdded.
const int ColumnPositions[DownloadListColumns] = {0, 1, 2, 3, 4, 5, 7, 6, 8};

// An unknown key gives "". Rows marked Now fall through to their Default, which is "", so their
// text default is empty; only OptionDefaultDateTime computes the current time.
std::string DefaultText(const std::string& Name) {
    const TOptionKey* key = FindOptionKey(Name);
    if (!key) return "";
    switch (key->Computed) {
    case C::PartialDownloadsFolder:
        return DefaultPartialDownloadsDirectory;
    case C::SystemProxyEnabled:
        // Asked on every call, so the proxy rows follow the system setting at the time of the
        // read, e.g. proxy enabled gives "true".
        return UseProxySettings() ? "true" : "false";
    case C::Now:
    case C::None:
        break;
    }
    return key->Default;
}

// Any column outside 0..8 maps to 0 instead of reading past the arrays; for example,
// ColumnWidthDefault(-1) gives 100 and ColumnWidthKey(12) gives the FileName key.
int Clamp(int Column) {
    return Column < 0 || Column >= DownloadListColumns ? 0 : Column;
}

} // namespace

// The whole table in its documented order.
std::span<const TOptionKey> OptionKeys() {
    return Keys;
}

// Linear scan returning the first row whose name matches; for example, "alwaysconnect" finds
// AlwaysConnect.
const TOptionKey* FindOptionKey(const std::string& Name) {
    for (const TOptionKey& key : Keys)
        if (SameText(key.Name, Name)) return &key;
    return nullptr;
}

bool OptionDefaultBool(const std::string& Name) {
    // Only the exact text "true" counts, so an unknown key gives false.
    return DefaultText(Name) == "true";
}

int OptionDefaultInteger(const std::string& Name) {
    // Empty or non-numeric text gives 0; for example, "30000" gives 30000 and a Bool row's "true"
    // gives 0.
    return static_cast<int>(StrToIntDef(DefaultText(Name), 0));
}

std::string OptionDefaultString(const std::string& Name) {
    return DefaultText(Name);
}

// Does not go through DefaultText: rows marked Now get the current time and every other row, or an
// unknown key, gets 0.0, since the table holds no fixed dates.
TDateTime OptionDefaultDateTime(const std::string& Name) {
    const TOptionKey* key = FindOptionKey(Name);
    return key && key->Computed == C::Now ? Now() : 0.0;
}

bool ReadOptionBool(const std::string& Name) {
    // The default is worked out on every read, before the stored value is looked at.
    return ReadBool(OptionsSection, Name, OptionDefaultBool(Name));
}

int ReadOptionInteger(const std::string& Name) {
    return ReadInteger(OptionsSection, Name, OptionDefaultInteger(Name));
}

// Protected rows, of which HTTPProxyPass is the only one in the table, go through the protected
// reader, with the same default.
std::string ReadOptionString(const std::string& Name) {
    const TOptionKey* key = FindOptionKey(Name);
    if (key && key->Protected)
        return ReadProtectedString(OptionsSection, Name, OptionDefaultString(Name));
    return ReadString(OptionsSection, Name, OptionDefaultString(Name));
}

TDateTime ReadOptionDateTime(const std::string& Name) {
    return ReadDateTime(OptionsSection, Name, OptionDefaultDateTime(Name));
}

// Any value other than 0 or 1, negative ones included, is Custom; for example, 2 or 7 gives
// Custom.
TColorTheme ColorThemeOf(int Stored) {
    return Stored == 0   ? TColorTheme::Standard
           : Stored == 1 ? TColorTheme::Brio
                         : TColorTheme::Custom;
}

// Theme and Part are not range-checked, so they must be among their enumerators because both index
// the name arrays.
std::string ColorKeyName(TColorTheme Theme, TColorPart Part) {
    return std::string(ThemeNames[static_cast<int>(Theme)]) + "_Color_" +
           PartNames[static_cast<int>(Part)];
}

// Brio uses its own table, while Standard and Custom share the Standard one. A system colour has
// its top bit set, so the conversion to int gives a negative number.
int ColorKeyDefault(TColorTheme Theme, TColorPart Part) {
    const unsigned* colours = Theme == TColorTheme::Brio ? BrioColours : StandardColours;
    return static_cast<int>(colours[static_cast<int>(Part)]);
}

std::string ColumnSuffix(int Column) {
    // Every column key and default goes through Clamp, so an out-of-range column gets column 0's
    // key or default.
    return ColumnSuffixes[Clamp(Column)];
}
std::string ColumnWidthKey(int Column) {
    return "VDT_Downloads_ColWidth_" + ColumnSuffix(Column);
}
std::string ColumnVisibleKey(int Column) {
    return "VDT_Downloads_ColVisible_" + ColumnSuffix(Column);
}
std::string ColumnPositionKey(int Column) {
    return "VDT_Downloads_ColPos_" + ColumnSuffix(Column);
}
int ColumnWidthDefault(int Column) {
    return ColumnWidths[Clamp(Column)];
}
bool ColumnVisibleDefault(int Column) {
    return ColumnVisible[Clamp(Column)];
}
int ColumnPositionDefault(int Column) {
    return ColumnPositions[Clamp(Column)];
}
