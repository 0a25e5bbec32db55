/*
 * Drives drag and drop with real mouse and keyboard input between a list box that starts drags by
 * itself and a tree view that accepts drops only over a node. TDragScene builds and shows the pair
 * and records every OnDragOver call, every drop and every end of a drag. The tests compare those
 * records and the current drag source for four cases: a completed drop, a move too short to start
 * a drag, Esc, and a drop where nothing accepts.
 */
#include "gui/Drag.h"
#include "gui/Form.h"
#include "gui/ListControls.h"
#include "gui/Screen.h"
#include "gui/TreeView.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A download list (source) beside a categories tree (target), as in the main window.
struct TDragScene {
    TForm form{nullptr};
    TListBox* list = new TListBox(&form);
    TTreeView* tree = new TTreeView(&form);
    TTreeNode* music = nullptr;
    TTreeNode* video = nullptr;
    // Counts OnDragOver calls; dropped and ended log each drop and each end of a drag, in order.
    int overCalls = 0;
    std::vector<std::string> dropped;
    std::vector<std::string> ended;

    TDragScene() {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(100, 100, 400, 240);
        list->SetAlign(TAlign::alLeft);
        list->SetWidth(180);
        // Automatic mode: a press and a long enough move start the drag without any handler asking
        // for it.
        list->SetDragMode(TDragMode::dmAutomatic);
        list->Items().Add("a.zip");
        list->Items().Add("b.mp3");
        list->SetParent(&form);
        list->OnEndDrag = [this](TComponent*, TComponent* target, int, int) {
            // Records where a drag ended: on the tree, on another control, or nowhere. The tests
            // expect nowhere for a cancelled or refused drag too.
            ended.push_back(target == tree ? "tree" : target ? "other" : "none");
        };
        tree->SetAlign(TAlign::alClient);
        tree->SetParent(&form);
        music = tree->Items().AddChild(nullptr, "Music");
        video = tree->Items().AddChild(nullptr, "Video");
        tree->OnDragOver = [this](TComponent*, TComponent* source, int x, int y, TDragState,
                                  bool& accept) {
            ++overCalls;
            // Accepts only drags that come from the list and hover over a node, so the empty tree
            // area refuses a drop.
            accept = source == list && tree->GetNodeAt(x, y) != nullptr;
        };
        tree->OnDragDrop = [this](TComponent*, TComponent*, int x, int y) {
            TTreeNode* node = tree->GetNodeAt(x, y);
            // The dragged row is read from ItemIndex, which the press on that row selected.
            dropped.push_back(list->Items().Strings(list->ItemIndex()) + " -> " +
                              (node ? node->Text() : "?"));
        };
        form.Show();
        PumpFor(50);
    }

    POINT ListItem(int index) {
        RECT r;
        SendMessageA(list->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&r));
        // A point 20 pixels in from the row's left edge and halfway down it, in screen coordinates
        // for MoveMouse.
        return list->ClientToScreen({r.left + 20, (r.top + r.bottom) / 2});
    }

    POINT Node(TTreeNode* node) {
        // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
        union {
            RECT r;
            HTREEITEM item;
        } in{};
        in.item = node->ItemId();
        SendMessageA(tree->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&in));
        RECT r = in.r;
        return tree->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    // Presses on a list row and moves to the target in steps, as a hand would.
    void PressAndMove(int item, POINT to) {
        POINT from = ListItem(item);
        MoveMouse(from);
        Button(MOUSEEVENTF_LEFTDOWN);
        // Five equal steps, step k being k/5 of the way, so the last step lands exactly on the
        // target.
        for (int step = 1; step <= 5; ++step)
            MoveMouse({from.x + (to.x - from.x) * step / 5, from.y + (to.y - from.y) * step / 5});
    }
};

TEST(Drag, ARowDraggedOntoATreeNodeIsDroppedThere) {
    TDragScene scene;
    // Row 1 is b.mp3; it is dragged onto the Video node.
    scene.PressAndMove(1, scene.Node(scene.video));
    EXPECT_GT(scene.overCalls, 0) << "the target was asked while the mouse moved over it";
    // The button is still down, so the drag is running with the list as its source.
    EXPECT_EQ(DragSourceControl(), scene.list);
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(scene.dropped, (std::vector<std::string>{"b.mp3 -> Video"}));
    EXPECT_EQ(scene.ended, (std::vector<std::string>{"tree"}));
    EXPECT_EQ(DragSourceControl(), nullptr);
}

TEST(Drag, MovesBelowTheThresholdDoNotStartADrag) {
    TDragScene scene;
    POINT from = scene.ListItem(0);
    MoveMouse(from);
    Button(MOUSEEVENTF_LEFTDOWN);
    // Two pixels each way stays below the threshold, so the drag never starts.
    MoveMouse({from.x + 2, from.y + 2});
    EXPECT_EQ(scene.overCalls, 0);
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(scene.dropped.empty());
    EXPECT_EQ(scene.ended, (std::vector<std::string>{"none"})) << "an armed drag ends cancelled";
    EXPECT_EQ(scene.list->ItemIndex(), 0) << "the press still selected the row";
}

TEST(Drag, EscCancelsARunningDrag) {
    TDragScene scene;
    scene.PressAndMove(0, scene.Node(scene.music));
    ASSERT_GT(scene.overCalls, 0);
    Key(VK_ESCAPE);
    EXPECT_EQ(DragSourceControl(), nullptr);
    EXPECT_EQ(scene.ended, (std::vector<std::string>{"none"}));
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(scene.dropped.empty());
}

TEST(Drag, ADropWhereNothingAcceptsIsNoDrop) {
    TDragScene scene;
    // The form is 240 high and the tree holds only two root nodes, so y = 200 lies below both.
    POINT below = scene.tree->ClientToScreen({60, 200}); // empty tree area, no node
    scene.PressAndMove(0, below);
    EXPECT_EQ(GetCursor(), Screen.Cursors(crNoDrop));
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(scene.dropped.empty());
    EXPECT_EQ(scene.ended, (std::vector<std::string>{"none"}));
}

} // namespace
