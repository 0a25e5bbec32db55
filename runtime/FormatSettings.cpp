/*
 * Converts doubles to and from text under a TFormatSettings, and keeps the one process-wide
 * current set. Formatting first turns the value into 18 significant decimal digits, rounded to a
 * requested count (ToDecimal). General and the fixed branch of FloatToStrF then lay those digits
 * out, and switch to Scientific when the integer part needs more digits than the precision allows.
 * Parsing copies the text into C form, with the settings' separator turned into '.', and hands it
 * to std::from_chars. StrToFloat throws on bad text where StrToFloatDef returns its fallback.
 */
#include "runtime/FormatSettings.h"

#include "runtime/Exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

TFormatSettings& CurrentSettings() {
    // Built with the en-US defaults on first use; FormatSettings reads it and SetFormatSettings
    // overwrites it.
    static TFormatSettings settings;
    return settings;
}

// A number as the class library's float texts see it: value = 0.Digits x 10^Exponent, so
// Exponent is the count of digits before the decimal point.
struct TDecimal {
    bool Negative = false;
    std::string Digits; // no trailing zeros; empty for zero
    int Exponent = 0;
};

constexpr int MaxDigits = 18;

// The 18 significant digits of the exact binary value, rounded half away from zero to at
// most `keep` of them. Rounding the 18-digit expansion (not the binary value) is what makes
// 1.125 show as 1.13 with two decimals.
TDecimal ToDecimal(double value, int keep) {
    TDecimal d;
    d.Negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0) return d;
    char buffer[64];
    // Precision 17 in scientific form gives one digit before the point and 17 after, 18 in all:
    // 1.125 becomes "1.12500000000000000e+00".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, MaxDigits - 1);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    // The point is dropped and the exponent raised by one: "1.25...e+02" gives Digits "125..." and
    // Exponent 3, that is 0.125 x 10^3.
    d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.Exponent = std::stoi(text.substr(e + 1)) + 1;
    // A negative keep means the first digit lies at least two places past the last kept one, so
    // the value rounds to zero: 0.0004 with two decimals asks for keep -1.
    if (keep < 0) {
        d.Digits.clear();
    } else if (keep < static_cast<int>(d.Digits.size())) {
        // Only the first dropped digit decides, so rounding is on the magnitude and goes half away
        // from zero.
        const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
        d.Digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            // A carry through nines: 0.999 kept to two digits gives "99", which becomes "00", then
            // "100" with Exponent 1, and after the zeros are trimmed the value is 1.
            while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9')
                d.Digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++d.Digits[static_cast<size_t>(i)];
            } else {
                d.Digits.insert(d.Digits.begin(), '1');
                ++d.Exponent;
            }
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    // A value that rounded to nothing loses its sign, so -0.001 with no decimals gives "0".
    if (d.Digits.empty()) d.Negative = false;
    return d;
}

// Places outside Digits read as '0': 1000 is Digits "1" with Exponent 4, and IntegerPart pads it
// to "1000".
char DigitAt(const TDecimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.Digits.size())
               ? d.Digits[static_cast<size_t>(index)]
               : '0';
}

std::string IntegerPart(const TDecimal& d) {
    // Values below 1 have no integer digits.
    if (d.Exponent <= 0) return "0";
    std::string out;
    for (int i = 0; i < d.Exponent; ++i)
        out += DigitAt(d, i);
    return out;
}

// "1.5E-10", "1E20": no plus sign and no leading zeros in the exponent.
std::string Scientific(const TDecimal& d, const TFormatSettings& settings) {
    std::string out = d.Negative ? "-" : "";
    // Digits must not be empty here; General and FloatToStrF check this before calling.
    out += d.Digits[0];
    if (d.Digits.size() > 1) out += settings.DecimalSeparator + d.Digits.substr(1);
    // Exponent - 1 moves from the 0.d form to the d.d form: 0.15 x 10^-9 prints as "1.5E-10".
    return out + "E" + std::to_string(d.Exponent - 1);
}

