#pragma once
// Trees whose nodes carry their row number (an int): a row by number, and the selection,
// focus and range anchor as text, "sel=2-4,7 focus=3 anchor=2" (runs of selected rows; 0
// for no node).
#include "vtree/VirtualTrees.h"

#include <string>

inline int RowNumber(TBaseVirtualTree& Tree, PVirtualNode Node) {
    return Node ? *Tree.GetNodeData<int>(Node) : 0;
}

inline PVirtualNode NumberedRow(TBaseVirtualTree& Tree, int Number) {
    for (PVirtualNode n = Tree.GetFirstNoInit(); n; n = Tree.GetNextNoInit(n))
        if (RowNumber(Tree, n) == Number) return n;
    return nullptr;
}

inline std::string SelectionState(TBaseVirtualTree& Tree) {
    std::string sel;
    int first = 0, last = 0;
    auto flush = [&] {
        if (first == 0) return;
        sel += (sel.empty() ? "" : ",") + std::to_string(first);
        if (last > first) sel += "-" + std::to_string(last);
    };
    for (PVirtualNode n = Tree.GetFirstSelected(); n; n = Tree.GetNextSelected(n)) {
        int number = RowNumber(Tree, n);
        if (first != 0 && number == last + 1) {
            last = number;
            continue;
        }
        flush();
        first = last = number;
    }
    flush();
    return "sel=" + sel + " focus=" + std::to_string(RowNumber(Tree, Tree.FocusedNode())) +
           " anchor=" + std::to_string(RowNumber(Tree, Tree.RangeAnchor()));
}
