// Hit tests: the area bits, the column under the point and the part of the cell, for every
// alignment, with and without columns, icons and check boxes, left to right and mirrored.
#include "FakeWindow.h"

#include "vtree/VirtualTrees.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using P = THitPosition;

// One tree configuration for a hit test. Its defaults give no columns, left alignment, text 50
// wide, no images, left to right.
struct Cell {
    bool Columns = false; // three columns 100, 80 and 120 wide; column 0 is the main column
    TVTAlignment Alignment = TVTAlignment::taLeftJustify;
    int32_t TextWidth = 50;
    // Image widths returned by GetHitImageWidth; a non-zero CheckWidth also turns on
    // toCheckSupport.
    int32_t CheckWidth = 0, StateWidth = 0, NormalWidth = 0;
    TCheckType CheckType = TCheckType::ctNone;
    bool RightToLeft = false;          // the tree's reading order, which its columns follow
    bool MainReadsLeftToRight = false; // the main column's own order, whatever the tree's
    bool ReportMode = false;
    // The column that ColumnIsEmpty reports; any value but NoColumn also turns on
    // toAutoSpanColumns.
    TColumnIndex Empty = NoColumn; // with toAutoSpanColumns, the column without text
};

// A tree with no drawing that takes node widths, empty columns and image widths from its Cell,
// shown in a 200 x 100 fake window.
class HitTree : public TBaseVirtualTree {
  public:
    explicit HitTree(const Cell& s) : s_(s) {
        SetNodeDataSize(4);
        if (s.Columns) {
            for (int32_t width : {100, 80, 120}) {
                TVirtualTreeColumn& c = Header().Columns().Add();
                c.SetWidth(width);
                c.SetAlignment(s.Alignment);
            }
            // The columns then lie at 0-100, 100-180 and 180-300, which the column rows' x values
            // use.
            Header().Columns().UpdatePositions();
            Header().SetMainColumn(0);
        }
        if (s.RightToLeft) SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        if (s.MainReadsLeftToRight) Header().Columns()[0].SetBiDiMode(TVTBiDiMode::bdLeftToRight);
        SetAlignment(s.Alignment);
        // Three roots. The first gets two children and is expanded, so its first child is the
        // second visible row (ChildRow).
        SetRootNodeCount(3);
        PVirtualNode first = GetFirstNoInit();
        SetChildCount(first, 2);
        ToggleNode(first);
        // Only the first root gets the check type; its children keep none, which the "no check
        // box" row relies on.
        first->CheckType = s.CheckType;
        TVTMiscOptions misc = TreeOptions().MiscOptions();
        if (s.ReportMode) misc.Include(TVTMiscOption::toReportMode);
        if (s.CheckWidth) misc.Include(TVTMiscOption::toCheckSupport);
        TreeOptions().SetMiscOptions(misc);
        if (s.Empty != NoColumn)
            TreeOptions().SetAutoOptions(TreeOptions().AutoOptions() +
                                         TVTAutoOptions{TVTAutoOption::toAutoSpanColumns});
        // The tree measures against window_, and the destructor detaches it before window_ is
        // destroyed.
        AttachWindow(&window_);
    }
    ~HitTree() override { AttachWindow(nullptr); }

    int32_t DoGetNodeWidth(PVirtualNode, TColumnIndex) override { return s_.TextWidth; }
    bool ColumnIsEmpty(PVirtualNode, TColumnIndex Column) override { return Column == s_.Empty; }
    int32_t GetHitImageWidth(PVirtualNode, TColumnIndex, TVTHitImage Image) override {
        switch (Image) {
        case TVTHitImage::Check:
            return s_.CheckWidth;
        case TVTHitImage::State:
            return s_.StateWidth;
        case TVTHitImage::Normal:
            return s_.NormalWidth;
        }
        // Any other image kind has no width.
        return 0;
    }

  private:
    Cell s_;
    FakeWindow window_; // 200 x 100
};

