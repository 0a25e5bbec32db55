// The position cache stays true to the rows while they change around its entries.
#include "CacheScenario.h"

#include <gtest/gtest.h>

TEST(PositionCache, GetNodeAtMatchesAWalkAfterChangesAroundEntries) {
    EXPECT_EQ(cache_scenario::Run(7, 4), "");
}
