#pragma once
// The geometry of a running download's two bars in its status cell: the whole file's
// progress above, one segment per active part below. Portable; pixels as ints.
#include <cstdint>
#include <vector>

// Bytes done x Width / FileSize, truncated; 0 when the size is unknown or nothing fits.
int ProgressWidth(int64_t BytesDone, int64_t FileSize, int Width);

// One active part: its first and last byte and the bytes it received.
struct TPartProgress {
    int64_t Start = 0;
    int64_t End = 0;
    int64_t Transferred = 0;
};

// A part's place in the lower bar: [Left, Right) of which [Left, FillRight) is done.
struct TPartSegment {
    int Left = 0;
    int Right = 0;
    int FillRight = 0;
};

// Segments left to right from Left, each as wide as its share of the file in Width; the
// last one reaches Right whatever its share, and is filled whole once 99 % of it is done.
// A part or file of no length ends the list there.
std::vector<TPartSegment> PartSegments(const std::vector<TPartProgress>& Parts, int64_t FileSize,
                                       int Left, int Right, int Width);
