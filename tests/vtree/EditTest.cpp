// Starting an in-place edit in the node model: F2 and EditNode ask CanEdit, make the editor,
// prepare it, place it over the text and begin it; a refusing editor leaves no edit behind.
#include "FakeWindow.h"
#include "TreeFixture.h"
#include "vtree/VTEditLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The Win32 virtual-key code of F2.
constexpr uint16_t VkF2 = 113;

// Appends each call to Log in the order it comes, so a test checks the whole sequence as one
// string; Prepare sets what PrepareEdit answers.
struct RecordingLink : IVTEditLink {
    std::string Log;
    bool Prepare = true;
    bool PrepareEdit(TBaseVirtualTree*, PVirtualNode, TColumnIndex Column) override {
        Log += "prepare " + std::to_string(Column) + ";";
        return Prepare;
    }
    bool BeginEdit() override {
        Log += "begin;";
        return true;
    }
    bool EndEdit() override {
        Log += "end;";
        return true;
    }
    bool CancelEdit() override {
        Log += "cancel;";
        return true;
    }
    void SetBounds(const TVTRect& R) override {
        Log += "bounds;";
        Bounds = R;
    }
    TVTRect Bounds{};
};

// Two root nodes A and B over two columns. OnCreateEditor hands out the same shared link every
// time, so one Log collects the calls of every edit in a test.
struct EditScene {
    NamedTree Tree;
    std::shared_ptr<RecordingLink> Link = std::make_shared<RecordingLink>();
    PVirtualNode A, B;

    explicit EditScene(bool Editable) {
        A = Tree.Add(nullptr, "A");
        B = Tree.Add(nullptr, "B");
        Tree.Header().Columns().Add();
        Tree.Header().Columns().Add();
        if (Editable) {
            TVTMiscOptions misc = Tree.TreeOptions().MiscOptions();
            Tree.TreeOptions().SetMiscOptions(misc.Include(TVTMiscOption::toEditable));
        }
        // The lambda's Link parameter hides the member, hence this->Link to hand the member to the
        // tree.
        Tree.OnCreateEditor = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex,
                                     std::shared_ptr<IVTEditLink>& Link) { Link = this->Link; };
    }
};

TEST(EditTest, F2EditsTheFocusedCell) {
    EditScene s(true);
    s.Tree.SetFocusedNode(s.B);
    s.Tree.SetFocusedColumn(1);
    s.Tree.HandleKeyDown(VkF2, {});
    EXPECT_TRUE(s.Tree.IsEditing());
    EXPECT_EQ(s.Tree.EditedNode(), s.B);
    EXPECT_EQ(s.Tree.EditColumn(), 1);
    // The tree asks for prepare on the edited column, then places the editor, then begins it.
    EXPECT_EQ(s.Link->Log, "prepare 1;bounds;begin;");
    EXPECT_TRUE(s.Tree.DoEndEdit());
    EXPECT_FALSE(s.Tree.IsEditing());
}

// B is the second row, so its editor spans y 18 to 36; horizontally it starts 4+18 = 22 from the
// start edge, giving 22..49 left to right and 0..27 mirrored.
TEST(EditTest, TheEditorCoversTheTextFromTheCellsStartEdge) {
    // Columns of 50 pixels: the text starts past the margin (4) and one level (18).
    for (bool rightToLeft : {false, true}) {
        EditScene s(true);
        if (rightToLeft) s.Tree.SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        ASSERT_TRUE(s.Tree.EditNode(s.B, 0));
        EXPECT_EQ(s.Link->Bounds,
                  rightToLeft ? (TVTRect{0, 18, 49 - 22, 36}) : (TVTRect{22, 18, 49, 36}))
            << (rightToLeft ? "right to left" : "left to right");
    }
}

TEST(EditTest, F2DoesNothingWhereEditingIsNotAllowed) {
    struct Row {
        const char* Name;
        bool Editable;
        TVTShiftState Shift;
        bool Focus;
        bool Refuse;
    } const rows[] = {
        {"not editable", false, {}, true, false},
        {"with a modifier", true, {TVTShift::ssCtrl}, true, false},
        {"without a focused node", true, {}, false, false},
        {"refused by OnEditing", true, {}, true, true},
    };
    for (const Row& row : rows) {
        // Each case starts from a fresh scene and changes one condition, so the case's name alone
        // explains why no edit starts.
        EditScene s(row.Editable);
        if (row.Focus) s.Tree.SetFocusedNode(s.A);
        if (row.Refuse)
            s.Tree.OnEditing = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& Allowed) {
                Allowed = false;
            };
        s.Tree.HandleKeyDown(VkF2, row.Shift);
        EXPECT_FALSE(s.Tree.IsEditing()) << row.Name;
        // An empty log means the link was never prepared or begun.
        EXPECT_EQ(s.Link->Log, "") << row.Name;
    }
}

// Starting a second edit first ends the open one, which the log shows as "end;" between the two
// sequences.
TEST(EditTest, EditNodeFocusesTheCellAndAnEditorThatCannotPrepareLeavesNoEdit) {
    EditScene s(true);
    EXPECT_TRUE(s.Tree.EditNode(s.B, 0));
    EXPECT_EQ(s.Tree.FocusedNode(), s.B);
    EXPECT_EQ(s.Tree.FocusedColumn(), 0);
    // A second edit ends the first.
    EXPECT_TRUE(s.Tree.EditNode(s.A, 1));
    EXPECT_EQ(s.Link->Log, "prepare 0;bounds;begin;end;prepare 1;bounds;begin;");
    EXPECT_TRUE(s.Tree.DoEndEdit());

    // When PrepareEdit refuses, EditNode returns false and no edit stays open.
    s.Link->Prepare = false;
    EXPECT_FALSE(s.Tree.EditNode(s.B, 1));
    EXPECT_FALSE(s.Tree.IsEditing());
    // A null node and column 2 throw; the scene has only columns 0 and 1.
    EXPECT_THROW(s.Tree.EditNode(nullptr, 0), EAssertionFailed);
    EXPECT_THROW(s.Tree.EditNode(s.A, 2), EAssertionFailed);
}

} // namespace

// An open editor follows its cell when a column left of it or its own column changes width.
TEST(EditTest, TheEditorFollowsAResizedColumn) {
    // A fake window is attached so the tree has a place to report invalidations while the editor
    // is open.
    EditScene s(true);
    FakeWindow window;
    s.Tree.AttachWindow(&window);
    s.Tree.SetFocusedNode(s.B);
    s.Tree.SetFocusedColumn(1);
    s.Tree.HandleKeyDown(VkF2, {});
    ASSERT_TRUE(s.Tree.IsEditing());
    s.Link->Log.clear();
    // Widening column 0 moves column 1, so the open editor is placed again exactly once.
    s.Tree.Header().Columns()[0].SetWidth(80);
    EXPECT_EQ(s.Link->Log, "bounds;");
    s.Tree.DoCancelEdit();
    // window is destroyed before s, so the tree is detached from it first.
    s.Tree.AttachWindow(nullptr);
}
