/*
 * Tests that the tree view's nodes carry its content across window changes. TTreeScene builds a
 * shown tree covering data, images, expansion and selection. ExpectTreeKept compares the window
 * item by item against the nodes after each way the window can be made again. Further tests cover
 * nodes made before any window exists, colour and font reaching an existing window, no change
 * event while the tree is freed, and context menus opened by right click and by keyboard, closed
 * by a timer.
 */
#include "gui/TreeView.h"
#include "gui/Form.h"
#include "gui/Menus.h"
#include "gui/Panel.h"
#include "runtime/Timer.h"
#include "tests/support/Pump.h"
#include "tests/support/TreeNodeRect.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A shown form with a tree of every kind of node state:
//   All (data, images 0/0)
//   Categories (expanded)
//     Music (data, images 2/3, expanded)
//       Rock (selected)
//     Video (collapsed)
//       Clips
struct TTreeScene {
    TForm form{nullptr};
    TPanel* panel = new TPanel(&form);
    TTreeView* tree = new TTreeView(&form);
    // The addresses of these fields become node data, so the tests can check the data pointers
    // survive by identity.
    int allData = 1, musicData = 2;
    TTreeNode *all, *categories, *music, *rock, *video, *clips;
    // Counts OnChange calls; the handler is hooked last, so the setup's own selection is not
    // counted.
    int changes = 0;

    TTreeScene() {
        form.SetBounds(60, 60, 400, 300);
        panel->SetBounds(200, 0, 180, 250);
        panel->SetParent(&form);
        tree->SetBounds(0, 0, 180, 250);
        tree->SetParent(&form);
        form.Show();
        TTreeNodes& items = tree->Items();
        all = items.AddChildObject(nullptr, "All", &allData);
        all->SetImageIndex(0);
        all->SetSelectedIndex(0);
        categories = items.AddChild(nullptr, "Categories");
        music = items.AddChildObject(categories, "Music", &musicData);
        music->SetImageIndex(2);
        music->SetSelectedIndex(3);
        rock = items.AddChild(music, "Rock");
        video = items.AddChild(categories, "Video");
        clips = items.AddChild(video, "Clips");
        categories->SetExpanded(true);
        music->SetExpanded(true);
        tree->SetSelected(rock);
        tree->OnChange = [this](TComponent*, TTreeNode*) { ++changes; };
    }
};

struct TItem {
    std::string text;
    LPARAM node;
    int image, selectedImage;
};

