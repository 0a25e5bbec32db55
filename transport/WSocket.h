#pragma once
// The socket the rest of the program uses: the asynchronous socket with its SOCKS and line
// layers, and waits, with a message loop, for a flag that an asynchronous operation sets.
// Same thread rules as the socket; a wait re-enters the message loop, so other sockets'
// events are handled meanwhile.
#include "transport/LineWSocket.h"

#include <functional>

class TCustomSyncWSocket : public TCustomLineWSocket {
  public:
    using TCustomLineWSocket::TCustomLineWSocket;

    // What a wait returns when it timed out or the application is ending.
    static constexpr int WaitAborted = 12001;

    int Timeout = 0; // milliseconds a wait may take; 0 or less means no limit

    // Clears DoneFlag, runs Proc (when assigned) and waits for DoneFlag.
    virtual int Synchronize(const std::function<void()>& Proc, bool& DoneFlag);
    // 0 once DoneFlag is true; WaitAborted on time-out, on WM_QUIT or when the socket was
    // freed by a handler during the wait.
    virtual int WaitForState(bool& DoneFlag);

  private:
    bool Terminating() const;

    DWORD timeStop_ = 0;
};

class TWSocket : public TCustomSyncWSocket {
  public:
    using TCustomSyncWSocket::TCustomSyncWSocket;
};
