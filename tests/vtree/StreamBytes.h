#pragma once
// Builders of tree stream bytes for tests and seeds: the header, node chunks, base chunks
// and user data chunks, little-endian as the format stores them.
#include <cstdint>
#include <initializer_list>
#include <string>

inline std::string Bytes(std::initializer_list<int> Values) {
    std::string bytes;
    for (int v : Values)
        bytes += static_cast<char>(v);
    return bytes;
}

inline std::string LE(uint64_t Value, int Size) {
    std::string bytes;
    for (int i = 0; i < Size; ++i)
        bytes += static_cast<char>(Value >> (8 * i));
    return bytes;
}

// The magic with Version, then (from version 2 on) the count of top-level nodes.
inline std::string StreamHeader(uint32_t Count, int Version = 2) {
    std::string bytes = Bytes({0x45, 0x20, 'V', 0, 'T', 0, Version, 0, ' ', 0, 0x46, 0x20});
    if (Version >= 2) bytes += LE(Count, 4);
    return bytes;
}

inline std::string ChunkOf(uint32_t Type, const std::string& Content) {
    return LE(Type, 4) + LE(Content.size(), 4) + Content;
}
inline std::string NodeChunkOf(const std::string& Content) {
    return ChunkOf(1, Content);
}
inline std::string UserChunkOf(const std::string& Content) {
    return ChunkOf(4, Content);
}
inline std::string BaseChunkOf(uint32_t ChildCount, uint32_t Height, uint16_t States, uint8_t Align,
                               uint8_t CheckState = 0, uint8_t CheckType = 0) {
    return ChunkOf(2, LE(ChildCount, 4) + LE(Height, 4) + LE(States, 2) + LE(Align, 1) +
                          LE(CheckState, 1) + LE(CheckType, 1) + LE(0, 4));
}