Cell Aligned(TVTAlignment a) {
    Cell s;
    s.Alignment = a;
    return s;
}
Cell Icons() {
    Cell s;
    s.CheckWidth = s.StateWidth = s.NormalWidth = 16;
    s.CheckType = TCheckType::ctCheckBox;
    return s;
}
Cell Mirrored(TVTAlignment a) {
    Cell s = Aligned(a);
    s.RightToLeft = true;
    return s;
}
Cell InColumns(TVTAlignment a = TVTAlignment::taLeftJustify) {
    Cell s = Aligned(a);
    s.Columns = true;
    return s;
}
Cell MirroredColumns(bool MainReadsLeftToRight = false) {
    Cell s = InColumns();
    s.RightToLeft = true;
    s.MainReadsLeftToRight = MainReadsLeftToRight;
    return s;
}
// Takes Cell by value, so it sets Empty on a copy of the given setup.
Cell Spanned(Cell s, TColumnIndex Empty) {
    s.Empty = Empty;
    return s;
}

// Expected is the whole set of hit positions, compared as bits. NodeHit says whether any node was
// hit, and Column is the expected hit column.
struct Row {
    const char* Name;
    Cell Tree;
    int32_t X, Y;
    THitPositions Expected;
    bool NodeHit;
    TColumnIndex Column;
};

constexpr int32_t ParentRow = 5; // level 0 with two children, shown
constexpr int32_t ChildRow = 23; // level 1, a leaf
constexpr auto Left = TVTAlignment::taLeftJustify;
constexpr auto Right = TVTAlignment::taRightJustify;
constexpr auto Center = TVTAlignment::taCenter;

// Without columns the cell is the client width (200); the root's indentation is 18 and a
// child's 36. The text is 50 wide.
const Row rows[] = {
    {"left and above the area", Cell{}, -1, -1, {P::hiToLeft, P::hiAbove}, false, NoColumn},
    {"right of the area", Cell{}, 201, ParentRow, {P::hiToRight}, false, NoColumn},
    {"below the area", Cell{}, 10, 101, {P::hiBelow}, false, NoColumn},
    {"no row under an empty area", Cell{}, 10, 95, {P::hiNowhere}, false, NoColumn},
    {"button of a parent", Cell{}, 5, ParentRow, {P::hiOnItem, P::hiOnItemButton}, true, NoColumn},
    {"indentation of a leaf",
     Cell{},
     20,
     ChildRow,
     {P::hiOnItem, P::hiOnItemIndent},
     true,
     NoColumn},
    {"left text: its first pixel",
     Aligned(Left),
     18,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"left text: its last pixel",
     Aligned(Left),
     67,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"left text: just right of it",
     Aligned(Left),
     68,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     NoColumn},
    {"right text: just left of it",
     Aligned(Right),
     149,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     NoColumn},
    {"right text: its first pixel",
     Aligned(Right),
     150,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"centred text: left of it",
     Aligned(Center),
     83,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     NoColumn},
    {"centred text: its first pixel",
     Aligned(Center),
     84,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"centred text: its last pixel",
     Aligned(Center),
     133,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"centred text: right of it",
     Aligned(Center),
     134,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     NoColumn},
    {"a text wider than its cell is all label",
     [] {
         // No columns, so the cell is the 200-pixel client width.
         Cell s;
         // Wider than the 182 pixels right of the root's indentation, so even x = 199 is label.
         s.TextWidth = 300;
         return s;
     }(),
     199,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"check box", Icons(), 33, ParentRow, {P::hiOnItem, P::hiOnItemCheckbox}, true, NoColumn},
    {"state icon after the check box",
     Icons(),
     36,
     ParentRow,
     {P::hiOnItem, P::hiOnStateIcon},
     true,
     NoColumn},
    {"normal icon after the state icon",
     Icons(),
     71,
     ParentRow,
     {P::hiOnItem, P::hiOnNormalIcon},
     true,
     NoColumn},
    {"text after the icons",
     Icons(),
     72,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"no check box for a node without a check type",
     Icons(),
     60,
     ChildRow,
     {P::hiOnItem, P::hiOnNormalIcon},
     true,
     NoColumn},
    {"mirrored: button at the right edge",
     Mirrored(Left),
     199,
     ParentRow,
     {P::hiOnItem, P::hiOnItemButton},
     true,
     NoColumn},
    {"mirrored left text: its last pixel",
     Mirrored(Left),
     132,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     NoColumn},
    {"mirrored left text: left of it",
     Mirrored(Left),
     131,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     NoColumn},
    {"mirrored right text: right of it",
     Mirrored(Right),
     50,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     NoColumn},
    {"mirrored centred text: right of it",
     Mirrored(Center),
     116,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     NoColumn},
    {"mirrored columns: the button at the main column's right edge",
     MirroredColumns(),
     99,
     ParentRow,
     {P::hiOnItem, P::hiOnItemButton},
     true,
     0},
    {"mirrored columns: the text ends at the indentation",
     MirroredColumns(),
     81,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     0},
    {"mirrored columns: left of the text",
     MirroredColumns(),
     20,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     0},
    {"a main column reading left to right in a mirrored tree: its button at the left",
     MirroredColumns(true),
     5,
     ParentRow,
     {P::hiOnItem, P::hiOnItemButton},
     true,
     0},
    {"a main column reading left to right in a mirrored tree: right of the text",
     MirroredColumns(true),
     90,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     0},
    {"main column: text after the indentation",
     InColumns(),
     18,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     0},
    {"other column: no indentation",
     InColumns(),
     100,
     ChildRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     1},
    {"other column: right of its text",
     InColumns(),
     150,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     1},
    {"other column: right text, left of it",
     InColumns(Right),
     129,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     1},
    {"other column: centred text, right of it",
     InColumns(Center),
     265,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     2},
    {"report mode: other columns are only the item",
     [] {
         // The same three columns in report mode, where the expected set outside the main column
         // is just hiOnItem.
         Cell s = InColumns();
         s.ReportMode = true;
         return s;
     }(),
     150,
     ParentRow,
     {P::hiOnItem},
     true,
     1},
    {"an empty column spans its left neighbour",
     Spanned(InColumns(), 2),
     185,
     ParentRow,
     {P::hiOnItem, P::hiOnItemRight},
     true,
     2},
    {"without the span the same point is on the text",
     InColumns(),
     185,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     2},
    // Right to left a text runs leftwards: column 2's over an empty column 1, column 1's over
    // an empty main column, and nothing runs into an empty column 2.
    {"mirrored: an empty column spans its right neighbour",
     Spanned(MirroredColumns(), 1),
     150,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     1},
    {"mirrored: the right neighbour's text ends in its own cell",
     Spanned(MirroredColumns(), 1),
     50,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLabel},
     true,
     0},
    {"mirrored: an empty last column spans nothing",
     Spanned(MirroredColumns(), 2),
     185,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     2},
    {"mirrored: an empty main column spans its right neighbour",
     Spanned(MirroredColumns(), 0),
     50,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     0},
    {"an empty column takes the text of its own reading order",
     Spanned(MirroredColumns(true), 1),
     175,
     ParentRow,
     {P::hiOnItem, P::hiOnItemLeft},
     true,
     1},
};

