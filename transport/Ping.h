#pragma once
// The ping component: an ICMP echo (TICMP) with its settings and events, and an
// asynchronous host look-up answered through a hidden window. The look-up belongs to the
// thread that created the component; SendEcho may run on any one thread at a time.
#include "runtime/MessageWindow.h"
#include "transport/Icmp.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TPing {
  public:
    using TDnsLookupDone = std::function<void(TPing& Sender, uint16_t Error)>;
    using TPingRequest = std::function<void(TPing& Sender, TICMP& Icmp)>;
    using TPingReply = std::function<void(TPing& Sender, TICMP& Icmp, int Error)>;
    using TPingDisplay = std::function<void(TPing& Sender, TICMP& Icmp, const std::string& Msg)>;

    // Throws TICMPException when the echo service is unavailable.
    explicit TPing(const std::string& IcmpLibraryName = "icmp.dll");
    ~TPing();
    TPing(const TPing&) = delete;
    TPing& operator=(const TPing&) = delete;

    // Blocks for up to Timeout milliseconds; the number of answers.
    int SendEcho() { return Icmp_->Ping(); }
    ICMP_ECHO_REPLY GetReply() const { return Icmp_->Reply(); }

    // Ends with OnDnsLookupDone: at once for a dotted address, else from the message loop.
    void BeginHostLookup(const std::string& HostName);
    // Ends a pending look-up with OnDnsLookupDone(WSAEINTR).
    void CancelDnsLookup();
    const std::string& DnsResult() const { return DnsResult_; }

    const std::string& Address() const { return Icmp_->Address(); }
    void SetAddress(const std::string& Value) { Icmp_->SetAddress(Value); }
    int Size() const { return Icmp_->Size(); }
    void SetSize(int Value) { Icmp_->SetSize(Value); }
    int Timeout() const { return Icmp_->Timeout(); }
    void SetTimeout(int Value) { Icmp_->SetTimeout(Value); }
    int TTL() const { return Icmp_->TTL(); }
    void SetTTL(int Value) { Icmp_->SetTTL(Value); }
    int Flags() const { return Icmp_->Flags(); }
    void SetFlags(int Value) { Icmp_->SetFlags(Value); }
    TICMP& Icmp() { return *Icmp_; }

    TDnsLookupDone OnDnsLookupDone; // WM_USER+2 from WSAAsyncGetHostByName
    TPingRequest OnEchoRequest;
    TPingReply OnEchoReply;
    TPingDisplay OnDisplay;

  private:
    static constexpr UINT WM_ASYNCGETHOSTBYNAME = WM_USER + 2;

    bool WndProc(UINT Msg, WPARAM wParam, LPARAM lParam);

    // WSAAsyncGetHostByName writes the host entry here before it posts the answer.
    struct THostEntBuffer {
        alignas(hostent) char Data[MAXGETHOSTSTRUCT];
    };

    std::unique_ptr<TICMP> Icmp_;
    std::unique_ptr<TMessageWindow> Window_;
    HANDLE DnsLookupHandle_ = nullptr;
    std::unique_ptr<THostEntBuffer> Pending_;
    // Buffers of cancelled look-ups, kept until their late answer arrives.
    std::map<HANDLE, std::unique_ptr<THostEntBuffer>> Abandoned_;
    std::string DnsResult_;
};
