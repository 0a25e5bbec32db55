#pragma once
// The modem watcher: hangs up the active dial-up connection when the coordinator asks (all
// downloads done, "DisconnectAfterDownload" on), and runs the main window's Resume All when a
// connection comes up while "AlwaysDownloadWhenConnected" is on. The program never dials, so
// a connection made by another program counts: the active connections are looked at every
// few seconds, and one where there was none is a connect. A missing remote access library
// leaves it idle. GUI thread only.
#include "transport/DialUp.h"

#include <cstdint>
#include <functional>
#include <memory>

class TEngineTimer;

class TModemConnection {
  public:
    static constexpr uint32_t WatchIntervalMs = 3000;

    // Lists the phone-book entries; the connections up now are not a connect.
    explicit TModemConnection(std::function<void()> ResumeAll,
                              TRasLibrary& Library = TRasLibrary::Process());
    ~TModemConnection();
    TModemConnection(const TModemConnection&) = delete;
    TModemConnection& operator=(const TModemConnection&) = delete;

    // Hangs up every active connection, each waited for within the component's time-out.
    void Disconnect();
    // One look at the connections.
    void CheckConnection();

    TStringList& Entries() { return FDialUp.Entries(); }
    // The dial-up component, whose events the watcher handles.
    TDialUp& DialUp() { return FDialUp; }

  private:
    // The connections found, hanging them up when Disconnect asked.
    int CountConnections();
    void OnConnect();

    TDialUp FDialUp;
    std::function<void()> FResumeAll;
    bool FHangUp = false;
    int FFound = 0;
    bool FConnected = false;
    std::unique_ptr<TEngineTimer> FTimer;
};
