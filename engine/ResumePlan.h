#pragma once
// What the part files on disk say about a download: which parts exist, which of them are
// complete, where the others continue, and whether the chain of parts from byte 0 covers
// the whole file. Part files are "<base>.<start byte>". Portable.
#include "engine/SplitPlan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The start bytes of the part files among Names (names without folder) of the base name
// Stem (without folder), ascending; 0 is always first, as the first part is <base>.0 even
// before its file exists.
std::vector<int64_t> PartFileStarts(const std::vector<std::string>& Names, const std::string& Stem);
// Whether Name is a part file name of Stem ("<stem>.<start byte>", the letter case of the
// stem ignored), and its start byte.
bool PartStartOf(const std::string& Name, const std::string& Stem, int64_t& Start);

struct TResumePart {
    TPartRange Range; // End 0: open, the file's size being unknown
    int64_t BytesDone = 0;
    bool Complete = false;
};

// Whether a part file's start lies in a file of FileSize bytes (any start of 0 or more while
// the size is not known).
bool PartStartInFile(int64_t Start, int64_t FileSize);

// Whether a part file of Bytes from Start keeps its next byte's offset within 2^63 - 1, so
// the offsets a resumed part counts with cannot overflow.
bool PartFitsInRange(int64_t Start, int64_t Bytes);

// The parts rebuilt from part files: each runs from its start to the byte before the next
// one, the last to the file's end. Starts outside the file, and parts that do not fit in the
// range (PartFitsInRange), are left out. SizeOf gives a part
// file's length (0 when it cannot be read). A part is complete when its file reaches the next
// start (the file's end for the last part).
std::vector<TResumePart> PlanResume(const std::vector<int64_t>& Starts,
                                    const std::function<int64_t(int64_t Start)>& SizeOf,
                                    int64_t FileSize);

// The bytes covered by the chain <base>.0, <base>.<size of .0>, ... while each file exists
// and is not empty. SizeOf gives -1 for a missing file.
int64_t PartChainLength(const std::function<int64_t(int64_t Start)>& SizeOf);

// Whether every byte is in the part files: the chain reaches a known size; for a file of
// no announced length (-1), or an empty one (0, with no byte in the chain), only once its
// single whole-file part ended normally, since a truncated file looks no different.
bool AllPartsDoneByChain(int64_t FileSize, int64_t ChainLength, bool WholeFileEnded);
