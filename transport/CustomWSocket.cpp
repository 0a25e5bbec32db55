/*
 * Runs a Winsock socket through window messages. Connect, Listen and Dup select events to a
 * message window, and WndProc hands each WM_ASYNCSELECT to OnSelectEvent, which turns connect,
 * read, write, accept and close into the On* callbacks. Send only queues bytes; TryToSend drains
 * the queue now and again at each FD_WRITE. When the thread's queue has new input, a socket holds
 * its reads and resumes from idle work or a timer, together with every other held socket of the
 * thread. Any callback may destroy the socket, so each step that follows one takes an AliveToken
 * first and stops once it reads false.
 */
#include "transport/CustomWSocket.h"

#include "runtime/Application.h"
#include "runtime/IdleWork.h"
#include "runtime/Strings.h"
#include "transport/SocketClose.h"
#include "transport/Winsock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The three select sets differ in one event each: listening drops FD_CONNECT, and an adopted
// handle from Dup drops FD_ACCEPT.
constexpr long SelectConnect = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
constexpr long SelectListen = FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE;
constexpr long SelectDup = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;
// Passed to OnDnsLookupDone when CancelDnsLookup drops a pending lookup.
constexpr int InterruptedCall = 10004;
// Timer id that HandleMessage checks before it resumes held reads; other WM_TIMER ids go to
// default handling.
constexpr UINT_PTR ReadResumeTimer = 1;
// Least time between two queue checks in QueueHasNewInput.
constexpr auto QueueLookInterval = std::chrono::milliseconds(5);

SOCKET Sock(uintptr_t handle) {
    return static_cast<SOCKET>(handle);
}

sockaddr* AsSockAddr(TSockAddrIn& sin) {
    return reinterpret_cast<sockaddr*>(&sin);
}
const sockaddr* AsSockAddr(const TSockAddrIn& sin) {
    return reinterpret_cast<const sockaddr*>(&sin);
}

// Whether input, paint or a timer has come into the thread's queue. Asking is a round trip to
// the Wine server, as dear as reading a block, so a thread asks at most once per interval: a
// timer waits that much longer at worst.
bool QueueHasNewInput() {
    // The time is per thread, so each thread limits its own asking. It starts at the clock's
    // epoch, so the first call always asks.
    thread_local std::chrono::steady_clock::time_point lastLook;
    const auto now = std::chrono::steady_clock::now();
    // Inside the interval the answer is "no new input", so the socket reads now rather than
    // holding.
    if (now - lastLook < QueueLookInterval) return false;
    lastLook = now;
    // The high word holds only the message kinds added since the queue was last looked at, so
    // input that was already waiting does not count again.
    return HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0;
}

// The sockets of this thread holding their reads. They resume together: one resuming alone
// would otherwise make the others hold again, one after another.
std::vector<TCustomWSocket*>& HeldSockets() {
    // Raw pointers; every socket removes itself in its destructor and when it resumes, so the list
    // never names a freed socket.
    thread_local std::vector<TCustomWSocket*> held;
    return held;
}

void ForgetHeld(TCustomWSocket* socket) {
    auto& held = HeldSockets();
    // Erase-remove takes out every copy and does nothing when the socket is absent.
    held.erase(std::remove(held.begin(), held.end(), socket), held.end());
}

} // namespace

// Each cast through AsSockAddr passes sizeof TSockAddrIn as the length, so both types must be the
// same size.
static_assert(sizeof(TSockAddrIn) == sizeof(sockaddr_in));

TCustomWSocket::TCustomWSocket(void*) {
    // The message window's callback always reports result 0 and returns whether WndProc handled
    // the message.
    window_ = std::make_unique<TMessageWindow>(
        [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            result = 0;
            return WndProc(message, wParam, lParam);
        });
    // AddSocket here is paired with RemoveSocket at the end of the destructor.
    AssignDefaultValue();
    Winsock::AddSocket();
}

TCustomWSocket::~TCustomWSocket() {
    // destroying_ keeps InternalClose from firing OnSessionClosed and CancelDnsLookup from firing
    // OnDnsLookupDone. Clearing the alive flag makes every token taken further up the stack read
    // false.
    destroying_ = true;
    *alive_ = false;
    // Drops this socket from the thread's held list so that ResumeHeldSockets cannot call into it
    // after it is gone.
    ForgetHeld(this);
    Guarded("destructor TCustomWSocket.Destroy", [this] {
        CancelDnsLookup();
        if (state_ != wsClosed) Close();
        // Close clears hSocket_, so a handle is still here only when the state was already closed.
        if (hSocket_ != NoSocket) Winsock::closesocket(Sock(hSocket_));
    });
    Winsock::RemoveSocket();
}

void TCustomWSocket::AssignDefaultValue() {
    // A held socket's timer and list entry go before the flags are reset; otherwise the list would
    // keep a socket that is no longer marked held.
    if (readHeld_) {
        KillTimer(Handle(), ReadResumeTimer);
        ForgetHeld(this);
    }
    readHeld_ = closeHeld_ = justResumed_ = false;
    sin_ = TSockAddrIn();
    addrFormat_ = 2;
    // Addr and Port count as unassigned after every reset, including the one at the end of a
    // close. They must be set again before the next Connect, and setting the same text works
    // because the assigned flag is false.
    portAssigned_ = addrAssigned_ = addrResolved_ = portResolved_ = false;
    protoResolved_ = localPortResolved_ = false;
    // Proto stays assigned with "tcp"; the number and type still get resolved again because
    // protoResolved_ is false.
    protoAssigned_ = true;
    protoNum_ = 6;
    protoStr_ = "tcp";
    socketType_ = 1;
    localPortStr_ = "0";
    localAddr_ = "0.0.0.0";
    // Linger on with 0 s would make every close a reset that drops the bytes still waiting in
    // the system's send buffer; with linger off they go out after closesocket returns.
    LingerOnOff = wsLingerOff;
    // Only used when LingerOnOff is switched on.
    LingerTimeout = 0;
    hSocket_ = NoSocket;
    selectEvent_ = 0;
    state_ = wsClosed;
    allSent_ = true;
    sendQueue_.SetLineLimit(false);
    readCount_ = 0;
    paused_ = false;
    closeInvoked_ = false;
    FlushTimeout = 60;
}

