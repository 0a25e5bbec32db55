/*
 * Keeps the tree's node model: it allocates the root block and the node blocks, links nodes into
 * sibling lists, and keeps each ancestor's TotalCount and TotalHeight and the tree's visibleCount_
 * in step with every change. A node is one block: the fixed record first, then the internal data
 * reserved by AllocateInternalDataArea, then the owner's record sized through DoGetNodeDataSize.
 * InternalConnectNode and InternalDisconnectNode link and unlink nodes and push the count and
 * height differences up through AdjustTotalCount and AdjustTotalHeight. SetChildCount,
 * SetExpandedState and ToggleNode first take the tree back from the worker with
 * InterruptValidation, then mark the cache stale. Outside an update bracket they rebuild the
 * cache, the scroll bars and the paint.
 */
#include "vtree/VirtualTrees.h"

#include "vtree/VTWorker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

TBaseVirtualTree::TBaseVirtualTree()
    : options_(std::make_unique<TVirtualTreeOptions>(*this)), header_(GetHeaderClass()) {
    // root_ is still null here, so the whole block is zeroed. AcquireWorkerThread is paired with
    // ReleaseWorkerThread in the destructor.
    MakeRootNode(0);
    AcquireWorkerThread();
}

// Made at construction and again, grown with its new part zeroed, whenever the internal data
// grows: it has no children then, so nothing points at it yet.
void TBaseVirtualTree::MakeRootNode(std::size_t OldInternalDataSize) {
    void* old = root_ ? RootBlockOf(root_) : nullptr;
    // kept is the size of the old block, which realloc preserves. Only the bytes past it are
    // zeroed, so internal data reserved by earlier calls keeps its contents.
    const std::size_t kept = old ? RootBlockHead + NodeRecordSize + OldInternalDataSize : 0;
    const std::size_t size = RootBlockHead + NodeRecordSize + internalDataSize_;
    void* block = std::realloc(old, size);
    if (!block) throw std::bad_alloc();
    std::memset(static_cast<char*>(block) + kept, 0, size - kept);
    auto* root = static_cast<TVirtualRootBlock*>(block);
    root->Tree = this;
    root_ = &root->Root;
    // Sibling links that point back at the root itself mark it as the root. TreeFromNode climbs
    // until it finds such a node.
    root_->PrevSibling = root_;
    root_->NextSibling = root_;
    root_->States = nsInitialized | nsExpanded | nsHasChildren | nsVisible;
    root_->NodeHeight = static_cast<uint16_t>(defaultNodeHeight_);
    root_->TotalHeight = defaultNodeHeight_;
    // The 1 counts the root itself, which is why TotalCount() subtracts 1.
    root_->TotalCount = 1;
    root_->Align = 50;
}

TBaseVirtualTree::~TBaseVirtualTree() {
    // Set first so that events, drawing and updates stop before any node goes away.
    Set(tsDestroying);
    // The worker must never touch a node or the cache of a tree being torn down.
    InterruptValidation();
    // Frees every node below the root, firing OnFreeNode where it applies. The root block is freed
    // last because RootBlockOf needs root_.
    FreeAllNodes(root_);
    ReleaseWorkerThread(this);
    std::free(RootBlockOf(root_));
}

void TBaseVirtualTree::AttachWindow(TVTWindow* Window) {
    window_ = Window;
    // Window() is null until the window has a handle, so everything below waits until a later
    // attach.
    TVTWindow* w = this->Window();
    if (!w) return;
    // What the setters left for the window.
    if (options_->MiscOptions().Contains(TVTMiscOption::toAcceptOLEDrop)) w->SetOLEDropTarget(true);
    w->PrepareBitmaps(true, true);
    ValidateCache();
    UpdateScrollBars(false);
}

TBaseVirtualTree* TBaseVirtualTree::TreeFromNode(PVirtualNode Node) {
    VT_ASSERT(Node, "Node must not be nil.");
    // Each step reads Parent, so Node must be connected to a tree. Only the root is its own
    // NextSibling.
    while (Node->NextSibling != Node)
        Node = Node->Parent;
    return RootBlockOf(Node)->Tree;
}

void* TBaseVirtualTree::GetNodeData(PVirtualNode Node) const {
    if (!Node || Node == root_) return nullptr;
    VT_ASSERT(nodeDataSize_ > 0, "NodeDataSize not initialized.");
    // This is the same layout that MakeNewNode allocates: the record, then internalDataSize_
    // bytes, then the owner's record.
    return reinterpret_cast<char*>(Node) + NodeRecordSize + internalDataSize_;
}

