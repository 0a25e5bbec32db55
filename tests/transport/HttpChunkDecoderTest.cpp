// The chunked-body reader, fed every body whole, split in two at each byte, and byte by byte:
// where a packet ends never changes the data it hands out, where the body ends, or whether
// it fails.
#include "transport/HttpChunkDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that THttpChunkDecoder gives the same data, end, consumed count and completion flag
// whether a chunked body arrives whole, split in two at every byte, or one byte at a time. Decode
// runs Next over each piece, dropping what each step consumed, until a step asks for more input,
// reports the end or reports an error. After an end or an error no further piece is fed. TDecoded
// compares all four fields at once, so any change in where the body ends or fails shows up.
struct TDecoded {
    std::string data;
    std::string end = "need more"; // "end", "error <text>" or "need more"
    size_t consumed = 0;           // bytes read before the end or the failure
    bool dataComplete = false;

    bool operator==(const TDecoded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TDecoded& d) {
    return out << "data '" << d.data << "', " << d.end << " after " << d.consumed
               << (d.dataComplete ? " bytes, data complete" : " bytes");
}

// Consumed counts every byte a step took, framing included. A Data step must hand out at least one
// byte, and a NeedMore step must leave nothing of the piece unread.
TDecoded Decode(const std::vector<std::string>& pieces) {
    THttpChunkDecoder decoder;
    TDecoded out;
    for (const std::string& piece : pieces) {
        std::string_view input = piece;
        for (bool more = true; more;) {
            const THttpChunkStep step = decoder.Next(input);
            input.remove_prefix(step.Consumed);
            out.consumed += step.Consumed;
            switch (step.Event) {
            case THttpChunkEvent::Data:
                EXPECT_FALSE(step.Data.empty());
                out.data += step.Data;
                break;
            case THttpChunkEvent::NeedMore:
                EXPECT_TRUE(input.empty());
                more = false;
                break;
            case THttpChunkEvent::End:
                out.end = "end";
                more = false;
                break;
            case THttpChunkEvent::Error:
                out.end = "error " + decoder.ErrorText();
                more = false;
                break;
            }
        }
        // Feeding stops once the decoder has ended or failed, so bytes behind the end are never
        // offered; "bytes behind the end" relies on this to keep consumed at 13.
        if (out.end != "need more") break;
    }
    // DataComplete is read even while more input is needed: "last chunk without the final line"
    // has it true because the zero-size chunk arrived, though the end did not.
    out.dataComplete = decoder.DataComplete();
    return out;
}

struct Row {
    const char* name;
    std::string body;
    TDecoded expected;
};

const std::string Fifteen = "fifteen bytes!!";
const std::string Behind = "HTTP/1.1 200 OK\r\n";

// For "one chunk" the 15 bytes are 5\r\n (3), hello\r\n (7) and 0\r\n\r\n (5). A failure counts
// the byte that broke the framing: "chunk longer than its size" stops at 7, that is 3\r\n, abc and
// the l that stood where the line end was due. 7fffffffffffffff is the largest size taken, and one
// more fails after its 16 digits, before the line end.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"one chunk", "5\r\nhello\r\n0\r\n\r\n", {"hello", "end", 15, true}},
        {"sizes in either case",
         "a\r\n0123456789\r\nF\r\n" + Fifteen + "\r\n0\r\n\r\n",
         {"0123456789" + Fifteen, "end", 40, true}},
        {"extensions",
         "5;name=value;q=\"a;b\"\r\nhello\r\n0;last\r\n\r\n",
         {"hello", "end", 39, true}},
        {"blanks before an extension", "5 \t;x\r\nhello\r\n0 \r\n\r\n", {"hello", "end", 20, true}},
        {"trailer fields",
         "5\r\nhello\r\n0\r\nExpires: never\r\nX-Sum: 1\r\n\r\n",
         {"hello", "end", 41, true}},
        {"bare line feeds", "5\nhello\n0\n\n", {"hello", "end", 11, true}},
        {"leading zeros", "0005\r\nhello\r\n000\r\n\r\n", {"hello", "end", 20, true}},
        {"data that looks like framing",
         "7\r\n1\r\n0\r\n\r\r\n0\r\n\r\n",
         {"1\r\n0\r\n\r", "end", 17, true}},
        {"bytes behind the end", "3\r\nabc\r\n0\r\n\r\n" + Behind, {"abc", "end", 13, true}},
        {"no last chunk yet", "5\r\nhello\r\n", {"hello", "need more", 10, false}},
        {"inside a chunk", "a\r\nhello", {"hello", "need more", 8, false}},
        {"last chunk without the final line",
         "5\r\nhello\r\n0\r\n",
         {"hello", "need more", 13, true}},
        {"largest size", "7fffffffffffffff\r\nab", {"ab", "need more", 20, false}},
        {"size past the largest", "8000000000000000\r\n", {"", "error Chunk too large", 16, false}},
        {"size not hex", "5\r\nhello\r\ng\r\n", {"hello", "error Bad chunk size", 11, false}},
        {"no size", "\r\nhello", {"", "error Bad chunk size", 1, false}},
        {"blank inside the size", "1 2\r\n", {"", "error Bad chunk size", 3, false}},
        {"CR alone after the size", "5\rhello", {"", "error Bad chunk size", 3, false}},
        {"chunk longer than its size",
         "3\r\nhello\r\n0\r\n\r\n",
         {"hel", "error Chunk longer than its size", 7, false}},
        {"CR alone after the data",
         "3\r\nabc\rx",
         {"abc", "error Chunk longer than its size", 8, false}},
        {"CR alone ending the trailer", "0\r\n\rx", {"", "error Bad chunk trailer", 5, false}},
    };
    return rows;
}

