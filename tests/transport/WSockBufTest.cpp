// The send queue's blocks and the socket layer's portable texts.
#include "transport/WSockBuf.h"
#include "transport/SocketTexts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Lists, in queue order, the bytes each block still holds unsent, its write count less its read
// count.
std::vector<int> BlockFill(const TBufferList& list) {
    std::vector<int> sizes;
    for (const auto& block : list)
        sizes.push_back(block->WrCount() - block->RdCount());
    return sizes;
}

TEST(WSockBufTest, QueueFillsBlocksOfTheSocketsSize) {
    struct Row {
        const char* name;
        std::vector<int> writes;
        std::vector<int> blocks;
    };
    // With blocks of 1460, 4000 bytes fill 1460 and 1460 and leave 4000 - 2920 = 1080 for a third;
    // writes of 1000 and 1000 put 460 into the first block's free room before a second block takes
    // the other 540.
    const Row rows[] = {
        {"4000 bytes make two full blocks and one of 1080", {4000}, {1460, 1460, 1080}},
        {"exactly one block", {1460}, {1460}},
        {"small writes share the last block", {100, 200, 300}, {600}},
        {"a write tops up the last block first", {1000, 1000}, {1460, 540}},
        {"nothing written adds no block", {0}, {}},
    };
    for (const Row& row : rows) {
        TBufferList list;
        for (int len : row.writes) {
            const std::string data(static_cast<size_t>(len), 'x');
            // A zero-length write must add no block, since the last row expects an empty list.
            PutDataInSendBuffer(list, 1460, data.data(), len);
        }
        EXPECT_EQ(BlockFill(list), row.blocks) << row.name;
    }
}

TEST(WSockBufTest, BlockKeepsOrderAcrossPartialRemoves) {
    TBuffer block(8);
    // An 8-byte block takes 8 of the 10 bytes and returns that count, so the caller must carry the
    // other 2 itself.
    EXPECT_EQ(block.Write("abcdefghij", 10), 8);
    EXPECT_EQ(block.Write("z", 1), 0) << "a full block takes nothing";
    int len = 0;
    // Peek points at the first unread byte and sets len to all unread bytes, 8 here, though only 3
    // are compared.
    EXPECT_EQ(std::string(block.Peek(len), 3), "abc");
    EXPECT_EQ(len, 8);
    EXPECT_EQ(block.Remove(3), 3);
    const char* rest = block.Peek(len);
    EXPECT_EQ(std::string(rest, static_cast<size_t>(len)), "defgh");
    // Remove is capped at what is unread: after 3 of 8 are removed, asking for 100 removes 5.
    EXPECT_EQ(block.Remove(100), 5) << "takes no more than it holds";
    EXPECT_EQ(block.Peek(len), nullptr);
    EXPECT_EQ(len, 0);
    // Once empty, both counters go back to zero, so the whole block can be written again.
    EXPECT_EQ(block.WrCount(), 0) << "an emptied block starts again at its beginning";
    EXPECT_EQ(block.Remove(1), 0);
}

TEST(WSockBufTest, ResizingKeepsUnsentBytes) {
    TBuffer block(0);
    EXPECT_EQ(block.BufSize(), 1514) << "size 0 means an Ethernet frame";
    block.Write("hello", 5);
    // Shrinking to 10 while 5 bytes are unread must keep those bytes readable.
    block.SetBufSize(10);
    int len = 0;
    EXPECT_EQ(std::string(block.Peek(len), 5), "hello");
}

TEST(WSockBufTest, SendQueueStopsWhereWinsockDoes) {
    struct Row {
        const char* name;
        std::vector<int> takes; // what each send call takes (-1 fails, -2 owner gone)
        TSendQueue::TOutcome outcome;
        int sent;        // bytes taken in all
        int blocksAfter; // blocks left in the queue
    };
    using O = TSendQueue::TOutcome;
    // The 4000 bytes queue as 1460, 1460 and 1080. Takes of 1460 then 700 empty the first block,
    // which is dropped, and leave 760 in the second and all of the third: 2160 sent, 2 blocks
    // left. Sending everything keeps one emptied block rather than none.
    const Row rows[] = {
        {"everything at once keeps one empty block", {1460, 1460, 1080}, O::AllSent, 4000, 1},
        {"a partial send waits for FD_WRITE", {1460, 700}, O::Blocked, 2160, 2},
        {"nothing taken waits too", {0}, O::Blocked, 0, 3},
        {"a failure stops at once", {1460, -1}, O::Failed, 1460, 2},
        {"a freed owner stops at once", {-2}, O::OwnerGone, 0, 3},
    };
    for (const Row& row : rows) {
        std::string data(4000, '\0');
        // The pattern repeats every 251 bytes, and 1460 mod 251 = 205, so a block that is sent
        // twice, skipped or out of order shifts the pattern and fails the wire compare.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i % 251);
        TSendQueue queue(1460);
        queue.Append(data.data(), 4000);
        std::string wire;
        size_t call = 0;
        const auto outcome = queue.SendWith([&](const char* bytes, int len) {
            // Calls past the row's list take 0, which ends a round as Blocked, so a row listing
            // too few takes cannot loop.
            const int take = call < row.takes.size() ? row.takes[call++] : 0;
            // Only the bytes claimed as taken, capped at what was offered, reach the wire; a
            // negative result appends nothing.
            if (take > 0) wire.append(bytes, static_cast<size_t>(std::min(take, len)));
            return take;
        });
        EXPECT_EQ(outcome, row.outcome) << row.name;
        EXPECT_EQ(wire, data.substr(0, static_cast<size_t>(row.sent))) << row.name;
        EXPECT_EQ(static_cast<int>(queue.Blocks().size()), row.blocksAfter) << row.name;
    }
}

