#pragma once
// Winsock 1.1, taken by name from "wsock32.dll" on first use and released when the last
// socket goes, and at the program's end. The wrappers have the Winsock functions' arguments
// and results. The library state is process-wide and unguarded: sockets live on the GUI
// thread.
#include "runtime/WinApi.h"

// Winsock 1 types, constants and the WSAAsyncSelect messages; its functions are never
// linked, only looked up.
#include <winsock.h>

namespace Winsock {

// The entry point of a wsock32.dll function, loading and starting the library first.
// Throws ESocketException when the library or the function is missing.
FARPROC GetProc(const char* procName);
void Unload();

// The live sockets and the look-ups whose answer is still to come (Winsock writes it into
// memory of ours): the library is unloaded once there are neither.
void AddSocket();
void RemoveSocket();
void AddLookup();
void RemoveLookup();

int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
void WSASetLastError(int error);
int WSAGetLastError();
int WSACancelAsyncRequest(HANDLE request);
HANDLE WSAAsyncGetHostByName(HWND window, u_int message, const char* name, char* buffer,
                             int length);
HANDLE WSAAsyncGetHostByAddr(HWND window, u_int message, const char* address, int length, int type,
                             char* buffer, int bufferLength);
int WSAAsyncSelect(SOCKET s, HWND window, u_int message, long events);
servent* getservbyname(const char* name, const char* proto);
protoent* getprotobyname(const char* name);
hostent* gethostbyname(const char* name);
SOCKET socket(int af, int type, int protocol);
int shutdown(SOCKET s, int how);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int getsockopt(SOCKET s, int level, int name, char* value, int* length);
int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength);
int send(SOCKET s, const char* data, int length, int flags);
u_short ntohs(u_short value);
int listen(SOCKET s, int backlog);
int ioctlsocket(SOCKET s, long command, u_long* argument);
char* inet_ntoa(in_addr address);
unsigned long inet_addr(const char* text);
u_short htons(u_short value);
u_long htonl(u_long value);
int getsockname(SOCKET s, sockaddr* name, int* length);
int getpeername(SOCKET s, sockaddr* name, int* length);
int connect(SOCKET s, const sockaddr* name, int length);
int closesocket(SOCKET s);
int bind(SOCKET s, const sockaddr* name, int length);
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int recv(SOCKET s, char* buffer, int length, int flags);
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);

} // namespace Winsock
