#pragma once
// One ICMP echo request and its answer through the system's ICMP library ("icmp.dll").
// Each object loads the library and starts Winsock for itself, so one object per thread
// needs no locking; Ping blocks for up to Timeout milliseconds.
#include "runtime/Exception.h"
#include "runtime/WinApi.h"
// Winsock 1.1 declarations; the ping links "wsock32.dll" and calls it directly, because it
// runs in worker threads and the socket layer's loader is for the GUI thread only.
#include "transport/Winsock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TICMPException : public Exception {
  public:
    using Exception::Exception;
};

class TICMP {
  public:
    using TICMPDisplay = std::function<void(TICMP& Sender, const std::string& Msg)>;
    using TICMPEchoRequest = std::function<void(TICMP& Sender)>;
    using TICMPEchoReply = std::function<void(TICMP& Sender, int Error)>;

    // LastError when the address could not be resolved (IP_BAD_DESTINATION).
    static constexpr int ErrorInvalidHost = 11018;

    // Throws TICMPException when Winsock, the library or its echo handle is unavailable.
    // The library name is a parameter so tests can stand in a scripted one.
    explicit TICMP(const std::string& LibraryName = "icmp.dll");
    ~TICMP();
    TICMP(const TICMP&) = delete;
    TICMP& operator=(const TICMP&) = delete;

    // The number of answers (0 when none or on failure); resolves Address first when needed.
    int Ping();

    const std::string& Address() const { return Address_; }
    void SetAddress(const std::string& Value);
    const std::string& HostName() const { return HostName_; }
    const std::string& HostIP() const { return HostIP_; }
    uint32_t IPAddress() const { return IPAddress_; } // network order
    int Size() const { return Size_; }
    void SetSize(int Value) { Size_ = Value; }
    int Timeout() const { return Timeout_; }
    void SetTimeout(int Value) { Timeout_ = Value; }
    int TTL() const { return TTL_; }
    void SetTTL(int Value) { TTL_ = Value; }
    int Flags() const { return Flags_; }
    void SetFlags(int Value) { Flags_ = Value; }
    int LastError() const { return LastError_; }
    bool AddrResolved() const { return AddrResolved_; }
    // The last answer; its Data points into a buffer kept until the next Ping.
    const ICMP_ECHO_REPLY& Reply() const { return Reply_; }

    TICMPDisplay OnDisplay;
    TICMPEchoRequest OnEchoRequest;
    TICMPEchoReply OnEchoReply;

  private:
    using TIcmpCreateFile = HANDLE(WINAPI*)();
    using TIcmpCloseHandle = BOOL(WINAPI*)(HANDLE);
    using TIcmpSendEcho = DWORD(WINAPI*)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION,
                                         LPVOID, DWORD, DWORD);

    void Resolve();
    void Display(const std::string& Msg);

    HMODULE hICMPdll = nullptr;
    TIcmpCreateFile IcmpCreateFile = nullptr;
    TIcmpCloseHandle IcmpCloseHandle = nullptr;
    TIcmpSendEcho IcmpSendEcho = nullptr;
    HANDLE hICMP = INVALID_HANDLE_VALUE;
    bool WinsockStarted_ = false;
    ICMP_ECHO_REPLY Reply_{};
    std::vector<char> ReplyBuffer_;
    std::string Address_;
    std::string HostName_;
    std::string HostIP_;
    uint32_t IPAddress_ = INADDR_NONE;
    int Size_ = 56;
    int Timeout_ = 4000;
    int TTL_ = 64;
    int Flags_ = 0;
    int LastError_ = 0;
    bool AddrResolved_ = false;
};
