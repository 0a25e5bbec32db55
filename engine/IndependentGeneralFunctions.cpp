/*
 * Turns byte counts and second counts into display texts and back, builds date-folder names from
 * settings, tests part-file names and extensions, splits text into lines, and makes target names
 * unique and acceptable to Windows. Settings are read from the "Options" section at each call, so
 * a changed setting takes effect at the next use. The public wrappers preset their result and run
 * their work inside Guarded, so the preset value stands when the work does not reach its
 * assignment. MakeUniqueFileName asks both the file store and the FileInUseCheck hook whether a
 * name is taken.
 */
#include "engine/IndependentGeneralFunctions.h"

#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/Registry.h"
#include "engine/Url.h"
#include "runtime/DateTime.h"
#include "runtime/Exception.h"
#include "runtime/FormatSettings.h"
#include "runtime/Streams.h"
#include "runtime/StringList.h"
#include "runtime/Strings.h"

#include <cmath>
#include <limits>
#include <optional>

// Empty until set; MakeUniqueFileName tests it before calling, so until then only existing files
// count as taken.
std::function<bool(const std::string&)> FileInUseCheck;

// Zero until loaded; GetStatusColor returns whatever value is current when it is called.
uint32_t ColorDownloading = 0;
uint32_t ColorPaused = 0;
uint32_t ColorDone = 0;
uint32_t ColorError = 0;
uint32_t ColorOther = 0;