TEST(WSockBufTest, SendQueueResumesWhereItStopped) {
    // Blocks of 10 hold the 16 bytes as 10 and 6. Each round ends as Blocked after a partial take
    // of 3, so the loop keeps calling until a round reports anything else.
    TSendQueue queue(10);
    queue.Append("0123456789abcdef", 16);
    std::string wire;
    auto takeThree = [&](const char* bytes, int len) {
        const int take = std::min(3, len);
        wire.append(bytes, static_cast<size_t>(take));
        return take;
    };
    while (queue.SendWith(takeThree) == TSendQueue::TOutcome::Blocked) {
    }
    EXPECT_EQ(wire, "0123456789abcdef");
    queue.Append("gh", 2);
    // After everything is sent, one emptied block remains, as in the first row above, and Append
    // writes "gh" into it rather than adding a block.
    EXPECT_EQ(queue.Blocks().size(), 1u) << "the emptied last block is reused";
}

TEST(WSockBufTest, LineLimitSendsUpToEachLfAndStopsAfter24Lines) {
    struct Row {
        const char* name;
        bool limit;
        std::string data;
        int blockSize;
        std::vector<std::string> offers; // of the first round
        TSendQueue::TOutcome outcome;
        int lines;
    };
    using O = TSendQueue::TOutcome;
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += "line " + std::to_string(i) + "\n";
    std::vector<std::string> first24;
    for (int i = 0; i < 24; ++i)
        first24.push_back("line " + std::to_string(i) + "\n");
    // With the limit on, each offer ends at an LF or at a block's end. Blocks of 4 split
    // "abcdef\ngh" into "abcd", "ef\ng" and "h", so the offers are "abcd", "ef\n", "g", "h", and
    // the one LF counts one line. LinesSent stays 0 with the limit off.
    const Row rows[] = {
        {"off: the whole block at once", false, "a\nb\nc", 1460, {"a\nb\nc"}, O::AllSent, 0},
        {"on: one offer per line, the rest without LF last",
         true,
         "a\nb\nc",
         1460,
         {"a\n", "b\n", "c"},
         O::AllSent,
         2},
        {"on: a line across two blocks counts once",
         true,
         "abcdef\ngh",
         4,
         {"abcd", "ef\n", "g", "h"},
         O::AllSent,
         1},
        {"on: 24 lines, then it stops", true, thirty, 1460, first24, O::LineLimited, 24},
    };
    for (const Row& row : rows) {
        TSendQueue queue(row.blockSize);
        queue.SetLineLimit(row.limit);
        queue.Append(row.data.data(), static_cast<int>(row.data.size()));
        std::vector<std::string> offers;
        std::string wire;
        auto takeAll = [&](const char* bytes, int len) {
            offers.emplace_back(bytes, static_cast<size_t>(len));
            wire.append(bytes, static_cast<size_t>(len));
            return len;
        };
        EXPECT_EQ(queue.SendWith(takeAll), row.outcome) << row.name;
        EXPECT_EQ(offers, row.offers) << row.name;
        EXPECT_EQ(queue.LinesSent(), row.lines) << row.name;
        // Later rounds send the rest, each up to the limit again.
        while (queue.SendWith(takeAll) == O::LineLimited) {
        }
        // After the later rounds, every byte must be on the wire once and in order.
        EXPECT_EQ(wire, row.data) << row.name;
    }
}

TEST(SocketTextsTest, DottedAddresses) {
    struct Row {
        const char* text;
        bool dotted;
    };
    const Row rows[] = {
        {"127.0.0.1", true},  {"  10.1.2.3  ", true}, {"255.255.255.255", true},
        {"300.1.1.1", false}, {"1.2.3", false},       {"1.2.3.4.5", false},
        {".1.2.3", false},    {"1.2.3.", false},      {"1..2.3", false},
        {"1.2.3.4x", false},  {"example.com", false}, {"", false},
        {"0.0.0.0", true},    {"1.2.3.256", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WSocketIsDottedIP(row.text), row.dotted) << row.text;
}

TEST(SocketTextsTest, PortNumbers) {
    EXPECT_EQ(WSocketPortNumber("80"), 80);
    // Only leading digits count: "21abc" gives 21.
    EXPECT_EQ(WSocketPortNumber("21abc"), 21) << "digits up to the first other character";
    // A text that does not begin with a digit gives no number at all, so the caller must resolve
    // it by name.
    EXPECT_EQ(WSocketPortNumber(" 21"), std::nullopt) << "a leading blank is a service name";
    EXPECT_EQ(WSocketPortNumber("http"), std::nullopt);
    EXPECT_EQ(WSocketPortNumber(""), std::nullopt);
}

TEST(SocketTextsTest, ErrorTexts) {
    struct Row {
        int code;
        const char* text;
    };
    // Known codes map to fixed texts and 0 maps to "No Error"; any code outside the table, such as
    // 10030 or -1, falls back to "Not a WinSock error".
    const Row rows[] = {
        {0, "No Error"},
        {10035, "Operation would block"},
        {10057, "Socket is not connected"},
        {10059, "Too many references: can't splice"},
        {10061, "Connection refused"},
        {11001, "Host not found"},
        {11004, "No Data"},
        {10030, "Not a WinSock error"},
        {-1, "Not a WinSock error"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SocketErrorText(row.code), row.text) << row.code;
}

} // namespace
