/*
 * Turns a pixel grid into one-row rectangles covering each horizontal run of pixels whose low 24
 * bits differ from the key. The rectangles go row by row from the top and left to right within a
 * row.
 */
#include "shell/WindowRegion.h"

#include <cstddef>

std::vector<TRegionRect> OpaqueRuns(const std::vector<uint32_t>& Pixels, int Width, int Height,
                                    uint32_t Key) {
    std::vector<TRegionRect> runs;
    // With a non-positive size, or fewer pixels than Width times Height, no rectangles are
    // returned.
    if (Width <= 0 || Height <= 0 || Pixels.size() < static_cast<size_t>(Width) * Height)
        return runs;
    auto opaque = [&](int X, int Y) {
        return (Pixels[static_cast<size_t>(Y) * Width + X] & 0xFFFFFF) != (Key & 0xFFFFFF);
    };
    for (int y = 0; y < Height; ++y) {
        int x = 0;
        // For a row reading key, A, A, key, A with Width 5, this gives {1, y, 3, y+1} and {4, y,
        // 5, y+1}.
        while (x < Width) {
            if (!opaque(x, y)) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < Width && opaque(x, y))
                ++x;
            runs.push_back({left, y, x, y + 1});
        }
    }
    return runs;
}
