#pragma once
// Incremental reader of a chunked body (RFC 9112 section 7.1): fed the bytes behind the
// header as they arrive, it hands out the data of each chunk, a view into what it was fed,
// and finds the body's end behind the last chunk and its trailer. The framing never reaches
// the caller. Portable; one decoder per reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class THttpChunkEvent {
    NeedMore, // every byte fed was framing: feed more
    Data,     // Data is body bytes
    End,      // the last chunk and its trailer are read; bytes behind them are not the body's
    Error,    // ErrorText() says why; the body is unusable
};

struct THttpChunkStep {
    THttpChunkEvent Event = THttpChunkEvent::NeedMore;
    size_t Consumed = 0;   // bytes of the input this step used, Data included
    std::string_view Data; // Data: the chunk bytes, at the end of what was consumed
};

class THttpChunkDecoder {
  public:
    // A chunk-size line (extensions included) or trailer line of this many bytes is refused.
    static constexpr size_t MaxLineLength = 8192;

    // Reads input from its start until it has data to hand out, the body ends, it fails, or
    // the input is used up. After End or Error it consumes nothing more.
    THttpChunkStep Next(std::string_view input);
    // The last chunk has been read: the body's data is whole, whatever of the trailer is
    // still missing.
    bool DataComplete() const;
    bool Ended() const { return state_ == TState::End; }
    const std::string& ErrorText() const { return errorText_; }

  private:
    enum class TState {
        Size,        // hex digits of the chunk size
        SizeEnd,     // blanks after the size, before ";" or the line end
        Extension,   // chunk extensions, up to the line end
        SizeLF,      // a CR ended the size line: its LF
        Data,        // chunk bytes
        DataCR,      // the CR LF behind the chunk bytes
        DataLF,      // its LF
        TrailerLine, // the start of a trailer line, or of the final empty line
        TrailerText, // a trailer field line, up to its end
        TrailerLF,   // a CR began the final empty line: its LF
        End,
        Failed,
    };

    THttpChunkStep Fail(size_t consumed, std::string text);
    // One framing byte; false when it failed the body.
    bool Frame(char c);
    // Counts a byte of the current line; false when the line grew too long.
    bool LineByte();
    // A byte of the size line behind its digits.
    bool SizeLineByte(char c);
    void SizeLineEnded();

    TState state_ = TState::Size;
    int64_t size_ = 0;      // of the chunk whose size line is read, then its bytes still due
    size_t digits_ = 0;     // hex digits read of the current size
    size_t lineLength_ = 0; // bytes of the current size or trailer line
    std::string errorText_;
};
