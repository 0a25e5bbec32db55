// Dates and durations: every date the program writes reads back as the same date, any text
// is read or refused without failing, and durations go round through their texts.
#include "engine/IndependentGeneralFunctions.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/DateTime.h"
#include "runtime/Exception.h"
#include "transport/HttpRequest.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseMemoryServices();
    TFuzzInput input(data, size);
    const int64_t seconds = input.Int64();
    // Not negative: from -1 to 0 a date and its negation name the same day and time.
    const int64_t raw = input.Int64() & INT64_MAX;
    const std::string format = input.Text(24);
    const std::string text(input.Rest());

    // Whole seconds within the years the calendar covers.
    const TDateTime value =
        std::floor(static_cast<double>(raw % (2958465LL * SecsPerDay)) / SecsPerDay * SecsPerDay) /
        SecsPerDay;
    {
        TDateTime back = 0;
        FUZZ_CHECK(TryStrToDateTime(DateTimeToStr(value), back));
        FUZZ_CHECK(std::fabs(back - value) < 1.0 / SecsPerDay);
        FormatDateTime(format, value);
        FormatHttpDate(value);
    }

    TDateTime read = 0;
    TryStrToDateTime(text, read);
    try {
        StrToTime(text);
    } catch (const EConvertError&) {
    }

    if (seconds >= 0) FUZZ_CHECK(TimeStringToSeconds(SecondsToTimeString(seconds)) == seconds);
    // An accepted text ends in minutes and seconds of two digits below 60.
    if (TimeStringToSeconds(text) != 0) {
        FUZZ_CHECK(TimeStringToSeconds(text) > 0);
        const size_t s = text.rfind(':');
        FUZZ_CHECK(s != std::string::npos && s >= 3 && text.size() == s + 3);
        FUZZ_CHECK(text[s - 3] == ':' && text[s - 2] <= '5' && text[s + 1] <= '5');
    }
    return 0;
}