std::size_t TBaseVirtualTree::AllocateInternalDataArea(std::size_t Size) {
    VT_ASSERT(root_->ChildCount == 0,
              "Internal data allocation must be done before any node is created.");
    const std::size_t old = internalDataSize_;
    // Example: the first call returns NodeRecordSize. A second call then returns NodeRecordSize +
    // AlignUp(first Size).
    internalDataSize_ += AlignUp(Size);
    // The root block is regrown with the old size, so the part reserved earlier is kept and only
    // the new part is zeroed.
    MakeRootNode(old);
    return NodeRecordSize + old;
}

PVirtualNode TBaseVirtualTree::MakeNewNode() {
    // -1 means the size has not been asked yet. A handler answer below -1 is clamped back to -1,
    // so the handler is asked again for the next node. A negative size adds 0 bytes to the block.
    if (nodeDataSize_ == -1) {
        DoGetNodeDataSize(nodeDataSize_);
        nodeDataSize_ = std::max(nodeDataSize_, -1);
    }
    std::size_t size = NodeRecordSize + internalDataSize_ + std::size_t(std::max(nodeDataSize_, 0));
    // calloc: zeroed and aligned for any type, so the owner's record may be built in place.
    void* block = std::calloc(1, size);
    if (!block) throw std::bad_alloc();
    PVirtualNode node = new (block) TVirtualNode{};
    node->TotalCount = 1;
    node->NodeHeight = static_cast<uint16_t>(defaultNodeHeight_);
    node->TotalHeight = defaultNodeHeight_;
    // A new node is visible and not yet initialised. InitNode runs later, on first use.
    node->States = nsVisible;
    node->Align = 50;
    return node;
}

void TBaseVirtualTree::FreeNodeMemory(PVirtualNode Node) {
    std::free(Node);
}

void TBaseVirtualTree::FreeAllNodes(PVirtualNode Node) {
    for (PVirtualNode child = Node->FirstChild; child;) {
        // The next sibling is read before the recursion frees child.
        PVirtualNode next = child->NextSibling;
        FreeAllNodes(child);
        child = next;
    }
    // The root is never freed here, and its child links are not reset. The caller owns the root
    // block.
    if (Node == root_) return;
    // OnFreeNode fires only for nodes the owner has seen, that is, nodes that are initialised or
    // carry initial user data.
    if (OnFreeNode && HasStates(Node, nsInitialized | nsInitialUserData)) OnFreeNode(this, Node);
    FreeNodeMemory(Node);
}

void TBaseVirtualTree::AdjustTotalCount(PVirtualNode Node, int64_t Value, bool Relative) {
    // Relative false makes Value the new absolute count. Example: a TotalCount of 3 with Value 5
    // adds 2 to Node and to every ancestor up to and including the root.
    int64_t difference = Relative ? Value : Value - int64_t(Node->TotalCount);
    for (;; Node = Node->Parent) {
        Node->TotalCount = static_cast<uint32_t>(Node->TotalCount + difference);
        if (Node == root_) break;
    }
}

void TBaseVirtualTree::AdjustTotalHeight(PVirtualNode Node, int64_t Value, bool Relative) {
    int64_t difference = Relative ? Value : Value - int64_t(Node->TotalHeight);
    for (;;) {
        Node->TotalHeight = static_cast<uint32_t>(Node->TotalHeight + difference);
        // The node itself is always updated. The walk stops at a node whose height does not count
        // in its parent's height, because the node is hidden or its parent is collapsed.
        if (Node == root_ || !HasStates(Node, nsVisible) || !HasStates(Node->Parent, nsExpanded))
            break;
        Node = Node->Parent;
    }
}

bool TBaseVirtualTree::FullyVisible(PVirtualNode Node) const {
    VT_ASSERT(Node, "Invalid parameter.");
    return HasStates(Node, nsVisible) && (Node == root_ || VisiblePath(Node));
}

bool TBaseVirtualTree::VisiblePath(PVirtualNode Node) const {
    VT_ASSERT(Node && Node != root_, "Invalid parameters.");
    // The root's own states are never checked.
    for (PVirtualNode p = Node->Parent; p && p != root_; p = p->Parent)
        if ((NodeStates(p) & (nsExpanded | nsVisible)) != (nsExpanded | nsVisible)) return false;
    return true;
}

