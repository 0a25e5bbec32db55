#pragma once
// The node record of the tree control. Each node is one zeroed heap block: this record,
// then the tree class's internal data, then the owner's data (NodeDataSize bytes). A block
// never moves while its node lives. The hidden root is linked to itself and carries the
// internal data like any node; its tree lies just before it, in a TVirtualRootBlock.
//
// Node states are written only by the GUI thread, always through SetNodeStates and
// ClearNodeStates, and read by the cache worker through NodeStates, so that the worker may
// walk the nodes while the GUI thread marks them initialised or selected.
#include "vtree/VTTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class TBaseVirtualTree;

struct TVirtualNode {
    uint32_t Index;      // position among the siblings, 0-based
    uint32_t ChildCount; // number of children
    uint16_t NodeHeight; // pixels
    uint16_t States;     // ns* bits
    uint8_t Align;       // vertical alignment of button and lines
    TCheckState CheckState;
    TCheckType CheckType;
    uint8_t Dummy;
    uint32_t TotalCount;  // this node and all below it
    uint32_t TotalHeight; // this node and, when expanded, its visible children's totals
    TVirtualNode* Parent;
    TVirtualNode* PrevSibling;
    TVirtualNode* NextSibling; // the root's points to the root itself
    TVirtualNode* FirstChild;
    TVirtualNode* LastChild;
};
using PVirtualNode = TVirtualNode*;

// Node state bits.
constexpr uint16_t nsInitialized = 0x1;
constexpr uint16_t nsChecking = 0x2;
constexpr uint16_t nsCutOrCopy = 0x4;
constexpr uint16_t nsDisabled = 0x8;
constexpr uint16_t nsDeleting = 0x10;
constexpr uint16_t nsExpanded = 0x20;
constexpr uint16_t nsHasChildren = 0x40;
constexpr uint16_t nsVisible = 0x80;
constexpr uint16_t nsSelected = 0x100;
constexpr uint16_t nsInitialUserData = 0x200; // InsertNode stored user data: OnFreeNode fires
constexpr uint16_t nsChildrenDeleting = 0x800;

// Offset of the internal data from a node's start; internal and owner data are aligned like
// anything malloc returns.
constexpr std::size_t NodeAlignment = alignof(std::max_align_t);
constexpr std::size_t AlignUp(std::size_t n) {
    return (n + NodeAlignment - 1) / NodeAlignment * NodeAlignment;
}
constexpr std::size_t NodeRecordSize = AlignUp(sizeof(TVirtualNode));

// The hidden root's heap block: the tree, then the root's record and the tree's internal data.
// The tree cannot lie in the record's tail, where a descendant class keeps its node data.
struct TVirtualRootBlock {
    TBaseVirtualTree* Tree;
    alignas(NodeAlignment) TVirtualNode Root;
};
constexpr std::size_t RootBlockHead = offsetof(TVirtualRootBlock, Root);

inline TVirtualRootBlock* RootBlockOf(TVirtualNode* Root) {
    return reinterpret_cast<TVirtualRootBlock*>(reinterpret_cast<char*>(Root) - RootBlockHead);
}

inline uint16_t NodeStates(const TVirtualNode* Node) {
    return std::atomic_ref<uint16_t>(const_cast<uint16_t&>(Node->States))
        .load(std::memory_order_relaxed);
}
inline bool HasStates(const TVirtualNode* Node, uint16_t Bits) {
    return (NodeStates(Node) & Bits) != 0;
}
inline void SetNodeStates(TVirtualNode* Node, uint16_t Bits) {
    std::atomic_ref<uint16_t>(Node->States).fetch_or(Bits, std::memory_order_relaxed);
}
inline void ClearNodeStates(TVirtualNode* Node, uint16_t Bits) {
    std::atomic_ref<uint16_t>(Node->States)
        .fetch_and(static_cast<uint16_t>(~Bits), std::memory_order_relaxed);
}