// Reads an item's text (at most 63 characters plus the terminator), lParam and both image indexes
// in one TVM_GETITEMA call.
TItem ReadItem(HWND window, HTREEITEM item) {
    char text[64] = {};
    TVITEMA tvi{};
    tvi.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tvi.hItem = item;
    tvi.pszText = text;
    tvi.cchTextMax = sizeof(text);
    SendMessageA(window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
    return {text, tvi.lParam, tvi.iImage, tvi.iSelectedImage};
}

// Walks the window's items under parent alongside the nodes: same order, texts, images and
// nodes behind each item, level by level.
void ExpectWindowHolds(HWND window, HTREEITEM parent, const TTreeNode* parentNode,
                       const std::vector<TTreeNode*>& nodes) {
    // With no parent this starts at the first root item; otherwise it starts at the parent's first
    // child.
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_GETNEXTITEM,
                                                         parent ? TVGN_CHILD : TVGN_ROOT,
                                                         reinterpret_cast<LPARAM>(parent)));
    for (TTreeNode* node : nodes) {
        ASSERT_NE(item, nullptr) << "missing " << node->Text();
        TItem read = ReadItem(window, item);
        EXPECT_EQ(read.text, node->Text());
        // Each item's lParam must hold the address of the node behind it.
        EXPECT_EQ(read.node, reinterpret_cast<LPARAM>(node)) << node->Text();
        EXPECT_EQ(read.image, node->ImageIndex()) << node->Text();
        EXPECT_EQ(read.selectedImage, node->SelectedIndex()) << node->Text();
        EXPECT_EQ(node->ItemId(), item) << node->Text();
        EXPECT_EQ(node->Parent(), parentNode) << node->Text();
        std::vector<TTreeNode*> children;
        for (int i = 0; i < node->Count(); ++i)
            children.push_back(node->Item(i));
        // Recurses one level down with the node's children, so the whole tree is compared.
        ExpectWindowHolds(window, item, node, children);
        item = reinterpret_cast<HTREEITEM>(
            SendMessageA(window, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
    // After the last node there must be no further sibling item in the window.
    EXPECT_EQ(item, nullptr) << "an item without a node under " << ReadItem(window, parent).text;
}

void ExpectTreeKept(TTreeScene& scene) {
    TTreeView* tree = scene.tree;
    HWND window = tree->Handle();
    // There are six nodes in all. Counted from 0 in display order, All is 0, Categories 1, Music
    // 2, Rock 3, Video 4 and Clips 5, which gives Clips its absolute index of 5.
    EXPECT_EQ(SendMessageA(window, TVM_GETCOUNT, 0, 0), 6);
    ExpectWindowHolds(window, nullptr, nullptr, {scene.all, scene.categories});
    EXPECT_EQ(scene.all->Data(), &scene.allData);
    EXPECT_EQ(scene.music->Data(), &scene.musicData);
    EXPECT_EQ(scene.rock->Level(), 2);
    EXPECT_EQ(scene.clips->AbsoluteIndex(), 5);
    EXPECT_TRUE(scene.categories->Expanded());
    EXPECT_TRUE(scene.music->Expanded());
    EXPECT_FALSE(scene.video->Expanded());
    EXPECT_EQ(tree->Selected(), scene.rock);
    EXPECT_EQ(scene.changes, 0) << "the selection did not change";
    // The new window is the one in use: a later change reaches it.
    scene.rock->SetText("Jazz");
    EXPECT_EQ(ReadItem(window, scene.rock->ItemId()).text, "Jazz");
    // Clips lies under the collapsed Video node, so this also checks that selecting a hidden node
    // expands its parent.
    tree->SetSelected(scene.clips);
    EXPECT_EQ(scene.changes, 1);
    EXPECT_TRUE(scene.video->Expanded()) << "selecting a hidden node shows it";
}

TEST(TreeView, NodesSurviveEveryWayTheWindowIsMadeAgain) {
    struct TCase {
        const char* name;
        std::function<void(TTreeScene&)> recreate;
    };
    const TCase cases[] = {
        {"RecreateWnd", [](TTreeScene& s) { s.tree->RecreateWnd(); }},
        {"label editing on", [](TTreeScene& s) { s.tree->SetReadOnly(false); }},
        {"selection hidden", [](TTreeScene& s) { s.tree->SetHideSelection(true); }},
        {"lines off",
         [](TTreeScene& s) {
             s.tree->SetShowLines(false);
             EXPECT_FALSE(GetWindowLongPtrA(s.tree->Handle(), GWL_STYLE) & TVS_HASLINES);
         }},
        {"moved to another parent", [](TTreeScene& s) { s.tree->SetParent(s.panel); }},
        {"the form's window made again",
         [](TTreeScene& s) { s.form.SetBorderStyle(TFormBorderStyle::bsSizeToolWin); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeScene scene;
        // The old handle is kept to prove each action replaced the window rather than changing it
        // in place.
        HWND old = scene.tree->Handle();
        c.recreate(scene);
        ASSERT_TRUE(scene.tree->HandleAllocated());
        EXPECT_FALSE(IsWindow(old)) << "a new window";
        ExpectTreeKept(scene);
    }
}

TEST(TreeView, NodesMadeBeforeTheWindowAppearInIt) {
    TForm form(nullptr);
    form.SetBounds(60, 60, 300, 300);
    auto* tree = new TTreeView(&form);
    TTreeNode* top = tree->Items().AddChild(nullptr, "Top");
    TTreeNode* child = tree->Items().AddChild(top, "Child");
    TTreeNode* gone = tree->Items().AddChild(top, "Gone");
    top->SetExpanded(true);
    tree->SetSelected(gone);
    // Deleting the selected node before any window exists must clear the selection.
    tree->Items().Delete(gone);
    EXPECT_EQ(tree->Selected(), nullptr) << "a deleted node is no longer the selection";
    tree->SetSelected(child);
    // The tree has no parent yet, so its nodes are held without a window until SetParent and Show
    // create one.
    EXPECT_FALSE(tree->HandleAllocated());

    tree->SetParent(&form);
    form.Show();
    ASSERT_TRUE(tree->HandleAllocated());
    // Top and Child remain after Gone was deleted.
    EXPECT_EQ(SendMessageA(tree->Handle(), TVM_GETCOUNT, 0, 0), 2);
    ExpectWindowHolds(tree->Handle(), nullptr, nullptr, {top});
    EXPECT_TRUE(top->Expanded());
    EXPECT_EQ(tree->Selected(), child);
}

TEST(TreeView, ColourAndFontChangesReachAnExistingWindow) {
    TTreeScene scene;
    ASSERT_TRUE(scene.tree->HandleAllocated());
    scene.tree->SetColor(clYellow);
    scene.tree->Font().SetColor(clRed);
    scene.tree->Font().SetSize(14);
    HWND window = scene.tree->Handle();
    // clYellow must arrive as RGB(255, 255, 0) and clRed as RGB(255, 0, 0).
    EXPECT_EQ(SendMessageA(window, TVM_GETBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 255, 0)));
    EXPECT_EQ(SendMessageA(window, TVM_GETTEXTCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 0, 0)));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)),
              scene.tree->Font().Handle());
}

