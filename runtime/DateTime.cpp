/*
 * Converts between TDateTime values and calendar fields, and formats and parses them as text under
 * a TFormatSettings. Encoding counts days with proleptic Gregorian arithmetic relative to
 * 1970-01-01, then shifts by UnixDateDelta. Decoding first rounds to whole milliseconds in
 * ToTimeStamp and splits that into a day number and a time of day. TDateTimeWriter walks a format
 * string token by token and may expand the locale's own formats inside it. TDateTimeReader
 * consumes text left to right through one position, a date and then an optional time. Now uses an
 * installed clock when one is set, else the system clock in local time.
 */
#include "runtime/DateTime.h"

#include "runtime/Exception.h"
#include "runtime/Strings.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30, the class library's day zero.
constexpr int64_t DateDelta = 693594;
// 1970-01-01 as a TDateTime.
constexpr int64_t UnixDateDelta = 25569;

// A function-local static, made on first use; SetClock moves clocks into and out of it, and Now
// falls back to the system clock while it tests false.
TClock& InstalledClock() {
    static TClock clock;
    return clock;
}

// Day numbers relative to 1970-01-01 in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so the leap day falls last. For 2000-03-01: y=2000, era=5,
    // yoe=0, doy=0, doe=0, giving 5*146097-719468 = 11017, and TryEncodeDate adds 25569 to reach
    // 36586.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, so era stays the
    // 400-year block that holds y.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. For 11017: z=730485, era=5, doe=0, yoe=0, doy=0, mp=0, which gives day
// 1, month 3 and year 2000.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so the year steps up by one for
    // them.
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    // The month is checked before DaysInMonth runs; short-circuiting keeps days[month - 1] inside
    // the table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    value = static_cast<TDateTime>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        UnixDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) {
    if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= 60 || sec < 0 || sec >= 60 ||
        msec < 0 || msec >= 1000)
        return false;
    // For example, 12:00:00.000 is 43200000 ms, and 43200000 / MSecsPerDay gives 0.5.
    value = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

// The whole part is the day and the fraction's size the time of day, also before day zero;
// rounding to the millisecond first keeps 0.99999999999 from reading as 23:59:59.999.
struct TTimeStamp {
    int64_t Date = 0; // days since 0001-01-01, which is day 1
    int64_t Time = 0; // milliseconds into the day
};

// A NaN or a value too large for int64 fails the negated test and returns the all-zero stamp,
// which DecodeDate reads as no date.
TTimeStamp ToTimeStamp(TDateTime value) {
    TTimeStamp stamp;
    const double msecs = std::nearbyint(value * MSecsPerDay);
    if (!(std::fabs(msecs) < 9e17)) return stamp;
    const auto whole = static_cast<int64_t>(msecs);
    // Division truncates toward zero, and the time comes from the magnitude. For -1.25, whole is
    // -108000000, so Date is -1 + DateDelta and Time is 21600000 (06:00).
    stamp.Date = whole / MSecsPerDay + DateDelta;
    stamp.Time = (whole < 0 ? -whole : whole) % MSecsPerDay;
    return stamp;
}

TDateTime SystemNow() {
    using namespace std::chrono;
    const int64_t msecs =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t secs = msecs / 1000;
    int64_t rest = msecs % 1000;
    // Moves a negative remainder into 0..999: -1500 ms gives secs -1 and rest -500, which become
    // secs -2 and rest 500.
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    const auto time = static_cast<std::time_t>(secs);
    std::tm local{};
    {
        // std::localtime shares one buffer across threads on some C libraries.
        static std::mutex mutex;
        const std::lock_guard<std::mutex> lock(mutex);
        if (const std::tm* converted = std::localtime(&time)) local = *converted;
    }
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                      static_cast<int>(rest));
}

} // namespace

TDateTime Now() {
    const TClock& clock = InstalledClock();
    return clock ? clock() : SystemNow();
}

TDateTime Date() {
    int year = 0, month = 0, day = 0;
    DecodeDate(Now(), year, month, day);
    return EncodeDate(year, month, day);
}

