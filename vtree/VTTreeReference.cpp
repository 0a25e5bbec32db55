/*
 * Keeps one process-wide map from random tokens to live trees, guarded by one mutex, and packs a
 * process id and token into a 12-byte block and back. A tree registers for a token and later
 * unregisters it; TreeFromReference decodes a block, rejects another process's id, then looks the
 * token up, so a stale or foreign block yields null.
 */
#include "vtree/VTTreeReference.h"

#include <mutex>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace {

std::mutex lock;
std::unordered_map<uint64_t, TBaseVirtualTree*>& Trees() {
    static std::unordered_map<uint64_t, TBaseVirtualTree*> trees;
    return trees;
}

// Tokens are random so that a program that knows our process id still cannot name a tree
// by counting.
uint64_t NewToken() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    // Every token ever issued stays here, even after unregistering, so none is handed out twice;
    // NewToken runs only under lock.
    static std::unordered_set<uint64_t> used;
    uint64_t token = 0;
    // Zero is skipped and a repeat draws again.
    while (token == 0 || !used.insert(token).second)
        token = generator();
    return token;
}

} // namespace

uint64_t RegisterLiveTree(TBaseVirtualTree* Tree) {
    std::lock_guard<std::mutex> guard(lock);
    const uint64_t token = NewToken();
    Trees()[token] = Tree;
    return token;
}

void UnregisterLiveTree(uint64_t Token) {
    std::lock_guard<std::mutex> guard(lock);
    Trees().erase(Token);
}

TBaseVirtualTree* FindLiveTree(uint64_t Token) {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = Trees().find(Token);
    return found == Trees().end() ? nullptr : found->second;
}

std::array<uint8_t, ReferenceBlockSize> EncodeReference(const TVTReference& Reference) {
    std::array<uint8_t, ReferenceBlockSize> block{};
    // Low byte first: ProcessId 0x01020304 gives bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(Reference.ProcessId >> (8 * i));
    for (int i = 0; i < 8; ++i)
        block[4 + i] = static_cast<uint8_t>(Reference.Token >> (8 * i));
    return block;
}

std::optional<TVTReference> DecodeReference(const void* Bytes, std::size_t Size) {
    // Bytes past the twelfth are ignored.
    if (!Bytes || Size < ReferenceBlockSize) return std::nullopt;
    const auto* b = static_cast<const uint8_t*>(Bytes);
    TVTReference reference;
    for (int i = 0; i < 4; ++i)
        reference.ProcessId |= uint32_t(b[i]) << (8 * i);
    for (int i = 0; i < 8; ++i)
        reference.Token |= uint64_t(b[4 + i]) << (8 * i);
    return reference;
}

TBaseVirtualTree* TreeFromReference(const void* Bytes, std::size_t Size, uint32_t ProcessId) {
    const std::optional<TVTReference> reference = DecodeReference(Bytes, Size);
    if (!reference || reference->ProcessId != ProcessId) return nullptr;
    return FindLiveTree(reference->Token);
}
