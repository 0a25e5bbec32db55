#pragma once
// The locale's separators, date and time formats and names, and the number texts that follow
// them. One current set serves the whole process: the en-US Windows defaults until start-up
// loads the user's locale (LocaleFormatSettings, Windows build) or a test sets its own. Set it
// on the main thread before other threads run; the conversions read it without a lock.
// Every conversion also takes an explicit set, for texts that must not follow the user's locale
// (the version file's number is always written with ".").
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "M/d/yyyy";
    std::string LongDateFormat = "dddd, MMMM d, yyyy";
    std::string ShortTimeFormat = "h:mm AMPM";
    std::string LongTimeFormat = "h:mm:ss AMPM";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    // Sunday first, as DayOfWeek counts.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // A two-digit year read from a text lies within this many years before the current one.
    int TwoDigitYearCenturyWindow = 50;
};

const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// A locale's settings as GetLocaleInfoA gives them; locale 0 is the user's own. Windows build
// only (runtime/LocaleSettings.cpp).
TFormatSettings LocaleFormatSettings(uint32_t locale = 0);

enum TFloatFormat {
    ffGeneral, // shortest of fixed and scientific with up to Precision significant digits
    ffFixed,   // Digits decimals; scientific when the integer part needs more than Precision
};

// Precision is the number of significant digits (at most 18); Digits the decimals of ffFixed.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings = FormatSettings());
// ffGeneral with 15 significant digits.
std::string FloatToStr(double value, const TFormatSettings& settings = FormatSettings());

// Blanks around, a sign, digits with the settings' decimal separator and an optional exponent;
// no thousand separators. StrToFloat throws EConvertError for anything else.
double StrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());
double StrToFloatDef(std::string_view text, double fallback,
                     const TFormatSettings& settings = FormatSettings());
