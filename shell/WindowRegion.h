#pragma once
// The shape of a picture-shaped window: the rectangles covering every pixel of the picture
// that is not the key colour, one per run of such pixels in a row. Portable.
#include <cstdint>
#include <vector>

// Magenta, the same in RGB and BGR order.
constexpr uint32_t RegionKeyColor = 0xFF00FF;

struct TRegionRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // Right and Bottom exclusive
    bool operator==(const TRegionRect&) const = default;
};

// Pixels row by row from the top, each its 24 colour bits (the top byte is ignored).
std::vector<TRegionRect> OpaqueRuns(const std::vector<uint32_t>& Pixels, int Width, int Height,
                                    uint32_t Key = RegionKeyColor);
