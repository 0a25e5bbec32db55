/*
 * Tests the category list: a category's flags take their defaults from the options, extension text
 * splits into words, and file names match on their last extension. The list loads tab-separated
 * lines of name, extensions, auto save (Yes or No), save folder and show-complete-dialog (Yes or
 * No). The leading tabs on each line give its depth in a tree of caption nodes. Saving writes the
 * tree back in sorted order, and these tests treat each save of a loaded file as a fixed point.
 * Removing a category from the list and deleting its node from the tree are separate steps.
 */
#include "RecordsFixture.h"

#include "engine/Categories.h"
#include "engine/Registry.h"

namespace {

const std::string CatFile = "C:\\Prog\\cat.dat";

class CategoriesTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        Store->MakeFolder("C:\\Prog");
    }
    std::string FileText() { return Store->Read(CatFile).value_or("<none>"); }
};

// The flags follow the settings in opposite senses: with ShowSaveDialog off a new category saves
// automatically, and with ShowCompletedDialog off it shows no complete dialog.
TEST_F(CategoriesTest, NewCategoryTakesItsFlagsFromTheSettings) {
    EXPECT_FALSE(TCategory().AutoSave);
    EXPECT_TRUE(TCategory().ShowCompleteDialog);
    WriteBool("Options", "ShowSaveDialog", false);
    WriteBool("Options", "ShowCompletedDialog", false);
    EXPECT_TRUE(TCategory().AutoSave);
    EXPECT_FALSE(TCategory().ShowCompleteDialog);
}

struct ExtensionCase {
    const char* name;
    const char* text;
    std::vector<std::string> words;
};

// Runs of blanks yield no empty words, but empty text yields one empty word.
const ExtensionCase extensionCases[] = {
    {"two words, two blanks between", "zip  rar", {"zip", "rar"}},
    {"runs of blanks", "a   b    c", {"a", "b", "c"}},
    {"one word", "mp3", {"mp3"}},
    {"empty", "", {""}},
};

TEST_F(CategoriesTest, SetExtensions) {
    for (const auto& c : extensionCases) {
        SCOPED_TRACE(c.name);
        TCategory category;
        category.SetExtensions(c.text);
        EXPECT_EQ(category.Extensions, c.words);
    }
}

struct BelongsCase {
    const char* name;
    const char* file;
    bool belongs;
};

// Matching ignores case, uses only the text after the last dot and drops trailing blanks; a name
// without a dot never matches.
const BelongsCase belongsCases[] = {
    {"extension in capitals", "SETUP.ZIP", true},
    {"last dot counts", "archive.tar.gz", true},
    {"blanks after the extension", "x.rar  ", true},
    {"other extension", "song.mp3", false},
    {"no extension", "README", false},
};

TEST_F(CategoriesTest, BelongsToCategory) {
    TCategory category;
    category.SetExtensions("zip gz rar");
    for (const auto& c : belongsCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(category.BelongsToCategory(c.file), c.belongs);
    }
}

TEST_F(CategoriesTest, NestedFileRoundTrip) {
    // Each leading tab is one level deeper: Old and New sit under Archives, and Very old sits
    // under Old.
    const std::string text = "Archives\tzip rar\tNo\tC:\\Archives\\\tYes\r\n"
                             "\tOld\t\tYes\tC:\\Archives\\Old\\\tNo\r\n"
                             "\t\tVery old\tarj\tNo\tC:\\VO\\\tYes\r\n"
                             "\tNew\t7z\tNo\tC:\\N\\\tYes\r\n"
                             "Music\tmp3 ogg\tYes\tD:\\Music\\\tNo\r\n";
    Store->Write(CatFile, text);
    TCategoryList list(CatFile);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Get(1)->Name, "Old");
    // An empty extensions field loads as one empty word, the same as SetExtensions("").
    EXPECT_EQ(list.Get(1)->Extensions, std::vector<std::string>{""});
    EXPECT_TRUE(list.Get(1)->AutoSave);
    EXPECT_FALSE(list.Get(1)->ShowCompleteDialog);
    ASSERT_EQ(list.Tree().Children.size(), 2u);
    const TCategoryNode& archives = *list.Tree().Children[0];
    ASSERT_EQ(archives.Children.size(), 2u);
    // New comes before Old once sorted, even though the file lists Old first.
    EXPECT_EQ(archives.Children[0]->Caption, "New") << "siblings sorted";
    EXPECT_EQ(archives.Children[1]->Children[0]->Caption, "Very old");
    EXPECT_EQ(archives.Children[1]->Parent, &archives);

    ASSERT_TRUE(list.SaveToFile());
    // A second load and save of the sorted file gives the same text.
    TCategoryList again(CatFile);
    ASSERT_TRUE(again.SaveToFile());
    EXPECT_EQ(FileText(), "Archives\tzip rar\tNo\tC:\\Archives\\\tYes\r\n"
                          "\tNew\t7z\tNo\tC:\\N\\\tYes\r\n"
                          "\tOld\t\tYes\tC:\\Archives\\Old\\\tNo\r\n"
                          "\t\tVery old\tarj\tNo\tC:\\VO\\\tYes\r\n"
                          "Music\tmp3 ogg\tYes\tD:\\Music\\\tNo\r\n");
}

