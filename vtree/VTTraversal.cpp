// Walking the nodes. The Init walks initialise every node they return and create children
// on demand; the NoInit walks only follow the links and never fire an event.
#include "vtree/VirtualTrees.h"

namespace {
bool Visible(PVirtualNode Node) {
    return HasStates(Node, nsVisible);
}
bool Expanded(PVirtualNode Node) {
    return HasStates(Node, nsExpanded);
}
} // namespace

// Counts the ancestors between Node and the hidden root, so a top-level node is level 0 and its
// child is level 1; the root and nil also give 0.
uint32_t TBaseVirtualTree::GetNodeLevel(PVirtualNode Node) const {
    uint32_t level = 0;
    if (!Node || Node == root_) return 0;
    for (PVirtualNode p = Node->Parent; p != root_; p = p->Parent)
        ++level;
    return level;
}

// Walks every ancestor up to and including the hidden root, so passing the root as PotentialParent
// gives true for any other node; a node is never its own parent.
bool TBaseVirtualTree::HasAsParent(PVirtualNode Node, PVirtualNode PotentialParent) const {
    if (!Node || !PotentialParent || Node == PotentialParent || Node == root_) return false;
    for (PVirtualNode p = Node->Parent; p; p = p == root_ ? nullptr : p->Parent)
        if (p == PotentialParent) return true;
    return false;
}

// Climbs to the nearest ancestor whose children are shown; reaching the hidden root gives nil, so
// a top-level node has no visible parent.
PVirtualNode TBaseVirtualTree::GetVisibleParent(PVirtualNode Node) const {
    VT_ASSERT(Node, "Node must not be nil.");
    PVirtualNode p = Node->Parent;
    while (p != root_ && !ChildrenShown(p))
        p = p->Parent;
    return p == root_ ? nullptr : p;
}

// Ancestors order before their descendants, so Node1 below Node2 gives a positive result.
// Otherwise the deeper node is lifted to the other's level, and both climb until they are
// siblings; the sign of their Index difference gives the order. Example: with levels 3 and 1,
// Node1 is lifted twice before the sibling walk.
int TBaseVirtualTree::CompareNodePositions(PVirtualNode Node1, PVirtualNode Node2) const {
    VT_ASSERT(Node1 && Node2, "Nodes must never be nil.");
    if (Node1 == Node2) return 0;
    if (HasAsParent(Node1, Node2)) return 1;
    if (HasAsParent(Node2, Node1)) return -1;
    uint32_t level1 = GetNodeLevel(Node1);
    uint32_t level2 = GetNodeLevel(Node2);
    for (; level1 > level2; --level1)
        Node1 = Node1->Parent;
    for (; level2 > level1; --level2)
        Node2 = Node2->Parent;
    while (Node1->Parent != Node2->Parent) {
        Node1 = Node1->Parent;
        Node2 = Node2->Parent;
    }
    return int(Node1->Index) - int(Node2->Index);
}

// Gives 1 when Node2 is a child of Node1. Otherwise it gives minus the number of steps Node1
// climbs until it shares Node2's parent: siblings give 0, and a grandchild of Node2's sibling
// gives -2. The climb also stops at the hidden root.
int32_t TBaseVirtualTree::CountLevelDifference(PVirtualNode Node1, PVirtualNode Node2) const {
    VT_ASSERT(Node1 && Node2, "Both nodes must be Assigned.");
    if (Node2->Parent == Node1) return 1;
    int32_t result = 0;
    while (Node1 != root_ && Node1->Parent != Node2->Parent) {
        Node1 = Node1->Parent;
        --result;
    }
    return result;
}

// ---- Pre-order over all nodes ----

template <bool Init> PVirtualNode TBaseVirtualTree::Next(PVirtualNode Node) {
    // Pre-order step: the first child, else the next sibling of Node or of its nearest ancestor
    // that has one, and nil after the last node. The Init form creates Node's children first, so a
    // node whose children do not exist yet is still descended into; the node returned is
    // initialised.
    VT_ASSERT(Node != root_, "Node must not be the hidden root node.");
    if constexpr (Init) InitChildren(Node);
    PVirtualNode result = Node->FirstChild;
    // The climb stops below the root, so the root's own links are never read.
    for (PVirtualNode n = Node; !result && n != root_; n = n->Parent)
        result = n->NextSibling;
    if constexpr (Init)
        if (result) InitIfNeeded(result);
    return result;
}

// The deepest last descendant; nil when Node (or, for nil, the tree) has no children.
template <bool Init> PVirtualNode TBaseVirtualTree::Last(PVirtualNode Node) {
    // start is kept so the end can tell whether any step down was taken; no step means Node has no
    // children and the result is nil.
    const PVirtualNode start = Node ? Node : root_;
    Node = start;
    for (;;) {
        if constexpr (Init) InitChildren(Node);
        if (!Node->LastChild) break;
        Node = Node->LastChild;
        if constexpr (Init) InitIfNeeded(Node);
    }
    return Node == start ? nullptr : Node;
}

