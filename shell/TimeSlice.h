#pragma once
// Work on a long list from a timer, a slice of the loop's time at a time: the loop paints and
// takes input between the slices. Portable.
#include <chrono>
#include <cstdint>
#include <vector>

// How long a slice runs, and how far apart the slices start.
constexpr auto SliceLength = std::chrono::milliseconds(10);
constexpr uint32_t SliceInterval = 20;

// Runs Work on the items from the front, at least one, until the slice is over, and takes
// those done out of the list.
template <class T, class TWork> void WorkOneSlice(std::vector<T>& Items, TWork Work) {
    const auto until = std::chrono::steady_clock::now() + SliceLength;
    auto done = Items.begin();
    while (done != Items.end() &&
           (done == Items.begin() || std::chrono::steady_clock::now() < until))
        Work(*done++);
    Items.erase(Items.begin(), done);
}
