// A scripted stand-in for the remote access library "rasapi32.dll", for tests only: it
// holds phone-book entries and connections that the test adds through the FakeRas_
// functions, answers the five "A" functions the dial-up component uses, and counts calls.
// It checks the callers' record sizes like the service does.
#include "runtime/WinApi.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// One scripted connection: its handle is what the RAS functions are called with, and its texts and
// State/Error are what enumeration and status queries report back.
struct TFakeConnection {
    HRASCONN Handle;
    std::string Entry;
    std::string DeviceType;
    std::string DeviceName;
    // Reported as the RASCONNSTATE of each status query, unchanged by a hang-up.
    DWORD State;
    DWORD Error;
    // Status queries still answered after the hang-up; -1 answers for ever.
    int QueriesAfterHangUp;
    // Set by RasHangUpA; only from then on does QueriesAfterHangUp count down.
    bool HungUp = false;
    // Once set, the connection stays in the vector but no longer matches a handle and is left out
    // of enumeration.
    bool Gone = false;
};

// The remote access service's own codes (raserror.h).
constexpr DWORD RasBufferTooSmall = 603;
// Answered whenever the caller's first record has a dwSize other than this build's struct size.
constexpr DWORD RasInvalidSize = 632;

// An error text longer than the component keeps (it cuts at 100 characters).
constexpr UINT LongTextError = 9999;

// Names answered by RasEnumEntriesA, in the order they were added.
std::vector<std::string> Entries;
std::vector<TFakeConnection> Connections;
// Function name to the code it answers before any other check; see FakeRas_Fail.
std::map<std::string, DWORD> Failures;
std::map<std::string, int> Calls;
// Not cleared by FakeRas_Reset, so a handle kept from before a reset never matches a later
// connection.
uintptr_t NextHandle = 0;

// Handles above 4 GiB show a caller that keeps them in 32 bits.
HRASCONN MakeHandle() {
    return reinterpret_cast<HRASCONN>(uintptr_t{0x7ff000000000} + (++NextHandle) * 0x10);
}

// Counts the call before anything else, so failing and rejected calls are counted too; a code of 0
// given to FakeRas_Fail lets the function run normally again.
DWORD Enter(const char* function) {
    ++Calls[function];
    auto failure = Failures.find(function);
    return failure == Failures.end() ? 0 : failure->second;
}

TFakeConnection* FindConnection(HRASCONN handle) {
    for (TFakeConnection& connection : Connections) {
        if (connection.Handle == handle && !connection.Gone) return &connection;
    }
    return nullptr;
}

// Cuts text to size - 1 characters and always terminates it; size must be at least 1.
void CopyText(char* target, size_t size, const std::string& text) {
    std::strncpy(target, text.c_str(), size - 1);
    target[size - 1] = 0;
}

} // namespace

