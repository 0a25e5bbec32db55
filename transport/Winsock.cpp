/*
 * Loads wsock32.dll on the first call that needs an entry point, starts it with WSAStartup asking
 * for version 1.1, and keeps each function's address by name in one process-wide state. Every
 * wrapper made by the macro below asks Proc for its function, which answers from that cache or
 * else goes through GetProc, which may load and start the library first. Counts of live sockets
 * and pending look-ups decide when Unload calls WSACleanup and frees the library. Unload also
 * clears the cache, so the next wrapper call loads the library again.
 */
#include "transport/Winsock.h"

#include "runtime/Strings.h"
#include "transport/SocketTexts.h"

#include <map>
#include <string>

namespace {

constexpr const char* WinsockLibrary = "wsock32.dll";

struct TLibraryState {
    HMODULE library = nullptr;
    WSADATA startup{};
    std::map<std::string, FARPROC> procs;
    // Compared with "< 1" because Unload resets it to 0 while sockets may still exist; one freed
    // later drives it to -1, which still unloads.
    int liveSockets = 0;
    // Unload leaves this count alone, so a look-up still owed an answer keeps counting across an
    // unload.
    int pendingLookups = 0;
};

// Never freed: a socket that some static holds may still be freed after the program's end.
TLibraryState& Library() {
    static TLibraryState& state = *new TLibraryState;
    return state;
}

// The program's end lets the library go whatever sockets are left (WSACleanup closes them);
// one freed later loads it again for its close.
struct TUnloadAtProgramEnd {
    // Unload with no library loaded only resets the fields, so running it here when everything is
    // already gone does no harm.
    ~TUnloadAtProgramEnd() { Winsock::Unload(); }
} unloadAtProgramEnd;

// Entry points are cached by name in the library state, so that Unload() forgets them all.
template <class Fn> Fn Proc(const char* name) {
    auto& procs = Library().procs;
    const auto found = procs.find(name);
    // Function pointers of different types are converted through void*. A miss goes to GetProc,
    // which caches the address for the next call.
    if (found != procs.end()) return reinterpret_cast<Fn>(reinterpret_cast<void*>(found->second));
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(Winsock::GetProc(name)));
}

} // namespace

