#include "shell/InstanceManager.h"

#include "runtime/OSError.h"
#include "shell/HandOff.h"

#include <utility>

namespace {

// Posted to the hand-off window: hand the waiting texts to the receiver.
constexpr UINT WM_DELIVER_HANDOFF = WM_USER + 1;

} // namespace

TInstanceManager::TInstanceManager(const std::string& Argument, TInstanceNames Names,
                                   DWORD MutexWaitMs, DWORD SendTimeoutMs)
    : FNames(std::move(Names)) {
    FMutex.Reset(CreateMutexA(nullptr, TRUE, FNames.Mutex.c_str()));
    if (!FMutex) RaiseLastOSError();
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        BecomeFirst();
        return;
    }
    // The first instance holds the mutex only while it makes its window; a start that dies
    // holding it leaves it abandoned, which still hands it to us.
    const DWORD wait = WaitForSingleObject(FMutex.Get(), MutexWaitMs);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        FRole = TInstanceRole::Busy;
        return;
    }
    FRole = HandOver(Argument, SendTimeoutMs);
    // No window to hand over to: the instance that made the mutex ended, or one runs that
    // has no window of its own. Without taking over, every later start would fail too.
    if (FRole == TInstanceRole::First) {
        BecomeFirst();
        return;
    }
    ReleaseMutex(FMutex.Get());
}

TInstanceManager::~TInstanceManager() = default;

void TInstanceManager::BecomeFirst() {
    FRole = TInstanceRole::First;
    // Released also when making the window fails, so the next start is not kept waiting.
    struct TRelease {
        HANDLE Mutex;
        ~TRelease() { ReleaseMutex(Mutex); }
    } release{FMutex.Get()};
    FWindow = std::make_unique<TMessageWindow>(
        FNames.WindowClass, FNames.WindowTitle,
        [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return HandleMessage(message, wParam, lParam, result);
        });
}

TInstanceRole TInstanceManager::HandOver(const std::string& Argument, DWORD SendTimeoutMs) {
    HWND window = FindWindowA(FNames.WindowClass.c_str(), FNames.WindowTitle.c_str());
    if (!window) return TInstanceRole::First;
    std::string text = Argument.substr(0, MaxHandOffText);
    COPYDATASTRUCT data{};
    data.dwData = 0;
    data.cbData = static_cast<DWORD>(text.size() + 1);
    data.lpData = text.data();
    DWORD_PTR answer = 0;
    // A hung first instance must not hang every later start with it.
    if (!SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, SendTimeoutMs, &answer))
        return IsWindow(window) ? TInstanceRole::NoAnswer : TInstanceRole::First;
    return answer > 0 ? TInstanceRole::HandedOver : TInstanceRole::Alone;
}

bool TInstanceManager::HandleMessage(UINT Message, WPARAM, LPARAM LParam, LRESULT& Result) {
    if (Message == WM_DELIVER_HANDOFF) {
        FDeliveryPosted = false;
        Deliver();
        Result = 0;
        return true;
    }
    if (Message != WM_COPYDATA) return false;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(LParam);
    const auto text =
        data ? TakeHandOffText(data->dwData, data->lpData, data->cbData) : std::nullopt;
    if (data && data->dwData != 0) {
        Result = FALSE;
        return true;
    }
    if (text) {
        FReceivedText = *text;
        FPending.push_back(*text);
        if (FOnReceive && !FDeliveryPosted) {
            FDeliveryPosted = true;
            FWindow->Post(WM_DELIVER_HANDOFF);
        }
    }
    // Taken, also when it is no text we can use: the sender ends either way.
    Result = TRUE;
    return true;
}

void TInstanceManager::SetOnReceive(std::function<void(const std::string& Text)> Receiver) {
    FOnReceive = std::move(Receiver);
    if (FOnReceive && !FPending.empty() && FWindow && !FDeliveryPosted) {
        FDeliveryPosted = true;
        FWindow->Post(WM_DELIVER_HANDOFF);
    }
}

void TInstanceManager::Deliver() {
    while (FOnReceive && !FPending.empty()) {
        const std::string text = std::move(FPending.front());
        FPending.pop_front();
        FOnReceive(text);
    }
}
