// Initialising nodes again and taking them back to before their initialisation: what an
// owner does when the data behind nodes changed.
#include "vtree/VirtualTrees.h"

void TBaseVirtualTree::ReinitNode(PVirtualNode Node, bool Recursive) {
    if (!Node || Node == root_) {
        if (Recursive) ReinitChildren(root_, true);
        return;
    }
    if (HasStates(Node, nsDeleting)) return;
    ClearNodeStates(Node, nsCutOrCopy | nsInitialized);
    InitNode(Node);
    InvalidateNode(Node);
    if (Recursive) ReinitChildren(Node, true);
}

void TBaseVirtualTree::ReinitChildren(PVirtualNode Node, bool Recursive) {
    if (!Node) Node = root_;
    InitChildren(Node);
    for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling)
        ReinitNode(child, Recursive);
}

void TBaseVirtualTree::ResetNode(PVirtualNode Node) {
    if (!Node || Node == root_) {
        Clear();
        return;
    }
    if (Has(tsEditing) && editNode_ == Node) DoCancelEdit();
    DoReset(Node);
    DeleteChildren(Node, false);
    ClearNodeStates(Node, nsInitialized | nsExpanded | nsHasChildren | nsCutOrCopy);
    InvalidateNode(Node);
}