TDateTime Time() {
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(Now(), hour, min, sec, msec);
    return EncodeTime(hour, min, sec, msec);
}

// Returns the clock it replaces, so a caller can put it back later.
TClock SetClock(TClock clock) {
    TClock previous = std::move(InstalledClock());
    InstalledClock() = std::move(clock);
    return previous;
}

// 1900 is not a leap year, while 2000 and 2024 are.
bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError("Invalid argument to date encode");
    return value;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime value = 0;
    if (!TryEncodeTime(hour, min, sec, msec, value))
        throw EConvertError("Invalid argument to time encode");
    return value;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    const TTimeStamp stamp = ToTimeStamp(value);
    // A Date of 0 or less, before 0001-01-01 or from the zero stamp, yields 0/0/0 instead of a
    // calendar date.
    if (stamp.Date <= 0) {
        year = month = day = 0;
        return;
    }
    // Takes off both offsets to reach the 1970-based count: 36586 gives Date 730180, and 730180 -
    // 693594 - 25569 = 11017.
    CivilFromDays(stamp.Date - DateDelta - UnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    // For example, 0.75 is 64800000 ms into the day, which gives 18:00:00.000.
    const int64_t time = ToTimeStamp(value).Time;
    hour = static_cast<int>(time / 3600000);
    min = static_cast<int>(time / 60000 % 60);
    sec = static_cast<int>(time / 1000 % 60);
    msec = static_cast<int>(time % 1000);
}

int DayOfWeek(TDateTime value) {
    // Day 1, 0001-01-01, was a Monday.
    return static_cast<int>((ToTimeStamp(value).Date % 7 + 7) % 7) + 1;
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
    // Each of these three wraps FormatDateTime with one letter code: "ddddd" is the short date
    // format, "tt" the long time format, and "c" the short date with the long time added when the
    // time is not midnight.
    return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    return value;
}

namespace {

bool StartsWithText(std::string_view text, size_t at, std::string_view prefix) {
    // The size check keeps substr from throwing when at is past the end; at == size compares
    // against an empty tail.
    return at <= text.size() && StartsText(prefix, text.substr(at));
}

// Writes one value through a format, the way the class library's DateTimeToString reads its
// letters: a run of the same letter is one token, and an "m" right after an "h" token means
// minutes.
class TDateTimeWriter {
  public:
    TDateTimeWriter(TDateTime value, const TFormatSettings& settings)
        : Value(value), Settings(settings) {
        // The value is decoded once, and every token reads these fields.
        DecodeDate(value, Year, Month, Day);
        DecodeTime(value, Hour, Min, Sec, MSec);
    }

    std::string Write(std::string_view format) {
        // An empty format writes the same as "c".
        Append(format.empty() ? std::string_view("c") : format);
        return Out;
    }

  private:
    // Zero-pads up to digits and never cuts: Number(7, 3) gives "007", and Number(2024, 2) stays
    // "2024".
    void Number(int value, int digits) {
        std::string text = std::to_string(value);
        if (static_cast<int>(text.size()) < digits)
            text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
        Out += text;
    }

    // Whether an am/pm marker follows before the next hour token, outside quotes.
    bool TwelveHourMarkerAhead(std::string_view format, size_t at) const {
        char quote = 0;
        for (; at < format.size(); ++at) {
            const char c = format[at];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == 'h' || c == 'H') {
                return false;
            } else if (c == 'a' || c == 'A') {
                return StartsWithText(format, at, "am/pm") || StartsWithText(format, at, "a/p") ||
                       StartsWithText(format, at, "ampm");
            }
        }
        return false;
    }