bool TBaseVirtualTree::IsFirstVisibleChild(PVirtualNode Parent, PVirtualNode Node) const {
    PVirtualNode child = Parent->FirstChild;
    while (child && !HasStates(child, nsVisible))
        child = child->NextSibling;
    // False when Parent has no visible child.
    return child && child == Node;
}

bool TBaseVirtualTree::IsLastVisibleChild(PVirtualNode Parent, PVirtualNode Node) const {
    PVirtualNode child = Parent->LastChild;
    while (child && !HasStates(child, nsVisible))
        child = child->PrevSibling;
    return child && child == Node;
}

uint32_t TBaseVirtualTree::CountVisibleChildren(PVirtualNode Node) const {
    VT_ASSERT(HasStates(Node, nsVisible), "Node must be visible.");
    // Counts only the rows shown below the node. Example: two visible children, one of them
    // expanded with three visible children, gives 2 + 3 = 5.
    if (!HasStates(Node, nsExpanded)) return 0;
    uint32_t count = 0;
    for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling)
        if (HasStates(child, nsVisible)) count += 1 + CountVisibleChildren(child);
    return count;
}

bool TBaseVirtualTree::ChildrenShown(PVirtualNode Node) const {
    // The root always shows its children.
    return Node == root_ || (HasStates(Node, nsExpanded) && FullyVisible(Node));
}

uint32_t TBaseVirtualTree::VisibleHeightOfChildren(PVirtualNode Node) const {
    uint32_t height = 0;
    for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling)
        if (HasStates(child, nsVisible)) height += child->TotalHeight;
    return height;
}

void TBaseVirtualTree::LinkLast(PVirtualNode Node, PVirtualNode Parent) {
    Node->Parent = Parent;
    Node->PrevSibling = Parent->LastChild;
    Node->NextSibling = nullptr;
    // The index is one past the previous last child. ChildCount and the totals are left to the
    // caller.
    Node->Index = Parent->LastChild ? Parent->LastChild->Index + 1 : 0;
    if (Parent->LastChild)
        Parent->LastChild->NextSibling = Node;
    else
        Parent->FirstChild = Node;
    Parent->LastChild = Node;
}

void TBaseVirtualTree::InternalConnectNode(PVirtualNode Node, PVirtualNode Destination,
                                           TVTNodeAttachMode Mode) {
    PVirtualNode parent = nullptr;
    PVirtualNode renumberFrom = nullptr;
    switch (Mode) {
    case TVTNodeAttachMode::amInsertBefore:
        parent = Destination->Parent;
        Node->PrevSibling = Destination->PrevSibling;
        Node->NextSibling = Destination;
        // Node takes Destination's index, and the loop below raises Destination and every sibling
        // after it by 1.
        Node->Index = Destination->Index;
        if (Node->PrevSibling)
            Node->PrevSibling->NextSibling = Node;
        else
            parent->FirstChild = Node;
        Destination->PrevSibling = Node;
        renumberFrom = Destination;
        break;
    case TVTNodeAttachMode::amInsertAfter:
        parent = Destination->Parent;
        Node->PrevSibling = Destination;
        Node->NextSibling = Destination->NextSibling;
        Destination->NextSibling = Node;
        if (Node->NextSibling)
            Node->NextSibling->PrevSibling = Node;
        else
            parent->LastChild = Node;
        // The renumber loop starts at Node, so Node ends at Destination's index + 1. Example:
        // Destination at 2 with siblings 3 and 4 gives Node 3, and the old 3 and 4 become 4 and 5.
        Node->Index = Destination->Index;
        renumberFrom = Node;
        break;
    case TVTNodeAttachMode::amAddChildFirst:
        parent = Destination;
        Node->PrevSibling = nullptr;
        Node->NextSibling = Destination->FirstChild;
        Destination->FirstChild = Node;
        if (Node->NextSibling)
            Node->NextSibling->PrevSibling = Node;
        else
            Destination->LastChild = Node;
        Node->Index = 0;
        // The old first child and every sibling after it move up by one.
        renumberFrom = Node->NextSibling;
        break;
    case TVTNodeAttachMode::amAddChildLast:
        parent = Destination;
        LinkLast(Node, Destination);
        break;
    case TVTNodeAttachMode::amNoWhere:
        // Nothing is linked and no count changes.
        return;
    }
    Node->Parent = parent;
    for (PVirtualNode r = renumberFrom; r; r = r->NextSibling)
        ++r->Index;

    ++parent->ChildCount;
    SetNodeStates(parent, nsHasChildren);
    // Adds Node's whole subtree count to the parent and to every ancestor.
    AdjustTotalCount(parent, Node->TotalCount, true);
    if (HasStates(parent, nsExpanded) && HasStates(Node, nsVisible))
        AdjustTotalHeight(parent, Node->TotalHeight, true);
    // A shown node adds its own row plus the rows its expanded branch shows.
    if (FullyVisible(Node)) visibleCount_ += 1 + CountVisibleChildren(Node);
}

