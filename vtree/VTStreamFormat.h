#pragma once
// The tree's stream format: chunk types and sizes, and the little-endian field writers and
// readers that the tree classes' chunk code shares. A short read raises EVirtualTreeError
// 2004 (not enough data).
#include <cstdint>

class TStream;

constexpr int StreamVersion = 2;
// Six UTF-16 units: U+2045, "V", "T", the version, a blank, U+2046.
constexpr uint16_t StreamMagic[6] = {0x2045, 'V', 'T', StreamVersion, ' ', 0x2046};

constexpr int32_t NodeChunk = 1;
constexpr int32_t BaseChunk = 2;
constexpr int32_t CaptionChunk = 3; // a string tree's cell texts
constexpr int32_t UserChunk = 4;
constexpr int32_t ChunkHeaderSize = 8; // type and size
constexpr int32_t BaseChunkSize = 17;
// Not stored: the cut/copy mark, the deleting flag, the free-notification flag (bit 9) and bit 1.
constexpr uint16_t StoredStatesMask = 0xFDE9;
// Node chunks nested deeper than this are refused: reading recurses once per level.
constexpr int32_t MaxStreamDepth = 512;

void WriteUInt8(TStream& Stream, uint8_t Value);
void WriteUInt16(TStream& Stream, uint16_t Value);
void WriteUInt32(TStream& Stream, uint32_t Value);
uint8_t ReadUInt8(TStream& Stream);
uint16_t ReadUInt16(TStream& Stream);
uint32_t ReadUInt32(TStream& Stream);