    // Returns how many characters after the 'a' the marker used.
    size_t AppendMarker(std::string_view format, size_t start) {
        if (StartsWithText(format, start, "am/pm")) {
            // Copies the format's own letters, keeping their case: "AM/PM" at 15:00 writes "PM".
            // The returned 4 plus the 'a' already passed covers the 5 characters.
            Out += format.substr(start + (Hour >= 12 ? 3 : 0), 2);
            Use12HourClock = true;
            return 4;
        }
        if (StartsWithText(format, start, "a/p")) {
            Out += format[start + (Hour >= 12 ? 2 : 0)];
            Use12HourClock = true;
            return 2;
        }
        if (StartsWithText(format, start, "ampm")) {
            Out += Hour < 12 ? Settings.TimeAMString : Settings.TimePMString;
            Use12HourClock = true;
            return 3;
        }
        // "aaaa" and "aaa" are the day names; they name no half of the day, so they leave
        // Use12HourClock alone.
        if (StartsWithText(format, start, "aaaa")) {
            Out += Settings.LongDayNames[static_cast<size_t>(DayOfWeek(Value) - 1)];
            return 3;
        }
        if (StartsWithText(format, start, "aaa")) {
            Out += Settings.ShortDayNames[static_cast<size_t>(DayOfWeek(Value) - 1)];
            return 2;
        }
        // An 'a' that starts none of these is copied as it stands.
        Out += format[start];
        return 0;
    }

    void Append(std::string_view format) {
        // The locale's own formats may name each other ("c" holds "ddddd"); two levels end it.
        if (Level >= 2) return;
        ++Level;
        // The uppercase copy lets letters match either case. Runs still compare the original
        // characters, so "Mm" is two tokens.
        const std::string upper = UpperCase(format);
        size_t at = 0;
        while (at < format.size()) {
            const char starter = format[at++];
            const size_t runStart = at - 1;
            // Lazy: a case that calls count consumes the whole run. The cases that do not (marker,
            // separators, quotes, default) have advanced one character only.
            const auto count = [&] {
                while (at < format.size() && format[at] == starter)
                    ++at;
                return static_cast<int>(at - runStart);
            };
            char token = upper[at - 1];
            if (token >= 'A' && token <= 'Z') {
                // Any letter sets LastToken, but separators do not. So "hh:mm" reads minutes,
                // while in "hhxmm" the 'x' comes between and the "mm" is the month.
                if (token == 'M' && LastToken == 'H') token = 'N';
                LastToken = token;
            }
            switch (token) {
            case 'Y':
                // "yy" gives the last two digits and longer runs give four: 2024 writes "24" or
                // "2024".
                if (count() <= 2)
                    Number(Year % 100, 2);
                else
                    Number(Year, 4);
                break;
            case 'M': {
                const int n = count();
                // When the date decoded as 0/0/0, Month is 0, and a month name writes nothing.
                if (n <= 2)
                    Number(Month, n);
                else if (Month >= 1)
                    Out += (n == 3 ? Settings.ShortMonthNames
                                   : Settings.LongMonthNames)[static_cast<size_t>(Month - 1)];
                break;
            }
            case 'D': {
                const int n = count();
                const auto weekday = static_cast<size_t>(DayOfWeek(Value) - 1);
                if (n <= 2)
                    Number(Day, n);
                else if (n == 3)
                    Out += Settings.ShortDayNames[weekday];
                else if (n == 4)
                    Out += Settings.LongDayNames[weekday];
                else
                    Append(n == 5 ? Settings.ShortDateFormat : Settings.LongDateFormat);
                break;
            }
            case 'H': {
                const int n = count();
                if (TwelveHourMarkerAhead(format, at)) Use12HourClock = true;
                int hour = Hour;
                // Maps 0 to 12 and 13..23 to 1..11; 12 stays 12.
                if (Use12HourClock) hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                Number(hour, n > 2 ? 2 : n);
                break;
            }
            case 'N': {
                const int n = count();
                Number(Min, n > 2 ? 2 : n);
                break;
            }
            case 'S': {
                const int n = count();
                Number(Sec, n > 2 ? 2 : n);
                break;
            }
            case 'Z': {
                const int n = count();
                // "z" gives the milliseconds unpadded (5) and "zzz" padded ("005"); longer runs
                // still use three digits.
                Number(MSec, n > 3 ? 3 : n);
                break;
            }
            case 'T':
                // "t" expands the short time format and "tt" or longer the long one.
                Append(count() == 1 ? Settings.ShortTimeFormat : Settings.LongTimeFormat);
                break;
            case 'C':
                count();
                Append(Settings.ShortDateFormat);
                // Midnight prints no time part; milliseconds are not checked.
                if (Hour != 0 || Min != 0 || Sec != 0) {
                    Out += ' ';
                    Append(Settings.LongTimeFormat);
                }
                break;
            case 'A':
                at += AppendMarker(format, runStart);
                break;
            case '/':
                // A separator of '\0' writes nothing.
                if (Settings.DateSeparator) Out += Settings.DateSeparator;
                break;
            case ':':
                if (Settings.TimeSeparator) Out += Settings.TimeSeparator;
                break;
            case '\'':
            case '"': {
                const size_t end = format.find(starter, at);
                // A quoted literal is copied without its quotes. An unclosed quote takes the rest
                // of the format, and at then moves to the end.
                Out += format.substr(at, end == std::string_view::npos ? end : end - at);
                at = end == std::string_view::npos ? format.size() : end + 1;
                break;
            }
            default:
                Out += starter;
            }
        }
        --Level;
    }

