/*
 * Blends rows of four-byte pixels into Destination in place. Each mode except the colour one mixes
 * source into destination with a single alpha through Mix, and every channel is clamped to a byte.
 */
#include "vtree/VTBlend.h"

#include <algorithm>

namespace {
uint8_t Saturate(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
// (s - d) x alpha + d x 256, divided by 256 as a shift (rounding down).
uint8_t Mix(int s, int d, int alpha, int bias) {
    return Saturate((((s - d) * alpha + d * 256) >> 8) + bias);
}
} // namespace

void BlendRow(const uint8_t* Source, uint8_t* Destination, int Pixels, TBlendMode Mode,
              int ConstantAlpha, int Bias) {
    for (int p = 0; p < Pixels; ++p) {
        uint8_t* d = Destination + 4 * p;
        if (Mode == TBlendMode::BlendConstantAlphaAndColor) {
            const int colour[4] = {(Bias >> 16) & 0xFF, (Bias >> 8) & 0xFF, Bias & 0xFF, 0};
            for (int c = 0; c < 4; ++c)
                d[c] = Saturate((d[c] * (256 - ConstantAlpha) + colour[c] * ConstantAlpha) >> 8);
            continue;
        }
        const uint8_t* s = Source + 4 * p;
        int alpha = ConstantAlpha;
        if (Mode == TBlendMode::BlendPerPixelAlpha)
            alpha = s[3];
        else if (Mode == TBlendMode::BlendMasterAlpha)
            alpha = (s[3] * ConstantAlpha) >> 8;
        for (int c = 0; c < 4; ++c)
            d[c] = Mix(s[c], d[c], alpha, Bias);
    }
}
