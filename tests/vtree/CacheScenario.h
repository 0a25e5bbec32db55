#pragma once
// The position cache against a walk: a 20,000-row tree (with a few expanded subtrees) gets
// rounds of inserts and deletes right above, at and below the rows that hold the cache's
// entries; after every change and after every rebuild, GetNodeAt must name the row a walk
// over the shown rows finds at each pixel. Shared by the GoogleTest program (ASan, Wine) and
// the ThreadSanitizer program, so it reports by text: "" when everything matched.
#include "vtree/VirtualTrees.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace cache_scenario {

inline std::vector<PVirtualNode> ShownRows(TBaseVirtualTree& Tree) {
    std::vector<PVirtualNode> rows;
    for (PVirtualNode n = Tree.GetFirstVisibleNoInit(); n; n = Tree.GetNextVisibleNoInit(n))
        rows.push_back(n);
    return rows;
}

inline bool WaitForCache(TBaseVirtualTree& Tree) {
    Tree.ValidateCache();
    for (int i = 0; i < 2000 && !Tree.PositionCacheValid(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Tree.PositionCacheValid();
}

// Probes every Stride-th shown row (its top pixel, or its bottom pixel every other time),
// and the first pixel below the last row.
inline std::string CompareWithWalk(TBaseVirtualTree& Tree, std::size_t Stride) {
    int32_t y = 0;
    std::size_t index = 0;
    for (PVirtualNode n = Tree.GetFirstVisibleNoInit(); n;
         n = Tree.GetNextVisibleNoInit(n), ++index) {
        if (index % Stride == 0) {
            for (int32_t probe : {index % 2 ? y : y + n->NodeHeight - 1}) {
                int32_t top = -1;
                PVirtualNode found = Tree.GetNodeAt(0, probe, false, top);
                if (found != n || top != y)
                    return "row " + std::to_string(index) + " at pixel " + std::to_string(probe) +
                           (found != n ? ": another node" : ": top " + std::to_string(top));
            }
        }
        y += n->NodeHeight;
    }
    int32_t top;
    if (Tree.GetNodeAt(0, y, false, top)) return "a node below the last row";
    return "";
}

inline std::string Run(unsigned Seed, int Rounds) {
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(4);
    tree.SetRootNodeCount(20000);
    std::mt19937 random(Seed);
    std::vector<PVirtualNode> rows = ShownRows(tree);
    for (int i = 0; i < 4; ++i) {
        PVirtualNode parent = rows[random() % rows.size()];
        if (parent->ChildCount) continue;
        tree.SetChildCount(parent, 300);
        tree.ToggleNode(parent);
    }
    for (int round = 0; round < Rounds; ++round) {
        if (!WaitForCache(tree)) return "round " + std::to_string(round) + ": no cache built";
        std::string mismatch = CompareWithWalk(tree, 7);
        if (!mismatch.empty()) return "round " + std::to_string(round) + ", built: " + mismatch;

        rows = ShownRows(tree);
        // Entries hold every CacheThreshold-th shown row, the first included. Each change
        // lands within three rows of one, so the next lookup starts at a moved or dead entry
        // unless the cache was dropped.
        for (std::size_t entry = 0; entry < rows.size(); entry += CacheThreshold) {
            std::ptrdiff_t at = std::ptrdiff_t(entry) + std::ptrdiff_t(random() % 7) - 3;
            PVirtualNode node = rows[std::clamp<std::ptrdiff_t>(at, 0, rows.size() - 1)];
            if (!node) continue; // freed with a deleted parent this round
            switch (random() % 3) {
            case 0:
                tree.InsertNode(node, TVTNodeAttachMode::amInsertBefore);
                break;
            case 1:
                tree.InsertNode(node, TVTNodeAttachMode::amInsertAfter);
                break;
            default:
                for (PVirtualNode& row : rows)
                    if (row == node || (row && tree.HasAsParent(row, node))) row = nullptr;
                tree.DeleteNode(node);
                break;
            }
            mismatch = CompareWithWalk(tree, 997);
            if (!mismatch.empty())
                return "round " + std::to_string(round) + ", changed: " + mismatch;
        }
    }
    if (!WaitForCache(tree)) return "no cache at the end";
    return CompareWithWalk(tree, 1);
}

} // namespace cache_scenario
