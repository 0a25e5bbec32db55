#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// The test run fixes the locale to en-US, so what GetLocaleInfoA gives must equal our
// defaults and format alike.
TEST(LocaleSettingsTest, TheUsLocaleGivesTheDefaults) {
    const TFormatSettings locale = LocaleFormatSettings();
    const TFormatSettings defaults;
    EXPECT_EQ(locale.DecimalSeparator, defaults.DecimalSeparator);
    EXPECT_EQ(locale.ThousandSeparator, defaults.ThousandSeparator);
    EXPECT_EQ(locale.DateSeparator, defaults.DateSeparator);
    EXPECT_EQ(locale.TimeSeparator, defaults.TimeSeparator);
    EXPECT_EQ(locale.ShortDateFormat, defaults.ShortDateFormat);
    EXPECT_EQ(locale.ShortTimeFormat, defaults.ShortTimeFormat);
    EXPECT_EQ(locale.LongTimeFormat, defaults.LongTimeFormat);
    EXPECT_EQ(locale.TimeAMString, defaults.TimeAMString);
    EXPECT_EQ(locale.TimePMString, defaults.TimePMString);
    EXPECT_EQ(locale.ShortMonthNames, defaults.ShortMonthNames);
    EXPECT_EQ(locale.LongMonthNames, defaults.LongMonthNames);
    EXPECT_EQ(locale.ShortDayNames, defaults.ShortDayNames);
    EXPECT_EQ(locale.LongDayNames, defaults.LongDayNames);

    const TDateTime v = EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9, 0);
    EXPECT_EQ(DateTimeToStr(v, locale), "3/7/2026 2:05:09 PM");
    EXPECT_EQ(FormatDateTime("dddddd", v, locale), FormatDateTime("dddddd", v, defaults));
}

// German: day first, dots, a 24-hour clock with two-digit hours, and names that differ.
TEST(LocaleSettingsTest, AnotherLocaleGivesItsOwnTexts) {
    const uint32_t german = 0x0407;
    const TFormatSettings locale = LocaleFormatSettings(german);
    EXPECT_EQ(locale.DecimalSeparator, ',');
    EXPECT_EQ(locale.DateSeparator, '.');
    EXPECT_EQ(locale.LongTimeFormat, "hh:mm:ss");
    EXPECT_EQ(locale.LongDayNames[0], "Sonntag");
    EXPECT_EQ(locale.LongMonthNames[2], "M\xe4rz");

    const TDateTime v = EncodeDate(2026, 3, 7) + EncodeTime(4, 5, 9, 0);
    const std::string text = DateTimeToStr(v, locale);
    // Wine writes day and month without leading zeros, Windows with them.
    EXPECT_TRUE(text == "7.3.2026 04:05:09" || text == "07.03.2026 04:05:09") << text;
    EXPECT_EQ(StrToDateTime(text, locale), v);
    EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 2, locale), "2,50");
}

} // namespace