void TBaseVirtualTree::InternalDisconnectNode(PVirtualNode Node, bool KeepFocus) {
    VT_ASSERT(Node && Node != root_, "Node must neither be nil nor the root node.");
    if (Node == focusedNode_ && !KeepFocus) {
        DoFocusNode(nullptr, false);
        DoFocusChange(focusedNode_, focusedColumn_);
    }
    // A node whose parent deletes all its children is skipped below, but focus and the range
    // anchor are still released for it.
    if (Node == rangeAnchor_) ResetRangeAnchor();
    // A node whose parent deletes all its children stays linked: the parent resets its
    // child list as a whole.
    if (HasStates(Node, nsDeleting)) return;

    ClearNodeStates(Node, nsChecking);
    PVirtualNode parent = Node->Parent;
    // Computed before the node is unlinked, because FullyVisible walks Node->Parent.
    uint32_t shown = FullyVisible(Node) ? 1 + CountVisibleChildren(Node) : 0;
    if (--parent->ChildCount == 0) ClearNodeStates(parent, nsHasChildren);
    AdjustTotalCount(parent, -int64_t(Node->TotalCount), true);
    if (HasStates(parent, nsExpanded) && HasStates(Node, nsVisible))
        AdjustTotalHeight(parent, -int64_t(Node->TotalHeight), true);
    visibleCount_ -= shown;

    if (Node->PrevSibling)
        Node->PrevSibling->NextSibling = Node->NextSibling;
    else
        parent->FirstChild = Node->NextSibling;
    if (Node->NextSibling)
        Node->NextSibling->PrevSibling = Node->PrevSibling;
    else
        parent->LastChild = Node->PrevSibling;
    // The siblings after the node close the gap in the indices.
    for (PVirtualNode r = Node->NextSibling; r; r = r->NextSibling)
        --r->Index;
    Node->PrevSibling = nullptr;
    Node->NextSibling = nullptr;
    Node->Parent = nullptr;
}

void TBaseVirtualTree::InitNode(PVirtualNode Node) {
    TVirtualNodeInitStates initStates;
    // Marked first, so walks that the handler runs do not initialise the node again.
    SetNodeStates(Node, nsInitialized);
    DoInitNode(Node->Parent == root_ ? nullptr : Node->Parent, Node, initStates);
    if (initStates.Contains(TVirtualNodeInitState::ivsDisabled)) SetNodeStates(Node, nsDisabled);
    if (initStates.Contains(TVirtualNodeInitState::ivsHasChildren))
        SetNodeStates(Node, nsHasChildren);
    if (initStates.Contains(TVirtualNodeInitState::ivsSelected))
        InternalAddToSelection(Node, false);
    if (initStates.Contains(TVirtualNodeInitState::ivsExpanded) && !HasStates(Node, nsExpanded))
        ToggleNode(Node);
}

void TBaseVirtualTree::InitChildren(PVirtualNode Node) {
    // Runs only once per node: for a node flagged with children and none created yet.
    if (!HasStates(Node, nsHasChildren) || Node->ChildCount != 0) return;
    uint32_t count = 0;
    DoInitChildren(Node, count);
    SetChildCount(Node, count);
    // A count of 0 clears the flag, so the node is treated as a leaf from then on.
    if (count == 0) ClearNodeStates(Node, nsHasChildren);
}

