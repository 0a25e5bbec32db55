/*
 * Keeps received bytes in held_, with lineStart_ marking where the unfinished line begins, so
 * editing never reaches into a line whose end has come. Append adds or edits bytes and moves
 * lineStart_ past each new line end. LineLength finds a line to deliver, and Take and Drop remove
 * bytes from the front and move lineStart_ down with them.
 */
#include "transport/LineBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char Backspace = 8;
constexpr char Tab = 9;
constexpr size_t TabWidth = 8;

} // namespace

size_t TLineBuffer::Append(std::string_view bytes, bool edit, bool echo, std::string& echoOut,
                           std::string_view lineEnd) {
    size_t kept = held_.size();
    if (!edit) {
        held_.append(bytes);
        if (echo) echoOut.append(bytes);
        // Searching from lineEnd.size() bytes before the old end also finds a line end split
        // between the earlier bytes and these.
        PassLineEnds(lineEnd, kept > lineEnd.size() ? kept - lineEnd.size() : 0);
        return kept;
    }
    for (const char c : bytes) {
        if (c == Backspace) {
            // Nothing of the typed line is left, so the backspace is ignored and not echoed.
            if (held_.size() <= lineStart_) continue;
            held_.pop_back();
            // kept shrinks when a backspace eats into bytes held before this call.
            kept = std::min(kept, held_.size());
            if (echo) echoOut += "\b \b";
            continue;
        }
        const size_t before = held_.size();
        if (c == Tab) {
            // Example: 3 characters into the line gives 5 blanks; 8 characters in gives a full 8.
            const size_t blanks = TabWidth - (held_.size() - lineStart_) % TabWidth;
            held_.append(blanks, ' ');
            if (echo) echoOut.append(blanks, ' ');
        } else {
            held_ += c;
            if (echo) echoOut += c;
        }
        PassLineEnds(lineEnd, before > lineEnd.size() ? before - lineEnd.size() : 0);
    }
    return kept;
}

void TLineBuffer::PassLineEnds(std::string_view lineEnd, size_t from) {
    if (lineEnd.empty()) return;
    for (size_t at = held_.find(lineEnd, std::max(from, lineStart_)); at != std::string::npos;
         at = held_.find(lineEnd, lineStart_))
        lineStart_ = at + lineEnd.size();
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
    // lineStart_ stops at 0: once the start of the typed line is taken, the line begins at the
    // front.
    lineStart_ -= std::min(lineStart_, taken);
    return taken;
}

void TLineBuffer::Drop(size_t count) {
    const size_t dropped = std::min(count, held_.size());
    held_.erase(0, dropped);
    lineStart_ -= std::min(lineStart_, dropped);
}

void TLineBuffer::Clear() {
    held_.clear();
    // Also asks the string to give back its memory.
    held_.shrink_to_fit();
    lineStart_ = 0;
}