void TCustomWSocket::SetAddr(const std::string& value) {
    const std::string text = Trim(value);
    // Setting the text it already has returns before the closed-state check, so an open socket
    // takes an unchanged value without an error. Empty text leaves the address unassigned, and
    // Connect then refuses.
    if (text == addrStr_ && addrAssigned_) return;
    // With OnError set this only calls the handler and returns, so the value stays unchanged
    // without an exception.
    if (state_ != wsClosed) return RaiseException("Cannot change Addr if not closed");
    addrStr_ = text;
    addrAssigned_ = !text.empty();
    addrResolved_ = false;
}

void TCustomWSocket::SetPort(const std::string& value) {
    const std::string text = Trim(value);
    if (text == portStr_ && portAssigned_) return;
    if (state_ != wsClosed) return RaiseException("Cannot change Port if not closed");
    portStr_ = text;
    portAssigned_ = !text.empty();
    portResolved_ = false;
}

void TCustomWSocket::SetProto(const std::string& value) {
    const std::string text = Trim(value);
    if (text == protoStr_ && protoAssigned_) return;
    if (state_ != wsClosed) return RaiseException("Cannot change Proto if not closed");
    protoStr_ = text;
    protoAssigned_ = !text.empty();
    protoResolved_ = false;
}

// Unlike Addr, Port and Proto, the text is not trimmed, and an unchanged value on an open socket
// is still an error.
void TCustomWSocket::SetLocalPort(const std::string& value) {
    if (state_ != wsClosed) return RaiseException("Cannot change LocalPort if not closed");
    localPortStr_ = value;
    localPortResolved_ = false;
}

void TCustomWSocket::SetLocalAddr(const std::string& value) {
    if (state_ != wsClosed) return RaiseException("Cannot change LocalAddr if not closed");
    // Empty text means any local address.
    const std::string text = value.empty() ? "0.0.0.0" : value;
    const unsigned long addr = Winsock::inet_addr(text.c_str());
    // inet_addr returns INADDR_NONE for the broadcast address too, so that one text is let through
    // explicitly.
    if (addr == INADDR_NONE && text != "255.255.255.255")
        return RaiseException("SetLocalAddr(): Invalid IP address");
    localAddr_ = WSocketDottedText(static_cast<uint32_t>(addr));
}

TSocketSendFlags TCustomWSocket::SendFlags() const {
    // sendFlags_ holds raw send() flags, and only 0 and MSG_OOB are valid.
    if (sendFlags_ != 0 && sendFlags_ != MSG_OOB)
        throw ESocketException("Invalid internal SendFlags");
    return sendFlags_ == 0 ? wsSendNormal : wsSendUrgent;
}

void TCustomWSocket::SetSendFlags(TSocketSendFlags value) {
    if (value != wsSendNormal && value != wsSendUrgent) return RaiseException("Invalid SendFlags");
    sendFlags_ = value == wsSendNormal ? 0 : MSG_OOB;
}

void TCustomWSocket::RaiseException(const std::string& Msg) {
    // With OnError set, the handler runs instead of the throw and Msg is dropped, so every caller
    // must stop or go on by its own checks.
    if (OnError) {
        OnError(this);
        return;
    }
    throw ESocketException(Msg);
}

void TCustomWSocket::HandleSocketError(const std::string& FuncName) {
    const int code = Winsock::WSAGetLastError();
    const std::string message =
        "Error " + IntToStr(code) + " in function " + FuncName + "\r\n" + SocketErrorText(code);
    // Reset and not-connected mean the connection is gone. The handle is closed and its queued
    // events are dropped before any callback runs; OnSessionClosed gets the code, the state
    // becomes closed, and the error is still reported afterwards.
    if (code == WSAECONNRESET || code == WSAENOTCONN) {
        Winsock::closesocket(Sock(hSocket_));
        DropQueuedEvents(std::exchange(hSocket_, NoSocket));
        if (state_ != wsClosed) {
            const auto alive = AliveToken();
            TriggerSessionClosed(static_cast<uint16_t>(code));
            if (!*alive) return;
        }
        if (!ChangeState(wsClosed)) return;
    }
    lastError_ = code;
    RaiseException(message);
}

bool TCustomWSocket::ChangeState(TSocketState NewState) {
    // State is set before OnChangeState runs, so the handler sees the new state. The result is
    // false when the handler destroyed the socket.
    const TSocketState old = state_;
    state_ = NewState;
    const auto alive = AliveToken();
    TriggerChangeState(old, NewState);
    return *alive;
}

bool TCustomWSocket::ResolveForConnect(const char* operation) {
    // Each part is resolved once and cached until a setter clears its flag. A resolver's exception
    // is reported with the operation's name, and false stops the caller even when OnError
    // swallowed the report.
    try {
        if (!protoResolved_) {
            protoNum_ = WSocketResolveProto(protoStr_);
            // UDP gets a datagram socket; any other protocol gets a stream socket.
            socketType_ = protoNum_ == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
            protoResolved_ = true;
        }
        if (!localPortResolved_) {
            localPortNum_ = WSocketResolvePort(localPortStr_, protoStr_);
            localPortResolved_ = true;
        }
        if (!portResolved_ || !addrResolved_) {
            const TSockAddrIn remote = ResolveRemote();
            sin_.Port = remote.Port;
            sin_.Addr = remote.Addr;
            portResolved_ = addrResolved_ = true;
        }
        return true;
    } catch (const ESocketException& e) {
        RaiseException(std::string(operation) + ": " + e.what());
        return false;
    }
}

TSockAddrIn TCustomWSocket::ResolveRemote() {
    TSockAddrIn remote;
    // portNum_ keeps host order; the address gets network order.
    portNum_ = WSocketResolvePort(portStr_, protoStr_);
    remote.Port = Winsock::htons(static_cast<u_short>(portNum_));
    remote.Addr = WSocketResolveHost(addrStr_);
    return remote;
}

void TCustomWSocket::SetOption(int level, int name, int value, const char* funcName, bool& ok) {
    // ok carries the first failure through a chain of options: once one fails, the rest are
    // skipped, even when OnError swallowed the report.
    if (!ok) return;
    if (Winsock::setsockopt(Sock(hSocket_), level, name, reinterpret_cast<const char*>(&value),
                            sizeof value) == SOCKET_ERROR) {
        ok = false;
        HandleSocketError(funcName);
    }
}

void TCustomWSocket::SetSelect(long events) {
    // Stored before selecting, so Pause, Resume and a hold can select the same set again.
    selectEvent_ = events;
    if (Winsock::WSAAsyncSelect(Sock(hSocket_), Handle(), WM_ASYNCSELECT, events) == SOCKET_ERROR)
        HandleSocketError("WSAAsyncSelect");
}

