// What a dropped URL yields: Internet shortcut texts, titles, and the URLs taken.
#include "shell/components/DroppedUrl.h"

#include <gtest/gtest.h>

namespace {

// The URL is searched only inside an [InternetShortcut] section, with header and key matched in
// any letter case. The section ends at the next header. Lines may end in CR LF, LF or CR, and the
// first URL line wins. Without a matching line the result is an empty string.
TEST(DroppedUrl, TheUrlLineOfTheShortcutSectionIsTaken) {
    const struct {
        const char* what;
        const char* text;
        const char* url;
    } rows[] = {
        {"CR LF lines", "[InternetShortcut]\r\nURL=http://a.test/f.zip\r\n", "http://a.test/f.zip"},
        {"LF lines", "[InternetShortcut]\nURL=ftp://a.test/f.zip\n", "ftp://a.test/f.zip"},
        {"CR lines", "[InternetShortcut]\rURL=http://a.test/g.zip", "http://a.test/g.zip"},
        {"any letter case", "[internetshortcut]\r\nurl=http://a.test/f.zip", "http://a.test/f.zip"},
        {"first of two", "[InternetShortcut]\nURL=http://a/1.zip\nURL=http://a/2.zip",
         "http://a/1.zip"},
        {"after other keys", "[InternetShortcut]\nIconIndex=0\nURL=http://a/1.zip",
         "http://a/1.zip"},
        {"in another section it is none", "[Other]\nURL=http://a/1.zip\n", ""},
        {"the section ends at the next one",
         "[InternetShortcut]\nIconIndex=0\n[Other]\nURL=http://a/1.zip", ""},
        {"a later shortcut section counts",
         "[DEFAULT]\nBASEURL=http://x/\n[InternetShortcut]\nURL=http://a/1.zip", "http://a/1.zip"},
        {"no URL line", "[InternetShortcut]\nIconIndex=0\n", ""},
        {"empty", "", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(InternetShortcutUrl(row.text), row.url) << row.what;
}

// The title drops everything up to the last backslash and then the ".url" ending. A name no longer
// than that ending, such as "ab", gives an empty title.
TEST(DroppedUrl, ATitleIsTheNameWithoutFolderAndExtension) {
    EXPECT_EQ(TitleFromDroppedName("C:\\Users\\me\\Desktop\\Tools page.url"), "Tools page");
    EXPECT_EQ(TitleFromDroppedName("Release notes.url"), "Release notes");
    EXPECT_EQ(TitleFromDroppedName(".url"), "");
    EXPECT_EQ(TitleFromDroppedName("ab"), "");
}

// Only http and ftp are taken, in any letter case, and the URL must name a file. An empty path or
// one ending in "/" is refused. So are https, file:, scheme-less text, words, and two URLs joined
// by a line break.
TEST(DroppedUrl, OnlyHttpAndFtpUrlsOfFilesAreTaken) {
    const struct {
        const char* url;
        bool taken;
    } rows[] = {
        {"http://example.test/files/setup.exe", true},
        {"HTTP://example.test/setup.exe", true},
        {"ftp://ftp.example.test/pub/linux.iso", true},
        {"http://user:pw@example.test:8080/a/b.zip?x=1", true},
        {"ftp://ftp.example.test/", false},
        {"ftp://ftp.example.test/pub/", false},
        {"http://example.test/", false},
        {"http://example.test", false},
        {"file:///C:/Windows/notepad.exe", false},
        {"file://server/share/setup.exe", false},
        {"https://example.test/setup.exe", false},
        {"javascript:alert(1)", false},
        {"www.example.test/setup.exe", false},
        {"just some dragged words", false},
        {"http://example.test/a.zip\r\nhttp://other.test/b.zip", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsDownloadableUrl(row.url), row.taken) << row.url;
}

} // namespace