// Depth of the deepest node below node.
size_t Depth(const TCategoryNode& node) {
    size_t depth = 0;
    for (const auto& child : node.Children)
        depth = std::max(depth, 1 + Depth(*child));
    return depth;
}

TEST_F(CategoriesTest, SaveThenLoadIsTheIdentity) {
    struct Row {
        const char* name;
        std::string file;
        std::string saved;
    };
    // Line i is indented by i tabs, so each of the 2000 lines sits one level below the one before
    // it.
    std::string deep;
    for (size_t i = 0; i < 2000; ++i)
        deep += std::string(i, '\t') + "c" + std::to_string(i) + "\t\tNo\t\tYes\r\n";
    // Only the first MaxCategoryDepth levels are expected to survive a load.
    std::string deepSaved;
    for (size_t i = 0; i < MaxCategoryDepth; ++i)
        deepSaved += std::string(i, '\t') + "c" + std::to_string(i) + "\t\tNo\t\tYes\r\n";
    // A nameless line is dropped together with the lines nested below it, while a later line at a
    // shallower depth is kept, as D shows.
    const Row rows[] = {
        {"empty line: a category without a name",
         "A\t\tNo\t\tYes\r\n\r\n\tB\t\tNo\t\tYes\r\nC\t\tNo\t\tYes\r\n",
         "A\t\tNo\t\tYes\r\nC\t\tNo\t\tYes\r\n"},
        {"indented line without a name",
         "A\t\tNo\t\tYes\r\n\t\r\n\t\tB\t\tNo\t\tYes\r\n\tD\t\tNo\t\tYes\r\n",
         "A\t\tNo\t\tYes\r\n\tD\t\tNo\t\tYes\r\n"},
        {"nesting deeper than any real tree", deep, deepSaved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Store->Write(CatFile, row.file);
        TCategoryList first(CatFile);
        // Loading must already cut the tree to the depth limit, before any save.
        EXPECT_LE(Depth(first.Tree()), MaxCategoryDepth);
        ASSERT_TRUE(first.SaveToFile());
        EXPECT_EQ(FileText(), row.saved);
        TCategoryList second(CatFile);
        ASSERT_TRUE(second.SaveToFile());
        // Saving the reloaded list must reproduce the first save exactly.
        EXPECT_EQ(FileText(), row.saved);
    }
}

TEST_F(CategoriesTest, NamelessCategoryIsNotWritten) {
    TCategoryList list(CatFile);
    // Nodes and categories are added separately; a nameless node and category are added next to a
    // named one.
    TCategoryList::AddCategoryNode(list.Tree(), "");
    TCategoryList::AddCategoryNode(list.Tree(), "A");
    auto nameless = std::make_unique<TCategory>();
    auto named = std::make_unique<TCategory>();
    named->SetName("A");
    list.AddCategory(std::move(nameless), false);
    // Only this call passes true, and the file read afterwards holds the named category's line but
    // no line for the nameless one.
    list.AddCategory(std::move(named), true);
    EXPECT_EQ(FileText(), "A\t\tNo\t\tYes\r\n");
}

TEST_F(CategoriesTest, TopLevelAndSubcategoryLinesAsWritten) {
    TCategoryList list(CatFile);
    auto top = std::make_unique<TCategory>();
    top->SetName("Video");
    top->SetExtensions("avi mpg");
    // The folder is written with a trailing backslash added, and empty extensions are written as
    // an empty field.
    top->SetSaveFolder("C:\\Video");
    auto sub = std::make_unique<TCategory>();
    sub->SetName("Clips");
    sub->SetExtensions("");
    sub->SetAutoSave(true);
    sub->SetShowCompleteDialog(false);
    sub->SetSaveFolder("C:\\Video\\Clips\\");
    TCategoryNode* node = TCategoryList::AddCategoryNode(list.Tree(), "Video");
    TCategoryList::AddCategoryNode(*node, "Clips");
    list.AddCategory(std::move(top), false);
    list.AddCategory(std::move(sub), true);
    EXPECT_EQ(FileText(), "Video\tavi mpg\tNo\tC:\\Video\\\tYes\r\n"
                          "\tClips\t\tYes\tC:\\Video\\Clips\\\tNo\r\n");
}

TEST_F(CategoriesTest, OlderLinesAndOddIndentation) {
    // Lines end with LF only; the first line is indented with no line above it, Docs has four
    // fields and Bare has only a name.
    Store->Write(CatFile, "\tOrphan\tx\tNo\tC:\\O\\\tYes\n"
                          "Docs\tpdf\tYes\tC:\\Docs\n"
                          "Bare\n");
    TCategoryList list(CatFile);
    ASSERT_EQ(list.Count(), 3);
    // GetByName ignores case, unlike FindNode below.
    EXPECT_EQ(list.GetByName("docs")->SaveFolder, "C:\\Docs\\") << "backslash added";
    EXPECT_TRUE(list.GetByName("DOCS")->ShowCompleteDialog) << "four fields keep the default";
    EXPECT_EQ(list.GetByName("Bare")->SaveFolder, "");
    // The orphan line still counts in the list but gets no node, and Bare sorts before Docs.
    ASSERT_EQ(list.Tree().Children.size(), 2u) << "the orphan line has no parent";
    EXPECT_EQ(list.Tree().Children[0]->Caption, "Bare");
}

TEST_F(CategoriesTest, LookupsMovesAndSubCategories) {
    Store->Write(CatFile, "B\tzip\tNo\tC:\\B\\\tYes\r\n"
                          "\tB1\tzip\tNo\tC:\\B1\\\tYes\r\n"
                          "A\tmp3\tNo\tC:\\A\\\tYes\r\n");
    TCategoryList list(CatFile);
    // Both B and B1 match zip, and B comes first in list order.
    EXPECT_EQ(list.GetByFileName("x.zip")->Name, "B") << "first in list order";
    EXPECT_EQ(list.GetByFileName("x.exe"), nullptr);
    EXPECT_EQ(list.Get(list.Count()), nullptr);
    // The result lists the category itself first, then B1.
    const auto subs = list.GetSubCategories(list.GetByName("B"));
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[1]->Name, "B1");

    TCategoryNode* b1 = list.FindNode("B1");
    TCategoryNode* a = list.FindNode("A");
    ASSERT_TRUE(b1 && a);
    EXPECT_EQ(list.FindNode("b1"), nullptr) << "captions match exactly";
    // The first argument is the new parent: B1 moves under A.
    TCategoryList::MoveCategoryNodeSorted(*a, *b1);
    EXPECT_EQ(b1->Parent, a);
    // A now sits below B1, so moving A under B1 is refused and A stays at the top.
    TCategoryList::MoveCategoryNodeSorted(*b1, *a);
    EXPECT_EQ(a->Parent, &list.Tree()) << "a node never moves below itself";
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(FileText(), "A\tmp3\tNo\tC:\\A\\\tYes\r\n"
                          "\tB1\tzip\tNo\tC:\\B1\\\tYes\r\n"
                          "B\tzip\tNo\tC:\\B\\\tYes\r\n");

    TCategory* b = list.GetByName("B");
    // Removing the category leaves its node in the tree, so the following save fails, reports and
    // leaves the file as it was until the node is deleted.
    list.RemoveCategory(b);
    EXPECT_EQ(list.GetByName("B"), nullptr);
    EXPECT_EQ(b->Name, "B") << "records may still refer to it";
    EXPECT_FALSE(list.SaveToFile()) << "its node names no category";
    EXPECT_FALSE(Reports.empty());
    EXPECT_EQ(FileText(), "A\tmp3\tNo\tC:\\A\\\tYes\r\n"
                          "\tB1\tzip\tNo\tC:\\B1\\\tYes\r\n"
                          "B\tzip\tNo\tC:\\B\\\tYes\r\n")
        << "a failed save leaves the file";
    TCategoryList::DeleteCategoryNode(*list.FindNode("B"));
    EXPECT_TRUE(list.SaveToFile());
}