std::string General(const TDecimal& d, int precision, const TFormatSettings& settings) {
    if (d.Digits.empty()) return "0";
    // Fixed notation from 0.00001 up to numbers of `precision` integer digits.
    if (d.Exponent > precision || d.Exponent < -4) return Scientific(d, settings);
    std::string out = (d.Negative ? "-" : "") + IntegerPart(d);
    const int count = static_cast<int>(d.Digits.size());
    // Decimals appear only when digits remain past the integer part.
    if (count > d.Exponent) {
        out += settings.DecimalSeparator;
        // Zeros between the point and the first digit: 0.00123 has Exponent -2, giving "0.00" and
        // then "123".
        for (int i = std::min(d.Exponent, 0); i < 0; ++i)
            out += '0';
        out += d.Digits.substr(static_cast<size_t>(std::max(d.Exponent, 0)));
    }
    return out;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Fills `plain` with a C-locale copy of the number, then converts it.
bool ParseFloat(std::string_view text, const TFormatSettings& settings, double& value) {
    size_t i = 0;
    const auto blank = [&](size_t at) {
        // Any character code up to the space counts as a blank, control characters included.
        return at < text.size() && static_cast<unsigned char>(text[at]) <= ' ';
    };
    const auto digit = [&](size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    while (blank(i))
        ++i;
    std::string plain;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    // Counts digits on both sides of the separator, so "-" or a lone separator fails.
    size_t mantissaDigits = 0;
    for (; digit(i); ++i, ++mantissaDigits)
        plain += text[i];
    // Only the settings' separator is taken; with ',' a text like "1.5" stops at '.' and fails at
    // the end check.
    if (i < text.size() && text[i] == settings.DecimalSeparator) {
        plain += '.';
        for (++i; digit(i); ++i, ++mantissaDigits)
            plain += text[i];
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        // An exponent mark needs at least one digit after it: "1e" and "1e+" fail.
        if (!digit(i)) return false;
        for (; digit(i); ++i)
            plain += text[i];
    }
    while (blank(i))
        ++i;
    if (i != text.size()) return false;
    const char* begin = plain.data();
    // from_chars does not accept a leading '+', so it is skipped.
    if (*begin == '+') ++begin;
    const auto result = std::from_chars(begin, plain.data() + plain.size(), value);
    // A value out of range, such as "1e400", fails here.
    return result.ec == std::errc() && std::isfinite(value);
}

} // namespace

const TFormatSettings& FormatSettings() {
    return CurrentSettings();
}

void SetFormatSettings(const TFormatSettings& settings) {
    CurrentSettings() = settings;
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
    if (!std::isfinite(value)) return NonFinite(value);
    precision = std::clamp(precision, 1, MaxDigits);
    digits = std::clamp(digits, 0, MaxDigits);
    if (format == ffGeneral) return General(ToDecimal(value, precision), precision, settings);

    // Rounded to the full precision first, to learn how many integer digits the rounded value has.
    const TDecimal whole = ToDecimal(value, precision);
    // Precision 3 and 12345.6 give Digits "123" with Exponent 5, so the result is "1.23E4".
    if (whole.Exponent > precision && !whole.Digits.empty()) return Scientific(whole, settings);
    // Rounded again to the integer digits plus the decimals, capped at the precision: 3.14159 with
    // two decimals keeps 3 digits and gives "314".
    const TDecimal d = ToDecimal(value, std::min(precision, whole.Exponent + digits));
    std::string out = (d.Negative ? "-" : "") + IntegerPart(d);
    if (digits > 0) {
        out += settings.DecimalSeparator;
        for (int i = 0; i < digits; ++i)
            out += DigitAt(d, d.Exponent + i);
    }
    return out;
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
    double value = 0;
    if (!ParseFloat(text, settings, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

double StrToFloatDef(std::string_view text, double fallback, const TFormatSettings& settings) {
    double value = 0;
    return ParseFloat(text, settings, value) ? value : fallback;
}
