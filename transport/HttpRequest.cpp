/*
 * Builds the text of an outgoing HTTP/1.0 request: it escapes the request target, converts
 * non-ASCII URL text to UTF-8 through a function the caller passes in, assembles the header lines
 * from a THttpRequestHeader, Base64-encodes the Basic login pairs and formats dates.
 * HttpRequestLines calls RequestTarget for the request line and Base64Encode for both
 * authorization lines; the other functions stand alone.
 */
#include "transport/HttpRequest.h"

#include "runtime/Strings.h"

#include <algorithm>

std::string Base64Encode(std::string_view data) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every 3 input bytes become 4 characters and a partial group is rounded up, so 5 bytes
    // reserve (5 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    // Only whole groups of three are taken here; the test i + 2 < size keeps data[i + 2] in range.
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 |
                           static_cast<unsigned char>(data[i + 1]) << 8 |
                           static_cast<unsigned char>(data[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes are left over. A single "M" packs to 0x4D0000 and gives "TQ==", and two
    // bytes give three characters and one "=".
    if (i < data.size()) {
        const bool two = i + 1 < data.size();
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 |
                           (two ? static_cast<unsigned char>(data[i + 1]) << 8 : 0u);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += two ? alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string RequestTarget(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // Everything from the first '#' on is dropped before escaping.
    for (const char c : path.substr(0, path.find('#'))) {
        const auto byte = static_cast<unsigned char>(c);
        // A raw blank ends the request-target (RFC 9112 3.2) and a CR or LF would end the
        // request line itself: such a URL gets "400 Bad Request" or adds header lines.
        if (byte <= 0x20 || byte >= 0x7F ||
            std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
            // A blank (0x20) becomes "%20". '%' itself is not in the escaped set, so escapes
            // already present pass through unchanged.
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Utf8UrlText(std::string_view text, TTextToUtf8 toUtf8) {
    // Text all ASCII reads the same in every code page; only the rest needs converting.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    return toUtf8(text);
}

std::vector<std::string> HttpRequestLines(const THttpRequestHeader& h) {
    std::vector<std::string> lines;
    auto addIf = [&lines](bool when, const std::string& line) {
        if (when) lines.push_back(line);
    };
    const bool post = h.Method == "POST";
    // Path is escaped, but Method and Version are written as given.
    lines.push_back(h.Method + " " + RequestTarget(h.Path) + " HTTP/" + h.Version);
    addIf(!h.Sender.empty(), "From: " + h.Sender);
    addIf(!h.Accept.empty(), "Accept: " + h.Accept);
    addIf(!h.Reference.empty(), "Referer: " + h.Reference);
    addIf(post && !h.ContentType.empty(), "Content-Type: " + h.ContentType);
    addIf(!h.Agent.empty(), "User-Agent: " + h.Agent);
    // Host is sent on every request, even when it is empty.
    lines.push_back("Host: " + h.Host);
    addIf(h.NoCache, "Pragma: no-cache");
    // A negative ContentLength, such as the default -1, is sent as 0.
    addIf(post, "Content-Length: " + std::to_string(h.ContentLength < 0 ? 0 : h.ContentLength));
    addIf(!h.IfModifiedSince.empty(), "If-Modified-Since: " + h.IfModifiedSince + " GMT");
    addIf(!h.Username.empty(),
          "Authorization: Basic " + Base64Encode(h.Username + ":" + h.Password));
    addIf(!h.ProxyUsername.empty(),
          "Proxy-Authorization: Basic " + Base64Encode(h.ProxyUsername + ":" + h.ProxyPassword));
    addIf(!h.Cookie.empty(), "Cookie: " + h.Cookie);
    // Either end may be empty: a RangeBegin of "100" alone gives "bytes=100-".
    addIf(!h.RangeBegin.empty() || !h.RangeEnd.empty(),
          "Range: bytes=" + h.RangeBegin + "-" + h.RangeEnd);
    return lines;
}

std::string FormatHttpDate(TDateTime value) {
    static const char days[] = "MonTueWedThuFriSatSun";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    // Day 2 of the calendar (1900-01-01) was a Monday.
    const int64_t weekday = ((static_cast<int64_t>(value) - 2) % 7 + 7) % 7;
    // Both names tables are runs of three letters, so index * 3 is where each name starts.
    return std::string(days + weekday * 3, 3) + ", " +
           Format("%2.2d %s %4.4d %2.2d:%2.2d:%2.2d", day,
                  std::string(months + (month - 1) * 3, 3).c_str(), year, hour, minute, second);
}
