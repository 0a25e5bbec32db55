/*
 * Picks a part's mirror by walking the non-failed mirrors in order, stopping at the first whose
 * load does not exceed the next one's.
 */
#include "engine/MirrorChoice.h"

#include <cstdint>
#include <vector>

TFileMirror* ChooseMirror(const TMirrorList& Mirrors,
                          const std::function<int(const TFileMirror*)>& SlotsUsing) {
    std::vector<TFileMirror*> candidates;
    for (TFileMirror* mirror : Mirrors.FItems)
        if (mirror->FError == fmeNone) candidates.push_back(mirror);
    const auto load = [&](const TFileMirror* mirror) {
        // Widened before multiplying; loads 120, 90, 100 pick the second, since 120 > 90 and 90 <=
        // 100.
        return (static_cast<int64_t>(SlotsUsing(mirror)) + 1) * mirror->FPing;
    };
    for (size_t i = 0; i + 1 < candidates.size(); ++i)
        if (load(candidates[i]) <= load(candidates[i + 1])) return candidates[i];
    return candidates.empty() ? nullptr : candidates.back();
}
