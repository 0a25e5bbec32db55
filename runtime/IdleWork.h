#pragma once
// Work a thread runs once, the next time its message loop finds the queue empty: after the
// timers, input and paint that were waiting have been handled. TApplication's loop runs it;
// a thread whose loop does not (a nested pump, a worker's own loop) never runs it, so work
// queued there needs a fallback of its own. Each thread has its own list.
#include <functional>

void RunWhenIdle(std::function<void()> work);

// Runs and forgets the work queued on this thread; returns whether there was any. Work
// queued while it runs waits for the next time.
bool RunIdleWork();
