// The reply-header reader, fed every reply whole, split in two at each byte, and byte by byte:
// where a packet ends never changes what it reads, except right behind an empty line, where
// only the bytes already received decide whether a "Content-Range:" line follows.
#include "transport/HttpReplyParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the reader made of a reply: one entry per event, then the fields and the body.
std::vector<std::string> Read(const std::vector<std::string>& chunks, bool closeAtEnd) {
    // Each call gets a fresh parser, so no state carries over between rows or between the cut
    // points of one row.
    THttpReplyParser parser;
    std::vector<std::string> out;
    std::string body;
    bool headerDone = false;
    bool failed = false;
    // drain pulls events until the parser asks for more bytes. On HeaderEnd, NoHeader or Error it
    // returns at once, and headerDone keeps it from being called again for this reply.
    auto drain = [&] {
        for (;;) {
            const THttpParseEvent event = parser.Next();
            switch (event) {
            case THttpParseEvent::NeedMore:
                return;
            // A line entry shows the raw line and, when the parser split off a field, "name=value"
            // in brackets. The expected rows show names lowercased. Lines with no field name, such
            // as the status line or a line without a colon, show "[]".
            case THttpParseEvent::Line:
                out.push_back("line " + parser.Line() + " [" +
                              (parser.FieldName().empty()
                                   ? ""
                                   : parser.FieldName() + "=" + parser.FieldValue()) +
                              "]");
                break;
            case THttpParseEvent::HeaderEnd:
            case THttpParseEvent::NoHeader:
                out.push_back(event == THttpParseEvent::HeaderEnd ? "end" : "no header");
                // TakeRest hands over the bytes already buffered past the header. The loop below
                // appends any later chunks to it, so the body reads the same wherever the reply
                // was cut.
                body = parser.TakeRest();
                headerDone = true;
                return;
            case THttpParseEvent::Error:
                out.push_back("error " + std::to_string(parser.ErrorCode()) + " " +
                              parser.ErrorText());
                // After an error, headerDone stops further Append calls and failed keeps later
                // chunks out of the body. That is why every error row ends in "body ".
                headerDone = failed = true;
                return;
            }
        }
    };
    // Chunks go to the parser only until the header is done. After that they count as body, as a
    // caller holding the rest of the reply would treat them.
    for (const std::string& chunk : chunks) {
        if (headerDone) {
            if (!failed) body += chunk;
            continue;
        }
        parser.Append(chunk);
        drain();
    }
    // Close is given only when the row says the connection ends after its bytes. In the "conte"
    // row, Close lets the header end, since no Content-Range can follow. In the "connection closed
    // inside the header" row, Close adds no event at all.
    if (closeAtEnd && !headerDone) {
        parser.Close();
        drain();
    }
    // The line packs Status, Reason, Length, Type, AcceptRanges, RangeBegin-RangeEnd/RangeTotal in
    // that order. A Length or RangeTotal of -1 and an empty begin or end mean the field was not
    // read.
    const THttpReplyFields& f = parser.Fields();
    out.push_back("fields " + std::to_string(f.Status) + " '" + f.Reason + "' " +
                  std::to_string(f.Length) + " '" + f.Type + "' '" + f.AcceptRanges + "' " +
                  f.RangeBegin + "-" + f.RangeEnd + "/" + std::to_string(f.RangeTotal));
    out.push_back("body " + body);
    return out;
}

// One reply, whether its connection closes after it, and what Read must give for it whole and at
// almost every cut.
struct Row {
    const char* name;
    std::string reply;
    bool closeAtEnd;
    std::vector<std::string> expected;
    // A pause right behind the empty line that ends at this offset ends the header there,
    // with what the pause gives instead.
    size_t pauseAt = std::string::npos;
    std::vector<std::string> paused = {};
};

// Only the offset named by pauseAt may give a different result; every other cut must match the
// whole-reply result.
const std::vector<std::string>& ExpectedWhenCutAt(const Row& row, size_t at) {
    return at == row.pauseAt ? row.paused : row.expected;
}

// A 206 whose one header line is a Content-Range of the value, and what is read of it
// ("B-E/T" as the fields show them).
Row RangeRow(const char* name, const std::string& value, const std::string& read) {
    // For example, RangeRow(name, "bytes 0-/1000", "0-/1000") builds "HTTP/1.1 206
    // X\r\nContent-Range: bytes 0-/1000\r\n\r\n" with no body, and expects the fields line to end
    // in "0-/1000".
    return {name,
            "HTTP/1.1 206 X\r\nContent-Range: " + value + "\r\n\r\n",
            false,
            {"line HTTP/1.1 206 X []",
             "line Content-Range: " + value + " [content-range=" + value + "]", "end",
             "fields 206 'X' -1 '' '' " + read, "body "}};
}