namespace {

// The thresholds in BytesToPresentableString are strict, so exactly 1024 bytes still shows as
// "1024 B".
constexpr int64_t KiB = 1024;
constexpr int64_t MiB = 1024 * KiB;
constexpr int64_t GiB = 1024 * MiB;

// Fixed notation with two decimals: 1610612736 bytes / GiB = 1.5 gives "1.50".
std::string WithDecimals(double Value) {
    return FloatToStrF(Value, ffFixed, 18, 2);
}

std::string ReadOption(const std::string& Keyname, const std::string& Default) {
    return ReadString("Options", Keyname, Default);
}

// Pads to at least two digits and keeps longer values whole, so 100 hours prints as "100".
std::string TwoDigits(int64_t Value) {
    return PadWithZeros(Value, 2);
}

// Any other setting, such as "none", gives an empty part, which GetDateFolderName relies on; a
// year of 99 becomes "0099".
std::string DatePart(const std::string& Setting, int Year, int Month, int Day) {
    if (Setting == "Year") return PadWithZeros(Year, 4);
    if (Setting == "Month") return TwoDigits(Month);
    if (Setting == "Day") return TwoDigits(Day);
    return {};
}

// The number of a field of minDigits to maxDigits decimal digits and nothing else.
std::optional<int64_t> DigitsField(std::string_view Field, size_t MinDigits, size_t MaxDigits) {
    // Rejects signs and blanks; at most 18 digits keeps the value below 10^18, so the loop cannot
    // overflow.
    if (Field.size() < MinDigits || Field.size() > MaxDigits) return std::nullopt;
    int64_t value = 0;
    for (const char c : Field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// The stem runs up to the first dot, so "COM1.txt.bak" has the stem "COM1", and "lpt3 .log" trims
// to "LPT3".
bool IsReservedDeviceName(const std::string& Name) {
    // Windows opens the device for these whatever extension follows ("con.txt" too), and
    // ignores blanks before the extension ("COM1 .txt").
    const std::string stem = TrimRight(UpperCase(Name.substr(0, Name.find('.'))));
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices)
        if (stem == device) return true;
    // Only four-character stems can be COM or LPT ports, so "COM10" is not reserved.
    if (stem.size() != 4 || (stem.rfind("COM", 0) != 0 && stem.rfind("LPT", 0) != 0)) return false;
    // Digits, and the superscript 1, 2 and 3 of code page 1252, which Windows reserves too.
    const auto digit = static_cast<unsigned char>(stem[3]);
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// Halves in kB go to even under the default rounding mode: 1536 gives 1.5, so "2 kB"; 2560 gives
// 2.5, so also "2 kB".
std::string BytesToPresentableString(int64_t n) {
    std::string result;
    Guarded("function BytesToPresentableString(n: integer): string", [&] {
        if (n == -1)
            result = TextUnknown;
        else if (n > GiB)
            result = WithDecimals(static_cast<double>(n) / GiB) + " GB";
        else if (n > MiB)
            result = WithDecimals(static_cast<double>(n) / MiB) + " MB";
        else if (n > KiB)
            result = IntToStr(static_cast<int64_t>(std::nearbyint(static_cast<double>(n) / KiB))) +
                     " kB";
        else
            result = IntToStr(n) + " B";
    });
    return result;
}

// For example 3725 gives "01:02:05", and 360000 gives "100:00:00".
std::string SecondsToTimeString(int64_t Number) {
    if (Number < 0) return "Number out of range";
    return TwoDigits(Number / 3600) + ":" + TwoDigits(Number / 60 % 60) + ":" +
           TwoDigits(Number % 60);
}

int64_t TimeStringToSeconds(const std::string& Text) {
    int64_t result = 0;
    Guarded("function TimeStringToSeconds(Text: string): integer", [&] {
        // Hours take whatever stands before the last two fields, so 100 hours and more read
        // back as SecondsToTimeString writes them; minutes and seconds are two digits below 60.
        const std::string_view text = Text;
        const size_t secondsColon = text.rfind(':');
        // A colon at position 0 leaves no room for a minutes colon; without this guard,
        // secondsColon - 1 would wrap to npos and search the whole text.
        const size_t minutesColon = secondsColon == std::string_view::npos || secondsColon == 0
                                        ? std::string_view::npos
                                        : text.rfind(':', secondsColon - 1);
        if (minutesColon == std::string_view::npos)
            throw EConvertError("'" + Text + "' is not a time");
        const auto hours = DigitsField(text.substr(0, minutesColon), 1, 18);
        const auto minutes =
            DigitsField(text.substr(minutesColon + 1, secondsColon - minutesColon - 1), 2, 2);
        const auto seconds = DigitsField(text.substr(secondsColon + 1), 2, 2);
        // Refuses hours large enough that hours * 3600 + minutes * 60 + seconds would pass the
        // largest int64_t.
        if (!hours || !minutes || !seconds || *minutes > 59 || *seconds > 59 ||
            *hours > (std::numeric_limits<int64_t>::max() - *minutes * 60 - *seconds) / 3600)
            throw EConvertError("'" + Text + "' is not a time");
        result = *hours * 3600 + *minutes * 60 + *seconds;
    });
    return result;
}

// A width no larger than the text leaves the text unchanged.
std::string PadWithZeros(int64_t Number, int Width) {
    std::string text = IntToStr(Number);
    if (text.size() < static_cast<size_t>(Width)) text.insert(0, Width - text.size(), '0');
    return text;
}

// Each struct default is passed as the fallback, so a missing key keeps its default.
TDateFolderSettings ReadDateFolderSettings() {
    TDateFolderSettings settings;
    settings.Date1 = ReadOption("Date1", settings.Date1);
    settings.DateDivider1 = ReadOption("DateDivider1", settings.DateDivider1);
    settings.Date2 = ReadOption("Date2", settings.Date2);
    settings.DateDivider2 = ReadOption("DateDivider2", settings.DateDivider2);
    settings.Date3 = ReadOption("Date3", settings.Date3);
    return settings;
}

// With the defaults and year 7, month 3, day 9, the result is "03-09-0007". A divider of "none" is
// skipped, and a part set to "none" adds nothing.
std::string GetDateFolderName(const TDateFolderSettings& Settings, int Year, int Month, int Day) {
    // The first part replaces the placeholder outright, so "none" first keeps it in front.
    const std::string first = DatePart(Settings.Date1, Year, Month, Day);
    std::string result = first.empty() ? "Invalid Date!" : first;
    if (Settings.DateDivider1 != "none") result += Settings.DateDivider1;
    result += DatePart(Settings.Date2, Year, Month, Day);
    if (Settings.DateDivider2 != "none") result += Settings.DateDivider2;
    result += DatePart(Settings.Date3, Year, Month, Day);
    return result;
}

// "Invalid Date!" stands when the guarded work does not complete.
std::string GetDateFolderName() {
    std::string result = "Invalid Date!";
    Guarded("function GetDateFolderName: string", [&] {
        int year = 0, month = 0, day = 0;
        DecodeDate(Date(), year, month, day);
        result = GetDateFolderName(ReadDateFolderSettings(), year, month, day);
    });
    return result;
}

// Only "%20" is decoded, and its letter case does not matter since it holds none: "my%20file%2Fx"
// becomes "my file%2Fx". A "%2" at the very end compares short and is copied as it is.
std::string ReplaceEscapedSpaces(const std::string& Text) {
    std::string result;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text.compare(i, 3, "%20") == 0) {
            result += ' ';
            i += 2;
        } else {
            result += Text[i];
        }
    }
    return result;
}

// The test starts at the first dot, so "a.001" passes but "a.b.001" fails.
bool IsDigitsAfterDot(const std::string& FileName) {
    const size_t dot = FileName.find('.');
    // A name without an extension is no part file: the clean-up deletes what this accepts.
    if (dot == std::string::npos || dot + 1 == FileName.size()) return false;
    for (size_t i = dot + 1; i < FileName.size(); ++i)
        if (FileName[i] < '0' || FileName[i] > '9') return false;
    return true;
}

// CR LF counts as one ending: "a\r\n\r\nb" gives "a", "", "b". A final ending adds no empty line,
// and an empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < Text.size()) {
        const size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(Text.substr(start));
            break;
        }
        lines.emplace_back(Text.substr(start, end - start));
        start = end + 1;
        if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n') ++start;
    }
    return lines;
}

