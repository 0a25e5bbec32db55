/*
 * Adds SOCKS client behaviour to the socket by overriding its connect, receive and event hooks.
 * Connect builds a TSocksRequest from the properties and checks it, then starts the plain connect,
 * which ResolveRemote aims at the SOCKS server. When that TCP connect completes,
 * TriggerSessionConnected sends the negotiation's first message instead of telling the user. While
 * SocksState is not 0, each data event goes to Negotiate, which feeds the bytes to
 * TSocksNegotiation until SocksGranted or SocksFailed raises the user's OnSessionConnected. Bytes
 * read behind the last reply wait in leftOver_, and DoRecv and RcvdCount serve them before the
 * socket's own; after each event handler the alive token is checked, and the method returns once
 * it reads false.
 */
#include "transport/SocksWSocket.h"

#include "runtime/Strings.h"
#include "transport/Winsock.h"

#include <algorithm>
#include <cstring>

void TCustomSocksWSocket::SetSocksServer(const std::string& value) {
    if (State() != wsClosed) return RaiseException("Can't change socks server if not closed");
    socksServer_ = Trim(value);
    // Trim first, so an all-blank value leaves SOCKS off, the same as an empty one.
    socksServerAssigned_ = !socksServer_.empty();
    ForgetRemote();
}

void TCustomSocksWSocket::SetSocksPort(const std::string& value) {
    if (State() != wsClosed) return RaiseException("Can't change socks port if not closed");
    socksPort_ = Trim(value);
    ForgetRemote();
}

void TCustomSocksWSocket::SetSocksLevel(const std::string& value) {
    if (State() != wsClosed) return RaiseException("Can't change socks level if not closed");
    // Lower-case "4a" is accepted and upper-cased below, so the request only ever carries "4",
    // "4A" or "5".
    if (value != "4" && value != "5" && value != "4A" && value != "4a")
        return RaiseException("Invalid socks level. Must be 4, 4A or 5.");
    socksLevel_ = UpperCase(value);
}

void TCustomSocksWSocket::AssignDefaultValue() {
    TCustomWSocket::AssignDefaultValue();
    // A default request has negotiation state 0, so SocksState reads 0 and received data goes to
    // the user.
    negotiation_ = TSocksNegotiation(TSocksRequest{});
    awaitingServer_ = false;
    socksServer_.clear();
    socksPort_.clear();
    socksLevel_ = TSocksRequest().Level;
    leftOver_.clear();
    socksServerAssigned_ = false;
}

void TCustomSocksWSocket::Listen() {
    if (socksServerAssigned_) return RaiseException("Listening is not supported thru socks server");
    TCustomWSocket::Listen();
}

void TCustomSocksWSocket::Connect() {
    // Without a SOCKS server the socket behaves as the plain one.
    if (!socksServerAssigned_) return TCustomWSocket::Connect();
    if (LowerCase(Proto()) != "tcp")
        return RaiseException("tcp is the only protocol supported thru socks server");
    // A socket in use or a missing address or port is the plain socket's to report.
    if (State() != wsClosed || !AddrAssigned() || !PortAssigned()) return TCustomWSocket::Connect();

    // The request copies the properties at connect time, so changing them later does not touch a
    // negotiation under way.
    TSocksRequest request;
    request.Level = socksLevel_;
    request.Authentication = SocksAuthentication;
    request.Usercode = SocksUsercode;
    request.Password = SocksPassword;
    request.Addr = Addr();
    try {
        // Any resolve failure is rethrown as a "connect:" exception before any connect starts.
        request.Port = static_cast<uint16_t>(WSocketResolvePort(Port(), Proto()));
        // Resolved here, where a failure still reaches the caller of Connect.
        if (request.Level == "4") request.Ipv4 = WSocketResolveHost(Addr());
    } catch (const ESocketException& e) {
        return RaiseException(std::string("connect: ") + e.what());
    }
    // Problems such as a field too long for its length byte are rejected here, before a byte goes
    // to the server.
    const std::string problem = SocksRequestProblem(request);
    if (!problem.empty()) return RaiseException("connect: " + problem);

    negotiation_ = TSocksNegotiation(request);
    leftOver_.clear();
    boundAddr_.clear();
    boundPort_.clear();
    // Taken before the base Connect because its events may run user handlers.
    const auto alive = AliveToken();
    TCustomWSocket::Connect();
    // awaitingServer_ is raised only while the connect is pending, so SocksState reports 1 and the
    // completion is diverted into the SOCKS path of TriggerSessionConnected.
    if (*alive) awaitingServer_ = State() == wsConnecting;
}

