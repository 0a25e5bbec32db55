#pragma once
// Pseudo-random bytes, different for each seed, so that a part joined at the wrong place or
// into another download's target shows.
#include <cstddef>
#include <cstdint>
#include <string>

inline std::string TestBytes(size_t Size, uint64_t Seed) {
    std::string bytes(Size, '\0');
    uint64_t x = Seed * 0x9E3779B97F4A7C15ull;
    for (char& byte : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        byte = static_cast<char>(x >> 56);
    }
    return bytes;
}
