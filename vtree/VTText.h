#pragma once
// Text helpers of the tree control that need no device: shortening a caption to a width
// (the caller measures), splitting text into lines as the Unicode text writer does, and
// growable text buffers for exporting trees. Portable.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Width in pixels of the first Count characters of a text.
using TMeasureText = std::function<int(const wchar_t* Text, std::size_t Count)>;

// The longest start of Text whose width plus the ellipsis stays below Width, followed by
// "..." (in front instead on systems before Windows 2000 for right-to-left text). An
// EllipsisWidth of 0 is measured. Empty when not even the ellipsis fits.
std::wstring ShortenString(const std::wstring& Text, int Width, bool RightToLeft, int EllipsisWidth,
                           const TMeasureText& Measure, bool Windows2000OrLater = true);

// Lines of a text as (start, length): lines end at LF, CR or U+2028; CR or U+2028
// followed by LF is one break.
std::vector<std::pair<std::size_t, std::size_t>> SplitTextLines(const wchar_t* Text,
                                                                std::size_t Length);

// A text buffer that grows in steps of 4096 characters.
template <class Char> class TBasicBufferedString {
  public:
    void Add(const std::basic_string<Char>& Text) {
        Reserve(Text.size());
        text_ += Text;
    }
    void AddNewLine() {
        Reserve(2);
        text_ += Char('\r');
        text_ += Char('\n');
    }
    const std::basic_string<Char>& AsString() const { return text_; }
    std::size_t Capacity() const { return capacity_; }

  private:
    static constexpr std::size_t Step = 4096;
    void Reserve(std::size_t More) {
        while (text_.size() + More >= capacity_)
            capacity_ += Step;
        text_.reserve(capacity_);
    }
    std::basic_string<Char> text_;
    std::size_t capacity_ = 0;
};
using TBufferedString = TBasicBufferedString<char>;
using TWideBufferedString = TBasicBufferedString<wchar_t>;
