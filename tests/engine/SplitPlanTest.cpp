#include "engine/SplitPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* Name;
    int64_t FileSize;
    int64_t Done0;
    int Parts;
    std::vector<TPartRange> Expected;
};

const SplitCase SplitCases[] = {
    {"ExampleOf1000BytesIn4PartsWith100Done",
     1000,
     100,
     4,
     {{0, 324}, {325, 549}, {550, 774}, {775, 999}}},
    {"NothingDoneSharesEvenly", 1000, 0, 4, {{0, 249}, {250, 499}, {500, 749}, {750, 999}}},
    {"ShareRoundsToTheNearest", 1003, 0, 4, {{0, 250}, {251, 501}, {502, 752}, {753, 1002}}},
    {"RemainderGoesToTheLastPart", 1001, 0, 4, {{0, 249}, {250, 499}, {500, 749}, {750, 1000}}},
    {"HalfShareRoundsToEvenDown", 10, 0, 4, {{0, 1}, {2, 3}, {4, 5}, {6, 9}}},
    {"HalfShareRoundsToEvenUp", 14, 0, 4, {{0, 3}, {4, 7}, {8, 11}, {12, 13}}},
    {"RoundingUpEndsAtTheFileEnd", 9, 0, 6, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 8}}},
    {"TwoParts", 101, 1, 2, {{0, 50}, {51, 100}}},
    {"OnePartIsNoSplit", 1000, 0, 1, {}},
    {"NothingLeftIsNoSplit", 1000, 1000, 4, {}},
    {"LessThanAByteAPartIsNoSplit", 101, 100, 4, {}},
    {"ThreeGiBFileHasPartsAbove2To31",
     3221225472LL,
     0,
     4,
     {{0, 805306367LL},
      {805306368LL, 1610612735LL},
      {1610612736LL, 2415919103LL},
      {2415919104LL, 3221225471LL}}},
};

class SplitPlanTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPlanTable, GivesTheRanges) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(PlanSplit(c.FileSize, c.Done0, c.Parts), c.Expected);
}

TEST_P(SplitPlanTable, RangesAreContiguousAndCoverTheFile) {
    const SplitCase& c = GetParam();
    const std::vector<TPartRange> plan = PlanSplit(c.FileSize, c.Done0, c.Parts);
    if (plan.empty()) return;
    EXPECT_EQ(plan.front().Start, 0);
    EXPECT_EQ(plan.back().End, c.FileSize - 1);
    for (size_t i = 1; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].Start, plan[i - 1].End + 1);
        EXPECT_LE(plan[i].Start, plan[i].End);
    }
    EXPECT_GE(plan.front().End, c.Done0);
}

INSTANTIATE_TEST_SUITE_P(Split, SplitPlanTable, ::testing::ValuesIn(SplitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ShouldSplit, OnlyAboveTheSmallestSplitSize) {
    EXPECT_FALSE(ShouldSplit(102400, 100));
    EXPECT_TRUE(ShouldSplit(102401, 100));
    EXPECT_FALSE(ShouldSplit(-1, 100));
    EXPECT_FALSE(ShouldSplit(0, 0));
    EXPECT_TRUE(ShouldSplit(3221225472LL, 100));
}

struct AbsorbCase {
    const char* Name;
    TNextPartView Next;
    bool Absorbed;
};

const AbsorbCase AbsorbCases[] = {
    {"WaitingEmptyPartIsAbsorbed", {false, false, 0}, true},
    {"DownloadingPartIsKept", {false, true, 0}, false},
    {"DonePartIsKept", {true, false, 0}, false},
    {"PartWithBytesIsKept", {false, false, 1}, false},
};

class AbsorbTable : public ::testing::TestWithParam<AbsorbCase> {};

TEST_P(AbsorbTable, Decides) {
    EXPECT_EQ(CanAbsorbNextPart(GetParam().Next), GetParam().Absorbed);
}

INSTANTIATE_TEST_SUITE_P(Merge, AbsorbTable, ::testing::ValuesIn(AbsorbCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
