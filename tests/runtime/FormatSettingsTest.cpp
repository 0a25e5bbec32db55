/*
 * Checks number conversions in both directions: FloatToStrF and FloatToStr turn doubles into text,
 * and StrToFloat and StrToFloatDef read text back. Each is driven by a table of named cases
 * reported through SCOPED_TRACE. Settings come either as an explicit argument, as German() builds
 * them, or from the global ones that SetFormatSettings replaces. The test that swaps the globals
 * restores them before its last check, so later tests see '.' again.
 */
#include "runtime/FormatSettings.h"

#include "runtime/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Only the two separators change; every other field keeps the TFormatSettings default.
TFormatSettings German() {
    TFormatSettings s;
    s.DecimalSeparator = ',';
    s.ThousandSeparator = '.';
    return s;
}

struct FixedCase {
    const char* name;
    double value;
    int precision;
    int digits;
    const char* text;
};

TEST(FormatSettingsTest, FloatToStrFFixedTable) {
    // Worked: 123456.78 at precision 6 keeps six significant digits, 123457, and its one decimal
    // is a padding zero. 1.125 is exact in binary, so its half rounds away to 1.13, while 1.005 is
    // stored a little below and gives 1.00. 99.96 carries into a new digit, giving 100.0.
    const FixedCase cases[] = {
        {"rate with one decimal", 100.0, 18, 1, "100.0"},
        {"zero rate", 0.0, 6, 1, "0.0"},
        {"rounds up into a new digit", 99.96, 6, 1, "100.0"},
        {"megabytes with two decimals", 1048577.0 / 1048576.0, 15, 2, "1.00"},
        {"exact half rounds away from zero", 1.125, 15, 2, "1.13"},
        {"a binary value just below the half rounds down", 1.005, 15, 2, "1.00"},
        {"no decimals", 2.5, 15, 0, "3"},
        {"below one", 0.05, 15, 1, "0.1"},
        {"negative", -12.34, 15, 1, "-12.3"},
        {"precision limits the significant digits", 123456.78, 6, 1, "123457.0"},
        {"digits beyond the double's own are zeros", 0.1, 15, 20, "0.100000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatToStrF(c.value, ffFixed, c.precision, c.digits), c.text);
    }
}

struct GeneralCase {
    const char* name;
    double value;
    const char* text;
};

TEST(FormatSettingsTest, FloatToStrTable) {
    // The speed cell divides integers first: 123456 / 100 is 1234, so the value is 123.4. General
    // form turns scientific below 0.00001 and from sixteen integer digits on.
    const GeneralCase cases[] = {
        {"one decimal", 12.3, "12.3"},
        {"whole number has no point", 12.0, "12"},
        {"binary noise rounded away", 0.1 + 0.2, "0.3"},
        {"speed cell", (123456 / 100) / 10.0, "123.4"},
        {"small fixed", 0.00001, "0.00001"},
        {"smaller goes scientific", 0.000001, "1E-6"},
        {"large scientific", 1e20, "1E20"},
        {"fifteen digits still fixed", 123456789012345.0, "123456789012345"},
        {"sixteen integer digits go scientific", 1234567890123456.0, "1.23456789012346E15"},
        {"negative", -0.5, "-0.5"},
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"infinity", std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
}

TEST(FormatSettingsTest, NumberTextsFollowTheSettingsPassedOrCurrent) {
    EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 1, German()), "2,5");
    EXPECT_EQ(FloatToStr(0.25, German()), "0,25");
    EXPECT_DOUBLE_EQ(StrToFloat("2,5", German()), 2.5);
    // With ',' as the point, "2.5" is refused as a whole.
    EXPECT_THROW(StrToFloat("2.5", German()), EConvertError);

    const TFormatSettings saved = FormatSettings();
    SetFormatSettings(German());
    EXPECT_EQ(FloatToStrF(1.0, ffFixed, 6, 1), "1,0");
    // The version file is read with "." whatever the user's locale.
    EXPECT_DOUBLE_EQ(StrToFloat("1.5", TFormatSettings()), 1.5);
    // A failed EXPECT doesn't leave the test, so a failure above still reaches this restore.
    SetFormatSettings(saved);
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
}

struct ParseCase {
    const char* name;
    const char* text;
    bool valid;
    double value;
};

TEST(FormatSettingsTest, StrToFloatTable) {
    // A thousand separator isn't accepted on input. Blanks are trimmed only at the ends. 1e999 is
    // too large for a double and is refused rather than read as infinity.
    const ParseCase cases[] = {
        {"plain", "1.5", true, 1.5},
        {"blanks around", "  42.25\t", true, 42.25},
        {"signs", "-2", true, -2},
        {"plus sign", "+3.25", true, 3.25},
        {"no integer digits", ".5", true, 0.5},
        {"no fraction digits", "5.", true, 5},
        {"exponent", "1e3", true, 1000},
        {"signed exponent", "25E-1", true, 2.5},
        {"version with two decimals", "1.40", true, 1.4},
        {"thousand separator", "1,000", false, 0},
        {"empty", "", false, 0},
        {"only a point", ".", false, 0},
        {"letters after", "1.5a", false, 0},
        {"exponent without digits", "1e", false, 0},
        {"out of range", "1e999", false, 0},
        {"blank inside", "1 5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.valid) {
            EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
        } else {
            EXPECT_THROW(StrToFloat(c.text), EConvertError);
            EXPECT_EQ(StrToFloatDef(c.text, -7), -7);
        }
    }
}

TEST(FormatSettingsTest, FloatTextsReadBackExactly) {
    for (const double value : {0.1, 1.0 / 3, 2.0 / 3 * 1e10, 1e-7, 123456.789, -98.6}) {
        SCOPED_TRACE(value);
        // Eighteen significant digits are enough for any double to read back bit-equal, and
        // EXPECT_EQ checks exactly that.
        EXPECT_EQ(StrToFloat(FloatToStrF(value, ffGeneral, 18, 0)), value);
    }
}

} // namespace
