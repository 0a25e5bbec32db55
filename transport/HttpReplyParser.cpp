#include "transport/HttpReplyParser.h"

#include "runtime/Strings.h"

#include <algorithm>

namespace {

// Some servers put an empty line before Content-Range; it does not end their header.
constexpr std::string_view RangeAfterEmptyLine = "content-range:";

} // namespace

int64_t ParseHttpNumber(std::string_view text) {
    if (text.empty() || text.size() > 18) return -1;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

void THttpReplyParser::Reset() {
    *this = THttpReplyParser();
}

void THttpReplyParser::Append(std::string_view bytes) {
    if (done_) return;
    // Drop what was handed out before growing, so the buffer holds one line and what came
    // with it.
    buffer_.erase(0, pos_);
    pos_ = 0;
    buffer_.append(bytes);
}

std::string THttpReplyParser::TakeRest() {
    std::string rest = buffer_.substr(pos_);
    buffer_.clear();
    pos_ = 0;
    return rest;
}

THttpParseEvent THttpReplyParser::Fail(int code, std::string text) {
    done_ = true;
    errorCode_ = code;
    errorText_ = std::move(text);
    return THttpParseEvent::Error;
}

THttpParseEvent THttpReplyParser::Next() {
    if (done_) return errorCode_ ? THttpParseEvent::Error : THttpParseEvent::NeedMore;
    for (;;) {
        const size_t lf = buffer_.find('\n', pos_);
        const size_t lineLength = (lf == std::string::npos ? buffer_.size() : lf) - pos_;
        if (lineLength >= MaxLineLength) return Fail(httperrLineTooLong, "HTTP line too long");
        if (lf == std::string::npos) return THttpParseEvent::NeedMore;

        const bool emptyLine = lineLength == 0 || (lineLength == 1 && buffer_[pos_] == '\r');
        if (!emptyLine) return TakeLine(lf);

        // Only the bytes already received behind the empty line decide: with none the header
        // ends at once, so a server that pauses before its body does not hold the header end
        // back. A reply of Content-Length 0 ends at its empty line whatever follows.
        const std::string_view after = std::string_view(buffer_).substr(lf + 1);
        const size_t compared = std::min(after.size(), RangeAfterEmptyLine.size());
        const bool rangeMayFollow =
            fields_.Length != 0 && !after.empty() &&
            LowerCase(after.substr(0, compared)) == RangeAfterEmptyLine.substr(0, compared);
        if (rangeMayFollow && compared == RangeAfterEmptyLine.size()) {
            pos_ = lf + 1;
            continue;
        }
        // A true beginning of "content-range:" waits for the rest of the name.
        if (rangeMayFollow && !closed_) return THttpParseEvent::NeedMore;
        pos_ = lf + 1;
        done_ = true;
        return THttpParseEvent::HeaderEnd;
    }
}

THttpParseEvent THttpReplyParser::TakeLine(size_t lf) {
    size_t end = lf;
    if (end > pos_ && buffer_[end - 1] == '\r') --end;
    line_ = buffer_.substr(pos_, end - pos_);
    name_.clear();
    value_.clear();
    statusLine_ = false;
    if (UpperCase(std::string_view(line_).substr(0, 6)) == "<HTML>") {
        if (fields_.Type.empty()) fields_.Type = "text/html";
        done_ = true; // the whole line, end included, is the first body data
        return THttpParseEvent::NoHeader;
    }
    headerLength_ += lf + 1 - pos_;
    if (headerLength_ > MaxHeaderLength) return Fail(httperrBadHeader, "HTTP header too long");
    pos_ = lf + 1;
    const std::string_view version = std::string_view(line_).substr(0, 8);
    if (version == "HTTP/1.0" || version == "HTTP/1.1") {
        statusLine_ = true;
        const int64_t status =
            line_.size() < 12 ? -1 : ParseHttpNumber(std::string_view(line_).substr(9, 3));
        if (status < 0) return Fail(httperrBadHeader, "Bad status line");
        fields_.Status = static_cast<int>(status);
        fields_.Reason = line_.size() > 13 ? line_.substr(13) : "";
        return THttpParseEvent::Line;
    }
    const size_t colon = line_.find(':');
    if (colon == std::string::npos) return THttpParseEvent::Line;
    name_ = LowerCase(std::string_view(line_).substr(0, colon));
    size_t start = colon + 1;
    while (start < line_.size() && line_[start] == ' ')
        ++start;
    value_ = line_.substr(start);
    if (!InterpretField()) return Fail(httperrBadHeader, "Bad " + line_.substr(0, colon));
    return THttpParseEvent::Line;
}

bool THttpReplyParser::InterpretField() {
    if (name_ == "content-length") {
        const int64_t length = ParseHttpNumber(Trim(value_));
        // The chunks tell a chunked body's length, whatever it says (RFC 9112 section 6.3).
        if (!fields_.Chunked) fields_.Length = length;
        return length >= 0;
    }
    if (name_ == "transfer-encoding") return ReadTransferCodings(value_);
    if (name_ == "content-range") {
        ReadContentRange(Trim(value_));
        return true;
    }
    if (name_ == "accept-ranges") fields_.AcceptRanges = value_;
    if (name_ == "content-type") fields_.Type = LowerCase(value_);
    return true;
}

bool THttpReplyParser::ReadTransferCodings(std::string_view value) {
    // Of the codings only chunked, applied last, can be taken off (RFC 9112 section 6.1);
    // under any other the body is no file's bytes.
    for (size_t start = 0; start <= value.size();) {
        const size_t comma = std::min(value.find(',', start), value.size());
        const std::string coding = LowerCase(Trim(value.substr(start, comma - start)));
        start = comma + 1;
        if (coding.empty() || coding == "identity") continue;
        if (coding != "chunked" || fields_.Chunked) return false;
        fields_.Chunked = true;
        fields_.Length = -1;
    }
    return true;
}

void THttpReplyParser::ReadContentRange(std::string_view value) {
    // A later Content-Range line replaces an earlier one, read or not.
    fields_.RangeBegin.clear();
    fields_.RangeEnd.clear();
    fields_.RangeTotal = -1;
    // "bytes B-E/T" (RFC 7233 section 4.2) as servers in use write it: "=" for the blank
    // after the unit, blanks around the numbers, the end left out or equal to the total. The
    // start alone says where the bytes belong; the end and the total are each kept only where
    // they can be read ("*" is no total).
    constexpr std::string_view unit = "bytes";
    if (value.size() <= unit.size() || LowerCase(value.substr(0, unit.size())) != unit) return;
    if (value[unit.size()] != ' ' && value[unit.size()] != '=') return;
    value.remove_prefix(unit.size() + 1);
    // "bytes */T" answers a range that cannot be satisfied (RFC 7233 section 4.4): it places
    // no bytes, and names the file's length.
    const std::string unsatisfied = Trim(value);
    if (!unsatisfied.empty() && unsatisfied[0] == '*') {
        const size_t slash = unsatisfied.find('/');
        if (slash != std::string::npos && Trim(unsatisfied.substr(1, slash - 1)).empty())
            fields_.RangeTotal = ParseHttpNumber(Trim(unsatisfied.substr(slash + 1)));
        return;
    }
    const size_t dash = value.find('-');
    if (dash == std::string_view::npos) return;
    const std::string begin = Trim(value.substr(0, dash));
    const int64_t first = ParseHttpNumber(begin);
    if (first < 0) return;
    const size_t slash = value.find('/', dash);
    const std::string end =
        Trim(slash == std::string_view::npos ? value.substr(dash + 1)
                                             : value.substr(dash + 1, slash - dash - 1));
    const int64_t total =
        slash == std::string_view::npos ? -1 : ParseHttpNumber(Trim(value.substr(slash + 1)));
    // A file that ends at or before the first byte sent contradicts the start.
    if (total >= 0 && total <= first) return;
    const int64_t last = ParseHttpNumber(end);
    fields_.RangeBegin = begin;
    if (last >= first && (total < 0 || last < total)) fields_.RangeEnd = end;
    fields_.RangeTotal = total;
}
