// Which picture of the check image strips stands for a node's check box: the strips hold
// every check type in every state, each in four looks, so the themed and the classic
// painting choose by the same index.
#include "vtree/VirtualTrees.h"

namespace {

enum TCheckLook : int32_t { lkNormal, lkHot, lkPressed, lkDisabled };

constexpr int32_t RadioUnchecked = 1;
constexpr int32_t RadioChecked = 5;
constexpr int32_t CheckBoxUnchecked = 9; // then checked at 13, mixed at 17
constexpr int32_t PushButton = 21;
constexpr int32_t LooksPerState = 4;

} // namespace

int32_t TBaseVirtualTree::GetCheckImage(PVirtualNode Node) const {
    if (!Node || Node->CheckType == TCheckType::ctNone) return -1;
    // Each state is followed by its pressed form in the enumeration.
    const int32_t state = int32_t(Node->CheckState) / 2; // unchecked, checked, mixed
    const bool pressed = int32_t(Node->CheckState) % 2 == 1;
    const TCheckLook look = !enabled_ || HasStates(Node, nsDisabled) ? lkDisabled
                            : pressed                                ? lkPressed
                            : Node == hotNode_ && hotCheckBox_       ? lkHot
                                                                     : lkNormal;
    switch (Node->CheckType) {
    case TCheckType::ctRadioButton:
        return (state == 1 ? RadioChecked : RadioUnchecked) + look;
    case TCheckType::ctButton:
        return PushButton + look;
    default:
        return CheckBoxUnchecked + state * LooksPerState + look;
    }
}
