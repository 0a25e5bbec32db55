// Moving and copying nodes, within the tree and into another one. A move within the tree
// relinks the nodes; a move into another tree and every copy carry the nodes over as node
// chunks (VTStream.cpp), so the receiving tree's owner reads its user data through
// OnLoadNode as from a stream.
#include "runtime/Streams.h"
#include "vtree/VirtualTrees.h"

namespace {
// The tree that Target lies in. No target is the first child of this tree's root, and on a
// root the sibling modes become the child modes.
TBaseVirtualTree& ResolveTarget(TBaseVirtualTree& Tree, PVirtualNode& Target,
                                TVTNodeAttachMode& Mode) {
    if (!Target) {
        Target = Tree.RootNode();
        Mode = TVTNodeAttachMode::amAddChildFirst;
    }
    TBaseVirtualTree& targetTree = *TBaseVirtualTree::TreeFromNode(Target);
    if (Target == targetTree.RootNode()) {
        if (Mode == TVTNodeAttachMode::amInsertBefore) Mode = TVTNodeAttachMode::amAddChildFirst;
        if (Mode == TVTNodeAttachMode::amInsertAfter) Mode = TVTNodeAttachMode::amAddChildLast;
    }
    return targetTree;
}
} // namespace

void TBaseVirtualTree::MoveTo(PVirtualNode Source, PVirtualNode Target, TVTNodeAttachMode Mode,
                              bool ChildrenOnly) {
    if (Mode == TVTNodeAttachMode::amNoWhere || !Source || Source == root_ || Target == Source)
        return;
    VT_ASSERT(TreeFromNode(Source) == this, "The source tree must contain the source node.");
    TBaseVirtualTree& targetTree = ResolveTarget(*this, Target, Mode);
    if (!DoNodeMoving(Source, Target == targetTree.root_ ? nullptr : Target)) return;
    if (&targetTree != this) {
        TransferNodes(targetTree, Source, Target, Mode, ChildrenOnly, true);
        BeginUpdate();
        if (ChildrenOnly)
            DeleteChildren(Source, true);
        else
            DeleteNode(Source);
        EndUpdate();
        // The moved node itself is gone from this tree: the report names no node then.
        StructureChange(ChildrenOnly ? Source : nullptr, TChangeReason::crNodeMoved);
        return;
    }
    if (HasAsParent(Target, Source)) RaiseTreeError(SWrongMoveError, hcTFWrongMoveError);

    InterruptValidation();
    auto move = [&](PVirtualNode Node) {
        InternalDisconnectNode(Node, true);
        InternalConnectNode(Node, Target, Mode);
        DoNodeMoved(Node);
    };
    if (ChildrenOnly) {
        // Children moved one by one to the same place would reverse; keep their order.
        bool reverse =
            Mode == TVTNodeAttachMode::amAddChildFirst || Mode == TVTNodeAttachMode::amInsertAfter;
        while (PVirtualNode child = reverse ? Source->LastChild : Source->FirstChild)
            move(child);
    } else {
        move(Source);
    }
    MarkCacheStale();
    if (updateCount_ == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        Invalidate();
    }
    StructureChange(Source, TChangeReason::crNodeMoved);
}

PVirtualNode TBaseVirtualTree::CopyTo(PVirtualNode Source, PVirtualNode Target,
                                      TVTNodeAttachMode Mode, bool ChildrenOnly) {
    if (Mode == TVTNodeAttachMode::amNoWhere || !Source || Source == root_) return nullptr;
    VT_ASSERT(TreeFromNode(Source) == this, "The source tree must contain the source node.");
    TBaseVirtualTree& targetTree = ResolveTarget(*this, Target, Mode);
    return TransferNodes(targetTree, Source, Target, Mode, ChildrenOnly, false);
}

PVirtualNode TBaseVirtualTree::TransferNodes(TBaseVirtualTree& TargetTree, PVirtualNode Source,
                                             PVirtualNode Target, TVTNodeAttachMode Mode,
                                             bool ChildrenOnly, bool Moved) {
    // Written whole before anything is inserted: a copy into the node's own subtree reads
    // only what was there before.
    TMemoryStream chunks;
    if (ChildrenOnly) {
        for (PVirtualNode child = GetFirstChild(Source); child; child = GetNextSibling(child))
            WriteNodeChunk(chunks, child);
    } else {
        WriteNodeChunk(chunks, Source);
    }
    chunks.SetPosition(0);
    TargetTree.BeginUpdate();
    PVirtualNode first = nullptr;
    try {
        first = TargetTree.InsertChunks(chunks, Target, Mode, Moved);
    } catch (...) {
        TargetTree.EndUpdate();
        throw;
    }
    TargetTree.EndUpdate();
    return first;
}

PVirtualNode TBaseVirtualTree::InsertChunks(TStream& Chunks, PVirtualNode TargetNode,
                                            TVTNodeAttachMode Mode, bool Moved) {
    // Each node goes after the one before it, so the nodes keep their order in every mode.
    PVirtualNode first = nullptr;
    PVirtualNode anchor = TargetNode;
    while (Chunks.Position() < Chunks.Size()) {
        PVirtualNode node = InsertNodeFromStream(Chunks, anchor, Mode);
        if (Moved) {
            DoNodeMoved(node);
        } else if (!DoNodeCopying(node, TargetNode)) {
            DeleteNode(node);
            continue;
        } else {
            DoNodeCopied(node);
        }
        if (!first) first = node;
        if (Mode == TVTNodeAttachMode::amAddChildFirst ||
            Mode == TVTNodeAttachMode::amInsertAfter) {
            anchor = node;
            Mode = TVTNodeAttachMode::amInsertAfter;
        }
    }
    return first;
}