extern "C" {

__declspec(dllexport) void FakeRas_Reset() {
    Entries.clear();
    Connections.clear();
    Failures.clear();
    Calls.clear();
}

__declspec(dllexport) void FakeRas_AddEntry(const char* name) {
    Entries.push_back(name);
}

__declspec(dllexport) HRASCONN
    FakeRas_AddConnection(const char* entry, const char* deviceType, const char* deviceName,
                          DWORD state, DWORD error, int queriesAfterHangUp) {
    // Each connection gets a fresh handle; it starts neither hung up nor gone.
    Connections.push_back(
        {MakeHandle(), entry, deviceType, deviceName, state, error, queriesAfterHangUp});
    return Connections.back().Handle;
}

// The named function (e.g. "RasEnumEntriesA") answers code from now on.
__declspec(dllexport) void FakeRas_Fail(const char* function, DWORD code) {
    Failures[function] = code;
}

// A function never called answers 0.
__declspec(dllexport) int FakeRas_Calls(const char* function) {
    return Calls[function];
}

__declspec(dllexport) DWORD WINAPI
    RasEnumEntriesA(LPCSTR, LPCSTR, LPRASENTRYNAMEA names, LPDWORD bytes, LPDWORD count) {
    if (DWORD failure = Enter("RasEnumEntriesA")) return failure;
    if (!names || !bytes || !count) return ERROR_INVALID_PARAMETER;
    // Only the first record's size is checked, as the caller sets dwSize only there.
    if (names->dwSize != sizeof(RASENTRYNAMEA)) return RasInvalidSize;
    const DWORD needed = static_cast<DWORD>(Entries.size() * sizeof(RASENTRYNAMEA));
    // Too small a buffer leaves the records and *count untouched and reports the needed bytes,
    // e.g. 3 entries need 3 * sizeof(RASENTRYNAMEA); with no entries 0 bytes always suffice and
    // the count is 0.
    if (*bytes < needed) {
        *bytes = needed;
        return RasBufferTooSmall;
    }
    for (size_t i = 0; i < Entries.size(); ++i) {
        names[i].dwSize = sizeof(RASENTRYNAMEA);
        CopyText(names[i].szEntryName, sizeof names[i].szEntryName, Entries[i]);
    }
    *bytes = needed;
    *count = static_cast<DWORD>(Entries.size());
    return 0;
}

__declspec(dllexport) DWORD WINAPI
    RasEnumConnectionsA(LPRASCONNA connections, LPDWORD bytes, LPDWORD count) {
    if (DWORD failure = Enter("RasEnumConnectionsA")) return failure;
    if (!connections || !bytes || !count) return ERROR_INVALID_PARAMETER;
    // As with entries, only the first record's dwSize is checked.
    if (connections->dwSize != sizeof(RASCONNA)) return RasInvalidSize;
    std::vector<const TFakeConnection*> active;
    for (const TFakeConnection& connection : Connections) {
        // A hung-up connection is still listed until a status query has marked it gone.
        if (!connection.Gone) active.push_back(&connection);
    }
    const DWORD needed = static_cast<DWORD>(active.size() * sizeof(RASCONNA));
    if (*bytes < needed) {
        *bytes = needed;
        return RasBufferTooSmall;
    }
    for (size_t i = 0; i < active.size(); ++i) {
        RASCONNA& target = connections[i];
        target.dwSize = sizeof(RASCONNA);
        target.hrasconn = active[i]->Handle;
        CopyText(target.szEntryName, sizeof target.szEntryName, active[i]->Entry);
        CopyText(target.szDeviceType, sizeof target.szDeviceType, active[i]->DeviceType);
        CopyText(target.szDeviceName, sizeof target.szDeviceName, active[i]->DeviceName);
    }
    *bytes = needed;
    *count = static_cast<DWORD>(active.size());
    return 0;
}

__declspec(dllexport) DWORD WINAPI RasGetConnectStatusA(HRASCONN handle, LPRASCONNSTATUSA status) {
    if (DWORD failure = Enter("RasGetConnectStatusA")) return failure;
    // A missing status record is answered as a wrong size, not as an invalid parameter.
    if (!status || status->dwSize != sizeof(RASCONNSTATUSA)) return RasInvalidSize;
    TFakeConnection* connection = FindConnection(handle);
    if (!connection) return ERROR_INVALID_HANDLE;
    // Before the hang-up, and with -1 after it, queries are answered for ever; e.g. with 2, two
    // more queries get the status and the third marks the connection gone and fails, as do all
    // later look-ups.
    if (connection->HungUp && connection->QueriesAfterHangUp >= 0) {
        if (connection->QueriesAfterHangUp == 0) {
            connection->Gone = true;
            return ERROR_INVALID_HANDLE;
        }
        --connection->QueriesAfterHangUp;
    }
    status->rasconnstate = static_cast<RASCONNSTATE>(connection->State);
    status->dwError = connection->Error;
    CopyText(status->szDeviceType, sizeof status->szDeviceType, connection->DeviceType);
    CopyText(status->szDeviceName, sizeof status->szDeviceName, connection->DeviceName);
    return 0;
}

__declspec(dllexport) DWORD WINAPI RasGetErrorStringA(UINT code, LPSTR text, DWORD size) {
    if (DWORD failure = Enter("RasGetErrorStringA")) return failure;
    std::string message = "Fake RAS error " + std::to_string(code);
    if (code == LongTextError) message = std::string(150, 'x') + " the end";
    // The buffer needs room for the terminator: "Fake RAS error 5" takes 16 characters, so size
    // must be at least 17; the long text takes 158, so 159.
    if (!text || size <= message.size()) return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(text, message.c_str(), message.size() + 1);
    return 0;
}

__declspec(dllexport) DWORD WINAPI RasHangUpA(HRASCONN handle) {
    if (DWORD failure = Enter("RasHangUpA")) return failure;
    TFakeConnection* connection = FindConnection(handle);
    if (!connection) return ERROR_INVALID_HANDLE;
    // Only marks the hang-up; the connection stays visible until status queries use up
    // QueriesAfterHangUp, and a second hang-up meanwhile also succeeds.
    connection->HungUp = true;
    return 0;
}

} // extern "C"