template <bool Init> PVirtualNode TBaseVirtualTree::Previous(PVirtualNode Node) {
    // Pre-order step back: the previous sibling's deepest last descendant, or that sibling when it
    // has no children. Without a previous sibling the step goes to the parent, and a top-level
    // node gives nil.
    VT_ASSERT(Node != root_, "Node must not be the hidden root node.");
    if constexpr (Init)
        VT_ASSERT(HasStates(Node, nsInitialized), "Node must already be initialized.");
    if (Node->PrevSibling) {
        PVirtualNode sibling = Node->PrevSibling;
        if constexpr (Init) InitIfNeeded(sibling);
        PVirtualNode last = Last<Init>(sibling);
        return last ? last : sibling;
    }
    return Node->Parent == root_ ? nullptr : Node->Parent;
}

PVirtualNode TBaseVirtualTree::GetFirst() {
    PVirtualNode result = root_->FirstChild;
    if (result) InitIfNeeded(result);
    return result;
}
PVirtualNode TBaseVirtualTree::GetFirstNoInit() const {
    return root_->FirstChild;
}
PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode Node) {
    return Node ? Next<true>(Node) : nullptr;
}
PVirtualNode TBaseVirtualTree::GetNextNoInit(PVirtualNode Node) const {
    // Next<false> only reads links, so the cast only lets the shared template serve this const
    // walk.
    return Node ? const_cast<TBaseVirtualTree*>(this)->Next<false>(Node) : nullptr;
}
PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode Node) {
    return Node ? Previous<true>(Node) : nullptr;
}
PVirtualNode TBaseVirtualTree::GetPreviousNoInit(PVirtualNode Node) const {
    return Node ? const_cast<TBaseVirtualTree*>(this)->Previous<false>(Node) : nullptr;
}
PVirtualNode TBaseVirtualTree::GetLast(PVirtualNode Node) {
    return Last<true>(Node);
}
PVirtualNode TBaseVirtualTree::GetLastNoInit(PVirtualNode Node) const {
    return const_cast<TBaseVirtualTree*>(this)->Last<false>(Node);
}

// Node is initialised and its children are created before a child is read, with nil meaning the
// root; the child returned is initialised too.
PVirtualNode TBaseVirtualTree::InitialisedChild(PVirtualNode Node, bool Last) {
    if (!Node) Node = root_;
    InitIfNeeded(Node);
    InitChildren(Node);
    PVirtualNode result = Last ? Node->LastChild : Node->FirstChild;
    if (result) InitIfNeeded(result);
    return result;
}

PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode Node) {
    return InitialisedChild(Node, false);
}
PVirtualNode TBaseVirtualTree::GetLastChild(PVirtualNode Node) {
    return InitialisedChild(Node, true);
}

PVirtualNode TBaseVirtualTree::GetLastChildNoInit(PVirtualNode Node) const {
    return (Node ? Node : root_)->LastChild;
}

PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode Node) {
    VT_ASSERT(Node && Node != root_, "Node must not be the hidden root node.");
    PVirtualNode result = Node->NextSibling;
    if (result) InitIfNeeded(result);
    return result;
}

PVirtualNode TBaseVirtualTree::GetPreviousSibling(PVirtualNode Node) {
    VT_ASSERT(Node && Node != root_, "Node must not be the hidden root node.");
    PVirtualNode result = Node->PrevSibling;
    if (result) InitIfNeeded(result);
    return result;
}

PVirtualNode TBaseVirtualTree::GetFirstInitialized() const {
    PVirtualNode node = GetFirstNoInit();
    // Only the first node is tested here; GetNextInitialized then walks on in pre-order without
    // initialising anything.
    return node && !HasStates(node, nsInitialized) ? GetNextInitialized(node) : node;
}

PVirtualNode TBaseVirtualTree::GetNextInitialized(PVirtualNode Node) const {
    // The do-while skips Node itself, so the search starts strictly after it; nil in gives nil
    // out.
    do
        Node = GetNextNoInit(Node);
    while (Node && !HasStates(Node, nsInitialized));
    return Node;
}

// ---- Shown nodes ----

template <bool Init> PVirtualNode TBaseVirtualTree::FirstVisibleChildOf(PVirtualNode Node) {
    // Node's own expanded state is not checked here; callers that need it test ChildrenShown or
    // Expanded first.
    if constexpr (Init) InitChildren(Node);
    for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling) {
        if constexpr (Init) InitIfNeeded(child);
        if (Visible(child)) return child;
    }
    return nullptr;
}

