#include "runtime/FormatSettings.h"
#include "runtime/WinApi.h"

#include <string>

namespace {

// LOCALE_USE_CP_ACP: texts in the system code page, which all our 8-bit texts use, rather than
// in the asked locale's own.
std::string LocaleText(LCID locale, LCTYPE type, const std::string& fallback) {
    type |= LOCALE_USE_CP_ACP;
    const int size = GetLocaleInfoA(locale, type, nullptr, 0);
    if (size <= 1) return fallback;
    std::string text(static_cast<size_t>(size), '\0');
    if (GetLocaleInfoA(locale, type, text.data(), size) <= 1) return fallback;
    text.resize(static_cast<size_t>(size) - 1);
    return text;
}

char LocaleChar(LCID locale, LCTYPE type, char fallback) {
    return LocaleText(locale, type, std::string(1, fallback))[0];
}

bool LocaleFlag(LCID locale, LCTYPE type) {
    return LocaleText(locale, type, "0") != "0";
}

} // namespace

TFormatSettings LocaleFormatSettings(uint32_t locale) {
    const LCID id = locale ? locale : LOCALE_USER_DEFAULT;
    TFormatSettings s;
    s.DecimalSeparator = LocaleChar(id, LOCALE_SDECIMAL, s.DecimalSeparator);
    s.ThousandSeparator = LocaleChar(id, LOCALE_STHOUSAND, s.ThousandSeparator);
    s.DateSeparator = LocaleChar(id, LOCALE_SDATE, s.DateSeparator);
    s.TimeSeparator = LocaleChar(id, LOCALE_STIME, s.TimeSeparator);
    s.ShortDateFormat = LocaleText(id, LOCALE_SSHORTDATE, s.ShortDateFormat);
    s.LongDateFormat = LocaleText(id, LOCALE_SLONGDATE, s.LongDateFormat);
    s.TimeAMString = LocaleText(id, LOCALE_S1159, s.TimeAMString);
    s.TimePMString = LocaleText(id, LOCALE_S2359, s.TimePMString);

    // The time formats are built from the locale's flags, not taken from LOCALE_STIMEFORMAT,
    // whose "tt" marker means something else in our format letters.
    const std::string hour = LocaleFlag(id, LOCALE_ITLZERO) ? "hh" : "h";
    std::string prefix, postfix;
    if (!LocaleFlag(id, LOCALE_ITIME)) {
        if (LocaleFlag(id, LOCALE_ITIMEMARKPOSN))
            prefix = "AMPM ";
        else
            postfix = " AMPM";
    }
    s.ShortTimeFormat = prefix + hour + ":mm" + postfix;
    s.LongTimeFormat = prefix + hour + ":mm:ss" + postfix;

    for (int i = 0; i < 12; ++i) {
        const auto m = static_cast<size_t>(i);
        s.ShortMonthNames[m] =
            LocaleText(id, static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + i), s.ShortMonthNames[m]);
        s.LongMonthNames[m] =
            LocaleText(id, static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + i), s.LongMonthNames[m]);
    }
    // The locale counts its day names from Monday; ours start on Sunday.
    for (int i = 0; i < 7; ++i) {
        const auto d = static_cast<size_t>(i);
        const auto localeDay = static_cast<LCTYPE>((i + 6) % 7);
        s.ShortDayNames[d] = LocaleText(id, LOCALE_SABBREVDAYNAME1 + localeDay, s.ShortDayNames[d]);
        s.LongDayNames[d] = LocaleText(id, LOCALE_SDAYNAME1 + localeDay, s.LongDayNames[d]);
    }
    return s;
}
