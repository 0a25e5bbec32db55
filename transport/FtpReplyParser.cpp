#include "transport/FtpReplyParser.h"

#include <cctype>
#include <limits>

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

int FtpLineCode(std::string_view line, bool* dash) {
    if (dash) *dash = false;
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) return 0;
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return 0;
    if (dash) *dash = line.size() > 3 && line[3] == '-';
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

void TFtpReplyParser::Reset() {
    buffer_.clear();
    longLine_.clear();
    cutting_ = false;
    multiCode_ = 0;
}

bool TFtpReplyParser::Next(TFtpReplyLine& line) {
    size_t end = std::string::npos, next = 0;
    if (AcceptLF) {
        const size_t lf = buffer_.find('\n');
        if (lf != std::string::npos) end = lf, next = lf + 1;
    } else {
        const size_t crlf = buffer_.find("\r\n");
        if (crlf != std::string::npos) end = crlf, next = crlf + 2;
    }
    if (end == std::string::npos) {
        // A line too long to hold keeps its head and drops the rest up to its end, however
        // the bytes arrive: its tail is never taken for a reply of its own.
        if (!cutting_ && buffer_.size() >= MaxLine) {
            longLine_ = buffer_.substr(0, MaxLine);
            cutting_ = true;
        }
        // Without AcceptLF the last byte may be the CR of the line's CR LF.
        if (cutting_) buffer_.erase(0, buffer_.size() - (AcceptLF || buffer_.empty() ? 0 : 1));
        return false;
    }
    std::string text = cutting_ ? std::move(longLine_) : buffer_.substr(0, std::min(end, MaxLine));
    cutting_ = false;
    longLine_.clear();
    buffer_.erase(0, next);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();

    bool dash = false;
    const int code = FtpLineCode(text, &dash);
    line.Code = code;
    // RFC 959 4.2: a reply opened by "ddd-" ends only at the line that begins with the same
    // code followed by a blank; lines between are text, whatever they begin with.
    if (multiCode_ != 0) {
        line.Complete = code == multiCode_ && !dash;
        if (line.Complete) multiCode_ = 0;
    } else if (code != 0 && dash) {
        multiCode_ = code;
        line.Complete = false;
    } else {
        line.Complete = code != 0;
    }
    line.Text = std::move(text);
    return true;
}

int64_t FtpReplyNumber(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && IsDigit(line[i]))
        ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i >= line.size() || !IsDigit(line[i])) return -1;
    int64_t value = 0;
    for (; i < line.size() && IsDigit(line[i]); ++i) {
        const int digit = line[i] - '0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return -1;
        value = value * 10 + digit;
    }
    return value;
}

std::string FtpQuotedText(std::string_view line) {
    const size_t open = line.find('"');
    if (open == std::string_view::npos) return {};
    std::string text;
    for (size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            text += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '"') {
            text += '"';
            ++i;
            continue;
        }
        return text;
    }
    return text;
}