template <bool Init> PVirtualNode TBaseVirtualTree::LastVisible(PVirtualNode Node) {
    // The deepest last shown node at or below Node, which is shown itself.
    while (Node == root_ || Expanded(Node)) {
        if constexpr (Init) InitChildren(Node);
        PVirtualNode child = Node->LastChild;
        for (; child; child = child->PrevSibling) {
            if constexpr (Init) InitIfNeeded(child);
            if (Visible(child)) break;
        }
        if (!child) break;
        Node = child;
    }
    return Node == root_ ? nullptr : Node;
}

namespace {
// The topmost node at or above Node that keeps it from being shown (hidden itself, or a
// collapsed ancestor), or null when Node is shown.
PVirtualNode Hider(PVirtualNode Node, PVirtualNode Root) {
    // The loop keeps overwriting, so the highest culprit wins. Node itself counts only when it is
    // hidden, because its own collapse hides only its children. Example: if A is collapsed, B lies
    // under A and Node under B, A is returned.
    PVirtualNode hider = nullptr;
    for (PVirtualNode p = Node; p != Root; p = p->Parent)
        if (!Visible(p) || (p != Node && !Expanded(p))) hider = p;
    return hider;
}
} // namespace

template <bool Init> PVirtualNode TBaseVirtualTree::NextVisible(PVirtualNode Node) {
    VT_ASSERT(Node && Node != root_, "Node must not be the hidden root node.");
    // A node that is not shown resumes from its hider, so nothing below the hider is returned.
    if (PVirtualNode hider = Hider(Node, root_)) {
        Node = hider;
    } else if (Expanded(Node)) {
        if (PVirtualNode child = FirstVisibleChildOf<Init>(Node)) return child;
    }
    // Finds the first visible sibling after Node, or after its nearest ancestor that has one.
    for (PVirtualNode n = Node; n != root_; n = n->Parent)
        for (PVirtualNode s = n->NextSibling; s; s = s->NextSibling) {
            if constexpr (Init) InitIfNeeded(s);
            if (Visible(s)) return s;
        }
    return nullptr;
}

template <bool Init> PVirtualNode TBaseVirtualTree::PreviousVisible(PVirtualNode Node) {
    VT_ASSERT(Node && Node != root_, "Node must not be the hidden root node.");
    if constexpr (Init)
        VT_ASSERT(HasStates(Node, nsInitialized), "Node must already be initialized.");
    // Everything above the hider is visible and expanded, so the parent returned at the end is
    // shown.
    if (PVirtualNode hider = Hider(Node, root_)) Node = hider;
    for (PVirtualNode s = Node->PrevSibling; s; s = s->PrevSibling) {
        if constexpr (Init) InitIfNeeded(s);
        // The deepest last shown descendant of a shown sibling is the row just above.
        if (Visible(s)) return LastVisible<Init>(s);
    }
    return Node->Parent == root_ ? nullptr : Node->Parent;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible() {
    return FirstVisibleChildOf<true>(root_);
}
PVirtualNode TBaseVirtualTree::GetFirstVisibleNoInit() const {
    return const_cast<TBaseVirtualTree*>(this)->FirstVisibleChildOf<false>(root_);
}
PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode Node) {
    return NextVisible<true>(Node);
}
PVirtualNode TBaseVirtualTree::GetNextVisibleNoInit(PVirtualNode Node) const {
    return const_cast<TBaseVirtualTree*>(this)->NextVisible<false>(Node);
}
PVirtualNode TBaseVirtualTree::GetPreviousVisible(PVirtualNode Node) {
    return PreviousVisible<true>(Node);
}
PVirtualNode TBaseVirtualTree::GetPreviousVisibleNoInit(PVirtualNode Node) const {
    return const_cast<TBaseVirtualTree*>(this)->PreviousVisible<false>(Node);
}

PVirtualNode TBaseVirtualTree::GetLastVisible(PVirtualNode Node) {
    // Gives nil when Node's children are not shown. A result equal to Node means it has no shown
    // descendant, which also gives nil.
    if (Node && Node != root_ && !ChildrenShown(Node)) return nullptr;
    PVirtualNode last = LastVisible<true>(Node ? Node : root_);
    return last == Node ? nullptr : last;
}

PVirtualNode TBaseVirtualTree::GetLastVisibleNoInit(PVirtualNode Node) const {
    if (Node && Node != root_ && !ChildrenShown(Node)) return nullptr;
    PVirtualNode last =
        const_cast<TBaseVirtualTree*>(this)->LastVisible<false>(Node ? Node : root_);
    return last == Node ? nullptr : last;
}

