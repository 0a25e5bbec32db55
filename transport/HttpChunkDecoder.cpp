/*
 * Decodes an HTTP body sent in chunked transfer coding, piece by piece, as it arrives. Next feeds
 * input bytes one at a time to Frame, a state machine over the size line, extensions, the line end
 * after the data, and the trailer. In the Data state it hands back the chunk's bytes as a view
 * into the caller's input. Each call reports how many bytes it consumed, and the caller must pass
 * the rest in the next call. After an error every call returns Error.
 */
#include "transport/HttpChunkDecoder.h"

#include "runtime/Strings.h"

#include <algorithm>
#include <limits>
#include <utility>

// Consumed counts the offending byte too.
THttpChunkStep THttpChunkDecoder::Fail(size_t consumed, std::string text) {
    state_ = TState::Failed;
    errorText_ = std::move(text);
    return {THttpChunkEvent::Error, consumed, {}};
}

// True once the size-0 line has ended, even while trailer lines are still being read.
bool THttpChunkDecoder::DataComplete() const {
    return state_ == TState::TrailerLine || state_ == TState::TrailerText ||
           state_ == TState::TrailerLF || state_ == TState::End;
}

// Returns at most one data slice per call. For input "5\r\nhello\r\n0\r\n\r\n", the first call
// consumes 8 bytes and returns "hello"; the second consumes the remaining 7 and returns End.
THttpChunkStep THttpChunkDecoder::Next(std::string_view input) {
    if (state_ == TState::Failed) return {THttpChunkEvent::Error, 0, {}};
    size_t at = 0;
    while (at < input.size() && state_ != TState::End) {
        if (state_ == TState::Data) {
            const size_t count = static_cast<size_t>(
                std::min<int64_t>(size_, static_cast<int64_t>(input.size() - at)));
            size_ -= static_cast<int64_t>(count);
            if (size_ == 0) state_ = TState::DataCR;
            // The returned view points into the input, so it lives only as long as the caller's
            // buffer.
            return {THttpChunkEvent::Data, at + count, input.substr(at, count)};
        }
        if (!Frame(input[at++])) return Fail(at, errorText_);
    }
    return {state_ == TState::End ? THttpChunkEvent::End : THttpChunkEvent::NeedMore, at, {}};
}

bool THttpChunkDecoder::LineByte() {
    // Counts the current line's bytes and fails on the MaxLineLength-th byte, so a line of
    // MaxLineLength-1 bytes still passes.
    if (++lineLength_ < MaxLineLength) return true;
    errorText_ = "Chunk line too long";
    return false;
}

void THttpChunkDecoder::SizeLineEnded() {
    lineLength_ = 0;
    digits_ = 0;
    // The chunk of size 0 is the last; trailer fields may follow it.
    state_ = size_ > 0 ? TState::Data : TState::TrailerLine;
}

bool THttpChunkDecoder::SizeLineByte(char c) {
    // Reached only after at least one hex digit. From SizeEnd, a further digit is "Bad chunk
    // size".
    switch (c) {
    case ' ':
    case '\t':
        state_ = TState::SizeEnd;
        return true;
    case ';':
        state_ = TState::Extension;
        return true;
    case '\r':
        state_ = TState::SizeLF;
        return true;
    case '\n':
        SizeLineEnded();
        return true;
    default:
        errorText_ = "Bad chunk size";
        return false;
    }
}

bool THttpChunkDecoder::Frame(char c) {
    switch (state_) {
    case TState::Size: {
        if (!LineByte()) return false;
        const int digit = HexDigitValue(c);
        // A line that does not begin with a hex digit, such as ";x", is rejected.
        if (digit < 0) {
            if (digits_ > 0) return SizeLineByte(c);
            errorText_ = "Bad chunk size";
            return false;
        }
        // Checked before multiplying: at most max>>4, times 16 plus 15, still fits in int64_t.
        if (size_ > (std::numeric_limits<int64_t>::max() >> 4)) {
            errorText_ = "Chunk too large";
            return false;
        }
        size_ = size_ * 16 + digit;
        ++digits_;
        return true;
    }
    case TState::SizeEnd:
        if (!LineByte()) return false;
        return SizeLineByte(c);
    case TState::Extension:
        // Extensions mean nothing to this reader; they are skipped up to the line end.
        if (c == '\n') {
            SizeLineEnded();
            return true;
        }
        return LineByte();
    case TState::SizeLF:
        if (c != '\n') {
            errorText_ = "Bad chunk size";
            return false;
        }
        SizeLineEnded();
        return true;
    // Exactly size_ data bytes were taken, so anything but a line end here means the chunk ran
    // long.
    case TState::DataCR:
        // A bare LF ends the chunk too, as it ends a header line.
        if (c == '\r') {
            state_ = TState::DataLF;
            return true;
        }
        if (c != '\n') {
            errorText_ = "Chunk longer than its size";
            return false;
        }
        state_ = TState::Size;
        return true;
    case TState::DataLF:
        if (c != '\n') {
            errorText_ = "Chunk longer than its size";
            return false;
        }
        state_ = TState::Size;
        return true;
    case TState::TrailerLine:
        // Each trailer line gets its own length budget; an empty line ends the body.
        lineLength_ = 0;
        if (c == '\r') {
            state_ = TState::TrailerLF;
            return true;
        }
        if (c == '\n') {
            state_ = TState::End;
            return true;
        }
        state_ = TState::TrailerText;
        return LineByte();
    case TState::TrailerText:
        // Trailer fields say nothing this client uses.
        if (c == '\n') {
            state_ = TState::TrailerLine;
            return true;
        }
        return LineByte();
    case TState::TrailerLF:
        if (c != '\n') {
            errorText_ = "Bad chunk trailer";
            return false;
        }
        state_ = TState::End;
        return true;
    case TState::Data:
    case TState::End:
    case TState::Failed:
        // Next never passes these states to Frame: it handles Data itself, stops at End and
        // returns early when Failed.
        break;
    }
    return false;
}
