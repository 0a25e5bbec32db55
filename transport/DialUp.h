#pragma once
// The dial-up (remote access) component: lists the phone-book entries, reports the active
// connections with their state texts and hangs a connection up. It never dials.
// GUI thread only. The remote access library is loaded by the first call and kept.
#include "runtime/StringList.h"
#include "runtime/Timer.h"
#include "runtime/WinApi.h"
#include "transport/DialUpStates.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Finds the remote access functions by name: in "rasapi32.dll" with the "A" suffix, or,
// when that library lacks the first function asked for, in the old "rnaph.dll". Throws
// Exception when a library or a function is missing. The names are parameters so tests
// can stand in other libraries; the component uses Process().
class TRasLibrary {
  public:
    explicit TRasLibrary(std::string RasName = "rasapi32.dll",
                         std::string FallbackName = "rnaph.dll");
    ~TRasLibrary();
    TRasLibrary(const TRasLibrary&) = delete;
    TRasLibrary& operator=(const TRasLibrary&) = delete;

    // The entry point of the function named without its "A" suffix, e.g. "RasHangUp".
    FARPROC Function(const std::string& Name);
    bool IsFallback() const { return Mode_ == TMode::Rnaph; }

    // The library of the process, loaded on first use and kept until the program ends.
    static TRasLibrary& Process();

  private:
    enum class TMode { NotLoaded, Rasapi32, Rnaph };

    FARPROC Find(const std::string& Name, bool WithSuffix) const;

    std::string RasName_;
    std::string FallbackName_;
    TMode Mode_ = TMode::NotLoaded;
    HMODULE Module_ = nullptr;
};

class TDialUp {
  public:
    using TOnEntryGet = std::function<void(TDialUp& Sender, const std::string& EntryName)>;
    using TStandartEv = std::function<void(TDialUp& Sender)>;
    using TOnNotConn =
        std::function<void(TDialUp& Sender, int ErrorCode, const std::string& ErrorMessage)>;
    using TOnAsyncEvent =
        std::function<void(TDialUp& Sender, int State, int Error, const std::string& MessageText)>;
    using TOnError =
        std::function<void(TDialUp& Sender, int ErrorCode, const std::string& ErrorMessage)>;
    using TOnActiveConn =
        std::function<void(TDialUp& Sender, HRASCONN Handle, RASCONNSTATUSA& Status,
                           const std::string& StatusString, const std::string& EntryName,
                           const std::string& DeviceType, const std::string& DeviceName)>;

    // What HangUpConnection returns when the connection outlived HangUpTimeout.
    static constexpr int HangUpTimedOut = ERROR_TIMEOUT;

    explicit TDialUp(TRasLibrary& Library = TRasLibrary::Process());
    ~TDialUp();
    TDialUp(const TDialUp&) = delete;
    TDialUp& operator=(const TDialUp&) = delete;

    // 0 or the service's error code. Fills Entries and fires OnEntryGet per entry.
    int ListEntries();
    // Fires OnActiveConnection per connection; returns the enumeration's result.
    int FindActiveConnection();
    // 0 once the connection is gone, the service's error code, or HangUpTimedOut.
    // Processes the application's messages while it waits; a handler may free the
    // component meanwhile, which ends the wait.
    int HangUpConnection(HRASCONN Handle);
    void ReadConnectionSpeed();
    // The service's error text when Error is not 0, else the state's text in Language.
    std::string StatusText(int State, int Error);

    TStringList& Entries() { return *Entries_; }
    TDialMode DialMode() const { return DialMode_; }
    void SetDialMode(TDialMode Value) { DialMode_ = Value; }
    const std::string& Entry() const { return Entry_; }
    void SetEntry(const std::string& Value) { Entry_ = Value; }
    TLanguage Language() const { return Language_; }
    void SetLanguage(TLanguage Value) { Language_ = Value; }
    const std::string& ServerIP() const { return ServerIP_; }
    const std::string& ClientIP() const { return ClientIP_; }
    TStringList& DUNA() { return *DUNA_; }
    const std::string& DUNA_Key() const { return DUNA_Key_; }
    void SetDUNA_Key(const std::string& Value) { DUNA_Key_ = Value; }
    uint32_t BytesXmit() const { return BytesXmit_; }
    uint32_t BytesRecv() const { return BytesRecv_; }
    uint32_t ConnectionSpeed() const { return ConnectionSpeed_; }
    // Milliseconds HangUpConnection waits for the connection to go away.
    uint32_t HangUpTimeout() const { return HangUpTimeout_; }
    void SetHangUpTimeout(uint32_t Value) { HangUpTimeout_ = Value; }

    TOnEntryGet OnEntryGet;
    TStandartEv OnDialing; // declared for the owner; the component never dials
    TStandartEv OnConnect;
    TOnNotConn OnNotConnected;
    TOnAsyncEvent OnAsyncEvent; // relayed by AsyncTimer
    TOnError OnError;
    TOnActiveConn OnActiveConnection;

  protected:
    // One state change waiting for the 1 ms timer to relay it through OnAsyncEvent.
    bool AsyncPending = false;
    int AsyncError = 0;
    int AsyncState = 0;
    std::unique_ptr<TTimer> AsyncTimer;

  private:
    void AsyncTimerTimer();

    TRasLibrary& Library_;
    std::unique_ptr<TStringList> Entries_;
    TDialMode DialMode_ = TDialMode::dmAsync;
    std::string Entry_;
    TLanguage Language_ = TLanguage::English;
    std::string ServerIP_;
    std::string ClientIP_;
    std::unique_ptr<TStringList> DUNA_;
    std::string DUNA_Key_;
    uint32_t BytesXmit_ = 0;
    uint32_t BytesRecv_ = 0;
    uint32_t ConnectionSpeed_ = 0;
    uint32_t HangUpTimeout_ = 3000;
    // Turns false when the component is freed, which a handler may do while it waits.
    std::shared_ptr<bool> Alive_ = std::make_shared<bool>(true);
};
