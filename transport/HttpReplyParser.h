#pragma once
// Incremental reader of an HTTP/1.0 reply header: fed bytes as they arrive, it hands out one
// header line at a time, then the header's end and the bytes behind it. It keeps the fields
// the client needs. Portable; one parser per client, reset for each reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Request-done codes of the HTTP client for failures found in the reply itself.
enum THttpError : int {
    httperrNone = 0,
    httperrBusy = 1,
    httperrNothingToPost = 2,
    httperrAborted = 3,
    httperrLineTooLong = 4,
    httperrBadHeader = 5,
    httperrReplyCutShort = 6, // closed inside the header or short of the Content-Length
    httperrTooManyRedirects = 7,
    httperrUnsupportedScheme = 8,
    httperrStepFailed = 9, // an exception ended a step of the request
    httperrBodyWrite = 10, // BodyStream took not all of a block (a full disk)
    httperrBadChunk = 11,  // a chunked body whose framing cannot be read
};

struct THttpReplyFields {
    int Status = 0;
    std::string Reason;
    int64_t Length = -1;  // Content-Length; -1 when the reply gave none or is chunked
    bool Chunked = false; // "Transfer-Encoding: chunked": the body comes framed in chunks
    std::string Type;     // lower case
    std::string AcceptRanges;
    // "Content-Range: bytes B-E/T" (or "bytes=B-E/T"): the texts of B and E, and T (-1 for
    // "*" or a total that cannot be read). E stays empty where it cannot be read (left out,
    // before B, at or past T). All empty and -1 when there is none, its B cannot be read, or
    // its T is not past B. "bytes */T" gives T alone.
    std::string RangeBegin, RangeEnd;
    int64_t RangeTotal = -1;
};

enum class THttpParseEvent {
    NeedMore,  // every complete line is handed out; feed more bytes
    Line,      // Line(), FieldName() and FieldValue() describe it
    HeaderEnd, // the empty line: TakeRest() gives the body bytes received so far
    NoHeader,  // the reply began with "<HTML>": TakeRest() gives all of it as body
    Error,     // ErrorCode() and ErrorText() say why; the reply is unusable
};

class THttpReplyParser {
  public:
    // A header line of this many bytes without its LF is refused.
    static constexpr size_t MaxLineLength = 8192;
    // A header whose lines, line ends included, come to more than this is refused: real ones
    // stay far below, and one streamed for ever must not grow without bound.
    static constexpr size_t MaxHeaderLength = 1024 * 1024;

    void Reset();
    void Append(std::string_view bytes);
    // The connection closed: a header end that waited for the bytes behind it completes.
    void Close() { closed_ = true; }
    THttpParseEvent Next();

    const std::string& Line() const { return line_; }
    bool IsStatusLine() const { return statusLine_; }
    const std::string& FieldName() const { return name_; } // lower case; "" without ":"
    const std::string& FieldValue() const { return value_; }
    const THttpReplyFields& Fields() const { return fields_; }
    std::string TakeRest();
    int ErrorCode() const { return errorCode_; }
    const std::string& ErrorText() const { return errorText_; }

  private:
    THttpParseEvent Fail(int code, std::string text);
    THttpParseEvent TakeLine(size_t lineEnd);
    bool InterpretField();
    bool ReadTransferCodings(std::string_view value);
    void ReadContentRange(std::string_view value);

    std::string buffer_;
    size_t pos_ = 0;
    size_t headerLength_ = 0; // bytes of the lines handed out
    bool closed_ = false;
    bool done_ = false;
    std::string line_, name_, value_;
    bool statusLine_ = false;
    THttpReplyFields fields_;
    int errorCode_ = 0;
    std::string errorText_;
};

// A whole decimal number of at most 18 digits, nothing else; -1 when it is not one.
int64_t ParseHttpNumber(std::string_view text);
