/*
 * Checks how GetMirrors turns mirror-list lines into the mirrors offered for a URL. The lines are
 * read as two text fields, a group and a URL prefix after the third comma. Offers runs GetMirrors,
 * flattens each mirror to its URL and two fields, expects it unpinged and error-free, and frees
 * it. Later tests read the list file from the program's folder through an in-memory file store,
 * and check TMirrorList's ping-ordered insert, exact-URL lookup and removal.
 */
#include "engine/Constants.h"
#include "engine/FileStore.h"
#include "engine/GetMirrorList.h"
#include "engine/Translator.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Offered {
    std::string url;
    std::string field1;
    std::string field2;
    bool operator==(const Offered&) const = default;
};

// Lets gtest print an Offered in failure messages as its URL followed by the two fields.
void PrintTo(const Offered& o, std::ostream* os) {
    *os << o.url << " [" << o.field1 << "," << o.field2 << "]";
}

std::vector<Offered> Offers(const std::string& url, const std::vector<std::string>& lines) {
    auto list = GetMirrors(url, lines);
    std::vector<Offered> offers;
    // Offers keep the list's order, so each expected vector also fixes the order of the table
    // lines.
    for (TFileMirror* m : list->FItems) {
        offers.push_back({m->FUrl.FUrl, m->FListField1, m->FListField2});
        EXPECT_EQ(m->FPing, NoPing);
        EXPECT_EQ(m->FError, fmeNone);
    }
    // Frees the mirrors themselves; the returned offers hold copies of their strings.
    list->DeleteAndFreeAllMirrors();
    return offers;
}

class MirrorListTest : public testing::Test {
  protected:
    void SetUp() override {
        Translator = nullptr;
        TranslateConstants();
    }
};

TEST_F(MirrorListTest, MatchingTable) {
    const std::vector<std::string> lines = {
        "// comment, with commas",
        "a,b,1,http://one.example/pub/",
        "",
        "   ",
        "c,d,1,ftp://two.example/mirror/",
        "e,f,2,http://three.example/",
        "g,h,2,http://four.example/x,y/",
    };
    struct Case {
        const char* name;
        const char* url;
        std::vector<Offered> offers;
    };
    const Case cases[] = {
        {"group of the matching server",
         "http://one.example/pub/x/file.zip",
         {{"http://one.example/pub/x/file.zip", "a", "b"},
          {"ftp://two.example/mirror/x/file.zip", "c", "d"}}},
        {"match on the second server",
         "ftp://two.example/mirror/f.iso",
         {{"http://one.example/pub/f.iso", "a", "b"},
          {"ftp://two.example/mirror/f.iso", "c", "d"}}},
        {"prefix with a comma",
         "http://four.example/x,y/z.bin",
         {{"http://three.example/z.bin", "e", "f"}, {"http://four.example/x,y/z.bin", "g", "h"}}},
        {"no server matches", "http://five.example/pub/file.zip", {}},
        {"prefix inside the URL is no match",
         "http://proxy.example/get?u=http://one.example/pub/file.zip",
         {}},
        {"prefix compared with case", "HTTP://ONE.EXAMPLE/pub/file.zip", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Offers(c.url, lines), c.offers);
    }
}

TEST_F(MirrorListTest, LaterMatchReplacesEarlier) {
    const std::vector<std::string> lines = {
        "a,b,1,http://h.example/",
        "c,d,1,http://m1.example/",
        "e,f,2,http://h.example/pub/",
        "g,h,2,http://m2.example/files/",
    };
    EXPECT_EQ(Offers("http://h.example/pub/f.zip", lines),
              (std::vector<Offered>{{"http://h.example/pub/f.zip", "e", "f"},
                                    {"http://m2.example/files/f.zip", "g", "h"}}));
}