TEST(TreeView, FreeingTheTreeReportsNoSelectionChange) {
    TTreeScene scene;
    bool changed = false;
    scene.tree->OnChange = [&](TComponent*, TTreeNode*) { changed = true; };
    // The tree is freed while its nodes and selection exist, and tearing them down must not fire
    // OnChange.
    delete scene.tree;
    EXPECT_FALSE(changed);
}

// Runs the action while the menu that is about to open is up, then closes it.
void WhileMenuOpen(const std::function<void()>& Open) {
    // The timer fires after 150 ms inside the menu's modal loop. It disables itself so it fires
    // only once, and EndMenu closes the menu so Open can return.
    TTimer closer;
    closer.SetInterval(150);
    closer.OnTimer = [](TTimer* Sender) {
        Sender->SetEnabled(false);
        EndMenu();
    };
    closer.SetEnabled(true);
    Open();
}

TEST(TreeView, ARightClickSelectsTheNodeAndOpensTheMenuAtTheMouse) {
    TTreeScene scene;
    auto* menu = new TPopupMenu(&scene.form);
    menu->Items()->Add(new TMenuItem(&scene.form));
    scene.tree->SetPopupMenu(menu);
    TTreeNode* selectedAtMenu = nullptr;
    int popups = 0;
    POINT at{};
    menu->OnPopup = [&](TComponent*) {
        ++popups;
        selectedAtMenu = scene.tree->Selected();
        at = menu->PopupPoint();
    };
    RECT item = TreeNodeTextRect(*scene.video);
    // The click point is 4 pixels into Video's text, halfway down its row.
    const POINT click{item.left + 4, (item.top + item.bottom) / 2};
    const POINT screen = scene.tree->ClientToScreen(click);
    SetCursorPos(screen.x, screen.y);
    // The tree view waits for the release inside the press, as for a real click.
    PostMessageA(scene.tree->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(click.x, click.y));
    WhileMenuOpen([&] {
        SendMessageA(scene.tree->Handle(), WM_RBUTTONDOWN, MK_RBUTTON,
                     MAKELPARAM(click.x, click.y));
    });
    PumpFor(50);
    // The popup must run once, not a second time through the tree view's own WM_CONTEXTMENU.
    EXPECT_EQ(popups, 1) << "once, not again through the tree view's own WM_CONTEXTMENU";
    EXPECT_EQ(selectedAtMenu, scene.video);
    EXPECT_EQ(at.x, screen.x);
    EXPECT_EQ(at.y, screen.y);

    // From the keyboard the menu opens below the selected node's text.
    scene.tree->SetSelected(scene.rock);
    item = TreeNodeTextRect(*scene.rock);
    WhileMenuOpen([&] {
        // A position of (-1, -1) marks a context menu asked for from the keyboard.
        SendMessageA(scene.tree->Handle(), WM_CONTEXTMENU,
                     reinterpret_cast<WPARAM>(scene.tree->Handle()), MAKELPARAM(-1, -1));
    });
    const POINT below = scene.tree->ClientToScreen({item.left, item.bottom});
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(at.x, below.x);
    EXPECT_EQ(at.y, below.y);
}

} // namespace