PVirtualNode TBaseVirtualTree::GetNextVisibleSibling(PVirtualNode Node) {
    VT_ASSERT(Node && Node != root_, "Invalid parameter.");
    for (PVirtualNode s = Node->NextSibling; s; s = s->NextSibling) {
        InitIfNeeded(s);
        if (Visible(s)) return s;
    }
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetPreviousVisibleSibling(PVirtualNode Node) {
    VT_ASSERT(Node && Node != root_, "Invalid parameter.");
    for (PVirtualNode s = Node->PrevSibling; s; s = s->PrevSibling) {
        InitIfNeeded(s);
        if (Visible(s)) return s;
    }
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetPreviousVisibleSiblingNoInit(PVirtualNode Node) const {
    VT_ASSERT(Node && Node != root_, "Invalid parameter.");
    for (PVirtualNode s = Node->PrevSibling; s; s = s->PrevSibling)
        if (Visible(s)) return s;
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetFirstVisibleChild(PVirtualNode Node) {
    if (!Node) Node = root_;
    return ChildrenShown(Node) ? FirstVisibleChildOf<true>(Node) : nullptr;
}

// Only direct children are considered, not their descendants as in GetLastVisible.
PVirtualNode TBaseVirtualTree::GetLastVisibleChild(PVirtualNode Node) {
    if (!Node) Node = root_;
    if (!ChildrenShown(Node)) return nullptr;
    InitChildren(Node);
    for (PVirtualNode child = Node->LastChild; child; child = child->PrevSibling) {
        InitIfNeeded(child);
        if (Visible(child)) return child;
    }
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetLastVisibleChildNoInit(PVirtualNode Node) const {
    if (!Node) Node = root_;
    if (!ChildrenShown(Node)) return nullptr;
    for (PVirtualNode child = Node->LastChild; child; child = child->PrevSibling)
        if (Visible(child)) return child;
    return nullptr;
}

// ---- Marked nodes ----

PVirtualNode TBaseVirtualTree::MarkedFrom(PVirtualNode Node, uint16_t State) {
    // The scan starts at Node itself and initialises nothing until a marked node is found; only
    // that node is initialised.
    while (Node && !HasStates(Node, State))
        Node = GetNextNoInit(Node);
    if (Node) InitIfNeeded(Node);
    return Node;
}

PVirtualNode TBaseVirtualTree::GetFirstSelected() {
    // A selected count of zero spares the walk over the whole tree.
    return SelectedCount() == 0 ? nullptr : MarkedFrom(GetFirstNoInit(), nsSelected);
}

PVirtualNode TBaseVirtualTree::GetNextSelected(PVirtualNode Node) {
    return SelectedCount() == 0 || !Node ? nullptr : MarkedFrom(GetNextNoInit(Node), nsSelected);
}

PVirtualNode TBaseVirtualTree::GetFirstCutCopy() {
    // Cut or copy marks are consulted only while a cut or copy is pending.
    return Has(tsCopyPending | tsCutPending) ? MarkedFrom(GetFirstNoInit(), nsCutOrCopy) : nullptr;
}

PVirtualNode TBaseVirtualTree::GetNextCutCopy(PVirtualNode Node) {
    return Has(tsCopyPending | tsCutPending) && Node ? MarkedFrom(GetNextNoInit(Node), nsCutOrCopy)
                                                     : nullptr;
}

// Marked nodes are collected in pre-order, so they come in tree order. With Resolve, a marked
// node's subtree is skipped and only the topmost marked nodes are kept: A marked with its marked
// child B gives only A.
std::vector<PVirtualNode> TBaseVirtualTree::SortedSet(uint16_t Flag, bool Resolve) const {
    std::vector<PVirtualNode> result;
    PVirtualNode node = GetFirstNoInit();
    while (node) {
        if (!HasStates(node, Flag)) {
            node = GetNextNoInit(node);
            continue;
        }
        result.push_back(node);
        if (!Resolve) {
            node = GetNextNoInit(node);
            continue;
        }
        // Skip what lies below the node.
        PVirtualNode next = nullptr;
        // Takes the next sibling of the node or of its nearest ancestor, which is Next's step
        // without descending.
        for (PVirtualNode n = node; !next && n != root_; n = n->Parent)
            next = n->NextSibling;
        node = next;
    }
    return result;
}

std::vector<PVirtualNode> TBaseVirtualTree::GetSortedSelection(bool Resolve) const {
    return SelectedCount() == 0 ? std::vector<PVirtualNode>{} : SortedSet(nsSelected, Resolve);
}

std::vector<PVirtualNode> TBaseVirtualTree::GetSortedCutCopySet(bool Resolve) const {
    // No count or pending check is made here, so the whole tree is walked.
    return SortedSet(nsCutOrCopy, Resolve);
}
