// The line buffer of line mode, with and without editing: the same lines, held bytes and echo
// whether the bytes arrive whole or in pieces.
#include "fuzz/FuzzSupport.h"
#include "transport/LineBuffer.h"

namespace {

std::string Trace(const std::vector<std::string_view>& chunks, std::string_view lineEnd,
                  bool edit) {
    TLineBuffer buffer;
    std::string echo, trace;
    for (const std::string_view chunk : chunks) {
        const size_t kept = buffer.Append(chunk, edit, true, echo, lineEnd);
        FUZZ_CHECK(kept <= buffer.Size());
        for (size_t from = kept > lineEnd.size() ? kept - lineEnd.size() : 0;; from = 0) {
            const size_t length = buffer.LineLength(lineEnd, from);
            if (length == TLineBuffer::NotFound) break;
            std::string line(length, '\0');
            FUZZ_CHECK(buffer.Take(line.data(), length) == length);
            trace += "[" + line + "]";
        }
    }
    return trace + "held:" + buffer.Held() + "echo:" + echo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t seed = input.Byte();
    const bool edit = input.Bool();
    std::string lineEnd = input.Text(4);
    if (lineEnd.empty()) lineEnd = "\r\n";
    const std::string_view stream = input.Rest();
    FUZZ_CHECK(Trace(Chunks(stream, seed), lineEnd, edit) == Trace({stream}, lineEnd, edit));
    return 0;
}
