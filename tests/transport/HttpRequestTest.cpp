// The HTTP client's URL splitting, request lines, Base64 logins and dates.
#include "transport/HttpRequest.h"
#include "transport/SplitUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows expect a URL without a scheme to leave Proto empty, while a bare path gets "http". The
// scheme is lowercased but the host keeps its case. In "u:p@ss@h" the host starts after the last
// '@', so the password keeps its own '@'.
TEST(SplitUrlTest, Parts) {
    struct Row {
        const char* name;
        const char* url;
        TSplitUrl parts; // Proto, User, Pass, Host, Port, Path
    };
    const Row rows[] = {
        {"host only", "http://host", {"http", "", "", "host", "", ""}},
        {"everything",
         "http://u:p@host:8080/dir/f.zip?x=1",
         {"http", "u", "p", "host", "8080", "/dir/f.zip?x=1"}},
        {"user without password", "ftp://anon@h/f", {"ftp", "anon", "", "h", "", "/f"}},
        {"query right after the host", "http://h?q", {"http", "", "", "h", "", "?q"}},
        {"no scheme", "host:81/p", {"", "", "", "host", "81", "/p"}},
        {"path alone", "/a/b", {"http", "", "", "", "", "/a/b"}},
        {"scheme in capitals", "HTTP://Host/p", {"http", "", "", "Host", "", "/p"}},
        {"mailto", "mailto:someone@host", {"mailto", "someone", "", "host", "", ""}},
        {"at sign in the password", "http://u:p@ss@h/", {"http", "u", "p@ss", "h", "", "/"}},
    };
    for (const Row& row : rows) {
        const TSplitUrl got = SplitUrl(row.url);
        EXPECT_EQ(got.Proto, row.parts.Proto) << row.name;
        EXPECT_EQ(got.User, row.parts.User) << row.name;
        EXPECT_EQ(got.Pass, row.parts.Pass) << row.name;
        EXPECT_EQ(got.Host, row.parts.Host) << row.name;
        EXPECT_EQ(got.Port, row.parts.Port) << row.name;
        EXPECT_EQ(got.Path, row.parts.Path) << row.name;
    }
}

// The second argument is the base path. "./g" replaces its last segment "c", and each "../" climbs
// one directory more.
TEST(SplitUrlTest, RelativeFormsUseTheBasePath) {
    EXPECT_EQ(SplitUrl("./g", "/a/b/c").Path, "/a/b/g");
    EXPECT_EQ(SplitUrl("../g", "/a/b/c").Path, "/a/g");
    EXPECT_EQ(SplitUrl("../../g", "/a/b/c").Path, "/g");
}

