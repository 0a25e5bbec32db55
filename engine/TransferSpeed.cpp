/*
 * Keeps a sliding window of byte-count and tick samples and turns its span into a speed text in
 * kilobytes per second and a time-left text. Update trims the window, appends the newest sample
 * and recomputes FSpeedText; TimeLeft reads the same window without changing it.
 */
#include "engine/TransferSpeed.h"

#include "engine/IndependentGeneralFunctions.h"
#include "runtime/Exception.h"
#include "runtime/FormatSettings.h"

#include <cmath>

TTransferSpeed::TTransferSpeed(int32_t NumberOfValuesToMeasureOn, TTickClock Clock)
    : FNumberOfValues(NumberOfValuesToMeasureOn), FSpeedText("N/A"), FClock(std::move(Clock)) {}

// Callers must make sure the window is not empty. A wrap such as 4294967000 to 200 gives 496 ms.
int64_t TTransferSpeed::MillisecondsMeasured() const {
    // Unsigned difference: right across the wrap of the tick count.
    return static_cast<uint32_t>(FSamples.back().FTick - FSamples.front().FTick);
}

void TTransferSpeed::Update(int64_t CurrentTransferCount) {
    Guarded("procedure TTransferSpeed.Update(CurrentTransferCount: integer)", [&] {
        // A count that went back (the download started over) measures a new run: the
        // samples of the old one would make its speed negative.
        if (!FSamples.empty() && CurrentTransferCount < FSamples.back().FCount) FSamples.clear();
        // The front sample is dropped before the push, so the window holds at most FNumberOfValues
        // - 2 samples (8 for 10). With 2 or fewer it holds one sample and the text stays N/A.
        if (static_cast<int64_t>(FSamples.size()) >= static_cast<int64_t>(FNumberOfValues) - 2 &&
            !FSamples.empty())
            FSamples.pop_front();
        FSamples.push_back({CurrentTransferCount, FClock()});
        if (FSamples.size() == 1) {
            FSpeedText = "N/A";
            return;
        }
        const int64_t elapsed = MillisecondsMeasured();
        // Two samples in the same tick end the update here: the new sample stays, but FSpeedText
        // keeps its previous value.
        if (elapsed == 0) throw EConvertError("no time passed between the samples");
        const double bytes = static_cast<double>(FSamples.back().FCount - FSamples.front().FCount);
        // Bytes per millisecond times 1000, divided by 1024, gives kilobytes per second: 2048
        // bytes over 1000 ms shows 2.0.
        const double speed = bytes / static_cast<double>(elapsed) * 1000.0 / 1024.0;
        FSpeedText = FloatToStrF(speed, ffFixed, 18, 1);
    });
}

std::string TTransferSpeed::TimeLeft(int64_t BytesLeft) const {
    std::string result = "N/A";
    Guarded("function TTransferSpeed.TimeLeft(BytesLeft: integer): string", [&] {
        // N/A also covers no bytes left, a zero span and a zero rate.
        if (FSamples.size() < 2 || BytesLeft <= 0) return;
        const int64_t elapsed = MillisecondsMeasured();
        if (elapsed == 0) return;
        const double rate = static_cast<double>(FSamples.back().FCount - FSamples.front().FCount) /
                            (static_cast<double>(elapsed) / 1000.0);
        if (rate == 0) return;
        // The rate is in bytes per second from the same span, and the result is rounded to whole
        // seconds: 1,000,000 bytes left at 50,000 bytes/s gives 20 seconds.
        result = SecondsToTimeString(
            static_cast<int64_t>(std::nearbyint(static_cast<double>(BytesLeft) / rate)));
    });
    return result;
}