namespace Winsock {

FARPROC GetProc(const char* procName) {
    auto& lib = Library();
    // Only the first call, or the first after an Unload, loads the library and starts it.
    // WSAStartup is taken with GetProcAddress directly and is not put in the cache.
    if (!lib.library) {
        lib.library = LoadLibraryA(WinsockLibrary);
        if (!lib.library)
            throw ESocketException("Unable to load " + std::string(WinsockLibrary) + " Error #" +
                                   IntToStr(GetLastError()));
        using TStartup = int(WINAPI*)(WORD, WSADATA*);
        auto startup = reinterpret_cast<TStartup>(
            reinterpret_cast<void*>(GetProcAddress(lib.library, "WSAStartup")));
        const int error = startup ? startup(0x0101, &lib.startup) : -1;
        if (error != 0)
            throw ESocketException(Format("%s: WSAStartup error #%d", WinsockLibrary, error));
    }
    // A null or empty name just makes sure the library is loaded and started, and gives no entry
    // point.
    if (!procName || !*procName) return nullptr;
    const auto found = lib.procs.find(procName);
    if (found != lib.procs.end()) return found->second;
    FARPROC proc = GetProcAddress(lib.library, procName);
    if (!proc)
        throw ESocketException("Procedure " + std::string(procName) + " not found in " +
                               WinsockLibrary + " Error #" + IntToStr(GetLastError()));
    // Only found entry points are cached; a missing one throws again on every call.
    lib.procs[procName] = proc;
    return proc;
}

void Unload() {
    auto& lib = Library();
    if (lib.library) {
        const auto found = lib.procs.find("WSACleanup");
        using TCleanup = int(WINAPI*)();
        // WSACleanup comes from the cache or straight from GetProcAddress, not through Proc: a
        // missing one is skipped here rather than thrown.
        auto cleanup = found != lib.procs.end()
                           ? reinterpret_cast<TCleanup>(reinterpret_cast<void*>(found->second))
                           : reinterpret_cast<TCleanup>(reinterpret_cast<void*>(
                                 GetProcAddress(lib.library, "WSACleanup")));
        if (cleanup) cleanup();
        FreeLibrary(lib.library);
    }
    lib.library = nullptr;
    lib.procs.clear();
    lib.startup = WSADATA{};
    lib.liveSockets = 0;
}

void AddSocket() {
    ++Library().liveSockets;
}

void RemoveSocket() {
    auto& lib = Library();
    // Example: two sockets and one look-up pending; freeing both sockets leaves liveSockets 0 and
    // pendingLookups 1, so nothing unloads until RemoveLookup brings it to 0.
    if (--lib.liveSockets < 1 && lib.pendingLookups == 0) Unload();
}

void AddLookup() {
    ++Library().pendingLookups;
}

void RemoveLookup() {
    auto& lib = Library();
    if (--lib.pendingLookups == 0 && lib.liveSockets < 1) Unload();
}

// Defines a wrapper with the Winsock function's own signature; #name gives the export name looked
// up, such as "recv".
#define BDM_WINSOCK_CALL(result, name, params, args)                                               \
    result name params {                                                                           \
        using TFn = result(WINAPI*) params;                                                        \
        return Proc<TFn>(#name) args;                                                              \
    }

BDM_WINSOCK_CALL(int, WSAStartup, (WORD version, WSADATA* data), (version, data))
BDM_WINSOCK_CALL(int, WSACleanup, (), ())
BDM_WINSOCK_CALL(int, WSAGetLastError, (), ())
BDM_WINSOCK_CALL(int, WSACancelAsyncRequest, (HANDLE request), (request))
BDM_WINSOCK_CALL(HANDLE, WSAAsyncGetHostByName,
                 (HWND window, u_int message, const char* name, char* buffer, int length),
                 (window, message, name, buffer, length))
BDM_WINSOCK_CALL(HANDLE, WSAAsyncGetHostByAddr,
                 (HWND window, u_int message, const char* address, int length, int type,
                  char* buffer, int bufferLength),
                 (window, message, address, length, type, buffer, bufferLength))
BDM_WINSOCK_CALL(int, WSAAsyncSelect, (SOCKET s, HWND window, u_int message, long events),
                 (s, window, message, events))
BDM_WINSOCK_CALL(servent*, getservbyname, (const char* name, const char* proto), (name, proto))
BDM_WINSOCK_CALL(protoent*, getprotobyname, (const char* name), (name))
BDM_WINSOCK_CALL(hostent*, gethostbyname, (const char* name), (name))
BDM_WINSOCK_CALL(SOCKET, socket, (int af, int type, int protocol), (af, type, protocol))
BDM_WINSOCK_CALL(int, shutdown, (SOCKET s, int how), (s, how))
BDM_WINSOCK_CALL(int, setsockopt, (SOCKET s, int level, int name, const char* value, int length),
                 (s, level, name, value, length))
BDM_WINSOCK_CALL(int, getsockopt, (SOCKET s, int level, int name, char* value, int* length),
                 (s, level, name, value, length))
BDM_WINSOCK_CALL(int, sendto,
                 (SOCKET s, const char* data, int length, int flags, const sockaddr* to,
                  int toLength),
                 (s, data, length, flags, to, toLength))
BDM_WINSOCK_CALL(int, send, (SOCKET s, const char* data, int length, int flags),
                 (s, data, length, flags))
BDM_WINSOCK_CALL(u_short, ntohs, (u_short value), (value))
BDM_WINSOCK_CALL(int, listen, (SOCKET s, int backlog), (s, backlog))
BDM_WINSOCK_CALL(int, ioctlsocket, (SOCKET s, long command, u_long* argument),
                 (s, command, argument))
BDM_WINSOCK_CALL(char*, inet_ntoa, (in_addr address), (address))
BDM_WINSOCK_CALL(unsigned long, inet_addr, (const char* text), (text))
BDM_WINSOCK_CALL(u_short, htons, (u_short value), (value))
BDM_WINSOCK_CALL(u_long, htonl, (u_long value), (value))
BDM_WINSOCK_CALL(int, getsockname, (SOCKET s, sockaddr* name, int* length), (s, name, length))
BDM_WINSOCK_CALL(int, getpeername, (SOCKET s, sockaddr* name, int* length), (s, name, length))
BDM_WINSOCK_CALL(int, connect, (SOCKET s, const sockaddr* name, int length), (s, name, length))
BDM_WINSOCK_CALL(int, closesocket, (SOCKET s), (s))
BDM_WINSOCK_CALL(int, bind, (SOCKET s, const sockaddr* name, int length), (s, name, length))
BDM_WINSOCK_CALL(SOCKET, accept, (SOCKET s, sockaddr* address, int* length), (s, address, length))
BDM_WINSOCK_CALL(int, recv, (SOCKET s, char* buffer, int length, int flags),
                 (s, buffer, length, flags))
BDM_WINSOCK_CALL(int, recvfrom,
                 (SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength),
                 (s, buffer, length, flags, from, fromLength))

#undef BDM_WINSOCK_CALL

void WSASetLastError(int error) {
    using TFn = void(WINAPI*)(int);
    Proc<TFn>("WSASetLastError")(error);
}

} // namespace Winsock