void TCustomWSocket::Connect() {
    if (hSocket_ != NoSocket && state_ != wsClosed)
        return RaiseException("Connect: Socket already in use");
    if (!portAssigned_) return RaiseException("Connect: No Port Specified");
    if (!addrAssigned_) return RaiseException("Connect: No IP Address Specified");
    if (!protoAssigned_) return RaiseException("Connect: No Protocol Specified");
    if (!ResolveForConnect("connect")) return;

    // Drops bytes still queued from an earlier connection.
    DeleteBufferedData();
    const SOCKET s = Winsock::socket(addrFormat_, socketType_, protoNum_);
    if (s == INVALID_SOCKET) return HandleSocketError("Connect (socket)");
    hSocket_ = static_cast<uintptr_t>(s);
    if (!ChangeState(wsOpened)) return;

    // A failure reported through OnError goes on with the next step, unless its handler
    // freed the socket.
    const auto alive = AliveToken();
    bool ok = true;
    if (socketType_ == SOCK_STREAM) {
        // Stream sockets bind only when a local port or address was chosen; otherwise connect lets
        // the system pick.
        SetOption(SOL_SOCKET, SO_REUSEADDR, 1, "setsockopt(SO_REUSEADDR)", ok);
        if (ComponentOptions & wsoTcpNoDelay)
            SetOption(IPPROTO_TCP, TCP_NODELAY, 1, "setsockopt(IPPROTO_TCP, TCP_NODELAY)", ok);
        if (!ok) return;
        SetLingerOption();
        if (!*alive) return;
        SetOption(SOL_SOCKET, SO_KEEPALIVE, 1, "setsockopt(SO_KEEPALIVE)", ok);
        if (!ok) return;
        if (localPortNum_ != 0 || localAddr_ != "0.0.0.0") BindSocket();
    } else {
        // Datagram sockets always bind, and BindSocket reads back the local port they got.
        BindSocket();
        if (!*alive) return;
        if (MultiCast && MultiCastIpTTL != 1)
            SetOption(IPPROTO_IP, IP_MULTICAST_TTL, MultiCastIpTTL, "setsockopt(IP_MULTICAST_TTL)",
                      ok);
        if (sin_.Addr == INADDR_BROADCAST)
            SetOption(SOL_SOCKET, SO_BROADCAST, 1, "setsockopt(SO_BROADCAST)", ok);
        if (!ok) return;
    }
    if (!*alive) return;

    // Selecting before connect makes the socket non-blocking and makes sure FD_CONNECT arrives.
    SetSelect(SelectConnect);
    if (!*alive) return;
    if (socketType_ == SOCK_STREAM) {
        if (Winsock::connect(Sock(hSocket_), AsSockAddr(sin_), sizeof sin_) == SOCKET_ERROR) {
            const int error = Winsock::WSAGetLastError();
            // A non-blocking connect that is still under way reports WSAEWOULDBLOCK. The state
            // becomes connecting, and FD_CONNECT in OnSelectEvent completes it.
            if (error != WSAEWOULDBLOCK) {
                lastError_ = error;
                return HandleSocketError("Connect");
            }
        }
        ChangeState(wsConnecting);
    } else if (ChangeState(wsConnected)) {
        TriggerSessionConnected(0);
    }
}

void TCustomWSocket::BindSocket() {
    // A local port of 0 lets the system choose; getsockname reads back the port it chose, so
    // LocalPort "0" turns into the real number.
    TSockAddrIn local;
    local.Addr = WSocketResolveHost(localAddr_);
    local.Port = Winsock::htons(static_cast<u_short>(localPortNum_));
    if (Winsock::bind(Sock(hSocket_), AsSockAddr(local), sizeof local) == SOCKET_ERROR)
        return RaiseException(Format("winsock.bind failed, error #%d", Winsock::WSAGetLastError()));
    int length = sizeof local;
    if (Winsock::getsockname(Sock(hSocket_), AsSockAddr(local), &length) == SOCKET_ERROR)
        return RaiseException(
            Format("winsock.getsockname failed, error #%d", Winsock::WSAGetLastError()));
    localPortNum_ = Winsock::ntohs(local.Port);
    localPortStr_ = IntToStr(localPortNum_);
}

void TCustomWSocket::SetLingerOption() {
    // wsLingerNoSet leaves the system's default in place.
    if (LingerOnOff == wsLingerNoSet) return;
    if (hSocket_ == NoSocket) return RaiseException("Cannot set linger option at this time");
    linger option{};
    option.l_onoff = static_cast<u_short>(LingerOnOff);
    option.l_linger = static_cast<u_short>(LingerTimeout);
    if (Winsock::setsockopt(Sock(hSocket_), SOL_SOCKET, SO_LINGER,
                            reinterpret_cast<const char*>(&option), sizeof option) == SOCKET_ERROR)
        HandleSocketError("setsockopt(SO_LINGER)");
}

