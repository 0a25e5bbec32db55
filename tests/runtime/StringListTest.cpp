/*
 * Tests the string list: sorted insertion and case rules, duplicate handling and name=value items.
 * It also tests splitting and joining text at line breaks, file load and save, comma and delimited
 * text with quoting, custom sorting and change notification. ItemsOf and ListOf turn lists into
 * vectors and back, so a whole list compares in one check. WriteBytes and ReadBytes handle files
 * as raw bytes, so line breaks are seen exactly. Table tests run each row under SCOPED_TRACE, so a
 * failure names its case.
 */
#include "runtime/StringList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the items by index into a vector, so whole lists compare with EXPECT_EQ and a failure
// prints every item.
std::vector<std::string> ItemsOf(const TStringList& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list[i]);
    return items;
}

// Builds a list with default settings, adding the items in the given order.
TStringList ListOf(const std::vector<std::string>& items) {
    TStringList list;
    for (const auto& item : items)
        list.Add(item);
    return list;
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + name;
}

// Binary mode writes the exact bytes, so line breaks are not translated on Windows.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// Reads the whole file back byte for byte through its stream buffer.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST(StringListTest, SortedListPlacesEveryAddAndFindsWithoutCase) {
    TStringList list;
    list.SetSorted(true);
    list.Add("pear");
    list.Add("Apple");
    list.Add("fig");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"Apple", "fig", "pear"}));
    // A sorted list compares without case by default, so APPLE finds Apple.
    EXPECT_EQ(list.IndexOf("APPLE"), 0);
    int index = -1;
    EXPECT_FALSE(list.Find("grape", index));
    // Find returns false but sets index to where grape would go: after Apple and fig, before pear,
    // so 2.
    EXPECT_EQ(index, 2);
    // While the list is sorted, placing or replacing an item at a chosen index is refused.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "x"), EStringListError);

    // With case sensitivity on, only the exact spelling is found.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("APPLE"), -1);
    EXPECT_EQ(list.IndexOf("Apple"), 0);
}

// Turning Sorted on reorders the strings, and each object stays paired with its string.
TEST(StringListTest, TurningSortedOnSortsAndObjectsMoveWithTheirItems) {
    int b = 2, a = 1;
    TStringList list;
    list.AddObject("b", &b);
    list.AddObject("a", &a);
    list.SetSorted(true);
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list.Objects(0), &a);
    EXPECT_EQ(list.Objects(1), &b);
}

// One row: whether the list is sorted, the duplicate rule, whether adding b must throw, and the
// items expected afterwards.
struct DuplicatesCase {
    const char* name;
    bool sorted;
    TDuplicates duplicates;
    bool throws;
    std::vector<std::string> expected;
};

TEST(StringListTest, DuplicatesTable) {
    const DuplicatesCase cases[] = {
        {"sorted ignores", true, dupIgnore, false, {"a", "B"}},
        {"sorted accepts after the equal ones", true, dupAccept, false, {"a", "B", "b"}},
        {"sorted refuses", true, dupError, true, {"a", "B"}},
        {"unsorted takes all whatever the setting", false, dupError, false, {"B", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetSorted(c.sorted);
        list.SetDuplicates(c.duplicates);
        // B and a go in first; b then equals B without case, which makes it the duplicate.
        list.Add("B");
        list.Add("a");
        if (c.throws) {
            EXPECT_THROW(list.Add("b"), EStringListError);
        } else {
            const int index = list.Add("b");
            // Sorted rows give a, B, b, so b's match is found at 1. In the unsorted row B and b
            // compare equal without case, so IndexOf finds B at 0.
            EXPECT_EQ(list.IndexOf("b"), c.sorted ? 1 : 0);
            EXPECT_GE(index, 0);
        }
        EXPECT_EQ(ItemsOf(list), c.expected);
    }
}

TEST(StringListTest, AddOfAnIgnoredDuplicateReturnsTheExistingIndex) {
    TStringList list;
    list.SetSorted(true);
    list.Add("m");
    list.Add("z");
    // Z equals z without case; the default rule ignores it, and Add returns z's index, 1.
    EXPECT_EQ(list.Add("Z"), 1);
    EXPECT_EQ(list.Count(), 2);
}

// Insert accepts Count as the index and appends there, but nothing beyond; reading and deleting
// need an existing index.
TEST(StringListTest, IndexesOutOfRangeAreMisuse) {
    TStringList list = ListOf({"one"});
    EXPECT_THROW(list[1], EStringListError);
    EXPECT_THROW(list[-1], EStringListError);
    EXPECT_THROW(list.Delete(1), EStringListError);
    EXPECT_THROW(list.Insert(2, "x"), EStringListError);
    list.Insert(1, "two");
    list.Delete(0);
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"two"}));
}

