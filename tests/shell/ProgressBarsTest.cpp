// The bars of a running download's status cell.
#include "shell/ProgressBars.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProgressBars, ProgressWidthTruncatesAndIsZeroForAnUnknownSize) {
    struct Row {
        const char* Name;
        int64_t Done, Size;
        int Width, Expected;
    };
    // "half": 500 of 1000 bytes over 101 pixels is 50.5, truncated to 50. "above 4 GiB" uses sizes
    // beyond 32 bits. A size of 0 or -1 gives no bar, and done past the size is capped at the full
    // width.
    const std::vector<Row> rows = {
        {"half", 500, 1000, 101, 50},
        {"all", 1000, 1000, 80, 80},
        {"above 4 GiB", int64_t(3) << 32, int64_t(6) << 32, 100, 50},
        {"unknown size", 500, 0, 100, 0},
        {"no length given", 500, -1, 100, 0},
        {"more than the size", 2000, 1000, 100, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ProgressWidth(row.Done, row.Size, row.Width), row.Expected);
    }
}

TEST(ProgressBars, FourPartsGiveFourSegmentsTheLastReachingTheRightEdge) {
    const int64_t size = 4000;
    const std::vector<TPartProgress> parts = {
        {0, 1000, 500}, {1000, 2000, 1000}, {2000, 3000, 0}, {3000, 3999, 995}};
    // A 104-pixel cell from x 0: segments from 3 to 101 (3 before the right edge).
    const auto segments = PartSegments(parts, size, 3, 101, 100);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].Left, 3);
    EXPECT_EQ(segments[0].Right, 28);
    EXPECT_EQ(segments[0].FillRight, 15) << "half of 25 pixels, truncated";
    EXPECT_EQ(segments[1].FillRight, segments[1].Right);
    EXPECT_EQ(segments[2].FillRight, segments[2].Left);
    EXPECT_EQ(segments[3].Left, 78);
    EXPECT_EQ(segments[3].Right, 101);
    EXPECT_EQ(segments[3].FillRight, 101) << "past 99 % the last segment is filled whole";
}

TEST(ProgressBars, APartWithoutLengthEndsTheSegments) {
    // A total size of zero gives no segments at all.
    EXPECT_TRUE(PartSegments({{0, 100, 50}}, 0, 0, 100, 100).empty());
    const auto segments =
        PartSegments({{0, 100, 50}, {100, 100, 0}, {100, 200, 0}}, 200, 0, 100, 100);
    EXPECT_EQ(segments.size(), 1u);
}

} // namespace