// The TCP connection goes to the SOCKS server; the destination travels in the request.
TSockAddrIn TCustomSocksWSocket::ResolveRemote() {
    if (!socksServerAssigned_) return TCustomWSocket::ResolveRemote();
    TSockAddrIn server;
    // The resolved port is in host order and the address field wants network order, hence htons.
    server.Port = Winsock::htons(static_cast<u_short>(WSocketResolvePort(socksPort_, "tcp")));
    server.Addr = WSocketResolveHost(socksServer_);
    return server;
}

uint8_t TCustomSocksWSocket::SocksState() const {
    // Until the TCP connect completes the negotiation itself is still at state 0, so
    // awaitingServer_ supplies the 1.
    return awaitingServer_ ? 1 : negotiation_.State();
}

void TCustomSocksWSocket::TriggerSessionConnected(uint16_t Error) {
    if (!awaitingServer_) return TCustomWSocket::TriggerSessionConnected(Error);
    awaitingServer_ = false;
    const auto alive = AliveToken();
    // The server connect is reported as OnSocksConnected; with an error the user's
    // OnSessionConnected gets that same error, and on success it waits for the negotiation's
    // outcome.
    TriggerSocksConnected(Error);
    if (!*alive) return;
    if (Error != 0) return TCustomWSocket::TriggerSessionConnected(Error);
    if (State() == wsConnected) SendStr(negotiation_.Start());
}

bool TCustomSocksWSocket::TriggerDataAvailable(uint16_t Error) {
    if (SocksState() == 0) return TCustomWSocket::TriggerDataAvailable(Error);
    if (Error != 0)
        SocksFailed(Error, "data receive error");
    else
        Negotiate();
    return true;
}

void TCustomSocksWSocket::Negotiate() {
    char buffer[TSocksNegotiation::ReplyCapacity];
    // Reads through the base DoRecv, not the override, so leftOver_ plays no part while
    // negotiating; a Room of zero here is reported as an internal error.
    const size_t room = std::min(negotiation_.Room(), sizeof buffer);
    if (room == 0) return SocksFailed(20013, "internal error");
    // Only as much as the current reply may hold, so that a version 4 reply leaves the
    // peer's data in the socket.
    const int got = TCustomWSocket::DoRecv(buffer, static_cast<int>(room), 0);
    // Zero or fewer bytes means nothing to feed now; a later data event retries.
    if (got <= 0) return;
    const std::string_view data(buffer, static_cast<size_t>(got));
    const TSocksNegotiation::TStep step = negotiation_.Feed(data);
    const auto alive = AliveToken();
    // The auth state is announced before any Data of the same step is sent.
    if (step.HasAuthState) {
        TriggerSocksAuthState(step.AuthState);
        if (!*alive) return;
    }
    switch (step.Outcome) {
    case TSocksNegotiation::NeedMore:
        return;
    case TSocksNegotiation::Send:
        if (State() == wsConnected) SendStr(step.Data);
        return;
    case TSocksNegotiation::Failed:
        return SocksFailed(step.Error, step.Message);
    case TSocksNegotiation::Granted:
        boundAddr_ = negotiation_.BoundAddr();
        boundPort_ = negotiation_.BoundPort();
        // Bytes behind step.Consumed belong to the destination: if 15 bytes were fed and Consumed
        // is 10, the last 5 become leftOver_.
        return SocksGranted(std::string(data.substr(step.Consumed)));
    }
}

