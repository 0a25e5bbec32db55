/*
 * Builds SOCKS 4, 4A and 5 requests and reads the server's replies step by step. TSocksNegotiation
 * keeps state_ and held_, the reply bytes gathered so far. state_ is 1 while waiting for the
 * version 5 method reply, 2 for the user/password reply, 3 for the connect reply, and 0 when done
 * or failed. Start must come first. Each Feed then adds received bytes and returns a TStep: empty
 * while more bytes are needed, Send with the next request, Granted, or Failed with an error number
 * and text.
 */
#include "transport/SocksNegotiation.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr uint8_t MethodNone = 0x00;
constexpr uint8_t MethodUserPass = 0x02;
constexpr uint8_t V4Granted = 90;

// High byte first: port 1080 gives the bytes 0x04, 0x38.
std::string PortBytes(uint16_t port) {
    return {static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
}

// A one-byte length goes before the text, so longer texts must be refused beforehand, as
// SocksRequestProblem does for version 5.
std::string Counted(const std::string& text) {
    return static_cast<char>(text.size()) + text;
}

uint8_t Byte(const std::string& held, size_t index) {
    return static_cast<uint8_t>(held[index]);
}

uint16_t PortAt(const std::string& held, size_t index) {
    return static_cast<uint16_t>(Byte(held, index) << 8 | Byte(held, index + 1));
}

} // namespace

std::string SocksV5Greeting(uint8_t method) {
    return {'\x05', '\x01', static_cast<char>(method)};
}

std::string SocksV5UserPassRequest(const std::string& usercode, const std::string& password) {
    // Subnegotiation version 1, then the user code and the password, each with its length byte.
    return '\x01' + Counted(usercode) + Counted(password);
}

// Version 5, CONNECT, a reserved 0 and address type 3, then the counted name and the port.
std::string SocksV5ConnectRequest(const std::string& addr, uint16_t port) {
    // Always as a domain name, also when it is dotted: the server resolves it.
    return std::string{'\x05', '\x01', '\x00', '\x03'} + Counted(addr) + PortBytes(port);
}

std::string SocksV4ConnectRequest(uint16_t port, uint32_t ipv4, const std::string& usercode) {
    // The four address bytes go out as they lie in memory, so ipv4 must already be in network
    // order.
    const auto* address = reinterpret_cast<const char*>(&ipv4);
    return std::string{'\x04', '\x01'} + PortBytes(port) + std::string(address, 4) + usercode +
           '\0';
}

// The user code and the name each end with a zero byte.
std::string SocksV4AConnectRequest(uint16_t port, const std::string& usercode,
                                   const std::string& addr) {
    // 0.0.0.x with x non-zero tells a 4A server that the name follows the user code.
    return std::string{'\x04', '\x01'} + PortBytes(port) + std::string{'\0', '\0', '\0', '\x01'} +
           usercode + '\0' + addr + '\0';
}

// Returns empty when the request can be sent. Version 5 counts fit in one byte; version 4 and 4A
// fields end at a zero byte, so a zero inside would cut them short. Any Level other than "5" gets
// the version 4 checks.
std::string SocksRequestProblem(const TSocksRequest& request) {
    const auto hasZero = [](const std::string& text) {
        return text.find('\0') != std::string::npos;
    };
    if (request.Level == "5") {
        if (request.Addr.size() > 255) return "socks: host name longer than 255 bytes";
        if (request.Authentication == socksAuthenticateUsercode &&
            (request.Usercode.size() > 255 || request.Password.size() > 255))
            return "socks: user code or password longer than 255 bytes";
        return {};
    }
    if (hasZero(request.Usercode)) return "socks: zero byte in user code";
    if (request.Level == "4A" && hasZero(request.Addr)) return "socks: zero byte in host name";
    return {};
}

