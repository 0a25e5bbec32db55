// The HTTP reply parser: every reply gives the same lines, fields, end and body bytes whether
// it arrives whole or cut into chunks, as long as no cut falls right behind an empty line (there
// the bytes received so far decide whether a "Content-Range:" line follows, by design). A
// Content-Range is read only with a start, and its end and total only where they agree with it;
// without a start only a total is read ("bytes */T").
#include "fuzz/FuzzSupport.h"
#include "transport/HttpReplyParser.h"

namespace {

// What the client sees of one reply, as one comparable text; Fields receives the fields.
std::string Trace(const std::vector<std::string_view>& chunks, THttpReplyFields* Fields = nullptr) {
    THttpReplyParser parser;
    std::string trace;
    bool ended = false, failed = false;
    std::string rest;
    const auto drain = [&] {
        for (;;) {
            const THttpParseEvent event = parser.Next();
            switch (event) {
            case THttpParseEvent::NeedMore:
                return;
            case THttpParseEvent::Line:
                trace += "L[" + parser.Line() + "|" + parser.FieldName() + "|" +
                         parser.FieldValue() + "]";
                break;
            case THttpParseEvent::Error:
                trace += "E" + std::to_string(parser.ErrorCode());
                ended = failed = true;
                return;
            case THttpParseEvent::NoHeader:
            case THttpParseEvent::HeaderEnd:
                trace += event == THttpParseEvent::NoHeader ? "N" : "H";
                rest = parser.TakeRest();
                ended = true;
                return;
            }
        }
    };
    for (const std::string_view chunk : chunks) {
        if (ended) {
            if (!failed) rest += chunk;
            continue;
        }
        parser.Append(chunk);
        drain();
    }
    if (!ended) {
        parser.Close();
        drain();
    }
    const THttpReplyFields& f = parser.Fields();
    if (Fields) *Fields = f;
    trace += "|" + std::to_string(f.Status) + "|" + f.Reason + "|" + std::to_string(f.Length) +
             "|" + f.Type + "|" + f.AcceptRanges + "|" + f.RangeBegin + "|" + f.RangeEnd + "|" +
             std::to_string(f.RangeTotal) + "|body:" + rest;
    return trace;
}

// Whether the text ends with an empty line (the header's end, or the one some servers put
// before Content-Range).
bool EndsWithEmptyLine(std::string_view text) {
    return text == "\n" || text == "\r\n" || text.ends_with("\n\n") || text.ends_with("\n\r\n");
}

// The chunks, with each cut right behind an empty line taken out.
std::vector<std::string_view>
WithoutCutsAfterEmptyLines(std::string_view reply, const std::vector<std::string_view>& chunks) {
    std::vector<std::string_view> joined;
    size_t start = 0, end = 0;
    for (const std::string_view chunk : chunks) {
        end += chunk.size();
        if (end < reply.size() && EndsWithEmptyLine(reply.substr(0, end))) continue;
        joined.push_back(reply.substr(start, end - start));
        start = end;
    }
    return joined;
}

void CheckRange(const THttpReplyFields& f) {
    if (f.RangeBegin.empty()) {
        FUZZ_CHECK(f.RangeEnd.empty() && f.RangeTotal >= -1);
        return;
    }
    const int64_t begin = ParseHttpNumber(f.RangeBegin);
    FUZZ_CHECK(begin >= 0);
    FUZZ_CHECK(f.RangeTotal == -1 || f.RangeTotal > begin);
    if (f.RangeEnd.empty()) return;
    const int64_t end = ParseHttpNumber(f.RangeEnd);
    FUZZ_CHECK(end >= begin && (f.RangeTotal == -1 || end < f.RangeTotal));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t seed = input.Byte();
    const std::string_view reply = input.Rest();
    THttpReplyFields fields;
    const std::string whole = Trace({reply}, &fields);
    CheckRange(fields);
    FUZZ_CHECK(Trace(WithoutCutsAfterEmptyLines(reply, Chunks(reply, seed))) == whole);
    return 0;
}
