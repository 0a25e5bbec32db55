// The engine's loop services on the GUI thread: GetTickCount, window timers and the
// application's deferred free.
#include "engine/EngineLoop.h"
#include "runtime/Application.h"
#include "runtime/Exception.h"
#include "runtime/MessageWindow.h"
#include "runtime/Timer.h"
#include "runtime/WinApi.h"

#include <deque>

namespace {

class TWindowsEngineTimer : public TEngineTimer {
  public:
    explicit TWindowsEngineTimer(std::function<void()> OnTick) {
        FTimer.SetEnabled(false);
        FTimer.OnTimer = [tick = std::move(OnTick)](TTimer*) { tick(); };
    }
    void Start(uint32_t IntervalMs) override {
        FTimer.SetEnabled(false);
        FTimer.SetInterval(IntervalMs);
        FTimer.SetEnabled(true);
    }
    void Stop() override { FTimer.SetEnabled(false); }
    bool Running() const override { return FTimer.Enabled(); }

  private:
    TTimer FTimer;
};

// Private message of the loop's window: run the queued work.
constexpr UINT WM_ENGINE_WORK = WM_USER + 1;

class TWindowsEngineLoop : public TEngineLoop {
  public:
    TWindowsEngineLoop()
        : FWindow([this](UINT message, WPARAM, LPARAM, LRESULT& result) {
              if (message != WM_ENGINE_WORK) return false;
              result = 0;
              RunQueued();
              return true;
          }) {}

    uint32_t TickCount() override { return GetTickCount(); }
    std::unique_ptr<TEngineTimer> CreateTimer(std::function<void()> OnTick) override {
        return std::make_unique<TWindowsEngineTimer>(std::move(OnTick));
    }
    void Release(std::shared_ptr<void> Object) override {
        Application().Release(std::move(Object));
    }
    void Post(std::function<void()> Work) override {
        FQueue.push_back(std::move(Work));
        FWindow.Post(WM_ENGINE_WORK);
    }

  private:
    void RunQueued() {
        if (FQueue.empty()) return;
        // One item per message, so work queued by this one waits for its own message.
        std::function<void()> work = std::move(FQueue.front());
        FQueue.pop_front();
        Guarded("procedure TEngineLoop.RunQueued", work);
    }

    std::deque<std::function<void()>> FQueue;
    TMessageWindow FWindow;
};

} // namespace

std::unique_ptr<TEngineLoop> CreateWindowsEngineLoop() {
    return std::make_unique<TWindowsEngineLoop>();
}
