#pragma once
// The band's blend: a pixel under the band is the colour under it x 192 plus the blend colour
// x 64, over 256, per channel; the tests allow 1 for rounding.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

// Colour c under the band: (c x 192 + blend x 64) / 256 per channel.
inline uint32_t Blended(uint32_t Under, uint32_t Blend) {
    uint32_t result = 0;
    for (int shift : {0, 8, 16})
        result |= ((((Under >> shift) & 0xFF) * 192 + ((Blend >> shift) & 0xFF) * 64) / 256)
                  << shift;
    return result;
}

inline void ExpectNear(uint32_t Actual, uint32_t Expected, const char* Where) {
    for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(int((Actual >> shift) & 0xFF) - int((Expected >> shift) & 0xFF)), 1)
            << Where << " channel " << shift;
}
