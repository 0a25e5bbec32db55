// The picture a node's check box takes from the check image strips: by check type and
// state, and the hot, pressed and disabled looks.
#include "vtree/VirtualTrees.h"

#include <gtest/gtest.h>

namespace {

// The setup each table row applies before asking for the picture. Hot makes the node hot with the
// mouse on its check box, HotRowOnly makes it hot with the mouse elsewhere in the row,
// NodeDisabled sets nsDisabled on the node, TreeDisabled disables the whole tree, and Plain makes
// the other node hot so the tested one is neither hot nor disabled.
enum class TLook { Plain, Hot, HotRowOnly, NodeDisabled, TreeDisabled };

// Expected is the index GetCheckImage must return, or -1 when the node shows no check image at
// all.
struct CheckImageRow {
    const char* Name;
    TCheckType Type;
    TCheckState State;
    TLook Look;
    int32_t Expected;
};

using T = TCheckType;
using S = TCheckState;

// Within each check type the indexes climb through normal, hot, pressed and disabled: an unchecked
// radio button gives 1, 2, 3 and 4. The rows also pin that disabled wins over pressed (a checked
// box, pressed and disabled, gives 16) and that a hot row keeps the plain picture unless the mouse
// is on the box (9, not 10).
const CheckImageRow rows[] = {
    {"no check type: no image", T::ctNone, S::csCheckedNormal, TLook::Plain, -1},
    {"radio unchecked", T::ctRadioButton, S::csUncheckedNormal, TLook::Plain, 1},
    {"radio unchecked, mouse over it", T::ctRadioButton, S::csUncheckedNormal, TLook::Hot, 2},
    {"radio unchecked, pressed", T::ctRadioButton, S::csUncheckedPressed, TLook::Hot, 3},
    {"radio unchecked, disabled", T::ctRadioButton, S::csUncheckedNormal, TLook::NodeDisabled, 4},
    {"radio checked", T::ctRadioButton, S::csCheckedNormal, TLook::Plain, 5},
    {"radio checked, pressed", T::ctRadioButton, S::csCheckedPressed, TLook::Plain, 7},
    {"radio checked in a disabled tree", T::ctRadioButton, S::csCheckedNormal, TLook::TreeDisabled,
     8},
    {"check box unchecked", T::ctCheckBox, S::csUncheckedNormal, TLook::Plain, 9},
    {"check box unchecked, mouse over it", T::ctCheckBox, S::csUncheckedNormal, TLook::Hot, 10},
    {"check box unchecked, mouse elsewhere in the hot row", T::ctCheckBox, S::csUncheckedNormal,
     TLook::HotRowOnly, 9},
    {"check box unchecked, pressed", T::ctCheckBox, S::csUncheckedPressed, TLook::Plain, 11},
    {"check box checked", T::ctCheckBox, S::csCheckedNormal, TLook::Plain, 13},
    {"check box checked, disabled beats pressed", T::ctCheckBox, S::csCheckedPressed,
     TLook::NodeDisabled, 16},
    {"tri-state mixed", T::ctTriStateCheckBox, S::csMixedNormal, TLook::Plain, 17},
    {"tri-state mixed, mouse over it", T::ctTriStateCheckBox, S::csMixedNormal, TLook::Hot, 18},
    {"tri-state mixed, pressed", T::ctTriStateCheckBox, S::csMixedPressed, TLook::Plain, 19},
    {"tri-state checked, disabled", T::ctTriStateCheckBox, S::csCheckedNormal, TLook::NodeDisabled,
     16},
    {"push button", T::ctButton, S::csUncheckedNormal, TLook::Plain, 21},
    {"push button, mouse over it", T::ctButton, S::csUncheckedNormal, TLook::Hot, 22},
    {"push button, pressed", T::ctButton, S::csUncheckedPressed, TLook::Plain, 23},
    {"push button, disabled", T::ctButton, S::csUncheckedNormal, TLook::TreeDisabled, 24},
};

class CheckImages : public testing::TestWithParam<CheckImageRow> {};

TEST_P(CheckImages, FollowTypeStateAndLook) {
    const CheckImageRow& row = GetParam();
    // Two root nodes, so that Plain can put the hot state on the second one.
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(4);
    tree.SetRootNodeCount(2);
    PVirtualNode node = tree.GetFirst();
    // Type and state are written straight into the node record, so no checking event runs.
    node->CheckType = row.Type;
    node->CheckState = row.State;
    switch (row.Look) {
    case TLook::Hot:
        tree.SetHotNodeAndRepaint(node, true);
        break;
    case TLook::HotRowOnly:
        tree.SetHotNodeAndRepaint(node, false);
        break;
    case TLook::NodeDisabled:
        SetNodeStates(node, nsDisabled);
        break;
    case TLook::TreeDisabled:
        tree.SetEnabled(false);
        break;
    case TLook::Plain:
        tree.SetHotNodeAndRepaint(node->NextSibling, true);
        break;
    }
    EXPECT_EQ(tree.GetCheckImage(node), row.Expected) << row.Name;
}

INSTANTIATE_TEST_SUITE_P(Table, CheckImages, testing::ValuesIn(rows));

// The hot picture follows the mouse within one row: on the box it is 10, elsewhere in the row 9,
// back on the box 10, and 9 again once no node is hot.
TEST(CheckImages, LeavingTheCheckBoxWithinTheRowRestoresItsLook) {
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(4);
    tree.SetRootNodeCount(1);
    PVirtualNode node = tree.GetFirst();
    node->CheckType = TCheckType::ctCheckBox;
    tree.SetHotNodeAndRepaint(node, true);
    EXPECT_EQ(tree.GetCheckImage(node), 10);
    tree.SetHotNodeAndRepaint(node, false);
    EXPECT_EQ(tree.GetCheckImage(node), 9);
    tree.SetHotNodeAndRepaint(node, true);
    tree.SetHotNodeAndRepaint(nullptr);
    EXPECT_EQ(tree.GetCheckImage(node), 9) << "the mouse left the tree";
}

} // namespace
