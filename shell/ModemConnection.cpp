/*
 * Watches the dial-up connections and resumes downloads when one comes up. Each
 * FindActiveConnection call reports the active connections through OnActiveConnection, which
 * counts a connected one into FFound or, while FHangUp is set, hangs it up; CountConnections and
 * Disconnect are its two uses. A timer on the engine loop runs CheckConnection every
 * WatchIntervalMs, and OnConnect calls ResumeAll when the count rises from none to some.
 */
#include "shell/ModemConnection.h"

#include "engine/EngineLoop.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/Application.h"
#include "runtime/Exception.h"

TModemConnection::TModemConnection(std::function<void()> ResumeAll, TRasLibrary& Library)
    : FDialUp(Library), FResumeAll(std::move(ResumeAll)) {
    FDialUp.OnActiveConnection = [this](TDialUp&, HRASCONN Handle, RASCONNSTATUSA& Status,
                                        const std::string&, const std::string&, const std::string&,
                                        const std::string&) {
        if (FHangUp) {
            FDialUp.HangUpConnection(Handle);
        } else if (Status.rasconnstate == RASCS_Connected) {
            ++FFound;
        }
    };
    // A dial waits for the modem: the program's windows go on answering meanwhile.
    FDialUp.OnDialing = [](TDialUp&) {
        Guarded("procedure TModemConnection.OnDialing", [] { Application().ProcessMessages(); });
    };
    Guarded("constructor TModemConnection.Create", [&] {
        FDialUp.ListEntries();
        // The starting state is taken without resuming, so a connection already up when this is
        // made does not trigger ResumeAll.
        FConnected = CountConnections() > 0;
    });
    if (TEngineLoop* loop = EngineLoop()) {
        // Without an engine loop no timer is made, and the connection is never watched.
        FTimer = loop->CreateTimer([this] { CheckConnection(); });
        FTimer->Start(WatchIntervalMs);
    }
}

TModemConnection::~TModemConnection() = default;

int TModemConnection::CountConnections() {
    FFound = 0;
    FDialUp.FindActiveConnection();
    return FFound;
}

void TModemConnection::Disconnect() {
    Guarded("procedure TModemConnection.Disconnect", [&] {
        // Only this look hangs up: the watch must never hang up a later connection.
        FHangUp = true;
        // The destructor clears the flag, so it is reset also when FindActiveConnection throws.
        struct TReset {
            bool& Flag;
            ~TReset() { Flag = false; }
        } reset{FHangUp};
        FDialUp.FindActiveConnection();
    });
}

void TModemConnection::CheckConnection() {
    Guarded("procedure TModemConnection.CheckConnection", [&] {
        // A hang-up waits with the messages running, this timer's among them.
        if (FHangUp) return;
        const bool connected = CountConnections() > 0;
        // Only a rise counts: not connected then connected calls OnConnect once, and staying
        // connected over later ticks does not.
        const bool connect = connected && !FConnected;
        FConnected = connected;
        if (connect) OnConnect();
    });
}

void TModemConnection::OnConnect() {
    // The option is on when it has never been stored.
    if (ReadBool(OptionsSection, "AlwaysDownloadWhenConnected", true) && FResumeAll) FResumeAll();
}