std::string SocksIpv6Text(const unsigned char* address) {
    uint16_t groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = static_cast<uint16_t>(address[2 * i] << 8 | address[2 * i + 1]);
    // The first longest run of two or more zero groups becomes "::".
    int bestStart = -1, bestLength = 1;
    // Only a strictly longer run replaces the first one found. Example: 2001:db8:0:0:1:0:0:1 has
    // two runs of length 2; the first wins, giving 2001:db8::1:0:0:1.
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < 8 && groups[end] == 0)
            ++end;
        if (end - i > bestLength) bestStart = i, bestLength = end - i;
        i = end;
    }
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += "::";
            // The loop's ++i lands after the run, and the next group adds no colon because the
            // text already ends with ':'. All zeros gives "::".
            i += bestLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':') text += ':';
        char group[8];
        // Lower-case hex without leading zeros; a zero group outside the run prints as 0.
        std::snprintf(group, sizeof group, "%x", groups[i]);
        text += group;
    }
    return text;
}

TSocksNegotiation::TSocksNegotiation(TSocksRequest request) : request_(std::move(request)) {}

uint8_t TSocksNegotiation::OfferedMethod() const {
    return request_.Authentication == socksAuthenticateUsercode ? MethodUserPass : MethodNone;
}

std::string TSocksNegotiation::Start() {
    // Versions 4 and 4A have no method step, so they wait for the connect reply (state 3) at once.
    held_.clear();
    if (IsV5()) {
        state_ = 1;
        return SocksV5Greeting(OfferedMethod());
    }
    state_ = 3;
    if (request_.Level == "4A")
        return SocksV4AConnectRequest(request_.Port, request_.Usercode, request_.Addr);
    return SocksV4ConnectRequest(request_.Port, request_.Ipv4, request_.Usercode);
}

size_t TSocksNegotiation::Room() const {
    // A version 4 connect reply has a fixed length, so no more than that is taken. Other states
    // take up to ReplyCapacity and judge any surplus themselves.
    const size_t capacity = state_ == 3 && !IsV5() ? V4ReplyLength : ReplyCapacity;
    return held_.size() < capacity ? capacity - held_.size() : 0;
}

TSocksNegotiation::TStep TSocksNegotiation::Fail(int error, std::string message) {
    state_ = 0;
    held_.clear();
    TStep step;
    step.Outcome = Failed;
    step.Error = error;
    step.Message = std::move(message);
    return step;
}

TSocksNegotiation::TStep TSocksNegotiation::Feed(std::string_view data) {
    const size_t before = held_.size();
    const size_t taken = std::min(data.size(), Room());
    held_.append(data.substr(0, taken));
    TStep step;
    switch (state_) {
    case 1:
        step = MethodReply();
        break;
    case 2:
        step = AuthReply();
        break;
    case 3:
        step = IsV5() ? V5ConnectReply() : V4ConnectReply();
        break;
    // Feeding after a grant or a failure (state_ 0) ends here.
    default:
        step = Fail(20013, "internal error");
        break;
    }
    // A granted step has set Consumed to the reply's length; the rest is the peer's.
    step.Consumed = step.Outcome == Granted ? step.Consumed - before : taken;
    return step;
}

TSocksNegotiation::TStep TSocksNegotiation::MethodReply() {
    if (!IsV5()) return Fail(20001, "TWSocket logic error");
    if (held_.size() < 2) return {};
    if (Byte(held_, 0) != 0x05) return Fail(20002, "socks version error");
    // The server speaks again only after our next request: bytes beyond the reply are a
    // fault, not something to drop (read in another piece they would start the next reply).
    if (held_.size() > 2) return Fail(20001, "too much data availaible");
    const uint8_t method = Byte(held_, 1);
    held_.clear();
    TStep step;
    step.Outcome = Send;
    if (method == MethodNone) {
        // User and password were offered but the server wants none; AuthState tells the caller.
        if (OfferedMethod() != MethodNone) {
            step.HasAuthState = true;
            step.AuthState = socksAuthNotRequired;
        }
        state_ = 3;
        step.Data = SocksV5ConnectRequest(request_.Addr, request_.Port);
        return step;
    }
    if (method == MethodUserPass) {
        state_ = 2;
        step.HasAuthState = true;
        step.AuthState = socksAuthStart;
        step.Data = SocksV5UserPassRequest(request_.Usercode, request_.Password);
        return step;
    }
    // Any other method fails, 0xFF (none acceptable) included.
    return Fail(20003, "authentification method not acceptable");
}

