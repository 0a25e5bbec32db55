// The categories in the main window's views tree: deleting one with its sub-categories,
// renaming the one shown, the records of a renamed or deleted category, and the tree's
// context menu by mouse and keyboard; the keyboard staying with the tree or the list after
// their menus.
#include "engine/Categories.h"
#include "gui/Menus.h"
#include "runtime/Files.h"
#include "runtime/Timer.h"
#include "shell/DownloadDialogs.h"
#include "shell/Properties.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/Input.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/TreeNodeRect.h"

namespace {

class MainCategoriesTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CategoryList = &Categories;
    }
    void TearDown() override {
        CategoryList = nullptr;
        MainWindowTest::TearDown();
    }
    // A category saving into an existing folder, its node under the parent's.
    TCategory* AddCategory(const std::string& Name, const std::string& Extensions,
                           TCategoryNode& Parent) {
        auto category = std::make_unique<TCategory>();
        category->SetName(Name);
        category->SetExtensions(Extensions);
        category->SetSaveFolder(GetTempDirectory());
        TCategoryList::AddCategoryNode(Parent, Name);
        return Categories.AddCategory(std::move(category), false);
    }
    // Music, with Rock below it, in the tree and shown in the list.
    void ShowMusicAndRock() {
        AddCategory("Music", "mp3", Categories.Tree());
        AddCategory("Rock", "ogg", *Categories.FindNode("Music"));
        Form->PopulateTreeView();
        StartDownloads();
    }
    // The first node of the views tree with the caption, or null.
    TTreeNode* NodeNamed(const std::string& Caption) const {
        TTreeNodes& items = Form->TreeView_Categories->Items();
        for (int i = 0; i < items.Count(); ++i)
            if (items.Item(i)->Text() == Caption) return items.Item(i);
        return nullptr;
    }
    void Command(TMenuItem* Item) {
        SendMessageA(Form->Handle(), WM_COMMAND, MAKEWPARAM(Item->Command(), 0), 0);
    }
    // Edit Category on the node: the category window opens with its name focused; a new
    // name and Enter, as typed.
    void Rename(const std::string& Node, const std::string& NewName) {
        Form->TreeView_Categories->SetSelected(NodeNamed(Node));
        TTimer renamer;
        renamer.SetInterval(100);
        renamer.OnTimer = [&](TTimer*) {
            const HWND name = GetFocus();
            if (!name || GetAncestor(name, GA_ROOT) == Form->Handle()) return;
            renamer.SetEnabled(false);
            SetWindowTextA(name, NewName.c_str());
            PostMessageA(name, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageA(name, WM_KEYUP, VK_RETURN, 0xC0000001);
        };
        renamer.SetEnabled(true);
        Command(Form->EditCategory1);
    }
    // Delete Category on the node, answered Yes.
    void Delete(const std::string& Node) {
        Form->TreeView_Categories->SetSelected(NodeNamed(Node));
        Answers.Answers.push_back(IDYES);
        Command(Form->DeleteCategory1);
    }

    static constexpr const char* CatDat = "C:\\Partial\\cat.dat";
    TCategoryList Categories{CatDat};
};

TEST_F(MainCategoriesTest, DeletingACategoryTakesItsSubCategoriesWithIt) {
    ShowMusicAndRock();
    Form->TreeView_Categories->SetSelected(NodeNamed("Music"));
    Answers.Answers.push_back(IDYES);
    Command(Form->DeleteCategory1);
    EXPECT_EQ(Categories.GetByName("Music"), nullptr);
    EXPECT_EQ(Categories.GetByName("Rock"), nullptr) << "no category without a node";
    EXPECT_EQ(Categories.GetByFileName("song.ogg"), nullptr) << "new downloads stay out of it";
    EXPECT_EQ(NodeNamed("Rock"), nullptr);
    EXPECT_EQ(Store->Read("C:\\Partial\\cat.dat").value_or("?"), "");
    // Its name may be made again.
    EXPECT_NE(AddCategory("Rock", "ogg", Categories.Tree()), nullptr);
    EXPECT_EQ(Categories.GetByFileName("song.ogg")->Name, "Rock");
}

TEST_F(MainCategoriesTest, RenamingTheCategoryShownKeepsItShown) {
    ShowMusicAndRock();
    Rename("Rock", "Punk");
    ASSERT_NE(Categories.GetByName("Punk"), nullptr);
    TTreeNode* selected = Form->TreeView_Categories->Selected();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Text(), "Punk") << "not \"All\"";
    EXPECT_EQ(Form->DownloadList->View().Kind, TViewKind::Category);
    EXPECT_EQ(Form->DownloadList->View().Name, "Punk");
}

// A category and the records filed under it after the user renamed or deleted it: a.zip is
// filed under Music, b.bin under its sub-category Rock, c.bin under none.
struct TRefileCase {
    const char* Name;
    const char* Category;
    const char* NewName; // null: deleted
    const char* A;       // the category of a.zip afterwards ("" none)
    const char* B;       // of b.bin
};