std::vector<Row> Rows() {
    // "X: " takes 3 bytes, so 8189 'a' bytes make an 8192-byte line, which the rows below expect
    // to be refused with error 4.
    const std::string longValue(8192 - 3, 'a'); // "X: " + value makes an 8192-byte line
    // Likewise 8188 'b' bytes make an 8191-byte line, the longest the rows expect to be read.
    const std::string justFits(8191 - 3, 'b');
    // In the row with pauseAt 19, the status line with its CR LF is 17 bytes and the empty line
    // brings the count to 19. A cut there leaves nothing behind the empty line, so the header ends
    // at once and "CONTENT-RANGE: ..." becomes body. With more bytes present, that empty line is
    // skipped instead.
    return {
        {"plain reply with CR LF",
         "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Type: Text/Plain\r\n\r\nhello",
         false,
         {"line HTTP/1.0 200 OK []", "line Content-Length: 5 [content-length=5]",
          "line Content-Type: Text/Plain [content-type=Text/Plain]", "end",
          "fields 200 'OK' 5 'text/plain' '' -/-1", "body hello"}},
        {"bare LF line ends",
         "HTTP/1.1 404 Not Found\nServer: x\n\nmissing",
         false,
         {"line HTTP/1.1 404 Not Found []", "line Server: x [server=x]", "end",
          "fields 404 'Not Found' -1 '' '' -/-1", "body missing"}},
        {"partial content with a 64-bit total",
         "HTTP/1.1 206 Partial Content\r\nAccept-Ranges: bytes\r\n"
         "Content-Range: bytes 5000-4999999999/5000000000\r\nContent-Length: 4999995000\r\n\r\nxy",
         false,
         {"line HTTP/1.1 206 Partial Content []", "line Accept-Ranges: bytes [accept-ranges=bytes]",
          "line Content-Range: bytes 5000-4999999999/5000000000 "
          "[content-range=bytes 5000-4999999999/5000000000]",
          "line Content-Length: 4999995000 [content-length=4999995000]", "end",
          "fields 206 'Partial Content' 4999995000 '' 'bytes' 5000-4999999999/5000000000",
          "body xy"}},
        {"empty line before Content-Range does not end the header",
         "HTTP/1.0 206 OK\r\n\r\nCONTENT-RANGE: bytes 1-2/3\r\n\r\nab",
         false,
         {"line HTTP/1.0 206 OK []", "line CONTENT-RANGE: bytes 1-2/3 [content-range=bytes 1-2/3]",
          "end", "fields 206 'OK' -1 '' '' 1-2/3", "body ab"},
         19,
         {"line HTTP/1.0 206 OK []", "end", "fields 206 'OK' -1 '' '' -/-1",
          "body CONTENT-RANGE: bytes 1-2/3\r\n\r\nab"}},
        {"later unreadable Content-Range replaces a read one",
         "HTTP/1.1 206 X\r\nContent-Range: bytes 0-9/10\r\nContent-Range: bytes x-9/10\r\n\r\n",
         false,
         {"line HTTP/1.1 206 X []", "line Content-Range: bytes 0-9/10 [content-range=bytes 0-9/10]",
          "line Content-Range: bytes x-9/10 [content-range=bytes x-9/10]", "end",
          "fields 206 'X' -1 '' '' -/-1", "body "}},
        {"unsatisfied range names the length alone",
         "HTTP/1.1 416 Requested Range Not Satisfiable\r\nContent-Range: bytes */5000\r\n\r\n",
         false,
         {"line HTTP/1.1 416 Requested Range Not Satisfiable []",
          "line Content-Range: bytes */5000 [content-range=bytes */5000]", "end",
          "fields 416 'Requested Range Not Satisfiable' -1 '' '' -/5000", "body "}},
        RangeRow("Content-Range without the bytes unit is not read", "0-855420047466554/*", "-/-1"),
        RangeRow("Content-Range of another unit is not read", "items 0-9/10", "-/-1"),
        RangeRow("Content-Range with the unit run into the start is not read", "bytes0-9/10",
                 "-/-1"),
        RangeRow("Content-Range without a start is not read", "bytes -9/10", "-/-1"),
        RangeRow("Content-Range with a total not past its start is not read", "bytes 10-10/10",
                 "-/-1"),
        RangeRow("Content-Range with the unit in capitals and an unknown total is read",
                 "Bytes 7-9/*", "7-9/-1"),
        RangeRow("Content-Range with the end left out keeps the start and the total",
                 "bytes 0-/1000", "0-/1000"),
        RangeRow("Content-Range ending at its total keeps the start and the total",
                 "bytes 0-1000/1000", "0-/1000"),
        RangeRow("Content-Range ending before it begins keeps the start and the total",
                 "bytes 9-0/10", "9-/10"),
        RangeRow("Content-Range with = after the unit is read", "bytes=0-999/1000", "0-999/1000"),
        RangeRow("Content-Range with blanks around its numbers is read", "bytes  500 - 999 / 1000",
                 "500-999/1000"),
        RangeRow("Content-Range without a total keeps the start and the end", "bytes 0-999",
                 "0-999/-1"),
        RangeRow("Content-Range with a total of 19 digits keeps the start and the end",
                 "bytes 0-9/1234567890123456789", "0-9/-1"),
        RangeRow("Content-Range with a total that is no number keeps the start and the end",
                 "bytes 0-9/1O", "0-9/-1"),
        RangeRow("Content-Range of an unsatisfied range keeps its total", "bytes */0", "-/0"),
        RangeRow("Content-Range of an unsatisfied range with blanks keeps its total",
                 "bytes * / 20971520", "-/20971520"),
        RangeRow("Content-Range of an unsatisfied range of unknown length is not read", "bytes */*",
                 "-/-1"),
        RangeRow("Content-Range with a star and a number before the slash is not read",
                 "bytes *5/10", "-/-1"),
        RangeRow("Content-Range with a star and no slash is not read", "bytes *", "-/-1"),
        {"body that starts like content-range ends the header",
         "HTTP/1.0 200 OK\r\n\r\ncontent-rang!",
         false,
         {"line HTTP/1.0 200 OK []", "end", "fields 200 'OK' -1 '' '' -/-1", "body content-rang!"}},
        {"header end with nothing behind it waits for the close",
         "HTTP/1.0 200 OK\r\n\r\nconte",
         true,
         {"line HTTP/1.0 200 OK []", "end", "fields 200 'OK' -1 '' '' -/-1", "body conte"}},
        {"header end with nothing behind it ends at once, connection open",
         "HTTP/1.0 200 OK\r\n\r\n",
         false,
         {"line HTTP/1.0 200 OK []", "end", "fields 200 'OK' -1 '' '' -/-1", "body "}},
        {"Content-Length 0 ends the header at once",
         "HTTP/1.0 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n",
         false,
         {"line HTTP/1.0 302 Found []", "line Location: /x [location=/x]",
          "line Content-Length: 0 [content-length=0]", "end", "fields 302 'Found' 0 '' '' -/-1",
          "body "}},
        {"Content-Length 0 ends at its empty line, a Content-Range behind it is body",
         "HTTP/1.1 206 X\r\nContent-Length: 0\r\n\r\nContent-Range: bytes 0-0/1\r\n\r\n",
         false,
         {"line HTTP/1.1 206 X []", "line Content-Length: 0 [content-length=0]", "end",
          "fields 206 'X' 0 '' '' -/-1", "body Content-Range: bytes 0-0/1\r\n\r\n"}},
        {"reply without header",
         "<html><body>\r\nhi\r\n",
         false,
         {"no header", "fields 0 '' -1 'text/html' '' -/-1", "body <html><body>\r\nhi\r\n"}},
        {"names in any case, value after several blanks",
         "HTTP/1.0 200 OK\r\nCoNtEnT-lEnGtH:    3\r\nX-Empty:\r\nno colon here\r\n\r\nabc",
         false,
         {"line HTTP/1.0 200 OK []", "line CoNtEnT-lEnGtH:    3 [content-length=3]",
          "line X-Empty: [x-empty=]", "line no colon here []", "end",
          "fields 200 'OK' 3 '' '' -/-1", "body abc"}},
        {"status line without reason",
         "HTTP/1.0 404\r\n\r\n!",
         false,
         {"line HTTP/1.0 404 []", "end", "fields 404 '' -1 '' '' -/-1", "body !"}},
        {"header line of 8192 bytes is refused",
         "HTTP/1.0 200 OK\r\nX: " + longValue + "\r\n\r\n",
         false,
         {"line HTTP/1.0 200 OK []", "error 4 HTTP line too long", "fields 200 'OK' -1 '' '' -/-1",
          "body "}},
        {"header line of 8191 bytes is read",
         "HTTP/1.0 200 OK\r\nX: " + justFits + "\n\n.",
         false,
         {"line HTTP/1.0 200 OK []", "line X: " + justFits + " [x=" + justFits + "]", "end",
          "fields 200 'OK' -1 '' '' -/-1", "body ."}},
        {"Content-Length that is not a number",
         "HTTP/1.0 200 OK\r\nContent-Length: 12x\r\n\r\n",
         false,
         {"line HTTP/1.0 200 OK []", "error 5 Bad Content-Length", "fields 200 'OK' -1 '' '' -/-1",
          "body "}},
        {"negative Content-Length",
         "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n",
         false,
         {"line HTTP/1.0 200 OK []", "error 5 Bad Content-Length", "fields 200 'OK' -1 '' '' -/-1",
          "body "}},
        {"status code that is not a number",
         "HTTP/1.1 2x0 OK\r\n\r\n",
         false,
         {"error 5 Bad status line", "fields 0 '' -1 '' '' -/-1", "body "}},
        {"connection closed inside the header",
         "HTTP/1.0 200 OK\r\nContent-Le",
         true,
         {"line HTTP/1.0 200 OK []", "fields 200 'OK' -1 '' '' -/-1", "body "}},
    };
}

