/*
 * Tests the date-time routines, where a TDateTime counts days from a day zero and holds the time
 * of day as its fraction. It covers encoding and validation, decoding with rounding, the
 * installable clock, FormatDateTime's format letters and StrToDateTime's parsing, under the
 * default US settings and a German set. The fixture installs a clock fixed at now_ and default
 * format settings before each test and restores both afterwards. As a result, Now, Date, Time and
 * parsing without a year give the same results on any machine.
 */
#include "runtime/DateTime.h"

#include "runtime/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Installs a fixed clock and the en-US defaults for one test.
class DateTimeTest : public ::testing::Test {
  protected:
    // The clock and the format settings are global, so both are saved here; SetClock hands back
    // the clock it replaces.
    void SetUp() override {
        savedSettings_ = FormatSettings();
        SetFormatSettings(TFormatSettings());
        savedClock_ = SetClock([this] { return now_; });
    }
    void TearDown() override {
        SetClock(savedClock_);
        SetFormatSettings(savedSettings_);
    }

    // Date serial plus time fraction: 14:05:09 adds (14*3600 + 5*60 + 9) / 86400 = 50709 / 86400,
    // about 0.5869, to the day number.
    static TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
    }

    TDateTime now_ = At(2026, 12, 12, 20, 15, 30, 250);
    TFormatSettings savedSettings_;
    TClock savedClock_;
};

// Day zero is 12/30/1899, so 1/1/1900 is two days later; DayOfWeek counts 1 for Sunday up to 7 for
// Saturday, and a time fraction does not change the day.
TEST_F(DateTimeTest, DayZeroAndKnownDates) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    EXPECT_EQ(DayOfWeek(0), 7);                             // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);      // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);           // Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 2, 29) + 0.9), 3); // Tuesday, late
}

struct InvalidDateCase {
    const char* name;
    int y, m, d;
};

// A year divisible by 100 is a leap year only when it is also divisible by 400, so 1900 and 2100
// fail and 2000 passes; years run from 1 to 9999.
TEST_F(DateTimeTest, InvalidDatesAndTimesThrow) {
    const InvalidDateCase dates[] = {
        {"1900 is no leap year", 1900, 2, 29},
        {"2100 is no leap year", 2100, 2, 29},
        {"April has 30 days", 2026, 4, 31},
        {"month 13", 2026, 13, 1},
        {"day 0", 2026, 1, 0},
        {"year 0", 0, 1, 1},
        {"year 10000", 10000, 1, 1},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EConvertError);
    }
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

// Walks every serial from 1600 to 2400 beside a hand-kept calendar date, so decoding and encoding
// are both checked against an independent count across every century rule.
TEST_F(DateTimeTest, EveryDayFrom1600To2400DecodesToTheNextCalendarDay) {
    int y = 1600, m = 1, d = 1;
    const int first = static_cast<int>(EncodeDate(1600, 1, 1));
    const int last = static_cast<int>(EncodeDate(2400, 12, 31));
    for (int n = first; n <= last; ++n) {
        int dy = 0, dm = 0, dd = 0;
        // Late in the day: before day zero the time counts away from it too.
        DecodeDate(n >= 0 ? n + 0.75 : n - 0.75, dy, dm, dd);
        if (dy != y || dm != m || dd != d) {
            FAIL() << "day " << n << " decodes to " << dy << "-" << dm << "-" << dd << ", expected "
                   << y << "-" << m << "-" << d;
        }
        ASSERT_EQ(EncodeDate(y, m, d), n);
        static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int length = m == 2 && IsLeapYear(y) ? 29 : lengths[m - 1];
        // Advances the hand-kept date, giving February 29 days in leap years.
        if (++d > length) {
            d = 1;
            if (++m > 12) m = 1, ++y;
        }
    }
}

TEST_F(DateTimeTest, EveryMinuteOfADayRoundTrips) {
    for (int minute = 0; minute < MinsPerDay; ++minute) {
        // 59.999 seconds is the last millisecond of each minute, where rounding up would spill
        // into the next minute.
        const TDateTime t = EncodeTime(minute / 60, minute % 60, 59, 999);
        int h = 0, mi = 0, s = 0, ms = 0;
        DecodeTime(EncodeDate(2024, 2, 29) + t, h, mi, s, ms);
        ASSERT_EQ(h * 60 + mi, minute);
        ASSERT_EQ(s, 59);
        ASSERT_EQ(ms, 999);
    }
}

