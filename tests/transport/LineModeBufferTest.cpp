// The bytes a line-mode socket holds: typed-line editing with its echo, the line-end
// search, and taking bytes off the front, with input arriving in any pieces.
#include "transport/LineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Feeds the input in two pieces cut at `at` and returns held bytes and echo.
std::pair<std::string, std::string> Edit(const std::string& input, size_t at, bool edit,
                                         bool echo) {
    TLineBuffer buffer;
    std::string echoed;
    // Both pieces go into one buffer with one shared echo string, so any state an edit needs, such
    // as the column a tab counts from or the byte a backspace removes, has to carry across the
    // cut. With at 0 the first piece is empty, and with at equal to the size the second one is.
    buffer.Append(input.substr(0, at), edit, echo, echoed, "\r\n");
    buffer.Append(input.substr(at), edit, echo, echoed, "\r\n");
    return {buffer.Held(), echoed};
}

TEST(LineModeBufferTest, EditingAndEchoInAnyPieces) {
    struct TRow {
        const char* name;
        std::string input;
        bool edit, echo;
        // held is the bytes the buffer must keep and echo_ is the exact echo expected; with echo
        // off it must stay empty even when edits happen.
        std::string held, echo_;
    };
    const std::vector<TRow> rows = {
        {"plain bytes kept and echoed", "ab\bc", false, true, "ab\bc", "ab\bc"},
        {"no echo without LineEcho", "abc", false, false, "abc", ""},
        {"backspace takes back", "abx\bc", true, true, "abc", "abx\b \bc"},
        {"backspace on empty line does nothing", "\b\ba", true, true, "a", "a"},
        {"tab to the next multiple of 8", "ab\tc", true, true, "ab      c", "ab      c"},
        {"tab at a multiple of 8 is a full stop", "12345678\tx", true, false, "12345678        x",
         ""},
        {"edit without echo", "ab\b", true, false, "a", ""},
    };
    // Every cut from 0 to the full size is tried, so each row proves the result does not depend on
    // how the input was split. For "ab\tc", the tab comes at column 2 and pads six spaces to
    // column 8; for "abx\bc", the x is dropped and echoed as back, space, back.
    for (const TRow& row : rows)
        for (size_t at = 0; at <= row.input.size(); ++at) {
            const auto [held, echoed] = Edit(row.input, at, row.edit, row.echo);
            EXPECT_EQ(held, row.held) << row.name << ", cut at " << at;
            EXPECT_EQ(echoed, row.echo_) << row.name << ", cut at " << at;
        }
}

// LineLength gives the length up to and including the line end, counted from the buffer's start
// rather than from from, or NotFound. For "abc\r\n", from 3 gives 5, while from 4 starts inside
// the end and finds nothing.
TEST(LineModeBufferTest, LineEndFoundFromWhereItMayStart) {
    struct TRow {
        const char* name;
        std::string held, lineEnd;
        size_t from, length;
    };
    const std::vector<TRow> rows = {
        {"first line of two", "abc\r\nde", "\r\n", 0, 5},
        {"no end yet", "abc\r", "\r\n", 0, TLineBuffer::NotFound},
        {"end begun before from is missed", "abc\r\n", "\r\n", 4, TLineBuffer::NotFound},
        {"end starting at from", "abc\r\n", "\r\n", 3, 5},
        {"from past the end", "ab", "\n", 9, TLineBuffer::NotFound},
        {"single-byte end", "x\ny\n", "\n", 0, 2},
        {"empty end never found", "abc", "", 0, TLineBuffer::NotFound},
    };
    for (const TRow& row : rows) {
        TLineBuffer buffer;
        std::string echo;
        // Editing and echo are off, so the held bytes are exactly row.held and the test concerns
        // only the search.
        buffer.Append(row.held, false, false, echo, row.lineEnd);
        EXPECT_EQ(buffer.LineLength(row.lineEnd, row.from), row.length) << row.name;
    }
}

