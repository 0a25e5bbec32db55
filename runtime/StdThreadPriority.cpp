#include "runtime/StdThreadPriority.h"

#ifdef _WIN32
#include "runtime/WinApi.h"

#include <pthread.h>

void SetStdThreadPriority(std::thread& Thread, bool Highest) {
    // The posix thread model of MinGW-w64: a standard thread is a winpthreads thread.
    SetThreadPriority(pthread_gethandle(Thread.native_handle()),
                      Highest ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL);
}
#else
void SetStdThreadPriority(std::thread&, bool) {}
#endif