TEST_F(MirrorListTest, OddLines) {
    // Blanks before "//" make it a server line; a line without commas is all prefix, in
    // the group of the empty text.
    const std::vector<std::string> lines = {"  // not a comment", "http://bare.example/",
                                            "x,y,1,http://other.example/"};
    EXPECT_EQ(
        Offers("http://bare.example/f", lines),
        (std::vector<Offered>{{"  // not a commentf", "", ""}, {"http://bare.example/f", "", ""}}));
    EXPECT_EQ(Offers("  // not a comment/f", lines),
              (std::vector<Offered>{{"  // not a comment/f", "", ""},
                                    {"http://bare.example//f", "", ""}}));
}

// While mirrors.lst is absent from C:\Brio the list is empty. Once the file is written with CRLF
// line ends, both group-1 mirrors are read, and the ftp mirror's user comes out as anonymous.
TEST_F(MirrorListTest, ReadsTheProgramFoldersFile) {
    auto previous = SetFileStore(std::make_unique<TMemoryFileStore>());
    SetProgramFolders("C:\\Brio\\bd.exe");
    EXPECT_EQ(GetMirrors("http://one.example/pub/f.zip")->Count(), 0);
    Files().MakeFolder("C:\\Brio");
    Files().Write("C:\\Brio\\mirrors.lst",
                  "a,b,1,http://one.example/pub/\r\nc,d,1,ftp://two.example/m/\r\n");
    auto list = GetMirrors("http://one.example/pub/f.zip");
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Get(1)->FUrl.FUrl, "ftp://two.example/m/f.zip");
    EXPECT_EQ(list->Get(1)->FUrl.FUser, "anonymous");
    list->DeleteAndFreeAllMirrors();
    SetFileStore(std::move(previous));
}

std::vector<int32_t> Pings(const TMirrorList& list) {
    std::vector<int32_t> pings;
    for (const TFileMirror* m : list.FItems)
        pings.push_back(m->FPing);
    return pings;
}

// Inserting 300 into {20,100} appends it, inserting 5 into {20,300} puts it first, and an empty
// list just takes it.
TEST_F(MirrorListTest, InsertSortedByPing) {
    struct Case {
        const char* name;
        std::vector<int32_t> pings;
        int32_t inserted;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"slowest is appended", {20, 100}, 300, {20, 100, 300}},
        {"before an equal ping", {20, 300}, 300, {20, 300, 300}},
        {"fastest goes first", {20, 300}, 5, {5, 20, 300}},
        {"into an empty list", {}, 9999, {9999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMirrorList list;
        for (int32_t ping : c.pings) {
            auto* m = new TFileMirror("http://h.example/f");
            m->FPing = ping;
            list.Add(m);
        }
        auto* m = new TFileMirror("http://new.example/f");
        m->FPing = c.inserted;
        list.InsertSorted(m);
        EXPECT_EQ(Pings(list), c.after);
        EXPECT_EQ(list.Get(list.IndexOf(m))->FUrl.FHost, "new.example");
        list.DeleteAndFreeAllMirrors();
        EXPECT_EQ(list.Count(), 0);
    }
}

// GetMirror compares URLs as written, so the same address with an explicit :80 is not found.
// Remove succeeds once and then reports false; the test deletes the removed mirror itself, since
// DeleteAndFreeAllMirrors no longer sees it.
TEST_F(MirrorListTest, FindsMirrorByItsUrlAsGiven) {
    TMirrorList list;
    list.Add(new TFileMirror("http://a.example/f.zip"));
    list.Add(new TFileMirror("http://b.example/f.zip"));
    EXPECT_EQ(list.GetMirror("http://b.example/f.zip"), list.Get(1));
    EXPECT_EQ(list.GetMirror("http://b.example:80/f.zip"), nullptr);
    TFileMirror* first = list.Get(0);
    EXPECT_TRUE(list.Remove(first));
    EXPECT_FALSE(list.Remove(first));
    delete first;
    list.DeleteAndFreeAllMirrors();
}

} // namespace