// 1 - 0.99999999999 = 1e-11 day, about 0.00086 ms, so decoding rounds to midnight of the next day,
// in the next year, with every time field zero. For negative values the fraction also counts away
// from day zero: -1.25 is day -1, 12/29/1899, and 0.25 day is 6 hours.
TEST_F(DateTimeTest, DecodingRoundsToTheMillisecondAndCountsBackBeforeDayZero) {
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(EncodeDate(2026, 12, 31) + 0.99999999999, y, m, d);
    DecodeTime(EncodeDate(2026, 12, 31) + 0.99999999999, h, mi, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20270101);
    EXPECT_EQ(h + mi + s + ms, 0);

    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, mi, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(h, 6);
}

// An empty clock makes Now use the real time, which is checked only loosely by its year; the
// fixture's clock is put back afterwards.
TEST_F(DateTimeTest, NowDateAndTimeComeFromTheInstalledClock) {
    EXPECT_EQ(Now(), now_);
    EXPECT_EQ(Date(), EncodeDate(2026, 12, 12));
    EXPECT_NEAR(Time(), EncodeTime(20, 15, 30, 250), 1e-9);
    const TClock mine = SetClock({});
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    EXPECT_GE(y, 2024);
    SetClock(mine);
}

struct FormatCase {
    const char* format;
    const char* text;
};

// Under the US defaults, m or mm right after an hour means minutes, and c and the empty format
// give the short date and long time. Quoted text is copied literally even when unclosed. aaa and
// aaaa are day names, upper case works like lower case, and other characters such as x and # are
// copied.
TEST_F(DateTimeTest, FormatDateTimeUnderTheUsLocale) {
    const TDateTime v = At(2026, 3, 7, 14, 5, 9, 45); // a Saturday afternoon
    const FormatCase cases[] = {
        {"d", "7"},
        {"dd", "07"},
        {"ddd", "Sat"},
        {"dddd", "Saturday"},
        {"ddddd", "3/7/2026"},
        {"dddddd", "Saturday, March 7, 2026"},
        {"m", "3"},
        {"mm", "03"},
        {"mmm", "Mar"},
        {"mmmm", "March"},
        {"yy", "26"},
        {"yyyy", "2026"},
        {"h", "14"},
        {"hh:nn:ss", "14:05:09"},
        {"hh:mm", "14:05"}, // m right after h is minutes
        {"hh mm", "14 05"}, // also across a blank
        {"mm hh", "03 14"}, // but not before it
        {"h:n:s", "14:5:9"},
        {"z", "45"},
        {"zzz", "045"},
        {"h am/pm", "2 pm"},
        {"h AM/PM", "2 PM"},
        {"h a/p", "2 p"},
        {"hh ampm", "02 PM"},
        {"t", "2:05 PM"},
        {"tt", "2:05:09 PM"},
        {"c", "3/7/2026 2:05:09 PM"},
        {"", "3/7/2026 2:05:09 PM"},
        {"yyyy/mm/dd", "2026/03/07"},
        {"dd.mm.yyyy", "07.03.2026"},
        {"'Day' d", "Day 7"},
        {"\"hh\" hh", "hh 14"},
        {"'open", "open"},
        {"aaaa, aaa", "Saturday, Sat"},
        {"YYYY-MM-DD HH:NN", "2026-03-07 14:05"},
        {"x#d", "x#7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(c.format, v), c.text);
    }
}

// The twelve-hour markers show hour 0 as 12 AM and hour 12 as 12 PM, while a 24-hour format shows
// 0.
TEST_F(DateTimeTest, TwelveHourClockAroundMidnightAndNoon) {
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(0, 30, 0, 0)), "12:30 AM");
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(12, 0, 0, 0)), "12:00 PM");
    EXPECT_EQ(FormatDateTime("h:nn", EncodeTime(0, 30, 0, 0)), "0:30");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 1, 2)), "1/2/2026"); // midnight drops the time
    EXPECT_EQ(DateToStr(At(2026, 1, 2, 3)), "1/2/2026");
    EXPECT_EQ(TimeToStr(At(2026, 1, 2, 23, 59, 1)), "11:59:01 PM");
}

// Only the fields the tests read are changed. The date separator replaces the slash in
// ShortDateFormat, so dd/MM/yyyy prints as 07.03.2026. Day names are indexed from Sunday at 0, and
// month names from January at 0.
TFormatSettings German() {
    TFormatSettings s;
    s.DecimalSeparator = ',';
    s.DateSeparator = '.';
    s.ShortDateFormat = "dd/MM/yyyy";
    s.LongDateFormat = "dddd, d. MMMM yyyy";
    s.ShortTimeFormat = "hh:mm";
    s.LongTimeFormat = "hh:mm:ss";
    s.LongDayNames[6] = "Samstag";
    s.LongMonthNames[2] = "M\xe4rz";
    return s;
}

