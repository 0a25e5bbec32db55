#pragma once
// One running program per user session. The first start owns a named mutex only while it
// makes a hidden top-level window of class "TInstanceManager" titled "Download Manager",
// which other processes find with FindWindow; a later start hands its first argument to that
// window with WM_COPYDATA and ends. Texts received before the program can take them (its
// coordinator is made late in start-up) wait in a queue until a receiver is set, and reach
// it from the message loop, never inside the sender's call. Main thread only.
#include "runtime/Handle.h"
#include "runtime/MessageWindow.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

enum class TInstanceRole {
    // This process owns the hand-off window.
    First,
    // The running instance took the argument: end this process.
    HandedOver,
    // The running instance refused the text: run on, without a hand-off window.
    Alone,
    // Another start held the mutex for the whole wait: end this process silently.
    Busy,
    // A hand-off window exists but did not answer in time: end with a message.
    NoAnswer,
};

struct TInstanceNames {
    std::string Mutex = "Download Manager";
    std::string WindowClass = "TInstanceManager";
    std::string WindowTitle = "Download Manager";
};

class TInstanceManager {
  public:
    // Decides this process's role at once, handing Argument over when another instance
    // runs. Throws EOSError when the hand-off window cannot be made.
    explicit TInstanceManager(const std::string& Argument, TInstanceNames Names = {},
                              DWORD MutexWaitMs = 5000, DWORD SendTimeoutMs = 5000);
    ~TInstanceManager();
    TInstanceManager(const TInstanceManager&) = delete;
    TInstanceManager& operator=(const TInstanceManager&) = delete;

    TInstanceRole Role() const { return FRole; }
    // The hand-off window (First only), else null.
    HWND Handle() const { return FWindow ? FWindow->Handle() : nullptr; }

    // Takes every received text from now on, and those that wait, one by one from the
    // message loop. An empty function stops the delivery; texts then wait again.
    void SetOnReceive(std::function<void(const std::string& Text)> Receiver);
    // The last text received.
    const std::string& ReceivedText() const { return FReceivedText; }

  private:
    void BecomeFirst();
    TInstanceRole HandOver(const std::string& Argument, DWORD SendTimeoutMs);
    bool HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result);
    void Deliver();

    TInstanceNames FNames;
    TInstanceRole FRole = TInstanceRole::First;
    THandle FMutex;
    std::unique_ptr<TMessageWindow> FWindow;
    std::function<void(const std::string&)> FOnReceive;
    std::deque<std::string> FPending;
    std::string FReceivedText;
    bool FDeliveryPosted = false;
};
