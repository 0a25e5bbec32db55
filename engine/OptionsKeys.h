#pragma once
// The keys of the settings section "Options": name, value type, default and the options page
// that edits each. Readers with no default of their own of a call site take it from here;
// the options dialog walks the table. Portable; read-only data.
#include "engine/Registry.h"

#include <span>
#include <string>

constexpr const char* OptionsSection = "Options";

enum class TOptionType { Bool, Integer, String, DateTime };

// Defaults that are not fixed texts but depend on the running system.
enum class TComputedDefault {
    None,
    Now,                    // the current date and time
    PartialDownloadsFolder, // the program's "Partial Downloads" folder
    SystemProxyEnabled,     // the system's "ProxyEnable" (UseProxySettings)
};

// Options pages of the options dialog; NoPage for keys no page edits.
enum TOptionsPage : int {
    NoPage = -1,
    PageIntegration = 0,
    PageFolders = 1,
    PageDownloadList = 2,
    PageConnection = 3,
    PageDialogs = 4,
    PageScheduler = 5,
    PageAntiVirus = 6,
    PageProxy = 7,
    PagePerformance = 8,
    PageGeneral = 9,
    PageLanguage = 10,
};

struct TOptionKey {
    const char* Name;
    TOptionType Type;
    // The default as text: "true"/"false", a decimal number or the text itself; ignored
    // when Computed is not None.
    const char* Default;
    TComputedDefault Computed;
    int Page;
    // The default some readers pass instead (the comment of the row says which), or
    // nullptr when every reader passes Default.
    const char* OtherDefault;
    // Stored protected (ReadProtectedString / WriteProtectedString).
    bool Protected;
};

std::span<const TOptionKey> OptionKeys();
// The entry of a key, matched without regard to letter case; nullptr for an unknown key.
const TOptionKey* FindOptionKey(const std::string& Name);

// The table's defaults; an unknown key gives false, 0, "" or 0.0.
bool OptionDefaultBool(const std::string& Name);
int OptionDefaultInteger(const std::string& Name);
std::string OptionDefaultString(const std::string& Name);
TDateTime OptionDefaultDateTime(const std::string& Name);

// Reads of "Options" with the table's default.
bool ReadOptionBool(const std::string& Name);
int ReadOptionInteger(const std::string& Name);
std::string ReadOptionString(const std::string& Name);
TDateTime ReadOptionDateTime(const std::string& Name);

// What the start-up writes into "Extensions" when it is empty, and the default of the
// options and add-category dialogs.
constexpr const char* BuiltInExtensions =
    "exe arj rar lzh z gz gzip zip tar bin mp3 avi mpg mpeg qt plj asf mov wma wmv r0* r1* a0* "
    "a1* tif tiff ogg";

// Colour keys "<Theme>_Color_<Part>".
enum class TColorTheme { Standard = 0, Brio = 1, Custom = 2 };
enum class TColorPart { Background, Downloading, Paused, Done, Error, Other };
// A stored "ColorTheme" other than 0 or 1 is Custom.
TColorTheme ColorThemeOf(int Stored);
std::string ColorKeyName(TColorTheme Theme, TColorPart Part);
int ColorKeyDefault(TColorTheme Theme, TColorPart Part);

// Column keys of the download list, X = FileName, Status, Completed, Total, TimeLeft, kbps,
// TimeAdded, SavePath, Description, in this order.
constexpr int DownloadListColumns = 9;
std::string ColumnSuffix(int Column);
std::string ColumnWidthKey(int Column);    // "VDT_Downloads_ColWidth_" + X
std::string ColumnVisibleKey(int Column);  // "VDT_Downloads_ColVisible_" + X
std::string ColumnPositionKey(int Column); // "VDT_Downloads_ColPos_" + X
int ColumnWidthDefault(int Column);
bool ColumnVisibleDefault(int Column);
int ColumnPositionDefault(int Column);

// Section of the URLs the user chose to ignore: "count" and the values "1" .. "count".
constexpr const char* IgnoreLinksSection = "IgnoreLinks";