// Names is the text before the first equals sign, or empty if there is none. Values finds the name
// without case and returns everything after the first equals sign, so k=v=w gives v=w.
TEST(StringListTest, NamesAndValues) {
    TStringList list = ListOf({"language=Deutsch", "Default=Neuer Ordner", "plain", "k=v=w"});
    EXPECT_EQ(list.Names(0), "language");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Values("default"), "Neuer Ordner");
    EXPECT_EQ(list.Values("k"), "v=w");
    EXPECT_EQ(list.Values("plain"), "");
    EXPECT_EQ(list.IndexOfName("K"), 3);
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.ValueFromIndex(3), "v=w");

    // An existing name's item is rewritten with the name as passed, LANGUAGE. An unknown name is
    // appended. An empty value removes the item, leaving 4 of the 5.
    list.SetValues("LANGUAGE", "English");
    EXPECT_EQ(list[0], "LANGUAGE=English");
    list.SetValues("new", "1");
    EXPECT_EQ(list[4], "new=1");
    list.SetValues("default", "");
    EXPECT_EQ(list.IndexOfName("default"), -1);
    EXPECT_EQ(list.Count(), 4);

    list.SetCaseSensitive(true);
    EXPECT_EQ(list.Values("language"), "");
}

// In a sorted list SetValues inserts new names in order, and setting a again replaces a=9 rather
// than adding a second entry.
TEST(StringListTest, ValuesOfASortedListKeepTheOrder) {
    TStringList list;
    list.SetSorted(true);
    list.SetValues("b", "2");
    list.SetValues("a", "9");
    list.SetValues("a", "1");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a=1", "b=2"}));
}

// Input text and the lines SetText must make of it.
struct TextCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// CR LF, LF and a lone CR each end a line. A final break adds no empty line, but an empty line
// before it is kept, and LF followed by CR counts as two breaks.
const TextCase textCases[] = {
    {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
    {"LF", "one\ntwo\n", {"one", "two"}},
    {"CR alone", "one\rtwo\r", {"one", "two"}},
    {"mixed breaks", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"last line without break", "one\r\ntwo", {"one", "two"}},
    {"empty lines kept", "\r\n\nx\r\r\n", {"", "", "x", ""}},
    {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
    {"empty text", "", {}},
    {"blanks kept", " a \t\n", {" a \t"}},
};

TEST(StringListTest, TextSplitsAtEveryKindOfLineBreak) {
    for (const auto& c : textCases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(ItemsOf(list), c.lines);
    }
}

// Text writes the line break after every item, the last one too. It uses CR LF until SetLineBreak
// changes it and gives nothing for an empty list.
TEST(StringListTest, TextJoinsWithTheLineBreak) {
    TStringList list = ListOf({"a", "", "b"});
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    list.SetLineBreak("\n");
    EXPECT_EQ(list.Text(), "a\n\nb\n");
    EXPECT_EQ(TStringList().Text(), "");
}

// One file uses LF with no final break, the other CR LF with one; both must load to the same four
// lines.
TEST(StringListTest, LoadsLfAndCrLfFilesAndSavesCrLfOrLf) {
    for (const std::string& bytes : {std::string("first line\nsecond=2\n\nlast"),
                                     std::string("first line\r\nsecond=2\r\n\r\nlast\r\n")}) {
        SCOPED_TRACE(bytes);
        const std::string path = TempPath("stringlist_load.txt");
        WriteBytes(path, bytes);
        TStringList list;
        list.LoadFromFile(path);
        EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"first line", "second=2", "", "last"}));
        EXPECT_EQ(list.Values("second"), "2");
        std::remove(path.c_str());
    }

    // Bytes above 127 must be saved unchanged, with no conversion.
    TStringList list = ListOf({"x y", "", "\xe4\xf6\xfc"});
    const std::string path = TempPath("stringlist_save.txt");
    list.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), "x y\r\n\r\n\xe4\xf6\xfc\r\n");
    TStringList again;
    // LoadFromFile replaces the list's contents, so stale must be gone afterwards.
    again.Add("stale");
    again.LoadFromFile(path);
    EXPECT_EQ(ItemsOf(again), ItemsOf(list));

    list.SetLineBreak("\n");
    list.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), "x y\n\n\xe4\xf6\xfc\n");
    std::remove(path.c_str());
}

