#pragma once
// The asynchronous TCP/UDP socket: Winsock 1.1 in message-driven mode (WSAAsyncSelect), each
// socket with a message-only window of its own, every network event turned into an event
// of the socket on the thread that created it. The socket moves bytes and nothing else; the
// SOCKS, line and waiting layers stand on it (transport/WSocket.h publishes the chain).
// Create, use and destroy a socket on one thread. Handlers may free the socket; the socket
// touches nothing of itself after an event whose handler did so.
#include "runtime/Exception.h"
#include "runtime/MessageWindow.h"
#include "runtime/StringList.h"
#include "transport/SocketTexts.h"
#include "transport/WSockBuf.h"
#include "transport/WSocketResolve.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Messages of a socket's window.
enum : UINT {
    WM_ASYNCSELECT = WM_USER + 1, // socket event (WSAAsyncSelect)
    WM_ASYNCGETHOSTBYNAME = WM_USER + 2,
    WM_ASYNCGETHOSTBYADDR = WM_USER + 3,
    WM_CLOSE_DELAYED = WM_USER + 4,
    WM_TRIGGER_EXCEPTION = WM_USER + 6,
    WM_TRIGGER_DATA_AVAILABLE = WM_USER + 20, // line mode switched: deliver what is held
};

enum TSocketState : uint8_t {
    wsInvalidState,
    wsOpened,
    wsBound,
    wsConnecting,
    wsConnected,
    wsAccepting,
    wsListening,
    wsClosed,
};
enum TSocketLingerOnOff : uint8_t { wsLingerOff, wsLingerOn, wsLingerNoSet };
enum TSocketSendFlags : uint8_t { wsSendNormal, wsSendUrgent };
// Bits of ComponentOptions. An FD_READ hands out what waits, one OnDataAvailable per pass
// (up to a share), unless wsoNoReceiveLoop makes it one pass.
enum TWSocketOption : unsigned { wsoNoReceiveLoop = 1, wsoTcpNoDelay = 2 };

class TCustomWSocket;
using TSessionAvailable = std::function<void(TCustomWSocket* Sender, uint16_t Error)>;
using TSessionConnected = TSessionAvailable;
using TSessionClosed = TSessionAvailable;
using TDataAvailable = TSessionAvailable;
using TDataSent = TSessionAvailable;
using TDnsLookupDone = TSessionAvailable;
using TSendData = std::function<void(TCustomWSocket* Sender, int BytesSent)>;
using TChangeState =
    std::function<void(TCustomWSocket* Sender, TSocketState OldState, TSocketState NewState)>;
using TSocketNotifyEvent = std::function<void(TCustomWSocket* Sender)>;
using TBgExceptionEvent =
    std::function<void(TCustomWSocket* Sender, const std::exception& E, bool& CanClose)>;

// An IPv4 socket address laid out as Winsock's sockaddr_in.
struct TSockAddrIn {
    uint16_t Family = 2;
    uint16_t Port = 0; // network order
    uint32_t Addr = 0; // network order
    std::array<char, 8> Zero{};
};

// Parts of a socket address compared alone; the padding never counts.
inline bool SameSockAddrHost(const TSockAddrIn& A, const TSockAddrIn& B) {
    return A.Family == B.Family && A.Addr == B.Addr;
}
inline bool SameSockAddrPort(const TSockAddrIn& A, const TSockAddrIn& B) {
    return A.Port == B.Port;
}

class TCustomWSocket {
  public:
    // What still waits at FD_CLOSE is handed out in shares of about this much per turn, so
    // that one fast connection cannot keep the thread's message loop from the others.
    static constexpr int64_t ReceiveShare = 256 * 1024;
    static constexpr int ReceivePassesPerShare = 64;
    static constexpr uintptr_t NoSocket = ~uintptr_t(0);

    explicit TCustomWSocket(void* AOwner = nullptr);
    virtual ~TCustomWSocket();
    TCustomWSocket(const TCustomWSocket&) = delete;
    TCustomWSocket& operator=(const TCustomWSocket&) = delete;

