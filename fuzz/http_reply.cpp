// The HTTP reply parser: every reply gives the same lines, fields, end and body bytes whether
// it arrives whole or cut into chunks.
#include "fuzz/FuzzSupport.h"
#include "transport/HttpReplyParser.h"

namespace {

// What the client sees of one reply, as one comparable text.
std::string Trace(const std::vector<std::string_view>& chunks) {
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
    trace += "|" + std::to_string(f.Status) + "|" + f.Reason + "|" + std::to_string(f.Length) +
             "|" + f.Type + "|" + f.AcceptRanges + "|" + f.RangeBegin + "|" + f.RangeEnd + "|" +
             std::to_string(f.RangeTotal) + "|body:" + rest;
    return trace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t seed = input.Byte();
    const std::string_view reply = input.Rest();
    const std::string whole = Trace({reply});
    FUZZ_CHECK(Trace(Chunks(reply, seed)) == whole);
    return 0;
}
