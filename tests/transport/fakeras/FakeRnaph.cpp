// A stand-in for "rnaph.dll", the remote access library of the oldest systems, for tests
// only: it exports the hang-up and the status query under their undecorated names, counts
// the hang-ups and has no connection left afterwards.
#include "runtime/WinApi.h"

// ras.h maps these names to their "A" forms; rnaph.dll exports them undecorated.
#undef RasHangUp
#undef RasGetConnectStatus

namespace {
int HangUps = 0;
}

extern "C" {

__declspec(dllexport) int FakeRnaph_HangUps() {
    return HangUps;
}

__declspec(dllexport) DWORD WINAPI RasHangUp(HRASCONN) {
    ++HangUps;
    return 0;
}

__declspec(dllexport) DWORD WINAPI RasGetConnectStatus(HRASCONN, LPRASCONNSTATUSA) {
    return ERROR_INVALID_HANDLE;
}

} // extern "C"