class HitTest : public testing::TestWithParam<Row> {};

TEST_P(HitTest, Classifies) {
    const Row& row = GetParam();
    HitTree tree(row.Tree);
    THitInfo info;
    // true removes the scroll offsets from the point first, as the scroll test shows.
    tree.GetHitTestInfoAt(row.X, row.Y, true, info);
    // Comparing the bits demands exactly the expected positions, with none extra.
    EXPECT_EQ(info.HitPositions.ToBits(), row.Expected.ToBits());
    EXPECT_EQ(info.HitNode != nullptr, row.NodeHit);
    EXPECT_EQ(info.HitColumn, row.Column);
}

// The test name is the row's name with every non-alphanumeric character turned into '_', since
// gtest names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, HitTest, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(HitTest, ScrollOffsetsAreRemovedFromClientPoints) {
    HitTree tree(Cell{});
    tree.SetRootNodeCount(40); // 720 pixels in a 100-pixel window
    // Scrolled two 18-pixel rows down. Client y 5 becomes tree y 41, which is in the third visible
    // row; without the offset, y 5 is the first row.
    tree.SetOffsetY(-36);
    THitInfo info;
    tree.GetHitTestInfoAt(10, 5, true, info);
    PVirtualNode first = tree.GetFirstVisibleNoInit();
    EXPECT_EQ(info.HitNode, tree.GetNextVisibleNoInit(tree.GetNextVisibleNoInit(first)));
    tree.GetHitTestInfoAt(10, 5, false, info);
    EXPECT_EQ(info.HitNode, first);
}

} // namespace
