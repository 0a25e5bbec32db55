#pragma once
// Shared text and name helpers of the engine: sizes and durations as texts, date folder
// names, part-file and extension tests, unique and safe target names. Portable; settings are
// read at the point of use.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TMemoryStream;
class TStringList;
class TUrl;

// "Unknown" for -1; else bytes, kB (rounded, halves to even), MB or GB (two decimals).
std::string BytesToPresentableString(int64_t n);
// hh:mm:ss with at least two hour digits; "Number out of range" when negative.
std::string SecondsToTimeString(int64_t Number);
// Reads what SecondsToTimeString writes, hours of any length included; 0 when unreadable.
int64_t TimeStringToSeconds(const std::string& Text);
std::string PadWithZeros(int64_t Number, int Width);

// The date folder's settings, with their defaults.
struct TDateFolderSettings {
    std::string Date1 = "Month";
    std::string DateDivider1 = "-";
    std::string Date2 = "Day";
    std::string DateDivider2 = "-";
    std::string Date3 = "Year";
};
// The settings "Date1", "DateDivider1", "Date2", "DateDivider2", "Date3" of "Options".
TDateFolderSettings ReadDateFolderSettings();
std::string GetDateFolderName(const TDateFolderSettings& Settings, int Year, int Month, int Day);
// Today's date folder from the settings.
std::string GetDateFolderName();

std::string ReplaceEscapedSpaces(const std::string& Text);
// True for part-file names: one or more digits after the first "." and nothing else.
bool IsDigitsAfterDot(const std::string& FileName);
// The lines of 8-bit text ended by CR LF, CR or LF; a last line needs no ending.
std::vector<std::string> SplitLines(std::string_view Text);
// Appends the stream's bytes to the list as lines (the version file).
void LoadMemoFromMemoryStream(TStringList& strlstTemp, const TMemoryStream& Stream);

// Path, or the first of Path with "(1)", "(2)", ... before its extension that IsTaken
// refuses.
std::string MakeUniqueFileName(const std::string& Path,
                               const std::function<bool(const std::string&)>& IsTaken);
// Path made unique against existing files and the names the download records use.
std::string MakeUniqueFileName(const std::string& Path);
// Set by the download coordinator to its record list's FileInUse: whether a record already
// uses a target path (letter case ignored).
extern std::function<bool(const std::string&)> FileInUseCheck;

// A plain file name for a download of Url: "%20" as blanks, no folder parts, no characters
// Windows refuses, no device names. "" when the URL names no usable file.
std::string SafeFileNameFromUrl(const TUrl& Url);
std::string SafeFileName(const std::string& Name);
// Whether Windows opens a device for a file of this name, whatever its folder: CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM1 to COM9, LPT1 to LPT9 (and COM0, LPT0 and the superscript
// digits), with any extension and blanks before it.
bool IsReservedDeviceName(const std::string& Name);

// Whether Ext matches a pattern of the blank-separated wildcard list Patterns.
bool ValidExtension(const std::string& Ext, const std::string& Patterns);
// The same against the setting "Extensions" of "Options".
bool ValidExtension(const std::string& Ext);
// File-mask match of "*" and "?" without regard to letter case.
bool MatchesMask(std::string_view Name, std::string_view Mask);

// Row colours (COLORREF values) by state number; the main window loads them from the colour
// theme.
extern uint32_t ColorDownloading;
extern uint32_t ColorPaused;
extern uint32_t ColorDone;
extern uint32_t ColorError;
extern uint32_t ColorOther;
uint32_t GetStatusColor(uint8_t State);
