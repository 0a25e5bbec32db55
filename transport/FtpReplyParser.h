#pragma once
// The reply side of an FTP control connection, incremental and pure: bytes go in as they
// arrive, lines come out one by one, each saying whether it completes a reply (RFC 959
// section 4.2). Also the values callers read from a reply line. Portable.
#include <cstdint>
#include <string>
#include <string_view>

struct TFtpReplyLine {
    std::string Text;      // without its trailing CR and LF
    int Code = 0;          // the line's three-digit code; 0 when it has none
    bool Complete = false; // the line ends a reply
};

class TFtpReplyParser {
  public:
    // A longer line is handed out cut to this length once its end arrives.
    static constexpr size_t MaxLine = 4096;

    // With AcceptLF a bare LF ends a line; without, only CR LF does.
    bool AcceptLF = true;

    void Append(std::string_view data) { buffer_.append(data); }
    // Takes the next whole line; false when more bytes are needed.
    bool Next(TFtpReplyLine& line);
    // Forgets buffered bytes and an open multi-line reply (a new connection).
    void Reset();
    bool InMultiLine() const { return multiCode_ != 0; }

  private:
    std::string buffer_;
    std::string longLine_; // the head of a line too long to hold, while its rest is dropped
    bool cutting_ = false;
    int multiCode_ = 0;
};

// The three-digit code at the start of a line, when a blank, a dash or the end follows it;
// 0 otherwise. Dash tells which of those followed.
int FtpLineCode(std::string_view line, bool* dash = nullptr);

// The second number of a reply line, as in "213 12345"; -1 when there is none.
int64_t FtpReplyNumber(std::string_view line);

// The first double-quoted text of a reply line, a doubled quote inside standing for one
// (RFC 959 appendix II, the 257 reply); empty when there is none.
std::string FtpQuotedText(std::string_view line);
