#pragma once
// What the download engine needs of the GUI thread's message loop: the millisecond tick
// count, repeating timers, and the deferred free of objects that must not be freed inside
// their own event. The Windows loop uses GetTickCount, window timers and
// Application().Release; tests install a loop they step by hand. GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>

class TEngineTimer {
  public:
    virtual ~TEngineTimer() = default;
    // (Re)starts the count; OnTick runs every IntervalMs until Stop or destruction.
    virtual void Start(uint32_t IntervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
};

class TEngineLoop {
  public:
    virtual ~TEngineLoop() = default;
    // Milliseconds since some start, wrapping at 2^32 like GetTickCount.
    virtual uint32_t TickCount() = 0;
    // A timer, not yet running. OnTick may stop or destroy its own timer.
    virtual std::unique_ptr<TEngineTimer> CreateTimer(std::function<void()> OnTick) = 0;
    // Frees the object from the loop, after the event being handled has returned.
    virtual void Release(std::shared_ptr<void> Object) = 0;
    // Runs Work from the loop, after the event being handled has returned.
    virtual void Post(std::function<void()> Work) = 0;
};

// The loop of the process: the one installed last, else the Windows loop on Windows; none
// on other systems until a test installs one.
TEngineLoop* EngineLoop();
std::unique_ptr<TEngineLoop> SetEngineLoop(std::unique_ptr<TEngineLoop> Loop);
// Made by the Windows implementation.
std::unique_ptr<TEngineLoop> CreateWindowsEngineLoop();
// The tick count of the loop, 0 without one.
uint32_t EngineTickCount();
// Frees the object through the loop; at once when there is none.
template <class T> void ReleaseLater(std::unique_ptr<T> Object) {
    if (!Object) return;
    if (TEngineLoop* loop = EngineLoop())
        return loop->Release(std::shared_ptr<T>(std::move(Object)));
}