// The whole reply in one Append is the baseline that every split must match.
TEST(HttpReplyParserTest, WholeReplies) {
    for (const Row& row : Rows())
        EXPECT_EQ(Read({row.reply}, row.closeAtEnd), row.expected) << row.name;
}

// Cuts run from 0 to the full size, so both an empty first chunk and an empty second chunk are
// tried. ASSERT stops at the first bad cut, so one broken row reports once instead of once per
// byte.
TEST(HttpReplyParserTest, SplitAtEveryByte) {
    for (const Row& row : Rows()) {
        for (size_t at = 0; at <= row.reply.size(); ++at) {
            const auto got = Read({row.reply.substr(0, at), row.reply.substr(at)}, row.closeAtEnd);
            ASSERT_EQ(got, ExpectedWhenCutAt(row, at)) << row.name << ", split at " << at;
        }
    }
}

// With one byte per chunk, every empty line ends a chunk. A row with pauseAt therefore always
// pauses there and must give its paused result, while the others must give the whole-reply result.
TEST(HttpReplyParserTest, ByteByByte) {
    for (const Row& row : Rows()) {
        std::vector<std::string> bytes;
        for (const char c : row.reply)
            bytes.emplace_back(1, c);
        EXPECT_EQ(Read(bytes, row.closeAtEnd),
                  row.pauseAt == std::string::npos ? row.expected : row.paused)
            << row.name;
    }
}

