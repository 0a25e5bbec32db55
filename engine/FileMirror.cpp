/*
 * Keeps a download's mirrors as a plain vector of pointers. The list orders them by ping only
 * through InsertSorted, and frees them only in DeleteAndFreeAllMirrors.
 */
#include "engine/FileMirror.h"

#include <algorithm>

void TMirrorList::Insert(int Index, TFileMirror* Mirror) {
    // An index out of range is clamped: -3 puts the mirror first, and 9 in a list of two appends
    // it.
    FItems.insert(FItems.begin() + std::clamp(Index, 0, Count()), Mirror);
}

bool TMirrorList::Remove(TFileMirror* Mirror) {
    const auto found = std::find(FItems.begin(), FItems.end(), Mirror);
    if (found == FItems.end()) return false;
    FItems.erase(found);
    return true;
}

int TMirrorList::IndexOf(const TFileMirror* Mirror) const {
    const auto found = std::find(FItems.begin(), FItems.end(), Mirror);
    return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

TFileMirror* TMirrorList::GetMirror(const std::string& Url) const {
    for (TFileMirror* mirror : FItems)
        if (mirror->FUrl.FUrl == Url) return mirror;
    return nullptr;
}

void TMirrorList::InsertSorted(TFileMirror* Mirror) {
    // With pings 10, 20, 20, a new mirror with ping 20 goes in at index 1, ahead of the equal
    // ones.
    const auto place = std::find_if(FItems.begin(), FItems.end(), [&](const TFileMirror* other) {
        return other->FPing >= Mirror->FPing;
    });
    FItems.insert(place, Mirror);
}

void TMirrorList::DeleteAndFreeAllMirrors() {
    for (TFileMirror* mirror : FItems)
        delete mirror;
    FItems.clear();
}

void TMirrorList::ForgetFailures() {
    for (TFileMirror* mirror : FItems)
        mirror->FError = fmeNone;
}
