#pragma once
// Closing a socket handle whose close has to wait: a lingering close of a non-blocking socket
// fails with WSAEWOULDBLOCK until the system has sent what it holds, and the same handle is
// closed again once the caller's wait (a message pump) has run. Portable.
#include <cstdint>

constexpr int SocketCloseWouldBlock = 10035; // WSAEWOULDBLOCK

// close(handle) returns 0 or the Winsock error; wait() runs between tries. Returns the
// error of the last try, 0 when the handle is closed.
template <class Close, class Wait>
int CloseSocketHandle(uintptr_t handle, Close&& close, Wait&& wait) {
    for (;;) {
        const int error = close(handle);
        if (error != SocketCloseWouldBlock) return error;
        wait();
    }
}
