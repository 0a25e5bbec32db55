// Where a redirect leads: the target of each Location, and the Locations that end the request.
#include "transport/HttpRedirect.h"
#include "transport/HttpReplyParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row resolves one Location against the same base. A refused Location is expected to leave
// host, port and path empty, which is why every row with a nonzero error lists "" for all three.
TEST(HttpRedirectTest, TargetsAndRefusals) {
    struct Row {
        const char* name;
        std::string location;
        int error;
        const char* host;
        const char* port;
        const char* path;
    };
    // The base carries an explicit port and a query. The first row expects a Location on the same
    // host to keep port 8080, with its blanks trimmed and "#frag" dropped. In the second row,
    // "next.zip" replaces the last segment "page?q", which gives "/dir/next.zip". A Location
    // naming another host gets an empty port rather than the base's.
    const char* base = "http://host.example:8080/dir/page?q";
    const Row rows[] = {
        {"absolute path, same host and port", " /p?x#frag ", 0, "host.example", "8080", "/p?x"},
        {"relative path", "next.zip", 0, "host.example", "8080", "/dir/next.zip"},
        {"other host", "http://mirror.example/f", 0, "mirror.example", "", "/f"},
        {"host alone", "http://mirror.example", 0, "mirror.example", "", "/"},
        {"other scheme", "ftp://mirror.example/f", httperrUnsupportedScheme, "", "", ""},
        {"no host", "http:///f", httperrBadHeader, "", "", ""},
        {"CR inside the path", "/p\rX-Injected: 1", httperrBadHeader, "", "", ""},
        {"CR inside the host", "//evil\rX: 1/x", httperrBadHeader, "", "", ""},
        {"LF", "/p\nX: 1", httperrBadHeader, "", "", ""},
        {"NUL", std::string("/p\0q", 4), httperrBadHeader, "", "", ""},
        {"tab", "/p\tq", httperrBadHeader, "", "", ""},
        {"DEL", "/p\x7fq", httperrBadHeader, "", "", ""},
    };
    // Every expectation streams the row's name, so a failure says which Location broke.
    for (const Row& row : rows) {
        const THttpRedirect redirect = ResolveRedirect(base, row.location);
        EXPECT_EQ(redirect.Error, row.error) << row.name;
        EXPECT_EQ(redirect.Host, row.host) << row.name;
        EXPECT_EQ(redirect.Port, row.port) << row.name;
        EXPECT_EQ(redirect.Path, row.path) << row.name;
    }
}

} // namespace
