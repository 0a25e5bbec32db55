// The shape of a picture-shaped window from its pixels.
#include "shell/WindowRegion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A picture drawn as text: "." is the key colour, anything else a colour of its own.
std::vector<uint32_t> Picture(const std::vector<std::string>& Rows) {
    // Each character becomes one pixel, row after row. A "." becomes the key colour 0xFF00FF. Any
    // other character becomes 0x80 plus its code, so "#" (35) gives 0xA3. No character can give
    // the key colour this way, and different characters always give different pixels.
    std::vector<uint32_t> pixels;
    for (const std::string& row : Rows)
        for (const char c : row)
            pixels.push_back(c == '.' ? 0xFF00FF : 0x000080u + static_cast<uint8_t>(c));
    return pixels;
}

// The runs are half-open rectangles, so a run {2, 0, 4, 1} covers x = 2 and 3 on row 0 only.
bool Covered(const std::vector<TRegionRect>& Runs, int X, int Y) {
    for (const TRegionRect& r : Runs)
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return true;
    return false;
}

TEST(WindowRegion, CoversExactlyThePixelsThatAreNotTheKeyColour) {
    const std::vector<std::string> rows = {
        "..##..", //
        ".#ab#.", //
        "######", //
        "#....#", //
        "......", //
    };
    const std::vector<uint32_t> pixels = Picture(rows);
    // The pixels are read row by row, 6 wide and 5 high.
    const std::vector<TRegionRect> runs = OpaqueRuns(pixels, 6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Covered(runs, x, y), rows[y][x] != '.') << x << "," << y;
    // Each expected rectangle is {Left, Top, Right, Bottom}. Each maximal horizontal stretch of
    // non-key pixels gives one rectangle one row high, listed left to right and row by row.
    // "#....#" splits into two runs, and the all-key last row gives none.
    EXPECT_EQ(runs, (std::vector<TRegionRect>{
                        {2, 0, 4, 1}, {1, 1, 5, 2}, {0, 2, 6, 3}, {0, 3, 1, 4}, {5, 3, 6, 4}}));
}

TEST(WindowRegion, TheTopByteDoesNotCountAndNearMagentaIsOpaque) {
    // The first pixel differs from the key only in its top byte, so it counts as key. The other
    // two each differ from the key in one colour channel, so together they make one run from 1 to
    // 3.
    const std::vector<uint32_t> pixels = {0xAAFF00FF, 0x00FF01FF, 0x00FE00FF};
    EXPECT_EQ(OpaqueRuns(pixels, 3, 1), (std::vector<TRegionRect>{{1, 0, 3, 1}}));
    EXPECT_TRUE(OpaqueRuns({}, 0, 0).empty());
    // With two pixels given for a 3 x 1 picture, no runs come back at all, rather than a partial
    // result.
    EXPECT_TRUE(OpaqueRuns({1, 2}, 3, 1).empty()) << "too few pixels for the size";
}

} // namespace
