// The chunked-body reader: the same data, end and bytes used whether the body arrives whole or
// in pieces; never more data than bytes read; and any data framed in chunks of any sizes,
// with extensions and a trailer, reads back as it was.
#include "fuzz/FuzzSupport.h"
#include "transport/HttpChunkDecoder.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Trace(const std::vector<std::string_view>& pieces) {
    THttpChunkDecoder decoder;
    std::string data, end = "more";
    size_t consumed = 0, fed = 0;
    for (std::string_view piece : pieces) {
        fed += piece.size();
        while (end == "more") {
            const THttpChunkStep step = decoder.Next(piece);
            FUZZ_CHECK(step.Consumed <= piece.size());
            piece.remove_prefix(step.Consumed);
            consumed += step.Consumed;
            if (step.Event == THttpChunkEvent::Data) {
                FUZZ_CHECK(!step.Data.empty());
                data += step.Data;
            } else if (step.Event == THttpChunkEvent::NeedMore) {
                FUZZ_CHECK(piece.empty());
                break;
            } else {
                end = step.Event == THttpChunkEvent::End ? "end" : "error " + decoder.ErrorText();
            }
        }
    }
    FUZZ_CHECK(data.size() <= consumed && consumed <= fed);
    return data + "|" + end + "|" + std::to_string(consumed) + "|" +
           (decoder.DataComplete() ? "complete" : "");
}

// Data framed in chunks whose sizes cycle from the seed, an extension on every other one
// when extensions, and a trailer.
std::string Framed(std::string_view data, uint8_t seed, bool extensions) {
    std::string body;
    size_t length = seed % 7 + 1;
    for (size_t at = 0, n = 0; at < data.size(); at += length, ++n) {
        length = (length * 5 + seed) % 300 + 1;
        const size_t take = std::min(length, data.size() - at);
        char hex[24];
        snprintf(hex, sizeof hex, n % 3 ? "%zx" : "%zX", take);
        body += std::string(hex) + (extensions && n % 2 ? ";a=\"b;c\"" : "") + "\r\n";
        body += std::string(data.substr(at, take)) + "\r\n";
    }
    return body + "0\r\nX-Trailer: " + std::to_string(seed) + "\r\n\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t seed = input.Byte();
    const bool extensions = input.Bool();
    const std::string_view rest = input.Rest();
    FUZZ_CHECK(Trace(Chunks(rest, seed)) == Trace({rest}));
    const std::string framed = Framed(rest, seed, extensions);
    FUZZ_CHECK(Trace(Chunks(framed, seed)) ==
               std::string(rest) + "|end|" + std::to_string(framed.size()) + "|complete");
    return 0;
}
