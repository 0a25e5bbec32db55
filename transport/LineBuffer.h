#pragma once
// The bytes a line-mode socket holds until a line end comes: typed-line editing (backspace
// and tab, with the echo a terminal expects), the search for the line end, and taking bytes
// off the front. Portable.
#include <cstddef>
#include <string>
#include <string_view>

class TLineBuffer {
  public:
    static constexpr size_t NotFound = std::string::npos;

    size_t Size() const { return held_.size(); }
    bool Empty() const { return held_.empty(); }
    const std::string& Held() const { return held_; }

    // Adds bytes as they came; with edit, a backspace (8) takes back the character before it
    // and a tab (9) becomes blanks up to the next multiple of 8 counted from the line's
    // start, both only within the line being typed: a line whose lineEnd has come is
    // finished, as if it had been delivered already. With echo, echoOut gets what a terminal
    // should show: the bytes themselves, the blanks of a tab, and backspace, blank, backspace
    // for each character taken back. Returns how many bytes at the front stayed as they were,
    // where a line end may begin at the earliest less the length of lineEnd.
    size_t Append(std::string_view bytes, bool edit, bool echo, std::string& echoOut,
                  std::string_view lineEnd);

    // The length of the first line, end included, whose end starts at or after from;
    // NotFound when no end is held.
    size_t LineLength(std::string_view lineEnd, size_t from) const;

    // Copies up to count bytes from the front into buffer and removes them.
    size_t Take(char* buffer, size_t count);
    void Drop(size_t count);
    void Clear();

  private:
    // Moves lineStart_ behind every line end that begins at or after from.
    void PassLineEnds(std::string_view lineEnd, size_t from);

    std::string held_;
    size_t lineStart_ = 0; // where the line being typed begins in held_
};
