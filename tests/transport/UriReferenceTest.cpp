// Redirect targets: RFC 3986 section 5.4, and the forms servers send in Location.
#include "transport/UriReference.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a reference with the absolute URI it must resolve to against the test's base, and
// a failing row prints its reference.
struct Row {
    const char* reference;
    const char* target;
};

TEST(UriReferenceTest, Rfc3986NormalExamples) {
    // Each reference resolves against this base, so which of its path, the last segment "d;p" and
    // the query "q" survive depends on the reference's form: "?y" keeps the path "/b/c/d;p" and
    // replaces only the query.
    const char* base = "http://a/b/c/d;p?q";
    const Row rows[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResolveUriReference(base, row.reference), row.target) << row.reference;
}

TEST(UriReferenceTest, Rfc3986AbnormalExamples) {
    const char* base = "http://a/b/c/d;p?q";
    const Row rows[] = {
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResolveUriReference(base, row.reference), row.target) << row.reference;
}

TEST(UriReferenceTest, LocationsKeepPortAndSchemeOfTheirOwn) {
    // A base with a port: path-only references keep host and port 8080, while the network-path
    // "//host:81/y" takes only the scheme "http" from the base.
    const char* base = "http://127.0.0.1:8080/dir/file.bin";
    const Row rows[] = {
        {"/other.bin", "http://127.0.0.1:8080/other.bin"},
        {"other.bin", "http://127.0.0.1:8080/dir/other.bin"},
        {"http://127.0.0.2:9000/x", "http://127.0.0.2:9000/x"},
        {"https://example.test/x", "https://example.test/x"},
        {"//host:81/y", "http://host:81/y"},
        {"../up//double", "http://127.0.0.1:8080/up//double"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResolveUriReference(base, row.reference), row.target) << row.reference;
    EXPECT_EQ(SplitUriReference("https://h/x").Scheme, "https");
    // SplitUriReference must stop looking for a scheme at the first slash, or "/a:b" would be read
    // as scheme "/a".
    EXPECT_FALSE(SplitUriReference("/a:b").HasScheme) << "a colon after a slash is no scheme";
}

} // namespace
