/*
 * Tests rebuilding a download's parts from numbered part files. PartFileStarts reads start offsets
 * from file names. PlanResume turns those starts and a length lookup into ranges, bytes done and
 * completeness. PartChainLength walks contiguous files from offset 0, and AllPartsDoneByChain
 * decides from that length whether the whole file is finished.
 */
#include "engine/ResumePlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The map is captured by value so the lambda outlives its argument. A start with no entry yields
// -1, which the cases treat as a missing file.
std::function<int64_t(int64_t)> Sizes(std::map<int64_t, int64_t> sizes) {
    return [sizes](int64_t start) {
        const auto found = sizes.find(start);
        return found == sizes.end() ? -1 : found->second;
    };
}

TEST(PartFileStarts, TakesOnlyThisBasesNumberedFilesInNumericOrder) {
    // Only this base, in any letter case, followed by a dot and decimal digits is accepted.
    // ".dat", an empty suffix, "12x", another or longer base, and a number too big for int64 are
    // all dropped. The name ending ".0" adds no second 0, and 1000 sorts after 500 numerically.
    const std::vector<std::string> names{
        "ABCD1234.1000", "abcd1234.500", "ABCD1234.dat",
        "ABCD1234.0",    "ABCD1234.",    "ABCD1234.12x",
        "OTHER123.700",  "ABCD12345.9",  "ABCD1234.99999999999999999999"};
    EXPECT_EQ(PartFileStarts(names, "ABCD1234"), (std::vector<int64_t>{0, 500, 1000}));
}

TEST(PartFileStarts, TheFirstPartIsAlwaysAtZero) {
    // Offset 0 is present even with no names, and a start of 2^31 must survive without 32-bit
    // truncation.
    EXPECT_EQ(PartFileStarts({"B.2147483648"}, "B"), (std::vector<int64_t>{0, 2147483648LL}));
    EXPECT_EQ(PartFileStarts({}, "B"), (std::vector<int64_t>{0}));
}

struct ResumeCase {
    const char* Name;
    std::map<int64_t, int64_t> Files; // start -> length
    int64_t FileSize;
    std::vector<TResumePart> Expected;
};

// Each range ends one byte before the next start, and the last ends at FileSize - 1. A part is
// complete once its bytes reach its range length, so 500..999 holds 500 bytes and 120 done over
// 0..99 also counts. With size -1 the last range ends at 0, an open end. Parts starting at or past
// FileSize are dropped, as is a part whose start plus length passes INT64_MAX: INT64_MAX - 15 plus
// 16 is dropped, plus 15 is kept.
const ResumeCase ResumeCases[] = {
    {"ExampleWithADonePartBetweenTwoUnfinished",
     {{0, 300}, {500, 500}, {1000, 20}},
     1500,
     {{{0, 499}, 300, false}, {{500, 999}, 500, true}, {{1000, 1499}, 20, false}}},
    {"LastPartCompleteAtTheFileEnd",
     {{0, 10}, {100, 50}},
     150,
     {{{0, 99}, 10, false}, {{100, 149}, 50, true}}},
    {"OverlongPartIsComplete",
     {{0, 120}, {100, 0}},
     200,
     {{{0, 99}, 120, true}, {{100, 199}, 0, false}}},
    {"SinglePartOfKnownSize", {{0, 40}}, 100, {{{0, 99}, 40, false}}},
    {"SinglePartOfUnknownSizeStaysOpen", {{0, 40}}, -1, {{{0, 0}, 40, false}}},
    {"MissingFirstFileCountsAsEmpty",
     {{50, 10}},
     100,
     {{{0, 49}, 0, false}, {{50, 99}, 10, false}}},
    {"PartStartingPastTheEndIsIgnored", {{0, 40}, {150, 10}}, 100, {{{0, 99}, 40, false}}},
    {"PartStartingAtTheEndIsIgnored", {{0, 100}, {100, 10}}, 100, {{{0, 99}, 100, true}}},
    {"PartNearTheTopOfTheRangeIgnoredForAKnownSize",
     {{0, 5}, {INT64_MAX - 15, 256}},
     100,
     {{{0, 99}, 5, false}}},
    {"PartEndingPastTheTopOfTheRangeIsIgnoredWhileTheSizeIsUnknown",
     {{0, 5}, {INT64_MAX - 15, 256}},
     -1,
     {{{0, 0}, 5, false}}},
    {"PartEndingPastTheTopOfTheRangeByOneIsIgnored",
     {{0, 5}, {INT64_MAX - 15, 16}},
     -1,
     {{{0, 0}, 5, false}}},
    {"PartEndingAtTheTopOfTheRangeIsKept",
     {{0, 5}, {INT64_MAX - 15, 15}},
     -1,
     {{{0, INT64_MAX - 16}, 5, false}, {{INT64_MAX - 15, 0}, 15, false}}},
};

