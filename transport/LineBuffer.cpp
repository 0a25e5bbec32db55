#include "transport/LineBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char Backspace = 8;
constexpr char Tab = 9;
constexpr size_t TabWidth = 8;

} // namespace

void TLineBuffer::Append(std::string_view bytes, bool edit, bool echo, std::string& echoOut) {
    if (!edit) {
        held_.append(bytes);
        if (echo) echoOut.append(bytes);
        return;
    }
    for (const char c : bytes) {
        if (c == Backspace) {
            if (held_.empty()) continue;
            held_.pop_back();
            if (echo) echoOut += "\b \b";
        } else if (c == Tab) {
            const size_t blanks = TabWidth - held_.size() % TabWidth;
            held_.append(blanks, ' ');
            if (echo) echoOut.append(blanks, ' ');
        } else {
            held_ += c;
            if (echo) echoOut += c;
        }
    }
}

size_t TLineBuffer::LineLength(std::string_view lineEnd, size_t from) const {
    if (lineEnd.empty()) return NotFound;
    const size_t found = held_.find(lineEnd, std::min(from, held_.size()));
    return found == std::string::npos ? NotFound : found + lineEnd.size();
}

size_t TLineBuffer::Take(char* buffer, size_t count) {
    const size_t taken = std::min(count, held_.size());
    if (taken > 0) std::memcpy(buffer, held_.data(), taken);
    held_.erase(0, taken);
    return taken;
}

void TLineBuffer::Drop(size_t count) {
    held_.erase(0, std::min(count, held_.size()));
}

void TLineBuffer::Clear() {
    held_.clear();
    held_.shrink_to_fit();
}