void TCustomWSocket::Listen() {
    // A missing setting is reported as WSAEINVAL, and the message names the first missing one in
    // the order port, protocol, address.
    if (!portAssigned_ || !protoAssigned_ || !addrAssigned_) {
        Winsock::WSASetLastError(WSAEINVAL);
        return HandleSocketError(!portAssigned_    ? "listen: port not assigned"
                                 : !protoAssigned_ ? "listen: protocol not assigned"
                                                   : "listen: address not assigned");
    }
    if (!ResolveForConnect("listen")) return;
    DeleteBufferedData();
    const SOCKET s = Winsock::socket(addrFormat_, socketType_, protoNum_);
    if (s == INVALID_SOCKET) return HandleSocketError("socket");
    hSocket_ = static_cast<uintptr_t>(s);
    if (!ChangeState(wsOpened)) return;
    bool ok = true;
    // SO_REUSEADDR is set only for datagram sockets that ask for it.
    if (socketType_ == SOCK_DGRAM && ReuseAddr)
        SetOption(SOL_SOCKET, SO_REUSEADDR, 1, "setsockopt(SO_REUSEADDR)", ok);
    if (!ok) return;
    const auto alive = AliveToken();
    // Binds to the resolved Addr and Port, which serve here as the local address.
    if (Winsock::bind(Sock(hSocket_), AsSockAddr(sin_), sizeof sin_) == SOCKET_ERROR) {
        HandleSocketError("Bind");
        // Close runs only if the error handler left the socket alive.
        if (*alive) Close();
        return;
    }
    if (!ChangeState(wsBound)) return;
    if (socketType_ == SOCK_DGRAM) {
        if (MultiCast) {
            // Laid out as ip_mreq: the group address, then the interface, here any interface.
            struct {
                uint32_t group, iface;
            } request{static_cast<uint32_t>(Winsock::inet_addr(MultiCastAddrStr.c_str())),
                      INADDR_ANY};
            if (Winsock::setsockopt(Sock(hSocket_), IPPROTO_IP, IP_ADD_MEMBERSHIP,
                                    reinterpret_cast<const char*>(&request),
                                    sizeof request) == SOCKET_ERROR)
                return HandleSocketError("setsockopt(IP MULTICAST)");
        }
        // A datagram socket passes through listening to connected and reports a session at once,
        // since nothing will be accepted.
        if (!ChangeState(wsListening) || !ChangeState(wsConnected)) return;
        TriggerSessionConnected(0);
        if (!*alive) return;
    } else {
        // Backlog of 5 pending connections.
        if (Winsock::listen(Sock(hSocket_), 5) == SOCKET_ERROR) return HandleSocketError("Listen");
        if (!ChangeState(wsListening)) return;
    }
    // Set directly rather than through SetSelect, so a failure here is reported under its own
    // name.
    selectEvent_ = SelectListen;
    if (Winsock::WSAAsyncSelect(Sock(hSocket_), Handle(), WM_ASYNCSELECT, selectEvent_) ==
        SOCKET_ERROR)
        HandleSocketError("WSAASyncSelect");
}

uintptr_t TCustomWSocket::Accept() {
    if (state_ != wsListening) {
        Winsock::WSASetLastError(WSAEINVAL);
        HandleSocketError("not a listening socket");
        return NoSocket;
    }
    int length = sizeof sin_;
    // sin_ is overwritten with the peer's address, and the handle is kept in aSocket_ as well as
    // returned.
    const SOCKET s = Winsock::accept(Sock(hSocket_), AsSockAddr(sin_), &length);
    if (s == INVALID_SOCKET) {
        HandleSocketError("Accept");
        return NoSocket;
    }
    aSocket_ = static_cast<uintptr_t>(s);
    return aSocket_;
}

void TCustomWSocket::Dup(uintptr_t NewHSocket) {
    // 0 and NoSocket are both rejected as handles.
    if (NewHSocket == 0 || NewHSocket == NoSocket) {
        Winsock::WSASetLastError(WSAEINVAL);
        return HandleSocketError("Dup");
    }
    // An open socket is closed first, and its queued events are dropped so they cannot pass as
    // events of the adopted handle.
    if (state_ != wsClosed) {
        if (Winsock::closesocket(Sock(hSocket_)) == SOCKET_ERROR)
            return HandleSocketError("Dup (closesocket)");
        DropQueuedEvents(std::exchange(hSocket_, NoSocket));
        if (!ChangeState(wsClosed)) return;
    }
    hSocket_ = NewHSocket;
    const auto alive = AliveToken();
    SetLingerOption();
    if (!*alive) return;
    selectEvent_ = SelectDup;
    if (Winsock::WSAAsyncSelect(Sock(hSocket_), Handle(), WM_ASYNCSELECT, selectEvent_) ==
        SOCKET_ERROR)
        return HandleSocketError("WSAAsyncSelect");
    // The adopted handle counts as connected straight away; no FD_CONNECT is waited for.
    ChangeState(wsConnected);
}

void TCustomWSocket::InternalClose(bool Shut, uint16_t Error) {
    // Without a handle only the state is closed and the fields reset; nothing is shut down or
    // reported.
    if (hSocket_ == NoSocket) {
        if (state_ != wsClosed && ChangeState(wsClosed)) AssignDefaultValue();
        return;
    }
    if (state_ == wsClosed) return;
    // Shutdown with how = 1 stops sending before the handle closes, so the peer sees the end of
    // the stream.
    if (Shut) Winsock::shutdown(Sock(hSocket_), 1);
    // Events of the handle that come while a close waits belong to no connection any more.
    const uintptr_t handle = std::exchange(hSocket_, NoSocket);
    // The handle is already cleared, so events that arrive while the close waits fail the handle
    // check in OnSelectEvent. The closer records the Winsock error in lastError_ and returns it.
    const int error = CloseSocketHandle(
        handle,
        [this](uintptr_t h) {
            if (Winsock::closesocket(Sock(h)) != SOCKET_ERROR) return 0;
            return lastError_ = Winsock::WSAGetLastError();
        },
        [this] { MessagePump(); });
    DropQueuedEvents(handle);
    // WSANOTINITIALISED during a close does not count as a failure.
    if (error != 0 && error != WSANOTINITIALISED)
        return HandleSocketError("Disconnect (closesocket)");
    if (!ChangeState(wsClosed)) return;
    // closeInvoked_ allows OnSessionClosed only once per connection; the reset that follows clears
    // it for the next one.
    if (!destroying_ && !closeInvoked_) {
        closeInvoked_ = true;
        const auto alive = AliveToken();
        TriggerSessionClosed(Error);
        if (!*alive) return;
    }
    AssignDefaultValue();
}

void TCustomWSocket::DropQueuedEvents(uintptr_t handle) {
    // Winsock may give the next socket the number of the one just closed (Wine does so at
    // once): the events still queued for the closed one would pass as the new connection's.
    window_->DropPosted(WM_ASYNCSELECT, static_cast<WPARAM>(handle));
}

void TCustomWSocket::Close() {
    InternalClose(true, 0);
}

void TCustomWSocket::CloseDelayed() {
    // Close runs later from the message loop, so a callback can ask for it without closing the
    // socket under its own caller.
    window_->Post(WM_CLOSE_DELAYED);
}

void TCustomWSocket::Release(std::unique_ptr<TCustomWSocket> Socket) {
    // Ownership passes to the application object.
    Application().Release(std::move(Socket));
}

void TCustomWSocket::Abort() {
    // Cancels DNS, drops unsent bytes, forces linger off on a connected stream socket, then closes
    // without a shutdown. OnSessionClosed still fires through InternalClose.
    const auto alive = AliveToken();
    CancelDnsLookup();
    if (!*alive) return;
    DeleteBufferedData();
    if (state_ == wsConnected && socketType_ == SOCK_STREAM) {
        LingerOnOff = wsLingerOff;
        SetLingerOption();
        if (!*alive) return;
    }
    InternalClose(false, 0);
}

