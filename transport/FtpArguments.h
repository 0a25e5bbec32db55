#pragma once
// The arguments of FTP commands that carry more than a name: the address of an active data
// connection (PORT), the port of a passive one (the 227 reply), and paths taken from URLs.
// Portable.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The port of a 227 reply (RFC 959 4.1.2: "h1,h2,h3,h4,p1,p2", in parentheses or after the
// text): p1 * 256 + p2. The address part is read but not returned, because the data
// connection goes to the control connection's peer. nullopt for a malformed reply.
std::optional<uint16_t> FtpPassivePort(std::string_view reply);

// "PORT h1,h2,h3,h4,p1,p2" for the address (in network order, first byte first) and port.
std::string FtpPortCommand(const std::array<uint8_t, 4>& address, uint16_t port);

// A URL's path or file name as the server names it: "%xx" escapes decoded, except those of
// CR, LF and NUL; a "%" not followed by two hex digits stays as it is.
std::string FtpPathFromUrl(std::string_view urlPath);