TEST_F(DateTimeTest, FormatDateTimeFollowsOtherSettings) {
    const TDateTime v = At(2026, 3, 7, 14, 5, 9);
    EXPECT_EQ(DateTimeToStr(v, German()), "07.03.2026 14:05:09");
    EXPECT_EQ(FormatDateTime("dddddd", v, German()), "Samstag, 7. M\xe4rz 2026");
    EXPECT_EQ(FormatDateTime("t", v, German()), "14:05");
    SetFormatSettings(German());
    EXPECT_EQ(DateToStr(v), "07.03.2026");
}

struct ParseCase {
    const char* name;
    const char* text;
    bool valid;
    TDateTime value;
};

// Hours above 12 with a marker are rejected, and so is hour 24. A two-digit year lands in a window
// around the fixed clock's year, so 80 gives 1980 and 75 gives 2075. A missing year takes the
// clock's year, and a time alone yields only the fraction.
TEST_F(DateTimeTest, StrToDateTimeTable) {
    const ParseCase cases[] = {
        {"date and long time", "3/7/2026 2:05:09 PM", true, At(2026, 3, 7, 14, 5, 9)},
        {"date alone", "3/7/2026", true, At(2026, 3, 7)},
        {"24-hour time", "3/7/2026 14:05", true, At(2026, 3, 7, 14, 5)},
        {"marker in front", "3/7/2026 PM 2:05", true, At(2026, 3, 7, 14, 5)},
        {"midnight by marker", "3/7/2026 12:00:00 AM", true, At(2026, 3, 7)},
        {"milliseconds", "3/7/2026 1:02:03.4", true, At(2026, 3, 7, 1, 2, 3, 4)},
        {"blanks around parts", " 3 / 7 / 2026  1 : 02 ", true, At(2026, 3, 7, 1, 2)},
        {"two-digit year in the window", "3/7/80", true, At(1980, 3, 7)},
        {"two-digit year before the window", "3/7/75", true, At(2075, 3, 7)},
        {"without a year the current one", "3/7", true, At(2026, 3, 7)},
        {"time alone", "2:30 pm", true, EncodeTime(14, 30, 0, 0)},
        {"no such day", "2/30/2026", false, 0},
        {"thirteen PM", "3/7/2026 13:00 PM", false, 0},
        {"hour 24", "3/7/2026 24:00", false, 0},
        {"words", "yesterday", false, 0},
        {"empty", "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDateTime value = -1;
        EXPECT_EQ(TryStrToDateTime(c.text, value), c.valid);
        if (c.valid) {
            EXPECT_NEAR(value, c.value, 1e-9);
            EXPECT_NEAR(StrToDateTime(c.text), c.value, 1e-9);
        } else {
            EXPECT_THROW(StrToDateTime(c.text), EConvertError);
        }
    }
}

// Reads back what DateTimeToStr writes under both settings, including the midnight value that is
// written without a time.
TEST_F(DateTimeTest, DateTimeTextsReadBackToTheSecond) {
    for (const TFormatSettings& settings : {TFormatSettings(), German()}) {
        for (const TDateTime v : {At(2026, 3, 7, 14, 5, 9), At(1999, 12, 31, 23, 59, 59),
                                  At(2024, 2, 29, 0, 0, 1), At(2026, 1, 1)}) {
            const std::string text = DateTimeToStr(v, settings);
            SCOPED_TRACE(text);
            EXPECT_NEAR(StrToDateTime(text, settings), v, 1e-9);
        }
    }
}

TEST_F(DateTimeTest, HalfHourSlotTextsReadBackAsTimesOfDay) {
    for (int slot = 0; slot < 48; ++slot) {
        // Slot 3 is 1:30: 3 / 2 = 1 hour and 3 % 2 * 30 = 30 minutes. The 48 slots cover 0:00 to
        // 23:30, each printed with the t format.
        const TDateTime t = EncodeTime(slot / 2, slot % 2 * 30, 0, 0);
        const std::string text = FormatDateTime("t", t);
        SCOPED_TRACE(text);
        EXPECT_NEAR(StrToTime(text), t, 1e-9);
    }
    EXPECT_THROW(StrToTime("3/7/2026"), EConvertError);
    EXPECT_THROW(StrToTime("10:00 x"), EConvertError);
}

} // namespace