// Appends to whatever the list already holds.
void LoadMemoFromMemoryStream(TStringList& strlstTemp, const TMemoryStream& Stream) {
    Guarded("procedure LoadMemoFromMemoryStream(var strlstTemp: TStringList; Stream: "
            "TMemoryStream)",
            [&] {
                for (const std::string& line : SplitLines(Stream.DataString()))
                    strlstTemp.Add(line);
            });
}

std::string MakeUniqueFileName(const std::string& Path,
                               const std::function<bool(const std::string&)>& IsTaken) {
    if (!IsTaken(Path)) return Path;
    // A dot in a folder name is no extension: "C:\a.b\file" becomes "C:\a.b\file(1)". Only the
    // last dot counts, so "x.tar.gz" becomes "x.tar(1).gz".
    const size_t nameStart =
        Path.find_last_of("\\/:") == std::string::npos ? 0 : Path.find_last_of("\\/:") + 1;
    const size_t dot = Path.rfind('.');
    const size_t insertAt = dot == std::string::npos || dot < nameStart ? Path.size() : dot;
    // Numbers are tried upward until IsTaken accepts one.
    for (int64_t number = 1;; ++number) {
        const std::string candidate =
            Path.substr(0, insertAt) + "(" + IntToStr(number) + ")" + Path.substr(insertAt);
        if (!IsTaken(candidate)) return candidate;
    }
}

// If the guarded work does not complete, Path comes back unchanged.
std::string MakeUniqueFileName(const std::string& Path) {
    std::string result = Path;
    Guarded("function MakeUniqueFileName(Path: string): string", [&] {
        TFileStore& files = Files();
        result = MakeUniqueFileName(Path, [&](const std::string& candidate) {
            return files.Exists(candidate) || (FileInUseCheck && FileInUseCheck(candidate));
        });
    });
    return result;
}

std::string SafeFileName(const std::string& Name) {
    std::string result;
    for (const char c : Name) {
        // The comparison is unsigned, so bytes of 0x80 and above are kept.
        const bool refused = static_cast<unsigned char>(c) < 0x20 ||
                             std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        result += refused ? '_' : c;
    }
    // Windows drops trailing dots and blanks when it opens a name, which turns ".." into the
    // parent folder and "a.exe." into "a.exe".
    while (!result.empty() && (result.back() == '.' || result.back() == ' '))
        result.pop_back();
    // Runs after the trimming, so "con.txt" becomes "_con.txt"; a name trimmed to nothing, such as
    // "...", stays "".
    if (!result.empty() && IsReservedDeviceName(result)) result.insert(0, "_");
    return result;
}

std::string SafeFileNameFromUrl(const TUrl& Url) {
    // Spaces are decoded first, so a trailing "%20" becomes a blank that SafeFileName then trims.
    return SafeFileName(ReplaceEscapedSpaces(Url.FFileName));
}

// Greedy matching that backtracks to the last "*": for "tar.gz" against "*.gz", the star first
// takes nothing and then grows by one character per retry until ".gz" lines up. An empty Name
// matches only a mask of stars or an empty mask.
bool MatchesMask(std::string_view Name, std::string_view Mask) {
    size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < Name.size()) {
        // A "*" in the mask is a wildcard even where the name holds a "*" itself.
        if (m < Mask.size() && Mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < Mask.size() &&
                   (Mask[m] == '?' || SameText(Mask.substr(m, 1), Name.substr(n, 1)))) {
            ++n;
            ++m;
        } else if (starMask != std::string_view::npos) {
            // Retries just after the last star, letting that star take one more character of the
            // name.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "ab" matches "ab**".
    while (m < Mask.size() && Mask[m] == '*')
        ++m;
    return m == Mask.size();
}

// Patterns are lowercased and split at single blanks; runs of blanks give empty patterns, which
// are skipped.
bool ValidExtension(const std::string& Ext, const std::string& Patterns) {
    const std::string list = Trim(LowerCase(Patterns));
    size_t start = 0;
    // The "<=" lets the last pattern, which has no blank after it, be tried; an empty list tries
    // one empty pattern and returns false.
    while (start <= list.size()) {
        const size_t blank = list.find(' ', start);
        const size_t end = blank == std::string::npos ? list.size() : blank;
        const std::string_view pattern = std::string_view(list).substr(start, end - start);
        if (!pattern.empty() && MatchesMask(Ext, pattern)) return true;
        start = end + 1;
    }
    return false;
}

// Preset to false, so a check that does not complete accepts no extension.
bool ValidExtension(const std::string& Ext) {
    bool result = false;
    Guarded("function ValidExtension(Ext: string): boolean",
            [&] { result = ValidExtension(Ext, ReadOption("Extensions", "")); });
    return result;
}

// New shares the downloading colour, and stopped, scheduled and queued-by-limit share the paused
// colour; any other number gets ColorOther.
uint32_t GetStatusColor(uint8_t State) {
    switch (State) {
    case StateNew:
    case StateDownloading:
        return ColorDownloading;
    case StateStopped:
    case StateScheduled:
    case StateQueuedByLimit:
        return ColorPaused;
    case StateDone:
        return ColorDone;
    case StateFailed:
        return ColorError;
    default:
        return ColorOther;
    }
}
