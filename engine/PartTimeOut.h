#pragma once
// When a running part has been silent too long. Connecting waits "TimeOutTime" in a
// download of one part and "MirrorTimeOutTime" when other parts run (another mirror may
// serve better); a connected part waits "TimeOutTime" for its answer and for each piece of
// data, so a server that accepts and then stays silent is left too. A part waiting for a
// login, or one that has ended, never times out. Portable.
#include "engine/PartDownloader.h"

#include <cstdint>

struct TTimeOutSettings {
    uint32_t TimeOutTime = 30000;       // ms
    uint32_t MirrorTimeOutTime = 10000; // ms
};

// The settings "TimeOutTime" and "MirrorTimeOutTime" of "Options", with those defaults.
TTimeOutSettings ReadTimeOutSettings();

// The silence allowed in State, in ms; 0 for no limit.
uint32_t TimeOutLimit(TPartDownloaderState State, int ActiveSlots,
                      const TTimeOutSettings& Settings);

// Whether a part last heard of at LastTick has exceeded Limit by CurrentTick (tick counts
// wrap at 2^32, so the difference is taken unsigned).
bool PartTimedOut(uint32_t CurrentTick, uint32_t LastTick, uint32_t Limit);
