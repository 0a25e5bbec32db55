/*
 * Rebuilds the parts of a download from the names and sizes of its part files. PartFileStarts
 * turns file names into sorted start bytes through PartStartOf. PlanResume cuts the file at those
 * starts and measures each part through the SizeOf callback. PartChainLength and
 * AllPartsDoneByChain judge completion by following part files end to end from byte 0.
 */
#include "engine/ResumePlan.h"

#include "runtime/Strings.h"

#include <algorithm>
#include <limits>

bool PartStartOf(const std::string& Name, const std::string& Stem, int64_t& Start) {
    const std::string prefix = Stem + ".";
    // Needs at least one character after the stem and its dot, and the loop accepts digits only:
    // "a.bin.1024" gives 1024, while "a.bin." and "a.bin.-5" give false.
    if (Name.size() <= prefix.size() || !StartsText(prefix, Name)) return false;
    Start = 0;
    for (size_t i = prefix.size(); i < Name.size(); ++i) {
        const char c = Name[i];
        if (c < '0' || c > '9') return false;
        // Rejects a digit that would push Start past the int64 maximum; the test runs before
        // multiplying, so it cannot overflow itself.
        if (Start > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return false;
        Start = Start * 10 + (c - '0');
    }
    return true;
}

std::vector<int64_t> PartFileStarts(const std::vector<std::string>& Names,
                                    const std::string& Stem) {
    std::vector<int64_t> starts{0};
    for (const std::string& name : Names) {
        int64_t start = 0;
        if (PartStartOf(name, Stem, start)) starts.push_back(start);
    }
    // Sorting and then dropping equal neighbours removes duplicates, as "a.bin.0" and "a.bin.00"
    // both give 0.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

bool PartStartInFile(int64_t Start, int64_t FileSize) {
    return Start >= 0 && (FileSize <= 0 || Start < FileSize);
}

bool PartFitsInRange(int64_t Start, int64_t Bytes) {
    return Start >= 0 && Bytes <= std::numeric_limits<int64_t>::max() - Start;
}

std::vector<TResumePart> PlanResume(const std::vector<int64_t>& Starts,
                                    const std::function<int64_t(int64_t Start)>& SizeOf,
                                    int64_t FileSize) {
    // Starts are taken in the ascending order PartFileStarts gives, since each part ends just
    // before the next start that is kept.
    std::vector<int64_t> starts;
    for (const int64_t start : Starts)
        if (PartStartInFile(start, FileSize) && PartFitsInRange(start, SizeOf(start)))
            starts.push_back(start);
    std::vector<TResumePart> parts;
    // With starts 0, 100 and 250, a file of 400 bytes and part files of 100, 50 and 150 bytes:
    // 0-99 is complete, 100-249 has 50 done, and 250-399 is complete because 150 >= 400 - 250.
    for (size_t i = 0; i < starts.size(); ++i) {
        TResumePart part;
        part.Range.Start = starts[i];
        const bool last = i + 1 == starts.size();
        if (!last)
            part.Range.End = starts[i + 1] - 1;
        else
            part.Range.End = FileSize > 0 ? FileSize - 1 : 0;
        // A missing or unreadable part file counts as no bytes done.
        part.BytesDone = std::max<int64_t>(SizeOf(starts[i]), 0);
        // Compared as lengths: a start near the top of the range must not overflow.
        if (!last)
            part.Complete = part.BytesDone >= starts[i + 1] - starts[i];
        else
            part.Complete = FileSize > 0 && part.BytesDone >= FileSize - part.Range.Start;
        parts.push_back(part);
    }
    return parts;
}

int64_t PartChainLength(const std::function<int64_t(int64_t Start)>& SizeOf) {
    int64_t pos = 0;
    // Stops at a missing (-1) or empty file, or where the next offset would overflow: .0 of 100
    // bytes and .100 of 50 bytes with no .150 give 150.
    for (int64_t size = SizeOf(pos); size > 0 && size <= std::numeric_limits<int64_t>::max() - pos;
         size = SizeOf(pos))
        pos += size;
    return pos;
}

bool AllPartsDoneByChain(int64_t FileSize, int64_t ChainLength, bool WholeFileEnded) {
    if (FileSize == -1) return WholeFileEnded;
    // Size 0 is also the size not yet known: only the whole-file part's normal end tells an
    // empty file.
    if (FileSize == 0) return WholeFileEnded && ChainLength == 0;
    // Any other negative size gives false; a known size needs the chain to end exactly at it.
    return FileSize > 0 && ChainLength == FileSize;
}
