// A hint window is kept on the virtual screen, also when the screen's origin is negative
// (a monitor left of or above the primary one), where its size is not its far edge.
#include "vtree/VTHintPlacement.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* Name;
    TVTRect Screen, Hint, Placed;
};

const TVTRect Left{-1280, -200, 1280, 1024}; // 2560 x 1224 from (-1280, -200)
const TVTRect Primary{0, 0, 1280, 1024};

const Row Rows[] = {
    {"inside stays", Left, {100, 100, 300, 120}, {100, 100, 300, 120}},
    {"on the left monitor stays", Left, {-1200, -150, -1000, -130}, {-1200, -150, -1000, -130}},
    {"past the right edge moves left", Left, {1200, 10, 1400, 30}, {1080, 10, 1280, 30}},
    {"past the bottom moves up", Left, {10, 1010, 210, 1040}, {10, 994, 210, 1024}},
    {"left of the screen moves right", Left, {-1300, 0, -1100, 20}, {-1280, 0, -1080, 20}},
    {"above the screen moves down", Left, {0, -250, 200, -230}, {0, -200, 200, -180}},
    // With the far edges taken for the sizes (2560, 1224) these would stay off the screen.
    {"between the size and the edge moves left", Left, {1300, 0, 1500, 20}, {1080, 0, 1280, 20}},
    {"below the edge but above the size moves up",
     Left,
     {0, 1100, 200, 1120},
     {0, 1004, 200, 1024}},
    {"larger than the screen keeps its corner on it",
     Primary,
     {-5, -5, 1400, 1100},
     {0, 0, 1405, 1105}},
};

TEST(HintPlacementTest, KeepsTheWindowOnTheVirtualScreen) {
    for (const Row& row : Rows)
        EXPECT_EQ(KeepOnVirtualScreen(row.Hint, row.Screen), row.Placed) << row.Name;
}

} // namespace