    TDateTime Value;
    const TFormatSettings& Settings;
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
    std::string Out;
    int Level = 0;
    char LastToken = ' ';
    // Once a marker or hour token sets it, the 12-hour clock stays on for every later hour token
    // of this write.
    bool Use12HourClock = false;
};

// Reads dates and times the way the class library's StrToDateTime does: blanks (spaces only)
// may stand around every number and separator, and the order of day, month and year is that
// of the short date format.
class TDateTimeReader {
  public:
    TDateTimeReader(std::string_view text, const TFormatSettings& settings)
        : Text(text), Settings(settings) {}

    bool AtEnd() const { return Pos >= Text.size(); }

    bool ReadDate(TDateTime& value) {
        int n1 = 0, n2 = 0, n3 = 0;
        size_t l1 = 0, l3 = 0;
        // A date needs at least two numbers joined by the date separator, so "12" alone fails and
        // TryStrToDateTime tries a time.
        if (!ReadNumber(n1, l1) || !ReadChar(Settings.DateSeparator)) return false;
        size_t l2 = 0;
        if (!ReadNumber(n2, l2)) return false;
        int year = 0, month = 0, day = 0;
        const char order = DateOrder();
        if (ReadChar(Settings.DateSeparator)) {
            if (!ReadNumber(n3, l3)) return false;
            size_t yearLength = l3;
            // A year-first format reads y/m/d, a day-first one d/m/y, and anything else m/d/y.
            if (order == 'Y') {
                year = n1, month = n2, day = n3, yearLength = l1;
            } else if (order == 'D') {
                year = n3, month = n2, day = n1;
            } else {
                year = n3, month = n1, day = n2;
            }
            // With window 50 in 2024, centuryBase is 1974, so "30" becomes 1930 and then 2030,
            // while "80" stays 1980. With window 0, "95" gives 2095. Three digits, as in "030",
            // mean year 30 as written.
            if (yearLength <= 2) {
                const int window = Settings.TwoDigitYearCenturyWindow;
                const int centuryBase = CurrentYear() - window;
                year += centuryBase / 100 * 100;
                if (window > 0 && year < centuryBase) year += 100;
            }
        } else {
            // Two numbers take the current year; a year-first format is read as month then day
            // here.
            year = CurrentYear();
            month = order == 'D' ? n2 : n1;
            day = order == 'D' ? n1 : n2;
        }
        ReadChar(Settings.DateSeparator);
        SkipBlanks();
        // Invalid dates such as 31/02 fail here, after the whole date has been read.
        return TryEncodeDate(year, month, day, value);
    }

