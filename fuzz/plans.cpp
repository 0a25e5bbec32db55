// Split and resume plans: the parts of a file of known size cover [0, size) in order without
// gap or overlap, whatever the part files on disk say; the byte counts stay within their
// parts' bounds and nothing overflows.
#include "engine/ResumePlan.h"
#include "engine/SplitPlan.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <map>

namespace {

void CheckCovers(const std::vector<TPartRange>& ranges, int64_t fileSize) {
    FUZZ_CHECK(!ranges.empty() && ranges.front().Start == 0);
    for (size_t i = 0; i < ranges.size(); ++i) {
        FUZZ_CHECK(ranges[i].Start <= ranges[i].End);
        if (i > 0) FUZZ_CHECK(ranges[i].Start == ranges[i - 1].End + 1);
    }
    FUZZ_CHECK(ranges.back().End == fileSize - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const int64_t fileSize = input.Int64() >> (input.Byte() % 64);
    const int64_t done0 = input.Int64() >> (input.Byte() % 64);
    const int parts = static_cast<int>(input.Byte()) + 1;

    if (fileSize > 0) {
        const std::vector<TPartRange> split = PlanSplit(fileSize, done0, parts);
        if (!split.empty()) {
            CheckCovers(split, fileSize);
            FUZZ_CHECK(static_cast<int>(split.size()) <= parts);
            FUZZ_CHECK(split[0].End >= done0);
        }
    }

    // Part files: a start and a length each.
    std::vector<std::string> names;
    std::map<int64_t, int64_t> lengths;
    while (!input.Empty() && names.size() < 64) {
        const int64_t start = input.Int64() >> (input.Byte() % 64);
        const int64_t length = input.Int64() >> (input.Byte() % 64);
        names.push_back("BASE." + std::to_string(start & INT64_MAX));
        lengths[start & INT64_MAX] = length;
    }
    const std::vector<int64_t> starts = PartFileStarts(names, "base");
    const auto sizeOf = [&](int64_t start) {
        const auto it = lengths.find(start);
        return it == lengths.end() ? -1 : it->second;
    };
    const std::vector<TResumePart> plan = PlanResume(starts, sizeOf, fileSize);
    FUZZ_CHECK(!plan.empty());
    std::vector<TPartRange> ranges;
    for (const TResumePart& part : plan) {
        FUZZ_CHECK(part.BytesDone >= 0);
        // Where a resumed part asks to go on from must be a 64-bit offset.
        FUZZ_CHECK(part.BytesDone <= INT64_MAX - part.Range.Start);
        ranges.push_back(part.Range);
    }
    if (fileSize > 0) {
        CheckCovers(ranges, fileSize);
    } else {
        for (size_t i = 1; i < plan.size(); ++i)
            FUZZ_CHECK(plan[i].Range.Start > plan[i - 1].Range.Start);
    }
    PartChainLength(sizeOf);
    return 0;
}