TEST(StringListTest, FilesThatCannotBeOpenedThrow) {
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(TempPath("no_such_file_here.txt")), Exception);
    EXPECT_THROW(list.SaveToFile(TempPath("no_such_folder/x.txt")), Exception);
}

#ifndef _WIN32
TEST(StringListTest, AFullDiskIsNoSuccessfulSave) {
    // Writes to /dev/full fail with ENOSPC, and only when the buffer is flushed.
    TStringList list = ListOf({"a line that never reaches the disk"});
    EXPECT_THROW(list.SaveToFile("/dev/full"), Exception);
}
#endif

// Items and the comma text they must give; each row is checked in both directions.
struct CommaCase {
    const char* name;
    std::vector<std::string> items;
    std::string text;
};

// Items holding a blank, comma, quote or tab are quoted, with inner quotes doubled. An empty item
// stays bare unless it is the only one; then it is written as two quotes, so it reads back as one
// item and not none.
const CommaCase commaCases[] = {
    {"plain items", {"a", "b"}, "a,b"},
    {"blank inside is quoted", {"a b", "c"}, "\"a b\",c"},
    {"comma inside is quoted", {"x,y"}, "\"x,y\""},
    {"quote is doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {"tab is quoted", {"a\tb"}, "\"a\tb\""},
    {"empty item in the middle stays bare", {"a", "", "b"}, "a,,b"},
    {"empty item first", {"", "a"}, ",a"},
    {"empty item last", {"a", ""}, "a,"},
    {"one empty item is two quotes", {""}, "\"\""},
    {"no items", {}, ""},
};

TEST(StringListTest, CommaTextRoundTrips) {
    for (const auto& c : commaCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListOf(c.items).CommaText(), c.text);
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(list), c.items);
    }
}

TEST(StringListTest, CommaTextRoundTripsAnyItems) {
    // Items drawn from the characters that take part in quoting, with a fixed seed.
    const std::string alphabet = std::string("ab ,\"\t\r\n=") + '\0';
    // A linear congruential generator with fixed constants, using the upper bits, so every run
    // tries the same 2000 lists.
    unsigned seed = 12345;
    const auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 2000; ++round) {
        // Each list has zero to four items of zero to five characters.
        std::vector<std::string> items(next(5));
        for (auto& item : items)
            for (unsigned n = next(6); n > 0; --n)
                item += alphabet[next(alphabet.size())];
        TStringList list;
        list.SetCommaText(ListOf(items).CommaText());
        // ASSERT stops at the first failing list and prints its comma text.
        ASSERT_EQ(ItemsOf(list), items) << ListOf(items).CommaText();
    }
}

struct ReadCommaCase {
    const char* name;
    std::string text;
    std::vector<std::string> items;
};

