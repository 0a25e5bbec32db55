/*
 * Turns byte counts into pixel widths for the whole-file bar and the per-part segments, computing
 * in doubles and truncating to whole pixels.
 */
#include "shell/ProgressBars.h"

#include <algorithm>

namespace {

constexpr double FullFill = 0.99;

} // namespace

int ProgressWidth(int64_t BytesDone, int64_t FileSize, int Width) {
    // 300 of 1000 bytes on a bar 150 wide gives 45; the min keeps an overrun from going past
    // Width.
    if (FileSize <= 0 || Width <= 0 || BytesDone <= 0) return 0;
    return static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(static_cast<double>(BytesDone) * Width /
                                               static_cast<double>(FileSize)),
                          Width));
}

std::vector<TPartSegment> PartSegments(const std::vector<TPartProgress>& Parts, int64_t FileSize,
                                       int Left, int Right, int Width) {
    std::vector<TPartSegment> segments;
    if (FileSize <= 0) return segments;
    int x = Left;
    for (size_t i = 0; i < Parts.size(); ++i) {
        const TPartProgress& part = Parts[i];
        const int64_t length = part.End - part.Start;
        if (length <= 0) break;
        const bool last = i + 1 == Parts.size();
        // Truncating each share leaves pixels over, and the last segment takes them: Width 100
        // from 0 to 100 with three equal parts gives 33, 33 and 34.
        const int width = last ? Right - x
                               : static_cast<int>(static_cast<double>(length) /
                                                  static_cast<double>(FileSize) * Width);
        // Clamped, so a part that reports more bytes than its length fills no further than its own
        // segment.
        const double done = std::clamp(
            static_cast<double>(part.Transferred) / static_cast<double>(length), 0.0, 1.0);
        int fill = static_cast<int>(done * width);
        if (last && done > FullFill) fill = width;
        segments.push_back({x, x + width, x + std::max(fill, 0)});
        x += width;
    }
    return segments;
}