void TCustomWSocket::Shutdown(int How) {
    if (hSocket_ != NoSocket) Winsock::shutdown(Sock(hSocket_), How);
}

void TCustomWSocket::Pause() {
    // Selecting no events stops the notifications, and OnSelectEvent also ignores any already
    // queued while paused_ is set.
    paused_ = true;
    Winsock::WSAAsyncSelect(Sock(hSocket_), Handle(), 0, 0);
}

void TCustomWSocket::Resume() {
    paused_ = false;
    // Restores the stored set, so Pause followed by Resume does not change which events are
    // selected.
    Winsock::WSAAsyncSelect(Sock(hSocket_), Handle(), WM_ASYNCSELECT, selectEvent_);
}

void TCustomWSocket::DeleteBufferedData() {
    sendQueue_.Clear();
}

int TCustomWSocket::Send(const void* Data, int Len) {
    // Everything is queued and sending starts at once. The return value is Len, or 0 for a
    // negative Len, however much actually went out.
    if (state_ != wsConnected) {
        Winsock::WSASetLastError(WSAENOTCONN);
        HandleSocketError("Send");
        return -1;
    }
    allSent_ = false;
    sendQueue_.Append(Data, Len);
    const auto alive = AliveToken();
    TryToSend();
    // The socket was destroyed by a callback inside TryToSend, so no member may be touched.
    if (!*alive) return Len > 0 ? Len : 0;
    // OnDataSent comes from the message loop, never from inside Send.
    if (allSent_ && hSocket_ != NoSocket)
        window_->Post(WM_ASYNCSELECT, static_cast<WPARAM>(hSocket_), MAKELPARAM(FD_WRITE, 0));
    return Len > 0 ? Len : 0;
}

int TCustomWSocket::SendStr(const std::string& Str) {
    // Empty text returns 0 before the state check, so it reports no error even on a closed socket.
    return Str.empty() ? 0 : Send(Str.data(), static_cast<int>(Str.size()));
}

int TCustomWSocket::SendTo(const TSockAddrIn& Dest, const void* Data, int Len) {
    // Bypasses the send queue; the caller gets sendto's result directly.
    const int result = Winsock::sendto(Sock(hSocket_), static_cast<const char*>(Data), Len,
                                       sendFlags_, AsSockAddr(Dest), sizeof Dest);
    if (result > 0 && OnSendData) OnSendData(this, result);
    return result;
}

int TCustomWSocket::RealSend(const char* Data, int Len) {
    // Datagram sockets send to the resolved remote address in sin_.
    const int result =
        socketType_ == SOCK_DGRAM
            ? Winsock::sendto(Sock(hSocket_), Data, Len, sendFlags_, AsSockAddr(sin_), sizeof sin_)
            : Winsock::send(Sock(hSocket_), Data, Len, sendFlags_);
    if (result > 0 && OnSendData) OnSendData(this, result);
    return result;
}

void TCustomWSocket::TryToSend() {
    if (hSocket_ == NoSocket) return;
    const auto alive = AliveToken();
    // Returning OwnerGone tells the queue to stop once an OnSendData handler has destroyed the
    // socket.
    const auto outcome = sendQueue_.SendWith([&](const char* data, int len) {
        const int sent = RealSend(data, len);
        return *alive ? sent : TSendQueue::OwnerGone;
    });
    // allSent_ becomes true only when the queue empties; Send cleared it when it queued the data.
    if (outcome == TSendQueue::TOutcome::AllSent) allSent_ = true;
    // No FD_WRITE comes for bytes Winsock was never offered: the next lines go from the loop.
    if (outcome == TSendQueue::TOutcome::LineLimited)
        window_->Post(WM_ASYNCSELECT, static_cast<WPARAM>(hSocket_), MAKELPARAM(FD_WRITE, 0));
    if (outcome != TSendQueue::TOutcome::Failed) return;
    const int error = Winsock::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return;
    // These errors mean the connection is gone. closeInvoked_ is set first so Close stays silent,
    // and OnSessionClosed then gets the actual error code instead of 0.
    if (error == WSAECONNRESET || error == WSAENOTSOCK || error == WSAENOTCONN ||
        error == WSAEINVAL || error == WSAECONNABORTED) {
        closeInvoked_ = true;
        Close();
        if (*alive) TriggerSessionClosed(static_cast<uint16_t>(error));
        return;
    }
    HandleSocketError("TryToSend failed");
}

void TCustomWSocket::Flush() {
    // Pumps messages between attempts so FD_WRITE and other events get handled. The loop ends only
    // when the queue empties or the handle goes.
    while (hSocket_ != NoSocket && !allSent_) {
        TryToSend();
        MessagePump();
    }
}

int TCustomWSocket::DoRecv(void* Buffer, int BufferSize, int Flags) {
    const int result = Winsock::recv(Sock(hSocket_), static_cast<char*>(Buffer), BufferSize, Flags);
    // True when the buffer was filled, a sign that more may be waiting; an error result of -1
    // gives false.
    rcvdFlag_ = result >= BufferSize;
    return result;
}

int TCustomWSocket::DoRecvFrom(void* Buffer, int BufferSize, int Flags, TSockAddrIn& From) {
    int length = sizeof From;
    const int result = Winsock::recvfrom(Sock(hSocket_), static_cast<char*>(Buffer), BufferSize,
                                         Flags, AsSockAddr(From), &length);
    rcvdFlag_ = result >= BufferSize;
    return result;
}

int TCustomWSocket::Receive(void* Buffer, int BufferSize) {
    const int result = DoRecv(Buffer, BufferSize, 0);
    // readCount_ counts only bytes taken through Receive and ReceiveFrom; ReceiveLoop measures its
    // share with it.
    if (result < 0)
        lastError_ = Winsock::WSAGetLastError();
    else
        readCount_ += result;
    return result;
}