TSocksNegotiation::TStep TSocksNegotiation::AuthReply() {
    if (held_.empty()) return {};
    if (Byte(held_, 0) != 0x01) return Fail(20002, "socks version error");
    // The status byte decides: a reply split after its version byte is not yet an answer.
    if (held_.size() < 2) return {};
    if (Byte(held_, 1) != 0x00) return Fail(20015, "socks authentication failed");
    if (held_.size() > 2) return Fail(20001, "too much data availaible");
    held_.clear();
    state_ = 3;
    TStep step;
    step.Outcome = Send;
    step.HasAuthState = true;
    step.AuthState = socksAuthSuccess;
    step.Data = SocksV5ConnectRequest(request_.Addr, request_.Port);
    return step;
}

TSocksNegotiation::TStep TSocksNegotiation::V5ConnectReply() {
    // Indexed by the reply code less 1: codes 1 to 8 become errors 20004 to 20011.
    static const char* const Reasons[] = {
        "general SOCKS server failure", "connection not allowed by ruleset",
        "network unreachable",          "host unreachable",
        "connection refused",           "time to live expired",
        "command not supported",        "address type not supported",
    };
    if (held_.empty()) return {};
    if (Byte(held_, 0) != 0x05) return Fail(20002, "socks version error");
    if (held_.size() < 2) return {};
    const uint8_t reply = Byte(held_, 1);
    if (reply >= 1 && reply <= 8) return Fail(20003 + reply, Reasons[reply - 1]);
    if (reply != 0) return Fail(20012, "unassigned error #" + std::to_string(reply));
    // Five bytes give the address type and, for a name, its length byte.
    if (held_.size() < 5) return {};
    const uint8_t type = Byte(held_, 3);
    size_t length = 0;
    switch (type) {
    // Length is header 4 + address + port 2: 10 for IPv4, 7 + n for a name of n bytes, and 22 for
    // IPv6.
    case 1:
        length = 10;
        break;
    case 3:
        length = 7 + Byte(held_, 4);
        break;
    case 4:
        length = 22;
        break;
    default:
        return Fail(20011, "address type not supported");
    }
    if (held_.size() < length) return {};
    if (type == 1)
        boundAddr_ = std::to_string(Byte(held_, 4)) + '.' + std::to_string(Byte(held_, 5)) + '.' +
                     std::to_string(Byte(held_, 6)) + '.' + std::to_string(Byte(held_, 7));
    else if (type == 3)
        boundAddr_ = held_.substr(5, Byte(held_, 4));
    else
        boundAddr_ = SocksIpv6Text(reinterpret_cast<const unsigned char*>(held_.data()) + 4);
    // The port is the last two bytes, high byte first. For a 9-byte name the reply is 16 bytes
    // long and the port sits at 14.
    boundPort_ = std::to_string(PortAt(held_, length - 2));
    held_.clear();
    state_ = 0;
    TStep step;
    step.Outcome = Granted;
    step.Consumed = length;
    return step;
}

TSocksNegotiation::TStep TSocksNegotiation::V4ConnectReply() {
    // A version 4 reply has a fixed length, and its first byte is 0, not 4.
    if (held_.size() < V4ReplyLength) return {};
    if (Byte(held_, 0) != 0x00) return Fail(20002, "socks version error");
    const uint8_t reply = Byte(held_, 1);
    switch (reply) {
    case V4Granted: {
        held_.clear();
        state_ = 0;
        TStep step;
        step.Outcome = Granted;
        step.Consumed = V4ReplyLength;
        return step;
    }
    case 91:
        return Fail(20016, "request rejected or failed");
    case 92:
        return Fail(20008, "connection refused");
    case 93:
        return Fail(20015, "authentification failed");
    default:
        return Fail(20012, "unassigned error #" + std::to_string(reply));
    }
}
