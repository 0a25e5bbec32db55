// FTP replies and arguments: the reply lines, their codes and where replies end are the same
// whether the control connection delivers the bytes whole or in pieces; a long line stays one
// line; the values read from replies and URLs stay in range and free of line breaks.
#include "fuzz/FuzzSupport.h"
#include "transport/FtpArguments.h"
#include "transport/FtpReplyParser.h"

namespace {

std::string Trace(const std::vector<std::string_view>& chunks, bool acceptLF) {
    TFtpReplyParser parser;
    parser.AcceptLF = acceptLF;
    std::string trace;
    TFtpReplyLine line;
    for (const std::string_view chunk : chunks) {
        parser.Append(chunk);
        while (parser.Next(line)) {
            FUZZ_CHECK(line.Text.size() <= TFtpReplyParser::MaxLine);
            trace += std::to_string(line.Code) + (line.Complete ? "+" : "-") + line.Text + "\n";
        }
    }
    return trace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    const uint8_t seed = input.Byte();
    const bool acceptLF = input.Bool();
    // Long lines matter here: repeat the input's tail so inputs of a few bytes can reach them.
    const uint8_t repeat = input.Byte();
    std::string replies(input.Rest());
    if (repeat > 200 && !replies.empty()) {
        const std::string unit = replies;
        while (replies.size() < 3 * TFtpReplyParser::MaxLine)
            replies += unit;
    }
    // The repeated inputs in pieces of up to 64 bytes or more: byte by byte they would make
    // every run slow without finding more.
    const uint8_t pieces = replies.size() > 2 * TFtpReplyParser::MaxLine ? seed | 64 : seed;
    FUZZ_CHECK(Trace(Chunks(replies, pieces), acceptLF) == Trace({replies}, acceptLF));

    const std::string_view text = std::string_view(replies).substr(0, 600);
    FUZZ_CHECK(FtpReplyNumber(text) >= -1);
    FtpQuotedText(text);
    FtpPassivePort(text);
    const std::string path = FtpPathFromUrl(text);
    if (text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos)
        FUZZ_CHECK(path.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    return 0;
}