std::string TCustomWSocket::ReceiveStr() {
    // When nothing is reported waiting, it still tries a read of up to 255 bytes. An error from
    // RcvdCount, or a read that returns 0 or less, gives an empty string.
    int count = RcvdCount();
    if (count < 0) return {};
    if (count == 0) count = 255;
    std::string text(static_cast<size_t>(count), '\0');
    const int got = Receive(text.data(), count);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

int TCustomWSocket::ReceiveFrom(void* Buffer, int BufferSize, TSockAddrIn& From) {
    const int result = DoRecvFrom(Buffer, BufferSize, 0, From);
    if (result < 0)
        lastError_ = Winsock::WSAGetLastError();
    else
        readCount_ += result;
    return result;
}

int TCustomWSocket::RcvdCount() {
    u_long waiting = 0;
    // Reports the failure and returns -1, which callers must tell apart from 0 waiting.
    if (Winsock::ioctlsocket(Sock(hSocket_), FIONREAD, &waiting) == SOCKET_ERROR) {
        HandleSocketError("ioctlSocket");
        return -1;
    }
    return static_cast<int>(waiting);
}

std::string TCustomWSocket::PeerAddr() {
    // "error" comes back as text both for a socket that is not connected and for a failed
    // getpeername.
    if (state_ != wsConnected) return "error";
    TSockAddrIn peer;
    int length = sizeof peer;
    if (Winsock::getpeername(Sock(hSocket_), AsSockAddr(peer), &length) == SOCKET_ERROR) {
        HandleSocketError("GetPeerName");
        return "error";
    }
    return WSocketDottedText(peer.Addr);
}

std::string TCustomWSocket::PeerPort() {
    if (state_ != wsConnected) return "error";
    TSockAddrIn peer;
    int length = sizeof peer;
    if (Winsock::getpeername(Sock(hSocket_), AsSockAddr(peer), &length) == SOCKET_ERROR) {
        HandleSocketError("GetPeerPort");
        return "error";
    }
    return IntToStr(Winsock::ntohs(peer.Port));
}

int TCustomWSocket::GetPeerName(TSockAddrIn& Name) {
    // Returns -1 without touching Name when the socket is not connected.
    if (state_ != wsConnected) return -1;
    int length = sizeof Name;
    return Winsock::getpeername(Sock(hSocket_), AsSockAddr(Name), &length);
}

bool TCustomWSocket::SameSockAddr(const TSockAddrIn& A, const TSockAddrIn& B) const {
    return SameSockAddrHost(A, B) && SameSockAddrPort(A, B);
}

int TCustomWSocket::GetSockName(TSockAddrIn& Name) {
    int length = sizeof Name;
    return Winsock::getsockname(Sock(hSocket_), AsSockAddr(Name), &length);
}

std::string TCustomWSocket::GetXAddr() {
    TSockAddrIn local;
    // Only bound, connected or listening sockets have a local name to report.
    if (state_ != wsBound && state_ != wsConnected && state_ != wsListening) return "error";
    return GetSockName(local) == SOCKET_ERROR ? "error" : WSocketDottedText(local.Addr);
}

std::string TCustomWSocket::GetXPort() {
    TSockAddrIn local;
    if (state_ != wsBound && state_ != wsConnected && state_ != wsListening) return "error";
    return GetSockName(local) == SOCKET_ERROR ? "error" : IntToStr(Winsock::ntohs(local.Port));
}

bool TCustomWSocket::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Exceptions from any handler go to HandleBackGroundException unless the socket is gone, and
    // the message counts as handled either way.
    const auto alive = AliveToken();
    try {
        return HandleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        if (*alive) HandleBackGroundException(e);
        return true;
    }
}

bool TCustomWSocket::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ASYNCSELECT:
        OnSelectEvent(wParam, lParam);
        return true;
    case WM_ASYNCGETHOSTBYNAME:
    case WM_ASYNCGETHOSTBYADDR:
        OnLookupDone(message, wParam, lParam);
        return true;
    case WM_CLOSE_DELAYED:
        Close();
        return true;
    case WM_TIMER:
        if (wParam != ReadResumeTimer) return false;
        // Resumes the thread's whole held list, then this socket if it is still marked held.
        ResumeHeldSockets();
        if (readHeld_) ResumeAfterHold();
        return true;
    case WM_TRIGGER_EXCEPTION:
        // Test hook for the background exception path.
        throw ESocketException("Test exception in WSocket");
    default:
        return false;
    }
}

void TCustomWSocket::HandleBackGroundException(const std::exception& E) {
    // A handler can clear canClose to keep the connection; otherwise the socket aborts.
    bool canClose = true;
    const auto alive = AliveToken();
    if (OnBgException) OnBgException(this, E, canClose);
    if (*alive && canClose) Abort();
}

void TCustomWSocket::OnSelectEvent(WPARAM wParam, LPARAM lParam) {
    // Events for another handle, such as a closed one whose number was reused, and events arriving
    // while paused are dropped.
    if (static_cast<uintptr_t>(wParam) != hSocket_ || paused_) return;
    const auto alive = AliveToken();
    // A handler may close the socket or even open a new connection on it; the rest of
    // this message belongs to the old one.
    const auto sameConnection = [&] { return *alive && hSocket_ == wParam; };
    const unsigned events = WSAGETSELECTEVENT(lParam);
    const auto error = static_cast<uint16_t>(WSAGETSELECTERROR(lParam));
    // A connect error is passed to OnSessionConnected first; the socket then closes if the handler
    // did not close it already.
    if ((events & FD_CONNECT) && state_ != wsConnected) {
        ChangeState(wsConnected);
        if (!*alive) return;
        TriggerSessionConnected(error);
        if (!*alive) return;
        if (error != 0 && state_ != wsClosed) Close();
        if (!sameConnection()) return;
    }
    if (events & FD_READ) {
        // FD_READ before any FD_CONNECT still opens the session, reported once.
        if (state_ != wsConnected) {
            ChangeState(wsConnected);
            if (!*alive) return;
            TriggerSessionConnected(error);
            if (!*alive) return;
        }
        // A socket just resumed reads its share before it may hold again, so that sockets
        // resuming one after another cannot keep each other waiting.
        const bool mayHold = !std::exchange(justResumed_, false);
        // It reads unless it is already holding or now decides to hold. Example: the first FD_READ
        // after a resume has justResumed_ set, so mayHold is false and it reads even with input
        // waiting; the next FD_READ may hold again.
        if (!readHeld_ && !(mayHold && HoldForWaitingInput(false))) {
            bool moreWaiting = false;
            // The loop drains unless wsoNoReceiveLoop is set.
            ReceiveLoop(error, !(ComponentOptions & wsoNoReceiveLoop), moreWaiting);
            if (!sameConnection()) return;
        }
    }
    if (events & FD_WRITE) {
        // OnDataSent fires only once the queue is empty, not after every partial send.
        TryToSend();
        if (!sameConnection()) return;
        if (allSent_) TriggerDataSent(error);
        if (!sameConnection()) return;
    }
    if (events & FD_ACCEPT) {
        TriggerSessionAvailable(error);
        if (!sameConnection()) return;
    }
    // FD_CLOSE is ignored while connecting and for a connection already replaced. Data still
    // waiting is read first, with draining on.
    if ((events & FD_CLOSE) && state_ != wsConnecting && sameConnection()) {
        if (hSocket_ != NoSocket) {
            bool moreWaiting = false;
            const int64_t taken = ReceiveLoop(error, true, moreWaiting);
            // A handler that closed the socket has reported the close already, and the
            // close reset closeInvoked_.
            if (!sameConnection()) return;
            // What is still waiting is delivered in later turns, as FD_READ would have been;
            // the close is handled once it has all been taken.
            if (moreWaiting && taken > 0 && hSocket_ != NoSocket) {
                // The close waits until the remaining data has been taken: a hold remembers it, or
                // else FD_CLOSE is posted to come back after other messages.
                if (!HoldForWaitingInput(true))
                    window_->Post(WM_ASYNCSELECT, wParam, MAKELPARAM(FD_CLOSE, error));
                return;
            }
        }
        // Fires once, even when TryToSend or an earlier event already reported the close.
        if (!closeInvoked_) {
            closeInvoked_ = true;
            TriggerSessionClosed(error);
            if (!*alive) return;
        }
        // Close after OnSessionClosed finds closeInvoked_ set and reports nothing again.
        if (state_ != wsClosed) Close();
    }
}

