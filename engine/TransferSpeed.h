#pragma once
// Speed and time left of one download from the byte counts its progress tick feeds in: an
// average between the oldest and newest of the recent samples. Portable; the clock is
// injected so tests can step time.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// A sample time: milliseconds since midnight and a day number.
struct TTimeStamp {
    int32_t Time = 0;
    int32_t Date = 0;
};

// The wall clock's local time of day and day number.
TTimeStamp CurrentTimeStamp();

struct TByteCount {
    int64_t FCount = 0;
    TTimeStamp FTime;
};

class TTransferSpeed {
  public:
    using TStampClock = std::function<TTimeStamp()>;

    explicit TTransferSpeed(int32_t NumberOfValuesToMeasureOn,
                            TStampClock Clock = CurrentTimeStamp);

    // A count below the last one starts the measure afresh.
    void Update(int64_t CurrentTransferCount);
    std::string TimeLeft(int64_t BytesLeft) const;

    std::deque<TByteCount> FSamples; // oldest first
    int32_t FNumberOfValues;
    std::string FSpeedText;

  private:
    int64_t MillisecondsMeasured() const;
    TStampClock FClock;
};
