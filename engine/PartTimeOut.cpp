/*
 * Gives the silence, in ms, a part may keep in its state and tests a part's last tick against it:
 * the two settings are read, one is chosen by state and active slots, then compared.
 */
#include "engine/PartTimeOut.h"

#include "engine/OptionsKeys.h"

#include <algorithm>

TTimeOutSettings ReadTimeOutSettings() {
    TTimeOutSettings settings;
    // A negative stored value becomes 0, which PartTimedOut takes as no limit.
    settings.TimeOutTime =
        static_cast<uint32_t>(std::max(ReadInteger(OptionsSection, "TimeOutTime", 30000), 0));
    settings.MirrorTimeOutTime =
        static_cast<uint32_t>(std::max(ReadInteger(OptionsSection, "MirrorTimeOutTime", 10000), 0));
    return settings;
}

uint32_t TimeOutLimit(TPartDownloaderState State, int ActiveSlots,
                      const TTimeOutSettings& Settings) {
    switch (State) {
    case pdsConnecting:
        // Any slot count but exactly 1 gets the mirror limit.
        return ActiveSlots == 1 ? Settings.TimeOutTime : Settings.MirrorTimeOutTime;
    case pdsConnected:
    case pdsSizeKnown:
    case pdsResumeKnown:
    case pdsDownloading:
    case pdsPartFull:
        return Settings.TimeOutTime;
    default:
        return 0;
    }
}

bool PartTimedOut(uint32_t CurrentTick, uint32_t LastTick, uint32_t Limit) {
    const uint32_t elapsed = CurrentTick - LastTick;
    return elapsed > 0 && Limit > 0 && elapsed > Limit;
}
