/*
 * Implements the test helpers. NamedTree keeps an eight-byte name in each node's data: Add inserts
 * a node and names it, Find searches the whole tree, and CarryNamesInStreams hooks saving and
 * loading so the name bytes travel with nodes that are moved or copied into another tree. Shape
 * renders the tree recursively from the hidden root. CheckInvariants recomputes every node's
 * links, indexes and totals from its children. It then compares the tallies it counted against the
 * tree's own visible and selected counters.
 */
#include "TreeFixture.h"

#include "runtime/Streams.h"

#include <cstring>
#include <functional>

NamedTree::NamedTree() {
    // The data size must be set before any node is inserted, because GetNodeData<NamedData> relies
    // on this much room in every node.
    SetNodeDataSize(sizeof(NamedData));
}

void NamedTree::Name(TBaseVirtualTree& Tree, PVirtualNode Node, const char* Name) {
    // At most seven characters are copied and the last byte is never written, so a longer name is
    // cut to its first seven characters.
    std::strncpy(Tree.GetNodeData<NamedData>(Node)->Name, Name, sizeof(NamedData::Name) - 1);
}

PVirtualNode NamedTree::Add(PVirtualNode Parent, const char* Name) {
    PVirtualNode node = InsertNode(Parent, TVTNodeAttachMode::amAddChildLast);
    NamedTree::Name(*this, node, Name);
    return node;
}

void NamedTree::CarryNamesInStreams() {
    OnSaveNode = [](TBaseVirtualTree* t, PVirtualNode n, TStream& s) {
        const char* name = t->GetNodeData<NamedData>(n)->Name;
        // Only the characters are written, with no terminator or length prefix.
        s.WriteBuffer(name, static_cast<int64_t>(std::strlen(name)));
    };
    OnLoadNode = [](TBaseVirtualTree* t, PVirtualNode n, TStream& s) {
        NamedData* data = t->GetNodeData<NamedData>(n);
        // Reads at most seven bytes, so the final byte of the name is never overwritten.
        s.Read(data->Name, sizeof(data->Name) - 1);
    };
}

PVirtualNode NamedTree::Find(const std::string& Name) {
    // The NoInit walk visits every node in tree order, collapsed branches included, without
    // triggering initialization. The first match wins, so with duplicate names the earlier node in
    // tree order is returned.
    for (PVirtualNode n = GetFirstNoInit(); n; n = GetNextNoInit(n))
        if (Name == GetNodeData<NamedData>(n)->Name) return n;
    return nullptr;
}

std::string Shape(TBaseVirtualTree& Tree) {
    // A std::function is needed because the lambda calls itself for each child that has children.
    std::function<std::string(PVirtualNode)> children = [&](PVirtualNode parent) {
        std::string text;
        for (PVirtualNode n = parent->FirstChild; n; n = n->NextSibling) {
            if (!text.empty()) text += ' ';
            const char* name = Tree.GetNodeData<NamedData>(n)->Name;
            // An empty name is shown as "?".
            text += *name ? name : "?";
            if (HasStates(n, nsExpanded)) text += '+';
            if (HasStates(n, nsSelected)) text += '*';
            if (n->FirstChild) text += "(" + children(n) + ")";
        }
        return text;
    };
    return children(Tree.RootNode());
}

std::string CheckInvariants(TBaseVirtualTree& Tree) {
    std::string error;
    uint32_t visible = 0;
    int32_t selected = 0;
    // Only the first failure is kept. The node is tagged by its address modulo 100000, which is
    // enough to tell nodes apart in a message.
    auto fail = [&](PVirtualNode n, const std::string& what) {
        if (error.empty())
            error = what + " at node " + std::to_string(reinterpret_cast<uintptr_t>(n) % 100000);
    };
    std::function<void(PVirtualNode, bool)> check = [&](PVirtualNode node, bool shown) {
        // totalCount starts at one for the node itself. For example, A with children A1 and
        // A2(A21) gives 1 + 1 + 2 = 4.
        uint32_t count = 0, totalCount = 1, childHeights = 0;
        PVirtualNode previous = nullptr;
        for (PVirtualNode c = node->FirstChild; c; c = c->NextSibling) {
            if (c->Parent != node) fail(c, "Parent");
            if (c->PrevSibling != previous) fail(c, "PrevSibling");
            if (c->Index != count) fail(c, "Index");
            if (HasStates(c, nsSelected)) ++selected;
            // A node counts as visible only if it is visible and every ancestor down from the root
            // is both visible and expanded.
            bool childShown = shown && HasStates(c, nsVisible);
            if (childShown) ++visible;
            check(c, childShown && HasStates(c, nsExpanded));
            totalCount += c->TotalCount;
            if (HasStates(c, nsVisible)) childHeights += c->TotalHeight;
            previous = c;
            ++count;
        }
        if (node->LastChild != previous) fail(node, "LastChild");
        if (node->ChildCount != count) fail(node, "ChildCount");
        if (count > 0 && !HasStates(node, nsHasChildren)) fail(node, "HasChildren");
        if (node->TotalCount != totalCount) fail(node, "TotalCount");
        uint32_t height = node->NodeHeight + (HasStates(node, nsExpanded) ? childHeights : 0);
        if (node->TotalHeight != height) fail(node, "TotalHeight");
    };
    PVirtualNode root = Tree.RootNode();
    // The hidden root has no real siblings, so both of its sibling links must point back to
    // itself.
    if (root->NextSibling != root || root->PrevSibling != root) fail(root, "root links");
    check(root, true);
    // The counters are compared only when the structure itself passed, so a single message is
    // reported.
    if (error.empty() && visible != Tree.VisibleCount())
        error = "VisibleCount " + std::to_string(Tree.VisibleCount()) + " instead of " +
                std::to_string(visible);
    if (error.empty() && selected != Tree.SelectedCount())
        error = "SelectedCount " + std::to_string(Tree.SelectedCount()) + " instead of " +
                std::to_string(selected);
    return error;
}
