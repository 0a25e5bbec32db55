#pragma once
// The published FTP client: the asynchronous client with a time-out and a waiting wrapper
// that pumps messages until a request has ended. GUI thread only.
#include "transport/Ftpcli.h"

#include <functional>

// The published client: adds the time-out of the waiting wrapper.
class TFtpClient : public TCustomFtpCli {
  public:
    using TCustomFtpCli::TCustomFtpCli;

    int Timeout = 15; // s
    bool MultiThreaded = false;

    // Runs a request start and waits for its end; false on failure or time-out.
    bool Synchronize(const std::function<void()>& proc);
    bool WaitUntilReady();

  protected:
    void TriggerProgress(bool& abort) override;

  private:
    uint32_t timeStop_ = 0;
};