bool TCustomWSocket::HoldForWaitingInput(bool closePending) {
    // While others of the thread hold, what they wait for is still waiting.
    if (HeldSockets().empty() && !QueueHasNewInput()) return false;
    // Returns false, so the caller reads now, when no socket is held and the queue got nothing
    // new. A pending close is remembered, so the resume posts FD_CLOSE instead of FD_READ.
    closeHeld_ = closeHeld_ || closePending;
    if (!readHeld_) {
        readHeld_ = true;
        // Once the loop has handled what waits and finds its queue empty, reading goes on at
        // once; the timer serves loops that run no idle work.
        if (HeldSockets().empty()) RunWhenIdle(&TCustomWSocket::ResumeHeldSockets);
        // Idle work is registered only by the first socket to hold, since one call resumes them
        // all.
        HeldSockets().push_back(this);
        // FD_READ is left out of the selected set, but selectEvent_ keeps it so the resume
        // restores it.
        Winsock::WSAAsyncSelect(Sock(hSocket_), Handle(), WM_ASYNCSELECT, selectEvent_ & ~FD_READ);
        // Fallback for loops that run no idle work, at the shortest period the system allows.
        SetTimer(Handle(), ReadResumeTimer, USER_TIMER_MINIMUM, nullptr);
    }
    return true;
}

void TCustomWSocket::ResumeHeldSockets() {
    // Works on a copy because each resume removes itself from the list; a socket is resumed only
    // if it is still listed when its turn comes.
    for (TCustomWSocket* held : std::vector<TCustomWSocket*>(HeldSockets()))
        if (std::find(HeldSockets().begin(), HeldSockets().end(), held) != HeldSockets().end())
            held->ResumeAfterHold();
}

void TCustomWSocket::ResumeAfterHold() {
    KillTimer(Handle(), ReadResumeTimer);
    ForgetHeld(this);
    const bool closePending = closeHeld_;
    readHeld_ = closeHeld_ = false;
    // After a close there is nothing to select or post.
    if (hSocket_ == NoSocket) return;
    // Lets the next FD_READ read before this socket may hold again.
    justResumed_ = true;
    // A paused socket stays unselected; its posted event below is then ignored by OnSelectEvent.
    if (!paused_) Winsock::WSAAsyncSelect(Sock(hSocket_), Handle(), WM_ASYNCSELECT, selectEvent_);
    // Whether re-selecting posts FD_READ for waiting data differs between stacks; an extra
    // one finds nothing to read and costs nothing.
    window_->Post(WM_ASYNCSELECT, static_cast<WPARAM>(hSocket_),
                  MAKELPARAM(closePending ? FD_CLOSE : FD_READ, 0));
}

int64_t TCustomWSocket::ReceiveLoop(uint16_t error, bool drain, bool& moreWaiting) {
    // Each pass hands the data to OnDataAvailable, or discards up to 1024 bytes when no handler is
    // set. It stops on an error, a changed handle, nothing waiting, no draining, or a full share.
    // The result counts bytes read through Receive plus bytes discarded.
    moreWaiting = false;
    const auto alive = AliveToken();
    const int64_t readBefore = readCount_;
    const uintptr_t handle = hSocket_;
    int64_t drained = 0;
    for (int pass = 1;; ++pass) {
        // Reset each pass so that an error from the handler's own Receive ends the loop.
        lastError_ = 0;
        const bool handled = TriggerDataAvailable(error);
        if (!*alive) return 0;
        if (!handled && hSocket_ != NoSocket) {
            char scratch[1024];
            const int got = Winsock::recv(Sock(hSocket_), scratch, sizeof scratch, 0);
            if (got > 0) drained += got;
            if (got < 0) {
                const int code = Winsock::WSAGetLastError();
                // Would-block means nothing was there, which is not an error.
                if (code == WSAEWOULDBLOCK) break;
                lastError_ = code;
            }
        }
        // Each read re-arms FD_READ, and while data waits Winsock posts it again at once:
        // at FD_READ more passes only queue more FD_READs, and a queue growing so keeps timers
        // and input waiting behind it; the program's own clients read once per FD_READ.
        if (!drain || lastError_ != 0 || hSocket_ != handle) break;
        u_long waiting = 0;
        if (Winsock::ioctlsocket(Sock(hSocket_), FIONREAD, &waiting) == SOCKET_ERROR) {
            lastError_ = Winsock::WSAGetLastError();
            break;
        }
        if (waiting == 0) break;
        // Winsock posts FD_READ again while data waits, so stopping here loses nothing.
        if (readCount_ - readBefore + drained >= ReceiveShare || pass >= ReceivePassesPerShare) {
            // The share ends at ReceiveShare bytes or ReceivePassesPerShare passes, whichever
            // comes first; moreWaiting tells the FD_CLOSE path to defer the close.
            moreWaiting = true;
            break;
        }
    }
    return readCount_ - readBefore + drained;
}

