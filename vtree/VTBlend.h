#pragma once
// The per-channel arithmetic of the tree's translucent drawing (selection rectangle, drag
// images, hints): rows of 32-bit pixels (blue, green, red, fourth byte) blended with
// saturation to 0..255. The device side (DIB sections) calls it row by row. Portable.
#include <cstdint>

enum class TBlendMode : uint8_t {
    BlendConstantAlpha,
    BlendPerPixelAlpha,
    BlendMasterAlpha,
    BlendConstantAlphaAndColor
};

// Blends Pixels pixels of Source onto Destination. For BlendConstantAlphaAndColor Source
// is not read and Bias holds the colour (0x00BBGGRR).
void BlendRow(const uint8_t* Source, uint8_t* Destination, int Pixels, TBlendMode Mode,
              int ConstantAlpha, int Bias);
