/*
 * Picks the engine loop: an installed one first, else a Windows loop made once on first use.
 * SetEngineLoop returns the loop it replaces, so a caller can put it back.
 */
#include "engine/EngineLoop.h"

#include <utility>

namespace {

std::unique_ptr<TEngineLoop>& Installed() {
    static std::unique_ptr<TEngineLoop> loop;
    return loop;
}

} // namespace

TEngineLoop* EngineLoop() {
    if (Installed()) return Installed().get();
#ifdef _WIN32
    static const std::unique_ptr<TEngineLoop> system = CreateWindowsEngineLoop();
    return system.get();
#else
    return nullptr;
#endif
}

std::unique_ptr<TEngineLoop> SetEngineLoop(std::unique_ptr<TEngineLoop> Loop) {
    return std::exchange(Installed(), std::move(Loop));
}

uint32_t EngineTickCount() {
    TEngineLoop* loop = EngineLoop();
    return loop ? loop->TickCount() : 0;
}
