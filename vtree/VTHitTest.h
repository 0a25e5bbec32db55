#pragma once
// What lies under a point of the tree: the node, the column and where in the row the point
// falls (TBaseVirtualTree::GetHitTestInfoAt). Portable.
#include "vtree/VTNode.h"
#include "vtree/VTTypes.h"

enum class THitPosition : uint8_t {
    hiAbove,          // above the tree's area
    hiBelow,          // below it
    hiNowhere,        // no node there
    hiOnItem,         // on a node's row
    hiOnItemButton,   // on its expand button
    hiOnItemCheckbox, // on its check box
    hiOnItemIndent,   // in its indentation
    hiOnItemLabel,    // on its text
    hiOnItemLeft,     // in the row, left of the text
    hiOnItemRight,    // in the row, right of the text
    hiOnNormalIcon,
    hiOnStateIcon,
    hiToLeft, // left of the tree's area
    hiToRight // right of it
};
using THitPositions = TVTSet<THitPosition>;

struct THitInfo {
    PVirtualNode HitNode = nullptr;
    THitPositions HitPositions;
    TColumnIndex HitColumn = NoColumn;
};

// The images a cell may show before its text, in the order they stand.
enum class TVTHitImage : uint8_t { Check, State, Normal };
