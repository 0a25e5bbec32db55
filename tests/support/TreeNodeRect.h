#pragma once
// The rectangle of a tree view node's text, in the tree's client area (TVM_GETITEMRECT).
#include "gui/TreeView.h"

#include <commctrl.h>

#include <cstring>

inline RECT TreeNodeTextRect(const TTreeNode& Node) {
    // The message takes the item in the rectangle it fills.
    RECT rect{};
    const HTREEITEM item = Node.ItemId();
    std::memcpy(&rect, &item, sizeof item);
    SendMessageA(Node.TreeView().Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    return rect;
}
