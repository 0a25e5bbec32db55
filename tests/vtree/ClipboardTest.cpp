// The tree and the system clipboard, shared with every other program: a block another
// process puts there never names a tree of ours.
#include "gui/OleClipboard.h"
#include "tests/support/Peer.h"
#include "tests/vtree/DrawTreeFixture.h"
#include "vtree/VTTreeReference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Bytes as the peer's command line takes them.
std::string Hex(const void* bytes, size_t count) {
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", static_cast<const uint8_t*>(bytes)[i]);
        hex += pair;
    }
    return hex;
}

TEST(TreeOle, AReferenceForgedByAnotherProcessNamesNoTree) {
    TTreeScene scene;
    const uint32_t pid = GetCurrentProcessId();
    const uint64_t address = reinterpret_cast<uintptr_t>(scene.tree);
    struct TBlock {
        uint32_t pid;
        uint64_t pointer;
    } __attribute__((packed));
    const TBlock withPointer{pid, address};
    const uint32_t truncated[2] = {pid, static_cast<uint32_t>(address)};
    const TBlock otherProcess{pid + 4, scene.tree->ReferenceToken()};
    struct TRow {
        const char* name;
        std::string hex;
    };
    const TRow rows[] = {
        {"our process id and the tree's address", Hex(&withPointer, sizeof(withPointer))},
        {"the old layout: a 32-bit pointer", Hex(truncated, sizeof(truncated))},
        {"only a process id", Hex(&pid, sizeof(pid))},
        {"another process id", Hex(&otherProcess, sizeof(otherProcess))},
    };
    for (const TRow& row : rows) {
        const TPeerResult peer = RunPeer("setclip \"Virtual Tree Reference\" " + row.hex);
        ASSERT_EQ(peer.exitCode, 0u) << row.name << ": " << peer.output;
        TComPtr<IDataObject> data = GetOleClipboard();
        ASSERT_TRUE(data) << row.name;
        FORMATETC reference = MakeFormatEtc(TreeClipboardFormats().Reference);
        EXPECT_EQ(data->QueryGetData(&reference), S_OK) << row.name << ": the block is there";
        EXPECT_EQ(TCustomVirtualDrawTree::GetTreeFromDataObject(data.Get()), nullptr) << row.name;
    }
}

} // namespace
