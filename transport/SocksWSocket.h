#pragma once
// The socket through a SOCKS 4, 4A or 5 server: with SocksServer set, Connect opens the TCP
// connection to that server and runs the negotiation before the user sees
// OnSessionConnected; bytes that came in behind the server's last reply are handed out
// first. Addr and Port keep naming the destination, which goes in the request; the
// connection itself is made to the server. Without a SOCKS server the data passes straight
// through. Same thread rules as the socket.
#include "transport/CustomWSocket.h"
#include "transport/SocksNegotiation.h"

#include <functional>
#include <string>

using TSocksErrorEvent =
    std::function<void(TCustomWSocket* Sender, int Error, const std::string& Msg)>;
using TSocksAuthStateEvent = std::function<void(TCustomWSocket* Sender, TSocksAuthState AuthState)>;

class TCustomSocksWSocket : public TCustomWSocket {
  public:
    using TCustomWSocket::TCustomWSocket;

    const std::string& SocksServer() const { return socksServer_; }
    void SetSocksServer(const std::string& value);
    const std::string& SocksPort() const { return socksPort_; }
    void SetSocksPort(const std::string& value);
    const std::string& SocksLevel() const { return socksLevel_; }
    void SetSocksLevel(const std::string& value);
    std::string SocksUsercode;
    std::string SocksPassword;
    TSocksAuthentication SocksAuthentication = socksNoAuthentication;
    // From the version 5 reply: the address and port the server connected from.
    const std::string& BoundAddr() const { return boundAddr_; }
    const std::string& BoundPort() const { return boundPort_; }

    TSocksErrorEvent OnSocksError;
    TSessionConnected OnSocksConnected; // TCP connection to the SOCKS server (FD_CONNECT)
    TSocksAuthStateEvent OnSocksAuthState;

    void Connect() override;
    void Listen() override;
    int RcvdCount() override;

  protected:
    void AssignDefaultValue() override;
    TSockAddrIn ResolveRemote() override;
    bool TriggerDataAvailable(uint16_t Error) override;
    void TriggerSessionConnected(uint16_t Error) override;
    void TriggerSessionClosed(uint16_t Error) override;
    void TriggerDataSent(uint16_t Error) override;
    int DoRecv(void* Buffer, int BufferSize, int Flags) override;
    virtual void TriggerSocksConnected(uint16_t Error);
    virtual void TriggerSocksError(int Error, const std::string& Msg);
    virtual void TriggerSocksAuthState(TSocksAuthState AuthState);

    // 0 none (data flows to the user), 1 waiting for the method reply, 2 authenticating,
    // 3 request sent.
    uint8_t SocksState() const;

  private:
    void Negotiate();
    void SocksGranted(const std::string& leftOver);
    void SocksFailed(int error, const std::string& message);

    std::string socksServer_;
    std::string socksPort_;
    std::string socksLevel_ = "5";
    bool socksServerAssigned_ = false;
    bool awaitingServer_ = false; // SOCKS state 1 before the TCP connect completes
    TSocksRequest request_;
    TSocksNegotiation negotiation_{TSocksRequest{}};
    std::string boundAddr_;
    std::string boundPort_;
    std::string leftOver_; // bytes behind the server's last reply, not yet received
};
