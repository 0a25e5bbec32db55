#pragma once
// The lines of an HTTP/1.0 request header, in the order the client sends them, and the
// Base64 text of the Basic logins. Portable.
#include "runtime/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct THttpRequestHeader {
    std::string Method = "GET";
    std::string Path = "/";
    std::string Version = "1.0";
    std::string Sender, Accept, Reference, ContentType, Agent, Host;
    bool NoCache = false;
    int64_t ContentLength = -1;               // sent for a POST only
    std::string IfModifiedSince;              // already formatted, without " GMT"
    std::string Username, Password;           // no header when Username is empty
    std::string ProxyUsername, ProxyPassword; // no header when ProxyUsername is empty
    std::string Cookie;
    std::string RangeBegin, RangeEnd; // no header when both are empty
};

// The path (or, through a proxy, the whole URL) as it may stand in a request line: each byte
// a URI may not hold as it is (controls, blanks, non-ASCII, "<>\"\\^`{|}") is written "%XX";
// escapes already present and every other character stay. A fragment ("#...") is the
// client's own and is left out.
std::string RequestTarget(std::string_view path);

// A URL or path the user gave, in the program's 8-bit code page, as a request names it: its
// characters outside ASCII in their UTF-8 form, which servers and browsers expect (RFC 3987
// section 3.1); ToUtf8 converts from the code page. Escapes already present stay as they are.
using TTextToUtf8 = std::string (*)(std::string_view text);
std::string Utf8UrlText(std::string_view text, TTextToUtf8 toUtf8);

// One entry per line, without the CR LF; the empty line that ends the header is not included.
std::vector<std::string> HttpRequestLines(const THttpRequestHeader& header);

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::string_view data);

// "Mon, 02 Jan 2006 15:04:05" of value as given (no conversion to GMT).
std::string FormatHttpDate(TDateTime value);