// The lines cut off in order plus the unended rest; the defaulted == compares both, so one
// EXPECT_EQ checks a whole delivery.
struct TDelivered {
    std::vector<std::string> lines;
    std::string held;
    bool operator==(const TDelivered&) const = default;
};

// As the socket does it: each piece appended, then every line whose end has come cut off,
// the search starting where a line end may have begun.
TDelivered Deliver(const std::vector<std::string>& pieces, bool edit) {
    TLineBuffer buffer;
    TDelivered out;
    std::string echo;
    for (const std::string& piece : pieces) {
        // The echo is on but never checked here; only what Append returns is used, to choose where
        // the search starts.
        const size_t kept = buffer.Append(piece, edit, true, echo, "\r\n");
        // The first search starts two bytes (the length of "\r\n") before kept, so an end whose
        // first byte came in an earlier piece is still found. After a line is taken the rest sits
        // at the front, so each later search restarts at 0 until none is found.
        for (size_t from = kept > 2 ? kept - 2 : 0;; from = 0) {
            const size_t length = buffer.LineLength("\r\n", from);
            if (length == TLineBuffer::NotFound) break;
            std::string line(length, '\0');
            // The buffer length is exactly the line length, so Take must return all of it at once.
            EXPECT_EQ(buffer.Take(line.data(), length), length);
            out.lines.push_back(line);
        }
    }
    out.held = buffer.Held();
    return out;
}

// The same stream, sent whole, cut in two at each inner point, and sent one byte at a time, must
// deliver identical lines and rest. In "abcdef\b\b\b\b\r\n", four backspaces leave "ab". After a
// taken line, tab stops count from 0 again, so "d\tx" pads seven spaces. When the stream is sent
// whole, the \b reaches the buffer while "ab\r\n" is still held, so the buffer itself must not
// erase past a line end.
TEST(LineModeBufferTest, SameLinesWholeSplitAnywhereAndByteByByte) {
    struct TRow {
        const char* name;
        std::string stream;
        bool edit;
        TDelivered delivered;
    };
    const std::vector<TRow> rows = {
        {"plain lines",
         "one\r\ntwo\r\n\r\nthree",
         false,
         {{"one\r\n", "two\r\n", "\r\n"}, "three"}},
        {"line end after backspaces", "abcdef\b\b\b\b\r\nxyz", true, {{"ab\r\n"}, "xyz"}},
        {"tab stops from the line's start", "abc\r\nd\tx", true, {{"abc\r\n"}, "d       x"}},
        {"backspace stops at a finished line", "ab\r\n\bc", true, {{"ab\r\n"}, "c"}},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(Deliver({row.stream}, row.edit), row.delivered) << row.name << ", whole";
        // Cuts run from 1 to size - 1, so neither piece is empty here.
        for (size_t at = 1; at < row.stream.size(); ++at)
            EXPECT_EQ(Deliver({row.stream.substr(0, at), row.stream.substr(at)}, row.edit),
                      row.delivered)
                << row.name << ", cut at " << at;
        std::vector<std::string> bytes;
        for (const char c : row.stream)
            bytes.emplace_back(1, c);
        EXPECT_EQ(Deliver(bytes, row.edit), row.delivered) << row.name << ", byte by byte";
    }
}

// Take copies from the front and removes what it copied; Drop only discards. Take asked for 10
// returns the 3 held, and on an empty buffer Drop does nothing and Take returns 0.
TEST(LineModeBufferTest, TakeAndDropFromTheFront) {
    TLineBuffer buffer;
    std::string echo;
    buffer.Append("abcdef", false, false, echo, "\r\n");
    char out[4] = {};
    EXPECT_EQ(buffer.Take(out, 2), 2u);
    EXPECT_EQ(std::string(out, 2), "ab");
    buffer.Drop(1);
    EXPECT_EQ(buffer.Held(), "def");
    EXPECT_EQ(buffer.Take(out, 10), 3u);
    EXPECT_TRUE(buffer.Empty());
    buffer.Drop(5);
    EXPECT_EQ(buffer.Take(out, 1), 0u);
}

} // namespace
