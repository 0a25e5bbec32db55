// The position cache stays true to the rows while they change around its entries.
#include "CacheScenario.h"

#include <gtest/gtest.h>

TEST(PositionCache, GetNodeAtMatchesAWalkAfterChangesAroundEntries) {
    EXPECT_EQ(cache_scenario::Run(7, 4), "");
}

// One entry per started 2000 shown rows, at every 2000th row from the first.
TEST(PositionCache, AnEntryEveryThresholdRows) {
    struct Case {
        uint32_t Rows;
        std::vector<uint32_t> Entries; // row numbers
    };
    const Case cases[] = {{5001, {0, 2000, 4000}},
                          {4002, {0, 2000, 4000}},
                          {4001, {0, 2000, 4000}},
                          {4000, {0, 2000}},
                          {2001, {0, 2000}}};
    for (const Case& c : cases) {
        TBaseVirtualTree tree;
        tree.SetNodeDataSize(4);
        tree.SetRootNodeCount(c.Rows);
        ASSERT_TRUE(cache_scenario::WaitForCache(tree));
        std::vector<uint32_t> rows;
        for (const TCacheEntry& e : tree.PositionCache()) {
            rows.push_back(e.Node->Index);
            EXPECT_EQ(e.AbsoluteTop, e.Node->Index * 18);
        }
        EXPECT_EQ(rows, c.Entries) << c.Rows << " rows";
    }
}

// The owner's OnFreeNode may already ask for rows: the cache no longer leads to the node
// being freed, wherever in the rows it was.
TEST(PositionCache, OnFreeNodeFindsTheRowsWithoutTheFreedNode) {
    struct Case {
        const char* Name;
        uint32_t Freed; // row number
    };
    const Case cases[] = {{"a cache entry", 2000}, {"a row after an entry", 2001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBaseVirtualTree tree;
        tree.SetNodeDataSize(4);
        tree.SetRootNodeCount(4001);
        // Initialised rows: OnFreeNode fires for them.
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n)) {
        }
        ASSERT_TRUE(cache_scenario::WaitForCache(tree));
        PVirtualNode freed = tree.GetFirstNoInit();
        while (freed->Index != c.Freed)
            freed = freed->NextSibling;
        PVirtualNode next = freed->NextSibling;
        PVirtualNode found = nullptr;
        tree.OnFreeNode = [&](TBaseVirtualTree* Sender, PVirtualNode Node) {
            int32_t top = 0;
            if (Node == freed) found = Sender->GetNodeAt(0, int32_t(c.Freed * 18), false, top);
        };
        tree.DeleteNode(freed);
        EXPECT_EQ(found, next);
    }
}
