#pragma once
// What the tree control checks of the processor and the system once at start-up. Portable:
// the caller passes the version numbers the system reports.
#include <cstdint>

struct TVTSystemInfo {
    bool MMXAvailable = false;
    bool IsWinNT = false;
    bool IsWin2K = false; // NT family, 5.0 or later
    bool IsWinXP = false; // NT family, 5.1 or later (6.0 and 10.0 included)
};

TVTSystemInfo SystemInfoFromVersion(bool NTFamily, uint32_t Major, uint32_t Minor);

// The processor has the identification instruction, a signature of 0x50 or above and the
// MMX feature bit.
bool HasMMX();
