/*
 * Tests tree references. RegisterLiveTree gives each tree a nonzero token, and EncodeReference
 * packs a process id and that token into a byte block. TreeFromReference returns the tree only
 * when the block is long enough, the process id matches and the token is still registered. Every
 * token is unregistered at the end of each test.
 */
#include "vtree/VTTreeReference.h"
#include "vtree/VirtualTrees.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TreeReference, ABlockNamesALiveTreeOfThisProcessOnly) {
    TBaseVirtualTree tree, other;
    const uint64_t token = RegisterLiveTree(&tree);
    const uint64_t otherToken = RegisterLiveTree(&other);
    EXPECT_NE(token, 0u);
    EXPECT_NE(token, otherToken);
    const auto block = EncodeReference({1234, token});
    // The low byte of 1234 comes first.
    EXPECT_EQ(block[0], 1234 & 0xFF) << "little-endian, process id first";
    EXPECT_EQ(TreeFromReference(block.data(), block.size(), 1234), &tree);

    std::vector<uint8_t> rounded(block.begin(), block.end());
    // The extra bytes are zero padding, which TreeFromReference ignores.
    rounded.resize(16);
    EXPECT_EQ(TreeFromReference(rounded.data(), rounded.size(), 1234), &tree)
        << "a block the system rounded up";
    EXPECT_EQ(TreeFromReference(block.data(), block.size() - 1, 1234), nullptr) << "too short";
    EXPECT_EQ(TreeFromReference(nullptr, 0, 1234), nullptr);
    EXPECT_EQ(TreeFromReference(block.data(), block.size(), 4321), nullptr)
        << "another process's tree";

    UnregisterLiveTree(token);
    EXPECT_EQ(TreeFromReference(block.data(), block.size(), 1234), nullptr) << "a tree gone";
    // Zero is never a token, matching the nonzero check above.
    EXPECT_EQ(FindLiveTree(0), nullptr);
    UnregisterLiveTree(otherToken);
}

TEST(TreeReference, TokensAreNotHandedOutTwice) {
    TBaseVirtualTree tree;
    const uint64_t first = RegisterLiveTree(&tree);
    UnregisterLiveTree(first);
    const uint64_t second = RegisterLiveTree(&tree);
    // Re-registering the same tree yields a new token, so a reference kept from the first
    // registration cannot resolve to it again.
    EXPECT_NE(first, second);
    UnregisterLiveTree(second);
}

} // namespace
