/*
 * Table-driven tests of ChooseMirror, which takes a TMirrorList and a callback giving each
 * mirror's count of slots in use, and returns the mirror to use or nullptr. Each row builds one
 * mirror from a ping, a slot count and an error, and each case names the expected index.
 */
#include "engine/MirrorChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct MirrorRow {
    int32_t Ping;
    int Slots;
    TFileMirrorError Error = fmeNone;
};

struct ChoiceCase {
    const char* Name;
    std::vector<MirrorRow> Mirrors;
    int Chosen; // index, -1 for none
};

// Mirrors with an error are skipped. A ping of 50 with one slot ties with a ping of 100 and no
// slots, and a tie keeps the earlier mirror. The walk stops once the next candidate weighs more,
// so 50 then 60 picks the first even though 40 follows.
const ChoiceCase ChoiceCases[] = {
    {"FirstLocalMinimumNotTheGlobalOne", {{50, 0}, {60, 0}, {40, 0}}, 0},
    {"LoadedFirstMirrorGivesWay", {{50, 1}, {60, 0}, {40, 0}}, 2},
    {"TieGoesToTheEarlierMirror", {{50, 1}, {100, 0}}, 0},
    {"UnpingedMirrorsCountAs9999", {{9999, 0}, {9999, 0}}, 0},
    {"SecondSlotMovesToTheUnpingedPeer", {{9999, 1}, {9999, 0}}, 1},
    {"FailedMirrorsAreSkipped", {{10, 0, fmeFileNotFound}, {20, 0}, {30, 0}}, 1},
    {"LastCandidateWhenLoadsFall", {{300, 0}, {200, 0}, {100, 0}}, 2},
    {"NoCandidateLeft", {{10, 0, fmeLostConnection}, {20, 0, fmeFilesizeMismatch}}, -1},
    {"NoMirrorsAtAll", {}, -1},
};

class ChooseMirrorTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseMirrorTable, Chooses) {
    const ChoiceCase& c = GetParam();
    std::vector<std::unique_ptr<TFileMirror>> owned;
    TMirrorList list;
    // slots.at throws for a mirror missing from the map, so the callback answers only for mirrors
    // built here.
    std::map<const TFileMirror*, int> slots;
    for (const MirrorRow& row : c.Mirrors) {
        owned.push_back(
            std::make_unique<TFileMirror>("http://127.0.0.1/f" + std::to_string(owned.size())));
        owned.back()->FPing = row.Ping;
        owned.back()->FError = row.Error;
        slots[owned.back().get()] = row.Slots;
        list.Add(owned.back().get());
    }
    TFileMirror* chosen =
        ChooseMirror(list, [&](const TFileMirror* mirror) { return slots.at(mirror); });
    if (c.Chosen < 0)
        EXPECT_EQ(chosen, nullptr);
    else
        EXPECT_EQ(chosen, owned[static_cast<size_t>(c.Chosen)].get());
}

// Each case's Name becomes the test name, so names must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Choice, ChooseMirrorTable, ::testing::ValuesIn(ChoiceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
