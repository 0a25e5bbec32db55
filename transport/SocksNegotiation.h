#pragma once
// The client side of a SOCKS 4, 4A or 5 negotiation (RFC 1928, RFC 1929 and the SOCKS 4
// and 4A papers) as a pure state machine: it builds the requests, is fed the server's bytes
// as they come, and says what to send next, when the tunnel stands or why it failed.
// Portable; the socket layer moves the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum TSocksAuthentication : uint8_t { socksNoAuthentication, socksAuthenticateUsercode };
enum TSocksAuthState : uint8_t {
    socksAuthStart,
    socksAuthSuccess,
    socksAuthFailure,
    socksAuthNotRequired,
};

// What the client asks the SOCKS server for.
struct TSocksRequest {
    std::string Level = "5"; // "4", "4A" or "5"
    TSocksAuthentication Authentication = socksNoAuthentication;
    std::string Usercode;
    std::string Password;
    std::string Addr;  // destination as the caller gave it
    uint16_t Port = 0; // destination port, host order
    uint32_t Ipv4 = 0; // destination address in network order, level "4" only
};

// The wire messages; all numbers big-endian.
std::string SocksV5Greeting(uint8_t method);
std::string SocksV5UserPassRequest(const std::string& usercode, const std::string& password);
std::string SocksV5ConnectRequest(const std::string& addr, uint16_t port);
std::string SocksV4ConnectRequest(uint16_t port, uint32_t ipv4, const std::string& usercode);
std::string SocksV4AConnectRequest(uint16_t port, const std::string& usercode,
                                   const std::string& addr);

// Empty when the request fits its messages; else why not (a field too long for its length
// byte, or a zero byte inside a zero-terminated field, would shift the server's parse and
// turn the tail of the field into data sent through the tunnel).
std::string SocksRequestProblem(const TSocksRequest& request);

// RFC 5952 text of a 16-byte IPv6 address.
std::string SocksIpv6Text(const unsigned char* address);

class TSocksNegotiation {
  public:
    // Longest version 5 reply: a bound name of 255 bytes (4 + 1 + 255 + 2).
    static constexpr size_t ReplyCapacity = 262;
    static constexpr size_t V4ReplyLength = 8;

    enum TOutcome : uint8_t { NeedMore, Send, Granted, Failed };
    struct TStep {
        TOutcome Outcome = NeedMore;
        // Announced before Data is sent.
        bool HasAuthState = false;
        TSocksAuthState AuthState = socksAuthStart;
        std::string Data;    // Send: the next request
        int Error = 0;       // Failed
        std::string Message; // Failed
        size_t Consumed = 0; // of the bytes fed; Granted: the rest is the peer's data
    };

    explicit TSocksNegotiation(TSocksRequest request);

    // The first message, sent once the TCP connection to the server stands.
    std::string Start();
    // 0 none, 1 waiting for the method reply, 2 authenticating, 3 request sent.
    uint8_t State() const { return state_; }
    // How many bytes the next read may take without reading past the current reply.
    size_t Room() const;
    TStep Feed(std::string_view data);

    const std::string& BoundAddr() const { return boundAddr_; }
    const std::string& BoundPort() const { return boundPort_; }

  private:
    bool IsV5() const { return request_.Level == "5"; }
    uint8_t OfferedMethod() const;
    TStep MethodReply();
    TStep AuthReply();
    TStep V5ConnectReply();
    TStep V4ConnectReply();
    TStep Fail(int error, std::string message);

    TSocksRequest request_;
    uint8_t state_ = 0;
    std::string held_;
    std::string boundAddr_;
    std::string boundPort_;
};