TEST(HttpChunkDecoderTest, WholeBodies) {
    for (const Row& row : Rows())
        EXPECT_EQ(Decode({row.body}), row.expected) << row.name;
}

// Split points run from 0 to the size inclusive, so an empty first or last piece is fed too and
// must not change the result.
TEST(HttpChunkDecoderTest, SplitAtEveryByte) {
    for (const Row& row : Rows())
        for (size_t at = 0; at <= row.body.size(); ++at)
            ASSERT_EQ(Decode({row.body.substr(0, at), row.body.substr(at)}), row.expected)
                << row.name << ", split at " << at;
}

TEST(HttpChunkDecoderTest, ByteByByte) {
    for (const Row& row : Rows()) {
        std::vector<std::string> bytes;
        for (const char c : row.body)
            bytes.emplace_back(1, c);
        EXPECT_EQ(Decode(bytes), row.expected) << row.name;
    }
}

// The two rows of each pair differ by a single x, and only the longer one is refused. Pieces of 1
// byte, 1000 bytes and the whole body make the long line cross piece boundaries.
TEST(HttpChunkDecoderTest, LinesLongerThanTheLimitAreRefused) {
    const size_t limit = THttpChunkDecoder::MaxLineLength;
    struct LineRow {
        const char* name;
        std::string body;
        std::string end;
    };
    const LineRow rows[] = {
        {"extension just under the limit",
         "1;" + std::string(limit - 4, 'x') + "\r\nA\r\n0\r\n\r\n", "end"},
        {"extension at the limit", "1;" + std::string(limit - 3, 'x') + "\r\nA\r\n0\r\n\r\n",
         "error Chunk line too long"},
        {"trailer line just under the limit", "0\r\nX:" + std::string(limit - 4, 'x') + "\r\n\r\n",
         "end"},
        {"trailer line at the limit", "0\r\nX:" + std::string(limit - 3, 'x') + "\r\n\r\n",
         "error Chunk line too long"},
    };
    for (const LineRow& row : rows)
        for (const size_t piece : {size_t(1), size_t(1000), row.body.size()}) {
            std::vector<std::string> pieces;
            for (size_t at = 0; at < row.body.size(); at += piece)
                pieces.push_back(row.body.substr(at, piece));
            EXPECT_EQ(Decode(pieces).end, row.end) << row.name << ", pieces of " << piece;
        }
}

// After an End (0\r\n\r\n) or an Error (x is no hex size), a further Next repeats the same event,
// takes no bytes and hands out no data.
TEST(HttpChunkDecoderTest, NothingIsReadAfterTheEndOrAFailure) {
    for (const std::string body : {"0\r\n\r\n", "x\r\n"}) {
        THttpChunkDecoder decoder;
        THttpChunkStep step = decoder.Next(body);
        const THttpChunkEvent last = step.Event;
        step = decoder.Next("5\r\nhello\r\n");
        EXPECT_EQ(step.Event, last) << body;
        EXPECT_EQ(step.Consumed, 0u) << body;
        EXPECT_TRUE(step.Data.empty()) << body;
    }
}

} // namespace
