/*
 * Creates a window whose messages go to a THandler callback. One constructor makes a message-only
 * window of a shared class registered once; the other registers a named class and makes a hidden
 * top-level window. Both pass `this` as the creation parameter. WindowProc stores it in
 * GWLP_USERDATA on WM_NCCREATE, then on every message reads it back and calls the handler inside a
 * THandlerScope. A message the handler does not mark as handled goes to DefWindowProcA. The
 * destructor clears the pointer before destroying the window.
 */
#include "runtime/MessageWindow.h"

#include "runtime/Exception.h"
#include "runtime/HandlerDepth.h"
#include "runtime/OSError.h"

#include <vector>

namespace {

constexpr const char* ClassName = "TMessageWindow";

void RegisterClassOnce(WNDPROC procedure) {
    // The initializer runs once per process: a failed registration is remembered, and every later
    // constructor throws.
    static const bool registered = [procedure] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = ClassName;
        return RegisterClassA(&wc) != 0;
    }();
    if (!registered) throw Exception("Cannot register the window class TMessageWindow");
}

} // namespace

TMessageWindow::TMessageWindow(THandler handler) : handler_(std::move(handler)) {
    RegisterClassOnce(&TMessageWindow::WindowProc);
    // HWND_MESSAGE makes a message-only window, which is never shown and gets no broadcasts.
    handle_ = CreateWindowExA(0, ClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), this);
    if (!handle_) throw Exception("Cannot create a message window");
}

TMessageWindow::TMessageWindow(const std::string& className, const std::string& title,
                               THandler handler)
    : handler_(std::move(handler)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &TMessageWindow::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className.c_str();
    // A second window with the same class name gets ERROR_CLASS_ALREADY_EXISTS. That is accepted
    // only when the existing class uses this same window procedure.
    if (!RegisterClassA(&wc)) {
        if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
        // Made before by us, or a name taken by a window procedure that is not ours.
        WNDCLASSA existing{};
        if (!GetClassInfoA(wc.hInstance, wc.lpszClassName, &existing) ||
            existing.lpfnWndProc != wc.lpfnWndProc)
            RaiseOSError(ERROR_CLASS_ALREADY_EXISTS);
    }
    // Style 0 and no WS_VISIBLE: never shown, but a top-level window all the same.
    handle_ = CreateWindowExA(0, className.c_str(), title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
    if (!handle_) RaiseLastOSError();
}

TMessageWindow::~TMessageWindow() {
    if (handle_) {
        // Cleared first so that messages sent during DestroyWindow find no object and go to
        // DefWindowProcA.
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

void TMessageWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Queued, not sent: the handler runs when the message loop of the window's thread dispatches
    // it.
    PostMessageA(handle_, message, wParam, lParam);
}

void TMessageWindow::DropPosted(UINT message, WPARAM wParam) const {
    // Win32 removes queued messages only from the front of a filtered range: take them all
    // and post back the ones to keep. PM_QS_POSTMESSAGE alone handles no sent message, so
    // nothing runs in between.
    std::vector<MSG> kept;
    MSG queued;
    // Only posted messages of this one number are taken; those whose wParam differs are collected
    // to be put back.
    while (PeekMessageA(&queued, handle_, message, message, PM_REMOVE | PM_QS_POSTMESSAGE))
        if (queued.wParam != wParam) kept.push_back(queued);
    // Reposted in their old order, behind anything other threads posted in the meantime.
    for (const MSG& m : kept)
        PostMessageA(handle_, m.message, m.wParam, m.lParam);
}

LRESULT CALLBACK TMessageWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    // Messages before WM_NCCREATE find no pointer stored and go to DefWindowProcA; a top-level
    // window can get WM_GETMINMAXINFO first.
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    // Opened before the handler runs, so loops nested inside the handler see a raised
    // HandlerDepth.
    THandlerScope scope;
    auto* self = reinterpret_cast<TMessageWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    LRESULT result = 0;
    bool handled = false;
    if (self && self->handler_) {
        // handled is set only when the handler returns; otherwise it stays false and the message
        // goes to DefWindowProcA.
        Guarded("function TMessageWindow.WindowProc",
                [&] { handled = self->handler_(message, wParam, lParam, result); });
    }
    return handled ? result : DefWindowProcA(window, message, wParam, lParam);
}
