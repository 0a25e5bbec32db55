#pragma once
// Speed and time left of one download from the byte counts its progress tick feeds in: an
// average between the oldest and newest of the recent samples. The samples are timed on
// the engine loop's tick count, which never steps back: a wall clock set back (the end of
// daylight saving time, a correction) would make the speed negative. Portable; the tick
// is injected so tests can step time.
#include "engine/EngineLoop.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

struct TByteCount {
    int64_t FCount = 0;
    uint32_t FTick = 0; // milliseconds, wrapping at 2^32 like GetTickCount
};

class TTransferSpeed {
  public:
    using TTickClock = std::function<uint32_t()>;

    explicit TTransferSpeed(int32_t NumberOfValuesToMeasureOn, TTickClock Clock = EngineTickCount);

    // A count below the last one starts the measure afresh.
    void Update(int64_t CurrentTransferCount);
    std::string TimeLeft(int64_t BytesLeft) const;

    std::deque<TByteCount> FSamples; // oldest first
    int32_t FNumberOfValues;
    std::string FSpeedText;

  private:
    int64_t MillisecondsMeasured() const;
    TTickClock FClock;
};
