#pragma once
// Dates and times as the class library keeps them: days since 1899-12-30 in a double, the time
// of day as the fraction. Before that day the whole part counts back and the fraction's size is
// still the time of day (-1.25 is 1899-12-29 06:00). Texts follow the format settings passed
// in, by default the process's current set. Portable; any thread may call.
#include "runtime/FormatSettings.h"

#include <functional>
#include <string>
#include <string_view>

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = HoursPerDay * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;

// The local date and time of the system clock, or of the clock a test installed.
TDateTime Now();
TDateTime Date(); // today at midnight
TDateTime Time(); // the time of day alone

// Replaces the clock behind Now, Date and Time; an empty function restores the system clock.
// Returns the clock it replaced. Meant for tests, before other threads run.
using TClock = std::function<TDateTime()>;
TClock SetClock(TClock clock);

// Throw EConvertError for values out of range (years 1 to 9999, real calendar days, hours
// below 24, minutes and seconds below 60, milliseconds below 1000).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// Both round to the nearest millisecond first, so 23:59:59.9996 is the next day's midnight.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime value); // 1 = Sunday ... 7 = Saturday
bool IsLeapYear(int year);

// Format letters, case-insensitive: d dd ddd dddd ddddd (short date) dddddd (long date),
// m mm mmm mmmm (minutes when right after an h), yy yyyy, h hh, n nn, s ss, z zzz, t (short
// time) tt (long time), c (short date and long time, the time left out at midnight), am/pm a/p
// ampm (12-hour clock for the h before them), / and : (the separators), "..." and '...'
// literals. An empty format means "c".
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Reads a date in the order of the short date format (numbers and date separators), optionally
// followed by a time (numbers, time separators, AM/PM), or a time alone. Throws EConvertError.
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& value,
                      const TFormatSettings& settings = FormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
