// A scripted stand-in for the ICMP library, for tests only: IcmpSendEcho keeps what it was
// asked (payload, sizes, options, time-out) and answers as the FakeIcmp_ functions say.
#include "runtime/WinApi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct TScript {
    DWORD Result = 1;
    ULONG Status = IP_SUCCESS;
    ULONG RoundTripTime = 0;
    bool FailCreate = false;
};

struct TRequest {
    std::string Payload;
    DWORD ReplySize = 0;
    DWORD Timeout = 0;
    UCHAR Ttl = 0;
    UCHAR Flags = 0;
    int Calls = 0;
};

TScript Script;
TRequest Last;
// Any value but INVALID_HANDLE_VALUE: the caller only hands it back.
const HANDLE EchoHandle = reinterpret_cast<HANDLE>(uintptr_t{0x4d2});

} // namespace

extern "C" {

__declspec(dllexport) void FakeIcmp_Script(DWORD result, ULONG status, ULONG roundTripTime,
                                           BOOL failCreate) {
    Script = {result, status, roundTripTime, failCreate != FALSE};
    Last = {};
}

// The last request: payload bytes (up to size), and the sizes and options it came with.
__declspec(dllexport) int FakeIcmp_LastRequest(char* payload, DWORD size, DWORD* replySize,
                                               DWORD* timeout, UCHAR* ttl, UCHAR* flags) {
    std::memcpy(payload, Last.Payload.data(), std::min<size_t>(size, Last.Payload.size()));
    *replySize = Last.ReplySize;
    *timeout = Last.Timeout;
    *ttl = Last.Ttl;
    *flags = Last.Flags;
    return Last.Calls ? static_cast<int>(Last.Payload.size()) : -1;
}

__declspec(dllexport) HANDLE WINAPI IcmpCreateFile() {
    return Script.FailCreate ? INVALID_HANDLE_VALUE : EchoHandle;
}

__declspec(dllexport) BOOL WINAPI IcmpCloseHandle(HANDLE handle) {
    return handle == EchoHandle;
}

__declspec(dllexport) DWORD WINAPI
    IcmpSendEcho(HANDLE handle, IPAddr destination, LPVOID request, WORD requestSize,
                 PIP_OPTION_INFORMATION options, LPVOID reply, DWORD replySize, DWORD timeout) {
    if (handle != EchoHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    ++Last.Calls;
    Last.Payload.assign(static_cast<const char*>(request), requestSize);
    Last.ReplySize = replySize;
    Last.Timeout = timeout;
    Last.Ttl = options ? options->Ttl : 0;
    Last.Flags = options ? options->Flags : 0;
    if (replySize < sizeof(ICMP_ECHO_REPLY) + requestSize + 8) {
        SetLastError(IP_BUF_TOO_SMALL);
        return 0;
    }
    auto* answer = static_cast<ICMP_ECHO_REPLY*>(reply);
    answer->Address = destination;
    answer->Status = Script.Status;
    answer->RoundTripTime = Script.RoundTripTime;
    answer->DataSize = Script.Status == IP_SUCCESS ? requestSize : 0;
    answer->Data = static_cast<char*>(reply) + sizeof(ICMP_ECHO_REPLY);
    if (Script.Status == IP_SUCCESS) std::memcpy(answer->Data, request, requestSize);
    SetLastError(Script.Result ? 0 : Script.Status);
    return Script.Result;
}

} // extern "C"