// Transfer-Encoding: a chunked body's length is its chunks', whatever Content-Length says;
// a coding that cannot be taken off refuses the reply.
TEST(HttpReplyParserTest, TransferCodings) {
    // Each row's field lines go into a 200 reply followed by a chunked body holding "hello".
    struct Row {
        const char* name;
        std::string fields;
        bool chunked;
        int64_t length;
        bool refused;
    };
    const Row rows[] = {
        {"chunked", "Transfer-Encoding: chunked\r\n", true, -1, false},
        {"any case, blanks", "transfer-encoding:  Chunked \r\n", true, -1, false},
        {"after a Content-Length", "Content-Length: 9\r\nTransfer-Encoding: chunked\r\n", true, -1,
         false},
        {"before a Content-Length", "Transfer-Encoding: chunked\r\nContent-Length: 9\r\n", true, -1,
         false},
        {"identity", "Transfer-Encoding: identity\r\nContent-Length: 9\r\n", false, 9, false},
        {"identity, then chunked", "Transfer-Encoding: identity, chunked\r\n", true, -1, false},
        {"gzip", "Transfer-Encoding: gzip\r\n", false, -1, true},
        {"gzip, then chunked", "Transfer-Encoding: gzip, chunked\r\n", false, -1, true},
        {"chunked, then gzip", "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n", true,
         -1, true},
        {"chunked twice", "Transfer-Encoding: chunked, chunked\r\n", true, -1, true},
    };
    for (const Row& row : rows) {
        THttpReplyParser parser;
        // The chunked body after the empty line gives the parser bytes to look at behind it, so
        // the header's end is decided within this one Append.
        parser.Append("HTTP/1.1 200 OK\r\n" + row.fields + "\r\n5\r\nhello\r\n0\r\n\r\n");
        THttpParseEvent event;
        // Line events are skipped. Since the whole reply is buffered, the first other event is the
        // verdict on the codings.
        while ((event = parser.Next()) == THttpParseEvent::Line) {
        }
        // Only the rows whose codings end in one chunked, or name only identity, pass; gzip
        // anywhere, or chunked twice, refuses the reply. Chunked still reads true when the refusal
        // comes after chunked was seen. Length stays -1 whenever chunked was seen, even beside
        // "Content-Length: 9".
        EXPECT_EQ(event, row.refused ? THttpParseEvent::Error : THttpParseEvent::HeaderEnd)
            << row.name;
        EXPECT_EQ(parser.Fields().Chunked, row.chunked) << row.name;
        EXPECT_EQ(parser.Fields().Length, row.length) << row.name;
        EXPECT_EQ(parser.ErrorText(), row.refused ? "Bad Transfer-Encoding" : "") << row.name;
    }
}

