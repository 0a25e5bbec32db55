// The application window, the main window's hooks and minimising (runtime/Application.h).
#include "runtime/Application.h"

#include "runtime/Exception.h"

#include <algorithm>

void TApplication::SetTitle(const std::string& value) {
    title_ = value;
    if (appWindow_) SetWindowTextA(appWindow_->Handle(), title_.c_str());
}

void TApplication::Initialize() {
    if (appWindow_) return;
    appWindow_ = std::make_unique<TMessageWindow>(
        "TApplication", title_,
        [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            // nullptr: not the main window (its handle is not known during its creation).
            return MainWindowMessage(nullptr, message, wParam, lParam, result);
        });
}

UINT TApplication::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

int TApplication::HookMainWindow(TWindowHook hook) {
    hooks_.push_back({++lastHookId_, std::move(hook)});
    return lastHookId_;
}

void TApplication::UnhookMainWindow(int id) {
    std::erase_if(hooks_, [id](const THookEntry& entry) { return entry.id == id; });
}

bool TApplication::MainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     LRESULT& result) {
    // A hook may add or remove hooks: the walk goes over a copy.
    const std::vector<THookEntry> hooks = hooks_;
    for (const THookEntry& entry : hooks)
        if (entry.hook(message, wParam, lParam, result)) return true;
    if (message == WM_SIZE && window && window == mainWindow_) {
        const bool minimized = wParam == SIZE_MINIMIZED;
        if (minimized != minimized_) {
            minimized_ = minimized;
            // Copied first: the handler may replace itself.
            auto handler = minimized ? OnMinimize : OnRestore;
            if (handler) handler();
        }
    }
    return false;
}

void TApplication::Minimize() {
    if (mainWindow_ && !minimized_) ShowWindow(mainWindow_, SW_MINIMIZE);
}

void TApplication::Restore() {
    if (!mainWindow_ || !minimized_) return;
    ShowWindow(mainWindow_, SW_RESTORE);
    SetForegroundWindow(mainWindow_);
}