void TCustomSocksWSocket::SocksGranted(const std::string& leftOver) {
    // Set before OnSessionConnected, so a handler that receives there already gets these bytes
    // first.
    leftOver_ = leftOver;
    const auto alive = AliveToken();
    TCustomWSocket::TriggerSessionConnected(0);
    if (!*alive) return;
    // The peer's first bytes may have come with the reply: no FD_READ announces those, so
    // they are offered now, again while a pass takes some of them.
    while (State() == wsConnected) {
        const size_t before = leftOver_.size();
        const bool handled = TriggerDataAvailable(0);
        if (!*alive) return;
        if (!handled) leftOver_.clear();
        // The loop ends when the leftovers are gone or a pass took none of them; with 5 bytes, a
        // pass taking 3 leaves 2 and runs again, a pass taking 0 stops and the 2 wait for the next
        // receive.
        if (leftOver_.empty() || leftOver_.size() == before) return;
    }
}

void TCustomSocksWSocket::SocksFailed(int error, const std::string& message) {
    const auto alive = AliveToken();
    TriggerSocksError(error, message);
    if (!*alive) return;
    // The negotiation is reset before OnSessionConnected, so SocksState is 0 and later events take
    // the plain path.
    negotiation_ = TSocksNegotiation(TSocksRequest{});
    awaitingServer_ = false;
    // The int error is cut to 16 bits for the session events.
    const auto code = static_cast<uint16_t>(error);
    TCustomWSocket::TriggerSessionConnected(code);
    if (!*alive) return;
    InternalClose(true, code);
}

void TCustomSocksWSocket::TriggerSessionClosed(uint16_t Error) {
    // A close while authenticating (state 2) is announced as socksAuthFailure before the plain
    // close event.
    if (SocksState() == 2) {
        const auto alive = AliveToken();
        TriggerSocksAuthState(socksAuthFailure);
        if (!*alive) return;
    }
    TCustomWSocket::TriggerSessionClosed(Error);
}

void TCustomSocksWSocket::TriggerDataSent(uint16_t Error) {
    // The negotiation's own requests are nothing the user sent.
    if (SocksState() != 0) return;
    TCustomWSocket::TriggerDataSent(Error);
}

int TCustomSocksWSocket::RcvdCount() {
    // While leftovers remain, their size is what a receive will return next.
    if (!leftOver_.empty()) return static_cast<int>(leftOver_.size());
    return TCustomWSocket::RcvdCount();
}

int TCustomSocksWSocket::DoRecv(void* Buffer, int BufferSize, int Flags) {
    if (leftOver_.empty() || BufferSize <= 0)
        return TCustomWSocket::DoRecv(Buffer, BufferSize, Flags);
    // Leftovers go out before any socket bytes, keeping the peer's order; a buffer smaller than
    // leftOver_ gets the front and the rest stays.
    const size_t count = std::min(leftOver_.size(), static_cast<size_t>(BufferSize));
    std::memcpy(Buffer, leftOver_.data(), count);
    leftOver_.erase(0, count);
    rcvdFlag_ = static_cast<int>(count) >= BufferSize;
    return static_cast<int>(count);
}

void TCustomSocksWSocket::TriggerSocksConnected(uint16_t Error) {
    if (OnSocksConnected) OnSocksConnected(this, Error);
}

void TCustomSocksWSocket::TriggerSocksError(int Error, const std::string& Msg) {
    if (OnSocksError) OnSocksError(this, Error, Msg);
}

void TCustomSocksWSocket::TriggerSocksAuthState(TSocksAuthState AuthState) {
    if (OnSocksAuthState) OnSocksAuthState(this, AuthState);
}