class RefileTest : public MainCategoriesTest, public ::testing::WithParamInterface<TRefileCase> {
  protected:
    // Each record under its category, in memory, in its record file, in its properties and
    // in the views: the view of its category lists it, the "Categories" view lists none
    // without one.
    void ExpectFiled(const char* When) {
        SCOPED_TRACE(When);
        const TRefileCase& row = GetParam();
        TForm_Properties properties(nullptr);
        for (const auto& [file, category] :
             {std::pair{"a.zip", row.A}, std::pair{"b.bin", row.B}, std::pair{"c.bin", ""}}) {
            TLocalDownloadinfo* info = RecordOf(file);
            ASSERT_NE(info, nullptr) << file;
            EXPECT_EQ(info->Category ? info->Category->Name : "", category) << file;
            EXPECT_EQ(ReadDatFields(Store->Read(info->DatFileName()).value_or("")).Category,
                      category)
                << file << " stored";
            properties.UpdateInfo(*info);
            EXPECT_EQ(properties.Edit_Category->Text(), category) << file << " in its properties";
            const std::string view = *category ? category : ViewCategories;
            TTreeNode* node = NodeNamed(view);
            ASSERT_NE(node, nullptr) << view;
            Form->TreeView_Categories->SetSelected(node);
            EXPECT_EQ(RowOf(file) != nullptr, *category != 0) << file << " in the view " << view;
        }
    }

    std::unique_ptr<TCategoryList> Restarted;
};

TEST_P(RefileTest, TheRecordsOfARenamedOrDeletedCategoryFollowItAndStaySoAfterARestart) {
    const TRefileCase& row = GetParam();
    ShowMusicAndRock();
    ASSERT_TRUE(Categories.SaveToFile());
    for (const auto& [file, category] : {std::pair{"a.zip", "Music"}, std::pair{"b.bin", "Rock"}}) {
        RecordOf(file)->Category = Categories.GetByName(category);
        RecordOf(file)->SaveToDatFile();
    }
    if (row.NewName)
        Rename(row.Category, row.NewName);
    else
        Delete(row.Category);
    ExpectFiled("at once");
    if (row.NewName) {
        Form->TreeView_Categories->SetSelected(NodeNamed(row.NewName));
        HoldForScreenshot();
    }

    // The program started again over what it stored.
    Restarted = std::make_unique<TCategoryList>(CatDat);
    CategoryList = Restarted.get();
    Form->PopulateTreeView();
    ShowNewSystem();
    ExpectFiled("after a restart");
}

INSTANTIATE_TEST_SUITE_P(
    RenamedAndDeleted, RefileTest,
    ::testing::Values(TRefileCase{"RenamedParent", "Music", "Tunes", "Tunes", "Rock"},
                      TRefileCase{"RenamedInOtherLetters", "Music", "MUSIC", "MUSIC", "Rock"},
                      TRefileCase{"RenamedSubCategory", "Rock", "Punk", "Music", "Punk"},
                      TRefileCase{"DeletedParent", "Music", nullptr, "", ""},
                      TRefileCase{"DeletedSubCategory", "Rock", nullptr, "Music", ""}),
    [](const ::testing::TestParamInfo<TRefileCase>& info) { return info.param.Name; });

TEST_F(MainCategoriesTest, TheTreesMenuOpensOnANodeByRightClickAndByShiftF10) {
    ShowMusicAndRock();
    TTreeView& tree = *Form->TreeView_Categories;
    TTreeNode* rock = NodeNamed("Rock");
    TTreeNode* music = NodeNamed("Music");
    ASSERT_TRUE(rock && music);
    bool shown = false, deletable = false;
    TTreeNode* selectedAtMenu = nullptr;
    // Looks at the menu from inside its loop, then closes it.
    TTimer watcher;
    watcher.SetInterval(100);
    watcher.OnTimer = [&](TTimer*) {
        if (!OwnMenuWindow()) return;
        watcher.SetEnabled(false);
        shown = true;
        selectedAtMenu = tree.Selected();
        deletable = Form->DeleteCategory2->Enabled();
        HoldForScreenshot();
        EndMenu();
    };
    const RECT item = TreeNodeTextRect(*rock);
    SetForegroundWindow(Form->Handle());
    MoveMouse(tree.ClientToScreen({item.left + 4, (item.top + item.bottom) / 2}));
    watcher.SetEnabled(true);
    SendMouse(MOUSEEVENTF_RIGHTDOWN);
    SendMouse(MOUSEEVENTF_RIGHTUP);
    PumpUntil([&] { return shown; }, 3000);
    EXPECT_TRUE(shown) << "a right click on a node";
    EXPECT_EQ(selectedAtMenu, rock) << "the menu acts on the node clicked";
    EXPECT_TRUE(deletable);

    shown = false;
    tree.SetSelected(music);
    tree.SetFocus();
    PumpFor(50);
    watcher.SetEnabled(true);
    Chord({VK_SHIFT, VK_F10});
    PumpUntil([&] { return shown; }, 3000);
    EXPECT_TRUE(shown) << "Shift+F10";
    EXPECT_EQ(selectedAtMenu, music);
}

