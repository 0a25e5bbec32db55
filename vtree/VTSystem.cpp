#include "vtree/VTSystem.h"

#include <cpuid.h>

TVTSystemInfo SystemInfoFromVersion(bool NTFamily, uint32_t Major, uint32_t Minor) {
    TVTSystemInfo info;
    info.MMXAvailable = HasMMX();
    info.IsWinNT = NTFamily;
    info.IsWin2K = NTFamily && Major >= 5;
    // Compared as a version: a test of the minor number alone fails on 6.0 and 10.0.
    info.IsWinXP = NTFamily && (Major > 5 || (Major == 5 && Minor >= 1));
    return info;
}

bool HasMMX() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks that the identification instruction exists.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return eax >= 0x50 && (edx & (1u << 23)) != 0;
}
