#include "vtree/VTText.h"

#include <algorithm>

std::wstring ShortenString(const std::wstring& Text, int Width, bool RightToLeft, int EllipsisWidth,
                           const TMeasureText& Measure, bool Windows2000OrLater) {
    if (Text.empty() || Width < 1) return {};
    if (EllipsisWidth == 0) EllipsisWidth = Measure(L"...", 3);
    if (EllipsisWidth >= Width) return {};
    // Binary search over the number of leading characters; the result drops the last
    // character of the final round, so even a text that fits exactly is shortened.
    int low = 0, high = static_cast<int>(Text.size()), n = 0;
    while (low <= high) {
        n = (low + high) / 2;
        int width = Measure(Text.data(), static_cast<std::size_t>(n)) + EllipsisWidth;
        if (width < Width) {
            low = n + 1;
        } else {
            high = n - 1;
            if (width == Width) low = n;
        }
    }
    // With room for no character the search ends at 0: the ellipsis alone, not the text.
    std::wstring start = Text.substr(0, static_cast<std::size_t>(std::max(n - 1, 0)));
    if (RightToLeft && !Windows2000OrLater) return L"..." + start;
    return start + L"...";
}

std::vector<std::pair<std::size_t, std::size_t>> SplitTextLines(const wchar_t* Text,
                                                                std::size_t Length) {
    constexpr wchar_t LineSeparator = 0x2028;
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < Length; ++i) {
        wchar_t c = Text[i];
        if (c != L'\n' && c != L'\r' && c != LineSeparator) continue;
        lines.emplace_back(start, i - start);
        if (c != L'\n' && i + 1 < Length && Text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    if (start < Length || lines.empty()) lines.emplace_back(start, Length - start);
    return lines;
}