enum class TMenuWay { ShiftF10ThenEsc, ShiftF10ThenEnterOnNoItem, RightButtonThenEsc };

struct TMenuFocusCase {
    const char* Name;
    bool List; // the download list, else the views tree
    TMenuWay Way;
};

class MenuFocusTest : public MainCategoriesTest,
                      public ::testing::WithParamInterface<TMenuFocusCase> {};

// A menu opened on the list or the tree and closed without a choice leaves the keyboard with
// that control: Down moves on, and Shift+F10 opens the menu again.
TEST_P(MenuFocusTest, TheControlKeepsTheKeyboardAfterItsMenuClosesUnused) {
    const TMenuFocusCase& row = GetParam();
    ShowMusicAndRock();
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    TTreeView& tree = *Form->TreeView_Categories;
    TWinControl& control = row.List ? static_cast<TWinControl&>(list) : tree;
    TTreeNode* music = NodeNamed("Music");
    ASSERT_TRUE(music);
    const PVirtualNode first = list.GetFirst();
    ASSERT_TRUE(first);
    // Where the focus stands and where Down takes it.
    auto at = [&]() -> const void* {
        return row.List ? static_cast<const void*>(list.FocusedNode())
                        : static_cast<const void*>(tree.Selected());
    };
    const void* next = nullptr;
    if (row.List) {
        list.SetFocusedNode(first);
        list.SetSelected(first, true);
        next = list.GetNext(first);
    } else {
        tree.SetSelected(music);
        next = tree.Selected()->GetNext();
    }
    ASSERT_TRUE(next);
    SetForegroundWindow(Form->Handle());
    control.SetFocus();
    PumpFor(50);

    int menus = 0;
    bool closeKeySent = false;
    TTimer watcher;
    watcher.SetInterval(100);
    watcher.OnTimer = [&](TTimer*) {
        if (!OwnMenuWindow()) return;
        if (menus == 0 && !closeKeySent) {
            closeKeySent = true;
            SendKey(row.Way == TMenuWay::ShiftF10ThenEnterOnNoItem ? VK_RETURN : VK_ESCAPE);
            return;
        }
        if (menus == 0) return;
        watcher.SetEnabled(false);
        EndMenu();
    };
    // Ends a menu that a key did not close, so the test goes on.
    TTimer guard;
    guard.SetInterval(3000);
    guard.OnTimer = [&](TTimer* Sender) {
        Sender->SetEnabled(false);
        EndMenu();
    };
    watcher.SetEnabled(true);
    guard.SetEnabled(true);
    if (row.Way == TMenuWay::RightButtonThenEsc) {
        POINT p;
        if (row.List) {
            const TVTRect cell = list.GetDisplayRect(first, 1, false);
            p = {cell.Left + 10, (cell.Top + cell.Bottom) / 2};
        } else {
            const RECT item = TreeNodeTextRect(*music);
            p = {item.left + 4, (item.top + item.bottom) / 2};
        }
        MoveMouse(control.ClientToScreen(p));
        SendMouse(MOUSEEVENTF_RIGHTDOWN);
        SendMouse(MOUSEEVENTF_RIGHTUP);
    } else {
        Chord({VK_SHIFT, VK_F10});
    }
    ASSERT_TRUE(PumpUntil([&] { return closeKeySent && !OwnMenuWindow(); }, 5000));
    guard.SetEnabled(false);
    PumpFor(100);
    EXPECT_EQ(GetFocus(), control.Handle());

    Key(VK_DOWN);
    EXPECT_TRUE(PumpUntil([&] { return at() == next; }, 2000)) << "Down moves on";

    menus = 1;
    watcher.SetEnabled(true);
    guard.SetEnabled(true);
    Chord({VK_SHIFT, VK_F10});
    EXPECT_TRUE(PumpUntil([&] { return !watcher.Enabled(); }, 3000)) << "Shift+F10 again";
    guard.SetEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(
    ListAndTree, MenuFocusTest,
    ::testing::Values(
        TMenuFocusCase{"ListShiftF10Esc", true, TMenuWay::ShiftF10ThenEsc},
        TMenuFocusCase{"ListShiftF10EnterOnNoItem", true, TMenuWay::ShiftF10ThenEnterOnNoItem},
        TMenuFocusCase{"ListRightButtonEsc", true, TMenuWay::RightButtonThenEsc},
        TMenuFocusCase{"TreeShiftF10Esc", false, TMenuWay::ShiftF10ThenEsc},
        TMenuFocusCase{"TreeShiftF10EnterOnNoItem", false, TMenuWay::ShiftF10ThenEnterOnNoItem},
        TMenuFocusCase{"TreeRightButtonEsc", false, TMenuWay::RightButtonThenEsc}),
    [](const ::testing::TestParamInfo<TMenuFocusCase>& info) { return info.param.Name; });

} // namespace