    bool ReadTime(TDateTime& value) {
        // A marker may lead ("PM 3:15") or trail ("3:15 PM"). Once a leading one is found no
        // trailing one is read, so a second marker stays unread and fails the AtEnd check.
        int baseHour = ReadMarker();
        if (baseHour >= 0) SkipBlanks();
        int hour = 0, min = 0, sec = 0, msec = 0;
        size_t length = 0;
        if (!ReadNumber(hour, length)) return false;
        if (ReadChar(Settings.TimeSeparator)) {
            if (!ReadNumber(min, length)) return false;
            if (ReadChar(Settings.TimeSeparator)) {
                if (!ReadNumber(sec, length)) return false;
                // The digits after the decimal separator are taken as whole milliseconds:
                // "1:02:03.5" gives 5 ms.
                if (ReadChar(Settings.DecimalSeparator) && !ReadNumber(msec, length)) return false;
            }
        }
        if (baseHour < 0) baseHour = ReadMarker();
        if (baseHour >= 0) {
            // With a marker the hour must be 1..12: 12 AM gives 0, 12 PM gives 12, and 3 PM gives
            // 15.
            if (hour == 0 || hour > 12) return false;
            hour = (hour == 12 ? 0 : hour) + baseHour;
        }
        SkipBlanks();
        return TryEncodeTime(hour, min, sec, msec, value);
    }

  private:
    void SkipBlanks() {
        while (Pos < Text.size() && Text[Pos] == ' ')
            ++Pos;
    }

    // Digits until the value passes 999, as the class library's 16-bit reader stops.
    bool ReadNumber(int& number, size_t& length) {
        SkipBlanks();
        size_t i = Pos;
        int n = 0;
        // Stops once the value reaches 1000: "12345" reads 1234 and leaves "5" for the next read.
        while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9' && n < 1000)
            n = n * 10 + (Text[i++] - '0');
        if (i == Pos) return false;
        length = i - Pos;
        Pos = i;
        number = n;
        return true;
    }

    bool ReadChar(char c) {
        SkipBlanks();
        if (Pos >= Text.size() || Text[Pos] != c) return false;
        ++Pos;
        return true;
    }

    bool ReadSymbol(std::string_view symbol) {
        // An empty symbol would match at every position, so an unset AM or PM string never counts
        // as found.
        if (symbol.empty()) return false;
        SkipBlanks();
        if (!StartsWithText(Text, Pos, symbol)) return false;
        Pos += symbol.size();
        return true;
    }

    // 0 for a morning marker, 12 for an afternoon one, -1 for none; the English ones always
    // count besides the locale's.
    int ReadMarker() {
        // The locale's strings are tried first; StartsText makes every comparison ignore case.
        if (ReadSymbol(Settings.TimeAMString) || ReadSymbol("AM")) return 0;
        if (ReadSymbol(Settings.TimePMString) || ReadSymbol("PM")) return 12;
        return -1;
    }

    // 'Y', 'M' or 'D': which of them the short date format names first.
    char DateOrder() const {
        for (const char u : UpperCase(Settings.ShortDateFormat)) {
            // 'E' counts as a year letter like 'Y'. A format naming none of the letters falls back
            // to month first.
            if (u == 'E' || u == 'Y') return 'Y';
            if (u == 'M' || u == 'D') return u;
        }
        return 'M';
    }

    // Reads Now(), so an installed clock also steers two-digit years and dates without a year.
    static int CurrentYear() {
        int year = 0, month = 0, day = 0;
        DecodeDate(Now(), year, month, day);
        return year;
    }

    std::string_view Text;
    const TFormatSettings& Settings;
    size_t Pos = 0;
};

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TDateTimeReader reader(text, settings);
    // The whole text must be consumed; "3:15 x" fails.
    return reader.ReadTime(value) && reader.AtEnd();
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings) {
    return TDateTimeWriter(value, settings).Write(format);
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
    TDateTimeReader reader(text, settings);
    TDateTime date = 0, time = 0;
    // A time may follow the date; anything after that time is not looked at.
    if (!reader.ReadDate(date) || !(reader.AtEnd() || reader.ReadTime(time)))
        return TryStrToTime(text, value, settings);
    // For a negative date the time is subtracted, so the fraction's size stays the time of day: -1
    // with 06:00 gives -1.25, which ToTimeStamp decodes back the same way.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToTime(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid time");
    return value;
}