void TCustomWSocket::DnsLookup(const std::string& HostName) {
    const auto alive = AliveToken();
    // An empty name is reported, and OnDnsLookupDone also gets WSAEINVAL unless the report threw
    // or destroyed the socket.
    if (HostName.empty()) {
        RaiseException("DNS lookup: invalid host name.");
        if (*alive) TriggerDNSLookupDone(WSAEINVAL);
        return;
    }
    CancelDnsLookup();
    if (!*alive) return;
    dnsResult_.clear();
    dnsResultList_.Clear();
    // Dotted text needs no lookup: the answer is given at once, and the result lists stay empty.
    if (WSocketIsDottedIP(HostName)) {
        dnsResult_ = WSocketDottedText(WSocketResolveHost(HostName));
        TriggerDNSLookupDone(0);
        return;
    }
    // Reset before the start, so only a reply that arrives during StartByName counts as early.
    earlyLookupReply_ = false;
    if (!lookup_.StartByName(Handle(), WM_ASYNCGETHOSTBYNAME, HostName))
        return RaiseException(Format("%s: can't start DNS lookup, error #%d", HostName.c_str(),
                                     Winsock::WSAGetLastError()));
    // The reply that came before the lookup was pending is handled now.
    if (earlyLookupReply_) OnLookupDone(earlyMessage_, earlyWParam_, earlyLParam_);
}

void TCustomWSocket::ReverseDnsLookup(const std::string& HostAddr) {
    const auto alive = AliveToken();
    // Address text is limited to 256 characters.
    if (HostAddr.empty() || HostAddr.size() >= 257) {
        RaiseException("ReverseDnsLookup: Invalid host name.");
        if (*alive) TriggerDNSLookupDone(WSAEINVAL);
        return;
    }
    CancelDnsLookup();
    if (!*alive) return;
    dnsResult_.clear();
    dnsResultList_.Clear();
    earlyLookupReply_ = false;
    const auto address = static_cast<uint32_t>(Winsock::inet_addr(HostAddr.c_str()));
    if (!lookup_.StartByAddr(Handle(), WM_ASYNCGETHOSTBYADDR, address))
        return RaiseException(Format("%s: can't start DNS lookup, error #%d", HostAddr.c_str(),
                                     Winsock::WSAGetLastError()));
    if (earlyLookupReply_) OnLookupDone(earlyMessage_, earlyWParam_, earlyLParam_);
}

void TCustomWSocket::CancelDnsLookup() {
    if (!lookup_.Pending()) return;
    // A failed cancel is reported as a socket error; a successful one reports the interruption
    // unless the socket is being destroyed.
    if (!lookup_.Cancel()) return HandleSocketError("WSACancelAsyncRequest");
    if (!destroying_) TriggerDNSLookupDone(InterruptedCall);
}

void TCustomWSocket::OnLookupDone(UINT message, WPARAM wParam, LPARAM lParam) {
    // A reply that arrives before the lookup counts as pending is stashed for DnsLookup or
    // ReverseDnsLookup to handle once the start returns.
    if (!lookup_.Pending()) {
        // The answer came before WSAAsyncGetHostByName returned its handle.
        earlyLookupReply_ = true;
        earlyMessage_ = message;
        earlyWParam_ = wParam;
        earlyLParam_ = lParam;
        return;
    }
    // Answers for any other request are ignored.
    if (!lookup_.TakeAnswer(wParam)) return;
    const auto error = static_cast<uint16_t>(WSAGETASYNCERROR(lParam));
    if (error == 0) {
        // A forward lookup lists every address and takes the first as the result; a reverse lookup
        // gives the official name as both.
        if (message == WM_ASYNCGETHOSTBYNAME) {
            for (const std::string& address : lookup_.Addresses())
                dnsResultList_.Add(address);
            if (dnsResultList_.Count() > 0) dnsResult_ = dnsResultList_[0];
        } else {
            dnsResult_ = lookup_.OfficialName();
            dnsResultList_.Add(dnsResult_);
        }
    }
    TriggerDNSLookupDone(error);
}

void TCustomWSocket::WaitForClose() {
    const auto alive = AliveToken();
    // Waits for the close while handing waiting data to OnDataAvailable. A zero-length recv probes
    // the connection: any error but would-block ends the wait, as do a failed FIONREAD, a cleared
    // handle or a destroyed socket.
    while (hSocket_ != NoSocket && state_ != wsClosed) {
        MessagePump();
        if (!*alive || hSocket_ == NoSocket) return;
        u_long waiting = 0;
        if (Winsock::ioctlsocket(Sock(hSocket_), FIONREAD, &waiting) == SOCKET_ERROR) return;
        if (waiting > 0) {
            TriggerDataAvailable(0);
            if (!*alive) return;
        }
        char probe;
        if (hSocket_ != NoSocket && Winsock::recv(Sock(hSocket_), &probe, 0, 0) == SOCKET_ERROR &&
            Winsock::WSAGetLastError() != WSAEWOULDBLOCK)
            return;
        MessagePump();
        if (!*alive) return;
    }
}

void TCustomWSocket::MessagePump() {
    // The GUI thread's waits run the application's own process-messages, so that its message
    // filter and idle work run as in its loop.
    if (!MultiThreaded) return Application().ProcessMessages();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool TCustomWSocket::TriggerDataAvailable(uint16_t Error) {
    // False when no handler is set; ReceiveLoop then discards the data itself.
    if (!OnDataAvailable) return false;
    OnDataAvailable(this, Error);
    return true;
}

void TCustomWSocket::TriggerSessionAvailable(uint16_t Error) {
    if (OnSessionAvailable) OnSessionAvailable(this, Error);
}

void TCustomWSocket::TriggerSessionConnected(uint16_t Error) {
    if (OnSessionConnected) OnSessionConnected(this, Error);
}

void TCustomWSocket::TriggerSessionClosed(uint16_t Error) {
    if (OnSessionClosed) OnSessionClosed(this, Error);
}

void TCustomWSocket::TriggerDataSent(uint16_t Error) {
    if (OnDataSent) OnDataSent(this, Error);
}

void TCustomWSocket::TriggerChangeState(TSocketState OldState, TSocketState NewState) {
    if (OnChangeState) OnChangeState(this, OldState, NewState);
}

void TCustomWSocket::TriggerDNSLookupDone(uint16_t Error) {
    if (OnDnsLookupDone) OnDnsLookupDone(this, Error);
}

void TCustomWSocket::TriggerError() {
    if (OnError) OnError(this);
}
