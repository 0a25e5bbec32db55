#include "engine/Url.h"
#include "engine/Constants.h"
#include "engine/Translator.h"

#include <gtest/gtest.h>

namespace {

class UrlTest : public testing::Test {
  protected:
    void SetUp() override {
        Translator = nullptr;
        TranslateConstants();
    }
};

struct SplitCase {
    const char* name;
    std::string url;
    const char* protocol;
    const char* user;
    const char* password;
    const char* host;
    int port;
    const char* path;
    const char* fileName;
    const char* extension;
    const char* rebuilt;
};

const SplitCase splitCases[] = {
    {"www gets http", "www.host.example/pub/file.zip", "http", "", "", "www.host.example", 80,
     "/pub/", "file.zip", "zip", "http://www.host.example:80/pub/file.zip"},
    {"ftp host gets ftp and anonymous login", "ftp.host.example/file.bin", "ftp", "anonymous",
     "user@example.com", "ftp.host.example", 21, "/", "file.bin", "bin",
     "ftp://anonymous:user@example.com@ftp.host.example:21/file.bin"},
    {"further colons belong to the password", "ftp://user:pa:ss@host/f.txt", "ftp", "user", "pa:ss",
     "host", 21, "/", "f.txt", "txt", "ftp://user:pa:ss@host:21/f.txt"},
    {"last @ of the authority ends the user", "http://a@b@host/f", "http", "a@b", "", "host", 80,
     "/", "f", "", "http://a@b@host:80/f"},
    {"@ in the password", "http://u:p@ss@host/f", "http", "u", "p@ss", "host", 80, "/", "f", "",
     "http://u:p@ss@host:80/f"},
    {"@ in the path names no user", "http://host/@scope/x.tgz", "http", "", "", "host", 80,
     "/@scope/", "x.tgz", "tgz", "http://host:80/@scope/x.tgz"},
    {"@ in the query names no user", "http://host/get?mail=a@b.example", "http", "", "", "host", 80,
     "/", "get", "example", "http://host:80/get?mail=a@b.example"},
    {"port without path", "http://host:8080", "http", "", "", "host", 8080, "/", "", "",
     "http://host:8080/"},
    {"scheme lowered, the rest kept", "HTTP://Host/F.ZIP", "http", "", "", "Host", 80, "/", "F.ZIP",
     "ZIP", "http://Host:80/F.ZIP"},
    {"other scheme has port 0", "gopher://host/x", "gopher", "", "", "host", 0, "/", "x", "",
     "gopher://host:0/x"},
    {"https is another scheme", "https://host/x", "https", "", "", "host", 0, "/", "x", "",
     "https://host:0/x"},
    {"query kept in the rebuilt URL", "http://host/dir/file.zip?x=1", "http", "", "", "host", 80,
     "/dir/", "file.zip", "zip", "http://host:80/dir/file.zip?x=1"},
    {"query names the resource", "http://h/get.php?id=7", "http", "", "", "h", 80, "/", "get.php",
     "php", "http://h:80/get.php?id=7"},
    {"extension from the query", "http://h/dl.php?name=setup.exe", "http", "", "", "h", 80, "/",
     "dl.php", "exe", "http://h:80/dl.php?name=setup.exe"},
    {"slash in the query splits the path", "http://h/get.php?f=/a/b.zip", "http", "", "", "h", 80,
     "/get.php?f=/a/", "b.zip", "zip", "http://h:80/get.php?f=/a/b.zip"},
    {"ftp user without password", "ftp://user@host/pub/f.iso", "ftp", "user", "", "host", 21,
     "/pub/", "f.iso", "iso", "ftp://user@host:21/pub/f.iso"},
    {"ftp keeps ? in the file name", "ftp://host/a?b.txt", "ftp", "anonymous", "user@example.com",
     "host", 21, "/", "a?b.txt", "txt", "ftp://anonymous:user@example.com@host:21/a?b.txt"},
    {"two-part extension gives the last", "http://h/archive.tar.gz", "http", "", "", "h", 80, "/",
     "archive.tar.gz", "gz", "http://h:80/archive.tar.gz"},
    {"bad port ends the parse", "http://u:p@host:abc/f.zip", "http", "u", "p", "", 0, "", "", "",
     "http://u:p@:0/"},
    {"bad ftp port still logs in anonymously", "ftp://host:x/f", "ftp", "anonymous",
     "user@example.com", "", 0, "", "", "", "ftp://anonymous:user@example.com@:0/"},
    {"no scheme is unknown", "host.example/file.zip", "Unknown", "", "", "", 0, "", "", "",
     "Unknown://:0/"},
};

TEST_F(UrlTest, SplitsAndRebuilds) {
    for (const auto& c : splitCases) {
        SCOPED_TRACE(c.name);
        TUrl url(c.url);
        EXPECT_EQ(url.FUrl, c.url);
        EXPECT_EQ(url.FProtocol, c.protocol);
        EXPECT_EQ(url.FUser, c.user);
        EXPECT_EQ(url.FPassword, c.password);
        EXPECT_EQ(url.FHost, c.host);
        EXPECT_EQ(url.FPort, c.port);
        EXPECT_EQ(url.FPath, c.path);
        EXPECT_EQ(url.FFileName, c.fileName);
        EXPECT_EQ(url.FExtension, c.extension);
        EXPECT_EQ(url.GetUrl(), c.rebuilt);
    }
}

TEST_F(UrlTest, RebuiltUrlSplitsIntoTheSameParts) {
    for (const auto& c : splitCases) {
        if (c.host[0] == 0) continue;
        SCOPED_TRACE(c.name);
        TUrl url(c.url);
        TUrl again(url.GetUrl());
        EXPECT_EQ(again.FHost, url.FHost);
        EXPECT_EQ(again.FPort, url.FPort);
        EXPECT_EQ(again.FUser, url.FUser);
        EXPECT_EQ(again.FPassword, url.FPassword);
        EXPECT_EQ(again.FPath, url.FPath);
        EXPECT_EQ(again.FFileName, url.FFileName);
        EXPECT_EQ(again.GetUrl(), url.GetUrl());
    }
}

// Every cut of every URL above still parses to consistent parts (run under the sanitizers).
TEST_F(UrlTest, EveryPrefixAndSuffixParses) {
    for (const auto& c : splitCases) {
        for (size_t cut = 0; cut <= c.url.size(); ++cut) {
            for (const std::string& part : {c.url.substr(0, cut), c.url.substr(cut)}) {
                SCOPED_TRACE(part);
                TUrl url(part);
                EXPECT_EQ(url.FUrl, part);
                EXPECT_EQ(url.FHost.find('/'), std::string::npos);
                if (!url.FPath.empty()) {
                    EXPECT_EQ(url.FPath.front(), '/');
                }
                EXPECT_EQ(url.FFileName.find('/'), std::string::npos);
                std::string password;
                const std::string without = UrlWithoutPassword(part, &password);
                EXPECT_EQ(UrlWithPassword(without, password), part);
                if (url.FProtocol != "ftp") {
                    EXPECT_EQ(TUrl(without).FPassword, "");
                }
            }
        }
    }
}

TEST_F(UrlTest, ControlCharactersMakeNoUrl) {
    const std::string hostile[] = {
        "http://host/file.zip\r\nX-Injected: 1",
        "http://host/a\nb.zip",
        std::string("http://host/a\0b.zip", 19),
        "http://ho\tst/f.zip",
        "ftp://host/f.zip\r",
    };
    for (const auto& text : hostile) {
        SCOPED_TRACE(text);
        TUrl url(text);
        EXPECT_EQ(url.FUrl, "");
        EXPECT_EQ(url.FProtocol, "Unknown");
        EXPECT_EQ(url.FHost, "");
        EXPECT_EQ(url.FFileName, "");
        EXPECT_EQ(url.GetUrl().find_first_of(std::string("\r\n\t\0", 4)), std::string::npos);
    }
}

TEST_F(UrlTest, UnknownFollowsTheTranslation) {
    TranslateConstants();
    TextUnknown = "Unbekannt";
    EXPECT_EQ(TUrl("nothing here").FProtocol, "Unbekannt");
}

TEST_F(UrlTest, PathIsCorrectedWhenRebuilt) {
    TUrl url("http://host/f.zip");
    url.FPath = "dir";
    EXPECT_EQ(url.GetUrl(), "http://host:80/dir/f.zip");
    EXPECT_EQ(url.FPath, "/dir/");
}

struct PasswordCase {
    const char* name;
    const char* url;
    const char* withoutPassword;
    const char* password;
};

const PasswordCase passwordCases[] = {
    {"plain login", "http://u:secret@host/f.zip", "http://u@host/f.zip", "secret"},
    {"colons in the password", "ftp://user:pa:ss@host/f.txt", "ftp://user@host/f.txt", "pa:ss"},
    {"@ in the password", "http://u:p@ss@host/f", "http://u@host/f", "p@ss"},
    {"port after the host", "http://u:pw@host:8080/f", "http://u@host:8080/f", "pw"},
    {"user without password", "http://u@host/f", "http://u@host/f", ""},
    {"no user information", "http://host:8080/a:b", "http://host:8080/a:b", ""},
    {"@ and colon only in the path", "http://host/x:y@z", "http://host/x:y@z", ""},
    {"no scheme", "ftp.host.example/f", "ftp.host.example/f", ""},
};

TEST(UrlPasswordTest, TakenOutAndPutBack) {
    for (const auto& c : passwordCases) {
        SCOPED_TRACE(c.name);
        std::string password = "stale";
        const std::string without = UrlWithoutPassword(c.url, &password);
        EXPECT_EQ(without, c.withoutPassword);
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(UrlWithPassword(without, password), c.url);
    }
}

TEST(UrlPasswordTest, UrlWithoutPasswordKeepsTheUser) {
    Translator = nullptr;
    TranslateConstants();
    TUrl url(UrlWithoutPassword("ftp://user:secret@host/pub/f.iso"));
    EXPECT_EQ(url.FUser, "user");
    EXPECT_EQ(url.FPassword, "");
    EXPECT_EQ(url.FHost, "host");
}

TEST(UrlPasswordTest, UrlWithoutLoginDropsTheWholeUserInformation) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://joe:pw@host:81/a@b/f.zip", "http://host:81/a@b/f.zip"},
        {"http://joe@host/f.zip", "http://host/f.zip"},
        {"http://host/f.zip?u=a@b", "http://host/f.zip?u=a@b"},
    };
    for (const auto& [url, without] : cases)
        EXPECT_EQ(UrlWithoutLogin(url), without) << url;
}

