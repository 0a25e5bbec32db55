#pragma once
// The priority of a standard library thread that another thread waits for: raised to the
// highest of its process while the other waits, so that it is not kept behind the process's
// busy threads, and normal again after. Any thread may call it.
//
// On Windows this is the thread's scheduling priority. Elsewhere an unprivileged process
// cannot raise a thread above normal, so the call does nothing.
#include <thread>

void SetStdThreadPriority(std::thread& Thread, bool Highest);