// Reading is looser than writing: unquoted blanks split items, blanks around items are dropped,
// and an unclosed quote runs to the end.
TEST(StringListTest, CommaTextReadingRules) {
    const ReadCommaCase cases[] = {
        {"blank splits an unquoted item", "a b", {"a", "b"}},
        {"blanks around items dropped", "  a ,  b  ", {"a", "b"}},
        {"text after a closing quote is the next item", "\"ab\"cd", {"ab", "cd"}},
        {"missing closing quote takes the rest", "x,\"open, end", {"x", "open, end"}},
        {"delimiter then blanks at the end adds nothing", "a, ", {"a"}},
        {"only blanks", "  ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(list), c.items);
    }
}

// DelimitedText uses the list's own delimiter and quote char. CommaText keeps comma and double
// quote whatever is set, so a;b and it's need no quoting there.
TEST(StringListTest, DelimitedTextUsesItsOwnDelimiterAndQuote) {
    TStringList list = ListOf({"a;b", "it's", "c"});
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    EXPECT_EQ(list.DelimitedText(), "'a;b';'it''s';c");
    EXPECT_EQ(list.CommaText(), "a;b,it's,c");
    TStringList back;
    back.SetDelimiter(';');
    back.SetQuoteChar('\'');
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(ItemsOf(back), ItemsOf(list));
}

TEST(StringListTest, CustomSortIsStableAndSortLeavesASortedListAlone) {
    TStringList list = ListOf({"ccc", "a", "bb", "d", "ee"});
    // Orders by length, and equal lengths keep their first order, so d stays after a and ee after
    // bb.
    list.CustomSort([](const TStringList& l, int x, int y) {
        return static_cast<int>(l[x].size()) - static_cast<int>(l[y].size());
    });
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "d", "bb", "ee", "ccc"}));
    // Sort then uses the default order, comparing without case.
    list.Sort();
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "bb", "ccc", "d", "ee"}));

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.Add("b");
    sorted.Add("a");
    // The comparer reverses index order, yet the sorted list is left as it was.
    sorted.CustomSort([](const TStringList&, int x, int y) { return y - x; });
    EXPECT_EQ(ItemsOf(sorted), (std::vector<std::string>{"a", "b"}));
}

// A list that takes only some names, as a list of clipboard formats does.
class TFilteredList : public TStringList {
  public:
    // Returns -1 and adds nothing for any text that does not start with CF_; rfind from position 0
    // tests only the prefix.
    int Add(std::string_view text) override {
        return text.rfind("CF_", 0) == 0 ? TStringList::Add(text) : -1;
    }
};

// SetCommaText and SetText add through the overridden Add, so the filter applies, and SetText also
// drops the earlier items.
TEST(StringListTest, TextFormsAddThroughAnOverriddenAdd) {
    TFilteredList list;
    list.SetCommaText("CF_TEXT,Bogus,CF_HDROP");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"CF_TEXT", "CF_HDROP"}));
    list.SetText("x\nCF_DIB\n");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"CF_DIB"}));
}

// Each Add fires once, and SetText fires once for all three lines. Between BeginUpdate and
// EndUpdate the two changes fire nothing; EndUpdate then fires once.
TEST(StringListTest, OnChangeFiresOncePerChangeOrOncePerUpdate) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(changes, 2);
    list.SetText("x\ny\nz");
    EXPECT_EQ(changes, 3);
    list.BeginUpdate();
    list.Delete(0);
    list.SetValues("k", "v");
    EXPECT_EQ(changes, 3);
    list.EndUpdate();
    EXPECT_EQ(changes, 4);
}

TEST(StringListTest, ARefusedDuplicateDoesNotLeaveTheListUpdating) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    // The second a is refused under dupError. OnChange still fires once, and the later Add fires
    // again, so the throw did not leave an update open.
    EXPECT_THROW(list.SetCommaText("a,b,a"), EStringListError);
    EXPECT_EQ(changes, 1);
    list.Add("c");
    EXPECT_EQ(changes, 2);
}

} // namespace