// The query is cut off and the last segment named. An empty result falls back to "document.htm",
// while "/dir/" yields "dir" rather than the fallback.
TEST(SplitUrlTest, DocumentNames) {
    struct Row {
        const char* path;
        const char* name;
    };
    const Row rows[] = {
        {"", "document.htm"},        {"/", "document.htm"},           {"/?x", "document.htm"},
        {"/a/file.zip", "file.zip"}, {"/a/file.zip?v=2", "file.zip"}, {"/dir/", "dir"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DocumentNameOf(row.path), row.name) << row.path;
}

// Every 3 input bytes become 4 characters. One byte left over ends in "==", and two bytes end in
// "=". The last check feeds 3 bytes including a NUL and high bytes, so it needs no padding and
// shows the length is taken from the string, not from a terminator.
TEST(HttpRequestTest, Base64) {
    struct Row {
        const char* data;
        const char* text;
    };
    // RFC 4648 section 10, and the login nginx's tests use.
    const Row rows[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {"user:secret", "dXNlcjpzZWNyZXQ="}};
    for (const Row& row : rows)
        EXPECT_EQ(Base64Encode(row.data), row.text) << row.data;
    EXPECT_EQ(Base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

// Lines come in a fixed order and the request line says HTTP/1.0. A RangeBegin without a RangeEnd
// gives the open-ended "bytes=5000-", and the login is sent as Base64 of "user:password".
TEST(HttpRequestTest, LinesInOrderWithOpenEndedRange) {
    THttpRequestHeader header;
    header.Path = "/f.bin";
    header.Accept = "*/*";
    header.Agent = "Brio Downloader";
    header.Host = "127.0.0.1";
    header.Username = "user";
    header.Password = "secret";
    header.RangeBegin = "5000";
    const std::vector<std::string> expected = {
        "GET /f.bin HTTP/1.0",
        "Accept: */*",
        "User-Agent: Brio Downloader",
        "Host: 127.0.0.1",
        "Authorization: Basic dXNlcjpzZWNyZXQ=",
        "Range: bytes=5000-",
    };
    EXPECT_EQ(HttpRequestLines(header), expected);
}

TEST(HttpRequestTest, RequestLineEscapesWhatAUriMayNotHold) {
    struct Row {
        const char* name;
        std::string path, line;
    };
    const Row rows[] = {
        {"blanks, query and ampersand", "/odd dir/a file.bin?x=1&y=2",
         "GET /odd%20dir/a%20file.bin?x=1&y=2 HTTP/1.0"},
        {"escapes already there stay", "/a%20b%2Fc", "GET /a%20b%2Fc HTTP/1.0"},
        {"reserved characters stay", "/p;q:r@s/t?u=v+w,x$y!z*'()~",
         "GET /p;q:r@s/t?u=v+w,x$y!z*'()~ HTTP/1.0"},
        {"CR LF cannot add a header line", "/f\r\nX-Evil: 1", "GET /f%0D%0AX-Evil:%201 HTTP/1.0"},
        {"tab, DEL and NUL", std::string("/a\tb\x7F", 5) + '\0', "GET /a%09b%7F%00 HTTP/1.0"},
        {"non-ASCII bytes", "/caf\xC3\xA9-\xE9", "GET /caf%C3%A9-%E9 HTTP/1.0"},
        {"characters a URI never holds", "/\"<>\\^`{|}",
         "GET /%22%3C%3E%5C%5E%60%7B%7C%7D HTTP/1.0"},
        {"through a proxy the whole URL", "http://h:81/a b", "GET http://h:81/a%20b HTTP/1.0"},
        {"the fragment stays home", "/f.zip?v=1#sha256=ab", "GET /f.zip?v=1 HTTP/1.0"},
        {"through a proxy without the fragment", "http://h/f.zip#top",
         "GET http://h/f.zip HTTP/1.0"},
    };
    for (const Row& row : rows) {
        THttpRequestHeader header;
        header.Path = row.path;
        header.Host = "h";
        EXPECT_EQ(HttpRequestLines(header).front(), row.line) << row.name;
    }
}

// Latin-1, which agrees with the Windows code page 1252 on the letters below.
std::string Latin1ToUtf8(std::string_view text) {
    std::string utf8;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | byte >> 6);
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Only raw bytes are converted to UTF-8 before escaping. Escapes already typed stay as they are,
// so "%EF" is not reinterpreted and a raw letter beside "%20" is still converted.
TEST(HttpRequestTest, TypedCharactersOutsideAsciiGoEscapedInUtf8) {
    struct Row {
        const char* name;
        std::string typed, line;
    };
    const Row rows[] = {
        {"letters of the code page", "/na\xEFve caf\xE9.txt",
         "GET /na%C3%AFve%20caf%C3%A9.txt HTTP/1.0"},
        {"in the query too", "/get?name=caf\xE9", "GET /get?name=caf%C3%A9 HTTP/1.0"},
        {"escaped in UTF-8 already: as typed", "/na%C3%AFve.txt", "GET /na%C3%AFve.txt HTTP/1.0"},
        {"escaped in the code page already: as typed", "/na%EFve.txt", "GET /na%EFve.txt HTTP/1.0"},
        {"escapes beside a raw letter", "/a%20b\xE9", "GET /a%20b%C3%A9 HTTP/1.0"},
        {"through a proxy the whole URL", "http://h/caf\xE9", "GET http://h/caf%C3%A9 HTTP/1.0"},
    };
    for (const Row& row : rows) {
        THttpRequestHeader header;
        header.Path = Utf8UrlText(row.typed, Latin1ToUtf8);
        header.Host = "h";
        EXPECT_EQ(HttpRequestLines(header).front(), row.line) << row.name;
    }
}

// The marker shows the converter runs only when the text holds a byte of 0x80 or more. ASCII text
// comes back unchanged even with a blank and "%E9" in it, and otherwise the converter's result is
// used as it stands.
TEST(HttpRequestTest, AsciiTextIsNotConverted) {
    const TTextToUtf8 marker = [](std::string_view) -> std::string { return "converted"; };
    EXPECT_EQ(Utf8UrlText("/a b%E9.txt?x=1", marker), "/a b%E9.txt?x=1");
    EXPECT_EQ(Utf8UrlText("/\xE9", marker), "converted");
}

// Method replaces GET and an empty Path is sent as "/". Accept and User-Agent are left out because
// they are unset. " GMT" is appended to IfModifiedSince, RangeEnd alone gives a suffix range
// "bytes=-99", and the proxy login is Base64 of "p:q".
TEST(HttpRequestTest, OptionalLines) {
    THttpRequestHeader header;
    header.Method = "POST";
    header.Host = "h";
    header.Sender = "me@h";
    header.Reference = "http://h/";
    header.ContentType = "text/plain";
    header.NoCache = true;
    header.ContentLength = 12;
    header.IfModifiedSince = "Mon, 01 Jan 2001 00:00:00";
    header.ProxyUsername = "p";
    header.ProxyPassword = "q";
    header.Cookie = "a=b";
    header.RangeEnd = "99";
    const std::vector<std::string> expected = {
        "POST / HTTP/1.0",
        "From: me@h",
        "Referer: http://h/",
        "Content-Type: text/plain",
        "Host: h",
        "Pragma: no-cache",
        "Content-Length: 12",
        "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT",
        "Proxy-Authorization: Basic cDpx",
        "Cookie: a=b",
        "Range: bytes=-99",
    };
    EXPECT_EQ(HttpRequestLines(header), expected);
}

// Date and time are added as EncodeDate plus EncodeTime. The text gives the weekday, a two-digit
// day and no zone name; the request test above shows " GMT" is added only when the date goes into
// a header line.
TEST(HttpRequestTest, HttpDates) {
    EXPECT_EQ(FormatHttpDate(EncodeDate(2001, 1, 1)), "Mon, 01 Jan 2001 00:00:00");
    EXPECT_EQ(FormatHttpDate(EncodeDate(2026, 12, 12) + EncodeTime(20, 5, 9, 0)),
              "Sat, 12 Dec 2026 20:05:09");
    EXPECT_EQ(FormatHttpDate(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0)),
              "Fri, 31 Dec 1999 23:59:59");
}

} // namespace