struct PartUrlCase {
    const char* name;
    const char* mirror;
    const char* user;
    const char* password;
    const char* host;
    int32_t port;
    const char* fileName;
};

// A login typed for a mirror, whatever characters it holds, goes to the mirror's own host.
const PartUrlCase partUrlCases[] = {
    {"slash in the password", "http://files.example.com/dir/file.zip", "me", "pa/ss",
     "files.example.com", 80, "file.zip"},
    {"question mark in the password", "http://files.example.com/dir/file.zip", "me", "pa?ss",
     "files.example.com", 80, "file.zip"},
    {"at and slash naming another host", "http://files.example.com/dir/file.zip", "me",
     "x@evil.example/", "files.example.com", 80, "file.zip"},
    {"colon in the password", "http://files.example.com:8080/f.bin", "me", "pa:ss",
     "files.example.com", 8080, "f.bin"},
    {"percent in the password", "http://files.example.com/f.bin", "me", "pa%2Fss",
     "files.example.com", 80, "f.bin"},
    {"blank in the password", "http://files.example.com/f.bin", "me", "pa ss", "files.example.com",
     80, "f.bin"},
    {"colon, slash and question mark in the user", "http://files.example.com/f.bin", "a:b/c?d",
     "pw", "files.example.com", 80, "f.bin"},
    {"question mark in an FTP password", "ftp://files.example.com/pub/f.iso", "me", "pa?ss",
     "files.example.com", 21, "f.iso"},
    {"login typed over one inside the URL", "http://old:pw@files.example.com/f.bin", "me", "a@b",
     "files.example.com", 80, "f.bin"},
};

TEST_F(UrlTest, PartUrlCarriesATypedLoginToTheMirrorsHost) {
    for (const auto& c : partUrlCases) {
        SCOPED_TRACE(c.name);
        TUrl mirror(c.mirror);
        mirror.FUser = c.user;
        mirror.FPassword = c.password;
        const TUrl part = PartUrlOf(mirror);
        EXPECT_EQ(part.FHost, c.host);
        EXPECT_EQ(part.FPort, c.port);
        EXPECT_EQ(part.FFileName, c.fileName);
        EXPECT_EQ(part.FUser, c.user);
        EXPECT_EQ(part.FPassword, c.password);
        EXPECT_EQ(UrlWithoutLogin(part.FUrl), part.FUrl) << "no login in the text";
    }
}

TEST_F(UrlTest, PartUrlOfAnFtpMirrorWithoutALoginIsAnonymous) {
    const TUrl part = PartUrlOf(TUrl("ftp://files.example.com/pub/f.iso"));
    EXPECT_EQ(part.FUser, "anonymous");
    EXPECT_EQ(part.FPassword, AnonymousPassword);
}

} // namespace
