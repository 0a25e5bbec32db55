// The position cache stays true to the rows while they change around its entries.
#include "CacheScenario.h"

#include <gtest/gtest.h>

TEST(PositionCache, GetNodeAtMatchesAWalkAfterChangesAroundEntries) {
    EXPECT_EQ(cache_scenario::Run(7, 4), "");
}

TEST(PositionCache, TheLastShownNodeClosesTheCache) {
    struct Case {
        uint32_t Rows;
        std::vector<uint32_t> Entries; // row numbers
    };
    const Case cases[] = {{5001, {0, 2000, 4000, 5000}}, {4001, {0, 2000, 4000}}};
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