// An older version let an edit take another category's name; such a file keeps both.
TEST_F(CategoriesTest, TwoEqualNamesFromAnOlderFileEachKeepTheirOwnLine) {
    // Two top-level categories whose names differ only in case, each with its own sub-category.
    const std::string music = "Music\tmp3 wav\tYes\tC:\\Music\\\tYes\r\n";
    const std::string docs = "\tDocs\tpdf\tNo\tC:\\Docs\\\tYes\r\n";
    const std::string video = "music\tavi mp4 mkv\tNo\tC:\\Video\\\tNo\r\n";
    const std::string movies = "\tMovies\tmov\tNo\tC:\\Movies\\\tYes\r\n";
    Store->Write(CatFile, music + docs + video + movies);
    TCategoryList list(CatFile);
    ASSERT_EQ(list.Count(), 4);
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(FileText(), music + docs + video + movies) << "loads and saves both";

    // The second one's node finds its own category, with its own sub-category.
    TCategory* second = list.Get(2);
    // Looking up the node by category pointer reaches the second top-level node, which a lookup by
    // name could not tell apart from the first.
    TCategoryNode* node = list.FindNode(second);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, list.Tree().Children[1].get());
    EXPECT_EQ(list.CategoryOf(*node), second);
    EXPECT_EQ(list.GetSubCategories(second), (std::vector<TCategory*>{second, list.Get(3)}));

    // Deleted as the main window does: its node, then its categories.
    const std::vector<TCategory*> gone = list.GetSubCategories(second);
    // The file matches without a call to SaveToFile, and only the first category and its
    // sub-category are left in it.
    TCategoryList::DeleteCategoryNode(*node);
    for (TCategory* category : gone)
        list.RemoveCategory(category);
    EXPECT_EQ(FileText(), music + docs);
    EXPECT_EQ(list.Get(0)->Extensions, (std::vector<std::string>{"mp3", "wav"}));
}

TEST_F(CategoriesTest, MissingFileGivesNoCategories) {
    // A missing file gives an empty list and an empty tree.
    TCategoryList list("C:\\Prog\\none.dat");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Tree().Children.empty());
}

} // namespace