void TBaseVirtualTree::SetChildCount(PVirtualNode Node, uint32_t NewCount) {
    if (!Node) Node = root_;
    if (NewCount == 0) {
        DeleteChildren(Node, false);
        return;
    }
    // The early returns come before InterruptValidation, so a call that changes nothing leaves the
    // worker alone.
    if (NewCount == Node->ChildCount) return;
    InterruptValidation();
    if (NewCount < Node->ChildCount) {
        // One update of the scroll bars and the window for all of them, not one per node.
        BeginUpdate();
        while (Node->ChildCount > NewCount)
            DeleteNode(Node->LastChild);
        EndUpdate();
    } else {
        SetNodeStates(Node, nsHasChildren);
        uint32_t added = NewCount - Node->ChildCount;
        uint64_t heights = 0;
        for (uint32_t i = 0; i < added; ++i) {
            PVirtualNode child = MakeNewNode();
            LinkLast(child, Node);
            heights += child->TotalHeight;
        }
        if (HasStates(Node, nsExpanded)) {
            AdjustTotalHeight(Node, int64_t(heights), true);
            // Each new node has no children, so it adds exactly one row when its parent's children
            // are shown.
            if (ChildrenShown(Node)) visibleCount_ += added;
        }
        AdjustTotalCount(Node, added, true);
        // Set directly because LinkLast leaves ChildCount unchanged.
        Node->ChildCount = NewCount;
        MarkCacheStale();
    }
    if (updateCount_ == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        Invalidate();
    }
    // The root is reported as nil.
    StructureChange(Node == root_ ? nullptr : Node, TChangeReason::crChildAdded);
}

void TBaseVirtualTree::SetRootNodeCount(uint32_t Value) {
    if (Value == root_->ChildCount) return;
    InterruptValidation();
    SetChildCount(root_, Value);
}

void TBaseVirtualTree::ToggleNode(PVirtualNode Node) {
    VT_ASSERT(Node, "Node must not be nil.");
    if (HasStates(Node, nsDeleting)) return;
    if (HasStates(Node, nsExpanded)) {
        if (!DoCollapsing(Node)) return;
        // Rows below move up by the height of the node's shown descendants. Example: TotalHeight
        // 90 and NodeHeight 18 give 72 pixels.
        if (updateCount_ == 0) AnimateToggle(Node, false, Node->TotalHeight - Node->NodeHeight);
        SetExpandedState(Node, false);
        DoCollapsed(Node);
    } else {
        if (!DoExpanding(Node)) return;
        // The node is initialised and its children are created before the child count is checked,
        // because DoInitChildren may create them.
        InitIfNeeded(Node);
        InitChildren(Node);
        // A leaf is not expanded and hears no OnExpanded; its row is repainted below, as the
        // owner may show it differently once asked.
        if (Node->ChildCount != 0) {
            // Only rows below it can move: the last visible node opens onto empty space.
            if (updateCount_ == 0 && !Has(tsPainting) && GetNextVisibleNoInit(Node))
                AnimateToggle(Node, true, VisibleHeightOfChildren(Node));
            SetExpandedState(Node, true);
            DoExpanded(Node);
        }
    }
    MarkCacheStale();
    if (updateCount_ != 0) return;
    // For a leaf only its own row is repainted.
    if (Node->ChildCount == 0) {
        InvalidateNode(Node);
        return;
    }
    ValidateCache();
    UpdateScrollBars(true);
    if (HasStates(Node, nsExpanded) &&
        options_->AutoOptions().Contains(TVTAutoOption::toAutoScrollOnExpand) &&
        ShowNewChildren(Node)) {
        Invalidate();
        return;
    }
    InvalidateToBottom(Node);
}

void TBaseVirtualTree::SetExpandedState(PVirtualNode Node, bool Value) {
    if (HasStates(Node, nsExpanded) == Value) return;
    InterruptValidation();
    if (Value) {
        SetNodeStates(Node, nsExpanded);
        // The flag is set first, so CountVisibleChildren counts the node's rows.
        AdjustTotalHeight(Node, VisibleHeightOfChildren(Node), true);
        if (FullyVisible(Node)) visibleCount_ += CountVisibleChildren(Node);
    } else {
        // Counted before nsExpanded is cleared, because CountVisibleChildren returns 0 for a
        // collapsed node.
        uint32_t shown = FullyVisible(Node) ? CountVisibleChildren(Node) : 0;
        // Setting TotalHeight absolutely to NodeHeight pushes the difference up to the ancestors.
        AdjustTotalHeight(Node, Node->NodeHeight, false);
        visibleCount_ -= shown;
        ClearNodeStates(Node, nsExpanded);
    }
    MarkCacheStale();
}

bool TBaseVirtualTree::ShowNewChildren(PVirtualNode Node) {
    // As many of the new rows as fit: down to the last child, or from the node itself.
    TVTWindow* w = Window();
    if (!w) return false;
    PVirtualNode top = GetTopNode();
    // A negative client height counts as 0.
    if (Node->TotalHeight <= static_cast<uint32_t>(std::max(w->ClientHeight(), 0)))
        ScrollIntoView(GetLastChild(Node), false);
    else
        SetTopNode(Node);
    return GetTopNode() != top;
}