class ResumePlanTable : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumePlanTable, RebuildsTheParts) {
    const ResumeCase& c = GetParam();
    // Offset 0 goes first and the map supplies the rest in ascending order, the same shape
    // PartFileStarts returns.
    std::vector<int64_t> starts{0};
    for (const auto& [start, length] : c.Files)
        if (start != 0) starts.push_back(start);
    const std::vector<TResumePart> plan = PlanResume(starts, Sizes(c.Files), c.FileSize);
    ASSERT_EQ(plan.size(), c.Expected.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].Range, c.Expected[i].Range) << "part " << i;
        EXPECT_EQ(plan[i].BytesDone, c.Expected[i].BytesDone) << "part " << i;
        EXPECT_EQ(plan[i].Complete, c.Expected[i].Complete) << "part " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Resume, ResumePlanTable, ::testing::ValuesIn(ResumeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct ChainCase {
    const char* Name;
    std::map<int64_t, int64_t> Files;
    int64_t FileSize;
    bool WholeFileEnded;
    int64_t Chain;
    bool Done;
};

// The chain adds each file's length and looks for the next file at that offset, so a gap or an
// empty file stops it. A positive size is done only when the chain equals it exactly: 1001 against
// 1000 is not. Size 0 is done only for an empty chain after the whole-file part ended. Size -1 is
// done only after that part ended.
const ChainCase ChainCases[] = {
    {"FullChainIsDone", {{0, 300}, {300, 700}}, 1000, false, 1000, true},
    {"GapStopsTheChain", {{0, 300}, {500, 500}}, 1000, false, 300, false},
    {"EmptyFileStopsTheChain", {{0, 0}, {1, 999}}, 1000, false, 0, false},
    {"NoFilesAtAll", {}, 1000, false, 0, false},
    {"UnknownSizeIsNeverDone", {{0, 10}}, 0, false, 10, false},
    {"EmptyFileNotDoneBeforeTheWholeFilePartEnded", {{0, 0}}, 0, false, 0, false},
    {"EmptyFileDoneOnceTheWholeFilePartEnded", {{0, 0}}, 0, true, 0, true},
    {"SizeZeroWithBytesIsNoEmptyFile", {{0, 10}}, 0, true, 10, false},
    {"NoLengthNotDoneBeforeTheWholeFilePartEnded", {{0, 10}}, -1, false, 10, false},
    {"NoLengthDoneOnceTheWholeFilePartEnded", {{0, 10}}, -1, true, 10, true},
    {"ChainLongerThanTheSizeIsNotDone", {{0, 1001}}, 1000, false, 1001, false},
    {"PartsAbove2To31",
     {{0, 2147483648LL}, {2147483648LL, 1073741824LL}},
     3221225472LL,
     false,
     3221225472LL,
     true},
};

class ChainTable : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainTable, WalksAndDecides) {
    const ChainCase& c = GetParam();
    const int64_t chain = PartChainLength(Sizes(c.Files));
    EXPECT_EQ(chain, c.Chain);
    EXPECT_EQ(AllPartsDoneByChain(c.FileSize, chain, c.WholeFileEnded), c.Done);
}

INSTANTIATE_TEST_SUITE_P(Chain, ChainTable, ::testing::ValuesIn(ChainCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