// A status line and filler lines of total bytes, line ends included, then the header's end
// and a body.
std::string HeaderOf(size_t total) {
    std::string header = "HTTP/1.0 200 OK\r\n";
    while (header.size() < total) {
        // Lines of 1000 bytes, the last one longer rather than shorter than "X:" CR LF.
        const size_t left = total - header.size();
        // For a total of 2020: the status line takes 17 bytes and leaves 2003, so a 1000-byte line
        // follows. That leaves 1003, less than 1004, so the last line takes all 1003 bytes and the
        // header is exactly 2020 bytes.
        const size_t line = left >= 1004 ? 1000 : left;
        header += "X:" + std::string(line - 4, 'v') + "\r\n";
    }
    // The appended "\r\nbody" adds the 6 bytes that the size check below expects beyond total.
    return header + "\r\nbody";
}

TEST(HttpReplyParserTest, HeaderLongerThanTheLimitIsRefused) {
    struct Row {
        const char* name;
        size_t total;
        std::string last;
    };
    // Here total counts the status and filler lines with their line ends but not the empty line. A
    // header of exactly the limit must pass, and one byte more must be refused.
    const size_t limit = THttpReplyParser::MaxHeaderLength;
    const Row rows[] = {
        {"exactly the limit", limit, "body body"},
        {"one byte more", limit + 1, "body "},
    };
    for (const Row& row : rows) {
        const std::string reply = HeaderOf(row.total);
        ASSERT_EQ(reply.size(), row.total + 6) << row.name;
        // Small, medium and large chunks let the limit be crossed inside one chunk or across many
        // Appends.
        for (const size_t chunk : {size_t(7), size_t(1000), size_t(65536)}) {
            std::vector<std::string> chunks;
            for (size_t at = 0; at < reply.size(); at += chunk)
                chunks.push_back(reply.substr(at, chunk));
            const std::vector<std::string> got = Read(chunks, false);
            ASSERT_GE(got.size(), 3u);
            // Read always ends with the fields and body entries, so the third entry from the end
            // is the verdict. A passing header's body line is "body " followed by "body".
            EXPECT_EQ(got[got.size() - 3],
                      row.total > limit ? "error 5 HTTP header too long" : std::string("end"))
                << row.name << ", chunks of " << chunk;
            EXPECT_EQ(got.back(), row.last) << row.name << ", chunks of " << chunk;
        }
    }
}

// The first reply leaves Status 500 and Length 0. After Reset, Length reads -1 again, so Reset
// clears the fields as well as the buffer.
TEST(HttpReplyParserTest, ResetReadsTheNextReply) {
    THttpReplyParser parser;
    parser.Append("HTTP/1.0 500 Oops\r\nContent-Length: 0\r\n\r\n");
    while (parser.Next() == THttpParseEvent::Line) {
    }
    parser.Reset();
    parser.Append("HTTP/1.0 200 OK\r\n");
    EXPECT_EQ(parser.Next(), THttpParseEvent::Line);
    EXPECT_EQ(parser.Fields().Status, 200);
    EXPECT_EQ(parser.Fields().Length, -1);
}

} // namespace
