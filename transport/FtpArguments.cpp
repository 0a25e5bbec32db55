#include "transport/FtpArguments.h"

#include "runtime/Strings.h"

#include <cctype>

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::optional<uint16_t> FtpPassivePort(std::string_view reply) {
    // Servers differ in what surrounds the six numbers (RFC 1123 4.1.2.6): the numbers begin
    // after the parenthesis, or else at the first digit behind the reply code.
    size_t i = reply.find('(');
    if (i == std::string_view::npos) {
        i = reply.size() > 3 ? 3 : reply.size();
        while (i < reply.size() && !IsDigit(reply[i]))
            ++i;
    } else {
        ++i;
    }
    int numbers[6];
    for (int n = 0; n < 6; ++n) {
        while (i < reply.size() && reply[i] == ' ')
            ++i;
        if (i >= reply.size() || !IsDigit(reply[i])) return std::nullopt;
        int value = 0;
        for (; i < reply.size() && IsDigit(reply[i]); ++i) {
            value = value * 10 + (reply[i] - '0');
            if (value > 255) return std::nullopt;
        }
        numbers[n] = value;
        while (i < reply.size() && reply[i] == ' ')
            ++i;
        if (n < 5) {
            if (i >= reply.size() || reply[i] != ',') return std::nullopt;
            ++i;
        }
    }
    const int port = numbers[4] * 256 + numbers[5];
    if (port == 0) return std::nullopt;
    return static_cast<uint16_t>(port);
}

std::string FtpPortCommand(const std::array<uint8_t, 4>& address, uint16_t port) {
    std::string command = "PORT ";
    for (uint8_t byte : address)
        command += std::to_string(byte) + ",";
    return command + std::to_string(port >> 8) + "," + std::to_string(port & 0xFF);
}

std::string FtpPathFromUrl(std::string_view urlPath) {
    std::string path;
    path.reserve(urlPath.size());
    for (size_t i = 0; i < urlPath.size(); ++i) {
        const int high = i + 2 < urlPath.size() ? HexDigitValue(urlPath[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(urlPath[i + 2]) : -1;
        const char decoded = static_cast<char>(high * 16 + low);
        // A decoded CR, LF or NUL would end the command line early and let the URL send
        // commands of its own (RFC 959 4.1: Telnet end-of-line); those stay escaped.
        if (urlPath[i] == '%' && low >= 0 && decoded != '\r' && decoded != '\n' &&
            decoded != '\0') {
            path += decoded;
            i += 2;
        } else {
            path += urlPath[i];
        }
    }
    return path;
}
