// A stand-in for "wsock32.dll", for tests only, that keeps Windows' word on cancelled
// look-ups: a look-up it starts is never answered, so only its cancel ends it. Only what a
// socket's look-up, its cancel and the library's loading and unloading use, declared here,
// not through winsock.h, which declares them imported.
#include "runtime/WinApi.h"

namespace {
int LastError = 0;
UINT_PTR NextRequest = 0x100;
} // namespace

extern "C" {

// The caller reads nothing of the start-up data.
__declspec(dllexport) int WINAPI WSAStartup(WORD, void*) {
    return 0;
}

__declspec(dllexport) int WINAPI WSACleanup() {
    return 0;
}

__declspec(dllexport) int WINAPI WSAGetLastError() {
    return LastError;
}

__declspec(dllexport) void WINAPI WSASetLastError(int error) {
    LastError = error;
}

__declspec(dllexport) HANDLE WINAPI WSAAsyncGetHostByName(HWND, unsigned, const char*, char*, int) {
    return reinterpret_cast<HANDLE>(NextRequest++);
}

__declspec(dllexport) int WINAPI WSACancelAsyncRequest(HANDLE) {
    return 0;
}

} // extern "C"
