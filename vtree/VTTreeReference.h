#pragma once
// Which tree of this process made a drag's or the clipboard's data. A data object carries
// the process id and an unguessable token of a live tree, never a pointer: a block offered
// by another program can at worst name no tree. Trees register for their whole life; the
// registry may be asked from any thread. Portable.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class TBaseVirtualTree;

// Registers Tree under a new token (never 0, never handed out twice in a process).
uint64_t RegisterLiveTree(TBaseVirtualTree* Tree);
void UnregisterLiveTree(uint64_t Token);
// The tree registered under Token; null for 0 or a tree that is gone.
TBaseVirtualTree* FindLiveTree(uint64_t Token);

// The "Virtual Tree Reference" block: process id (32 bits), then the token (64 bits), both
// little-endian.
struct TVTReference {
    uint32_t ProcessId = 0;
    uint64_t Token = 0;
};
constexpr std::size_t ReferenceBlockSize = 12;
std::array<uint8_t, ReferenceBlockSize> EncodeReference(const TVTReference& Reference);
// Nothing for a block shorter than that; Size is what the caller may read (the block's
// size, which the system may have rounded up).
std::optional<TVTReference> DecodeReference(const void* Bytes, std::size_t Size);
// The live tree a block names, when it comes from ProcessId (this process) and is well formed.
TBaseVirtualTree* TreeFromReference(const void* Bytes, std::size_t Size, uint32_t ProcessId);
