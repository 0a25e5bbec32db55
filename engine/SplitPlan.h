#pragma once
// How a download's bytes are divided among its parts: the split of a file whose first part
// is already running, and the decision to let a part absorb the next one when it reaches it.
// Ranges are inclusive. Portable.
#include <cstdint>
#include <vector>

struct TPartRange {
    int64_t Start = 0;
    int64_t End = 0; // inclusive
    bool operator==(const TPartRange&) const = default;
};

// The range of the "SplitParts" setting that the options allow; a stored value outside it is
// taken as the nearest bound.
constexpr int MinSplitParts = 1;
constexpr int MaxSplitParts = 32;
int ClampSplitParts(int64_t Parts);

// Whether a file of FileSize bytes is split at all: only when it is larger than the
// smallest split size ("SmallestSplitSize", in kilobytes).
bool ShouldSplit(int64_t FileSize, int64_t SmallestSplitSizeKb);

// The ranges of Parts parts of a file of FileSize bytes whose first part, still running,
// has received Done0 bytes: the rest is shared out evenly (rounded half to even), the
// first part keeping its bytes and its share, the last part ending at the file's end.
// Empty when no split is possible (fewer than two parts, or less than one byte a part).
std::vector<TPartRange> PlanSplit(int64_t FileSize, int64_t Done0, int Parts);

// What the next part looks like when a running part reaches its start.
struct TNextPartView {
    bool Done = false;        // status "Done"
    bool Downloading = false; // status "Downloading"
    int64_t TransferCount = 0;
};
// A next part that neither finished nor receives data and holds no byte is absorbed.
bool CanAbsorbNextPart(const TNextPartView& Next);