    // Properties.
    const std::string& Addr() const { return addrStr_; }
    void SetAddr(const std::string& value);
    const std::string& Port() const { return portStr_; }
    void SetPort(const std::string& value);
    const std::string& Proto() const { return protoStr_; }
    void SetProto(const std::string& value);
    const std::string& LocalAddr() const { return localAddr_; }
    void SetLocalAddr(const std::string& value);
    const std::string& LocalPort() const { return localPortStr_; }
    void SetLocalPort(const std::string& value);
    TSocketSendFlags SendFlags() const;
    void SetSendFlags(TSocketSendFlags value);
    std::string PeerAddr();
    std::string PeerPort();
    std::string GetXAddr();
    std::string GetXPort();
    const std::string& DnsResult() const { return dnsResult_; }
    const TStringList& DnsResultList() const { return dnsResultList_; }
    TSocketState State() const { return state_; }
    int64_t ReadCount() const { return readCount_; }
    int LastError() const { return lastError_; }
    uintptr_t HSocket() const { return hSocket_; }
    HWND Handle() const { return window_->Handle(); }
    bool AllSent() const { return allSent_; }
    // The line-counting send limit: while on, TSendQueue::LineLimit lines go out per turn of
    // the message loop. Nothing of the program turns it on; AssignDefaultValue turns it off.
    bool LineLimitedSend() const { return sendQueue_.LineLimitOn(); }
    void SetLineLimitedSend(bool on) { sendQueue_.SetLineLimit(on); }
    unsigned ComponentOptions = 0;
    bool MultiThreaded = false;
    bool MultiCast = false;
    std::string MultiCastAddrStr;
    int MultiCastIpTTL = 1;
    bool ReuseAddr = false;
    int FlushTimeout = 60;
    TSocketLingerOnOff LingerOnOff = wsLingerOff;
    int LingerTimeout = 0;

    // Events.
    TSessionAvailable OnSessionAvailable; // FD_ACCEPT
    TSessionConnected OnSessionConnected; // FD_CONNECT (or a first FD_READ)
    TSessionClosed OnSessionClosed;       // FD_CLOSE, Close, Abort or a reset
    TChangeState OnChangeState;
    TDataAvailable OnDataAvailable; // FD_READ: call Receive in the handler
    TDataSent OnDataSent;           // FD_WRITE with the send queue empty
    TSendData OnSendData;
    TSocketNotifyEvent OnLineTooLong; // never fired
    TDnsLookupDone OnDnsLookupDone;   // WM_ASYNCGETHOSTBYNAME / WM_ASYNCGETHOSTBYADDR
    TSocketNotifyEvent OnError;
    TBgExceptionEvent OnBgException;

    // Operations.
    virtual void Connect();
    virtual void Listen();
    virtual uintptr_t Accept();
    virtual void Dup(uintptr_t NewHSocket);
    virtual void Close();
    virtual void CloseDelayed();
    // Frees the socket from the message loop, after the current event has returned. Its one
    // owner hands it over.
    static void Release(std::unique_ptr<TCustomWSocket> Socket);
    virtual void Abort();
    virtual void Shutdown(int How);
    virtual void Pause();
    virtual void Resume();
    virtual int Send(const void* Data, int Len);
    virtual int SendStr(const std::string& Str);
    virtual int SendTo(const TSockAddrIn& Dest, const void* Data, int Len);
    virtual void Flush();
    virtual int Receive(void* Buffer, int BufferSize);
    virtual std::string ReceiveStr();
    virtual int ReceiveFrom(void* Buffer, int BufferSize, TSockAddrIn& From);
    virtual int RcvdCount();
    virtual void DnsLookup(const std::string& HostName);
    virtual void ReverseDnsLookup(const std::string& HostAddr);
    virtual void CancelDnsLookup();
    virtual void WaitForClose();
    virtual void MessagePump();
    int GetPeerName(TSockAddrIn& Name);
    // Whether two addresses name the same end point: family, address and port.
    virtual bool SameSockAddr(const TSockAddrIn& A, const TSockAddrIn& B) const;
    int GetSockName(TSockAddrIn& Name);
    bool Terminated() const { return terminated_; }

  protected:
    // Alive while the socket exists: kept across an event, it tells whether the handler
    // freed the socket.
    using TAliveToken = std::shared_ptr<const bool>;
    TAliveToken AliveToken() const { return alive_; }

