#include "engine/SplitPlan.h"

#include <algorithm>

namespace {

// Rounds Dividend / Divisor (both above 0) to the nearest integer, halves to the even one.
int64_t DivideRoundHalfEven(int64_t Dividend, int64_t Divisor) {
    const int64_t quotient = Dividend / Divisor;
    const int64_t twice = 2 * (Dividend % Divisor);
    if (twice > Divisor || (twice == Divisor && quotient % 2 != 0)) return quotient + 1;
    return quotient;
}

} // namespace

int ClampSplitParts(int64_t Parts) {
    return static_cast<int>(std::clamp<int64_t>(Parts, MinSplitParts, MaxSplitParts));
}

bool ShouldSplit(int64_t FileSize, int64_t SmallestSplitSizeKb) {
    return SmallestSplitSizeKb * 1024 < FileSize;
}

std::vector<TPartRange> PlanSplit(int64_t FileSize, int64_t Done0, int Parts) {
    if (Parts < 2 || Done0 < 0 || FileSize <= Done0) return {};
    const int64_t len = DivideRoundHalfEven(FileSize - Done0, Parts);
    if (len < 1) return {};
    std::vector<TPartRange> ranges;
    ranges.push_back({0, Done0 + len - 1});
    for (int k = 2; k <= Parts; ++k) {
        const int64_t start = Done0 + len * (k - 1);
        // Rounding up may use the bytes up before the last share: the part that reaches
        // the file's end is the last one.
        if (start > FileSize - 1) break;
        const int64_t end = k == Parts ? FileSize - 1 : std::min(Done0 + len * k - 1, FileSize - 1);
        ranges.push_back({start, end});
    }
    ranges.back().End = FileSize - 1;
    return ranges;
}

bool CanAbsorbNextPart(const TNextPartView& Next) {
    return !Next.Done && !Next.Downloading && Next.TransferCount == 0;
}