    // The messages of the socket's window; an exception thrown here goes to
    // HandleBackGroundException.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void AssignDefaultValue();
    virtual void InternalClose(bool Shut, uint16_t Error);
    virtual void BindSocket();
    // Where Connect dials: Addr and Port resolved, in network order. A socket that reaches
    // them through a server dials the server instead. Throws ESocketException.
    virtual TSockAddrIn ResolveRemote();
    // The next Connect resolves where it dials again.
    void ForgetRemote() { addrResolved_ = portResolved_ = false; }
    virtual int RealSend(const char* Data, int Len);
    virtual void RaiseException(const std::string& Msg);
    virtual void HandleBackGroundException(const std::exception& E);
    // Returns whether a handler is assigned.
    virtual bool TriggerDataAvailable(uint16_t Error);
    virtual void TriggerSessionAvailable(uint16_t Error);
    virtual void TriggerSessionConnected(uint16_t Error);
    virtual void TriggerSessionClosed(uint16_t Error);
    virtual void TriggerDataSent(uint16_t Error);
    virtual void TriggerChangeState(TSocketState OldState, TSocketState NewState);
    virtual void TriggerDNSLookupDone(uint16_t Error);
    virtual void TriggerError();
    virtual int DoRecv(void* Buffer, int BufferSize, int Flags);
    virtual int DoRecvFrom(void* Buffer, int BufferSize, int Flags, TSockAddrIn& From);

    // Returns false when a handler of OnChangeState freed the socket.
    bool ChangeState(TSocketState NewState);
    void HandleSocketError(const std::string& FuncName);
    void TryToSend();
    void DeleteBufferedData();
    void SetLingerOption();
    bool IsDestroying() const { return destroying_; }
    const TSockAddrIn& Sin() const { return sin_; }
    bool AddrAssigned() const { return addrAssigned_; }
    bool PortAssigned() const { return portAssigned_; }
    void SetSin(const TSockAddrIn& sin) { sin_ = sin; }

    bool closeInvoked_ = false;
    bool rcvdFlag_ = false;

  private:
    bool WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    void OnSelectEvent(WPARAM wParam, LPARAM lParam);
    void OnLookupDone(UINT message, WPARAM wParam, LPARAM lParam);
    // One pass; with drain, a share of what waits (FD_CLOSE, or FD_READ without
    // wsoNoReceiveLoop). Returns the bytes taken and sets moreWaiting.
    int64_t ReceiveLoop(uint16_t error, bool drain, bool& moreWaiting);
    // Socket messages are posted messages, which the queue hands out before input, paint
    // and timers: with data always waiting those would never come. When any of them waits,
    // reading pauses until the thread's loop has handled them and finds its queue empty,
    // or at the latest until a timer of the socket's own, queued behind them.
    bool HoldForWaitingInput(bool closePending);
    void ResumeAfterHold();
    static void ResumeHeldSockets();
    bool ResolveForConnect(const char* operation);
    void SetSelect(long events);
    // After closing a handle: its queued socket events belong to no connection any more.
    void DropQueuedEvents(uintptr_t handle);
    void SetOption(int level, int name, int value, const char* funcName, bool& ok);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<TMessageWindow> window_;
    std::string dnsResult_;
    TStringList dnsResultList_;
    uintptr_t aSocket_ = NoSocket;
    TSendQueue sendQueue_{1460}; // one TCP segment on an Ethernet link per block
    int sendFlags_ = 0;
    int lastError_ = 0;
    TAsyncHostLookup lookup_;
    bool earlyLookupReply_ = false;
    UINT earlyMessage_ = 0;
    WPARAM earlyWParam_ = 0;
    LPARAM earlyLParam_ = 0;
    uintptr_t hSocket_ = NoSocket;
    std::string addrStr_;
    bool addrResolved_ = false, addrAssigned_ = false;
    int addrFormat_ = 2;
    int protoNum_ = 6;
    bool protoAssigned_ = true, protoResolved_ = false, localPortResolved_ = false;
    std::string protoStr_ = "tcp";
    std::string portStr_;
    bool portAssigned_ = false, portResolved_ = false;
    int portNum_ = 0;
    std::string localPortStr_ = "0";
    int localPortNum_ = 0;
    std::string localAddr_ = "0.0.0.0";
    int socketType_ = 1;
    bool allSent_ = true;
    int64_t readCount_ = 0;
    bool paused_ = false;
    TSocketState state_ = wsClosed;
    bool terminated_ = false;
    bool readHeld_ = false;
    bool closeHeld_ = false;
    bool justResumed_ = false;
    long selectEvent_ = 0;
    bool destroying_ = false;
    TSockAddrIn sin_;
};
