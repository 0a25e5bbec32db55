// The unit's helpers: shortening, line splitting, blending arithmetic, system checks,
// buffered strings, pointer sorting and rectangles.
#include "vtree/VTBlend.h"
#include "vtree/VTSystem.h"
#include "vtree/VTText.h"
#include "vtree/VirtualTrees.h"

#include <gtest/gtest.h>

namespace {

// Every character 10 pixels wide.
int Fixed(const wchar_t*, std::size_t Count) {
    // Every width is a multiple of 10, so "..." measures 30 and each expected result can be worked
    // out by hand.
    return int(Count) * 10;
}

TEST(Utilities, ShortenString) {
    struct Row {
        const char* Name;
        std::wstring Text;
        int Width;
        int Ellipsis;
        std::wstring Expected;
    } rows[] = {
        {"empty text", L"", 100, 0, L""},
        {"no width", L"abc", 0, 0, L""},
        {"ellipsis does not fit", L"abc", 30, 0, L""},
        {"room for no character: the ellipsis alone", L"abcdef", 31, 0, L"..."},
        {"the last round decides: one short", L"abcdef", 55, 0, L"a..."},
        {"an exact fit still loses its last character", L"abcdef", 60, 0, L"ab..."},
        {"measured ellipsis replaced by the given one", L"abcdef", 45, 5, L"abc..."},
        {"whole text fits", L"ab", 100, 0, L"a..."},
    };
    // Each expected result keeps one character fewer than the room after the ellipsis holds. At 60
    // the ellipsis takes 30, the remaining 30 would fit three characters, and "ab..." keeps two. A
    // given ellipsis of 5 at 45 leaves 40 and "abc..." keeps three. Even "ab", which fits whole,
    // loses its last character.
    for (const Row& r : rows)
        EXPECT_EQ(ShortenString(r.Text, r.Width, false, r.Ellipsis, Fixed), r.Expected) << r.Name;
    // With the third argument true the ellipsis leads, followed by the text's first characters.
    EXPECT_EQ(ShortenString(L"abcdef", 60, true, 0, Fixed, false), L"...ab");
}

TEST(Utilities, SplitTextLines) {
    using Lines = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Row {
        std::wstring Text;
        Lines Expected;
    } rows[] = {
        {L"ab", {{0, 2}}},
        {L"", {{0, 0}}},
        {L"ab\r\ncd", {{0, 2}, {4, 2}}},
        {L"ab\n\ncd", {{0, 2}, {3, 0}, {4, 2}}},
        {L"ab\rcd\u2028\nef", {{0, 2}, {3, 2}, {7, 2}}},
        {L"ab\n", {{0, 2}}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SplitTextLines(r.Text.data(), r.Text.size()), r.Expected);
}

TEST(Utilities, Blending) {
    struct Row {
        const char* Name;
        TBlendMode Mode;
        uint8_t Source;
        uint8_t SourceAlpha;
        uint8_t Destination;
        int Alpha;
        int Bias;
        uint8_t Expected;
    } rows[] = {
        {"alpha 0 keeps the destination", TBlendMode::BlendConstantAlpha, 200, 0, 77, 0, 0, 77},
        {"alpha 255", TBlendMode::BlendConstantAlpha, 200, 0, 0, 255, 0, 199},
        {"bias added", TBlendMode::BlendConstantAlpha, 200, 0, 0, 255, 10, 209},
        {"bias saturates", TBlendMode::BlendConstantAlpha, 200, 0, 0, 255, 100, 255},
        {"negative result saturates", TBlendMode::BlendConstantAlpha, 0, 0, 10, 0, -50, 0},
        {"per-pixel alpha", TBlendMode::BlendPerPixelAlpha, 200, 255, 0, 0, 0, 199},
        {"master alpha", TBlendMode::BlendMasterAlpha, 200, 128, 0, 128, 0, 50},
    };
    for (const Row& r : rows) {
        uint8_t source[4] = {r.Source, r.Source, r.Source, r.SourceAlpha};
        uint8_t destination[4] = {r.Destination, r.Destination, r.Destination, r.Destination};
        // One pixel of four bytes, with byte 3 the source alpha. Constant alpha 255 over 0 gives
        // 199, that is 200*255/256 rounded down; the bias is added afterwards and the sum is
        // clamped to 0..255. Master alpha scales by both alphas: 200*128*128/65536 = 50.
        BlendRow(source, destination, 1, r.Mode, r.Alpha, r.Bias);
        EXPECT_EQ(destination[0], r.Expected) << r.Name;
        EXPECT_EQ(destination[2], r.Expected) << r.Name;
    }
    uint8_t white[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    // Here the source is null and the last argument is a colour. Black at alpha 64 over white
    // expects 255 - 255*64/256, truncated to 191, on the colour bytes of both pixels; the alpha
    // bytes 3 and 7 are not checked.
    BlendRow(nullptr, white, 2, TBlendMode::BlendConstantAlphaAndColor, 64, 0x000000);
    for (int c : {0, 1, 2, 4, 5, 6})
        EXPECT_EQ(white[c], 191) << c;
    uint8_t black[4] = {0, 0, 0, 0};
    // At alpha 256 the destination is expected to take the colour fully, so 0x0000FF ends up in
    // byte 2.
    BlendRow(nullptr, black, 1, TBlendMode::BlendConstantAlphaAndColor, 256, 0x0000FF);
    EXPECT_EQ(black[2], 255) << "red is the low byte of the colour";
    EXPECT_EQ(black[0], 0);
}

TEST(Utilities, SystemVersions) {
    struct Row {
        bool NT;
        uint32_t Major, Minor;
        bool Win2K, WinXP;
    } rows[] = {
        {true, 4, 0, false, false}, {true, 5, 0, true, false}, {true, 5, 1, true, true},
        {true, 6, 0, true, true},   {true, 10, 0, true, true}, {false, 4, 90, false, false},
    };
    // Only NT qualifies: 5.0 is Win2K only, 5.1 and later are both, and 4.x is neither.
    for (const Row& r : rows) {
        TVTSystemInfo info = SystemInfoFromVersion(r.NT, r.Major, r.Minor);
        EXPECT_EQ(info.IsWin2K, r.Win2K) << r.Major << "." << r.Minor;
        EXPECT_EQ(info.IsWinXP, r.WinXP) << r.Major << "." << r.Minor;
    }
    EXPECT_TRUE(HasMMX()) << "every x86-64 processor has MMX";
}

TEST(Utilities, BufferedStrings) {
    TBufferedString s;
    s.Add("abc");
    s.AddNewLine();
    s.Add(std::string(5000, 'x'));
    EXPECT_EQ(s.AsString().substr(0, 5), "abc\r\n");
    // 3 + 2 + 5000 characters.
    EXPECT_EQ(s.AsString().size(), 5005u);
    EXPECT_EQ(s.Capacity(), 8192u);
    TWideBufferedString w;
    w.Add(L"\u00e9");
    EXPECT_EQ(w.AsString(), L"\u00e9");
}

TEST(Utilities, PointersAndRects) {
    void* list[] = {reinterpret_cast<void*>(uintptr_t(0x80000000u)),
                    reinterpret_cast<void*>(uintptr_t(0x7FFFFFFFu)),
                    reinterpret_cast<void*>(~uintptr_t(0)), reinterpret_cast<void*>(uintptr_t(1))};
    // Both bounds are inclusive indices. The expected order compares addresses as unsigned
    // numbers, so 0x80000000 follows 0x7FFFFFFF and the all-ones pointer comes last.
    QuickSortPointers(list, 0, 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list[0]), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list[1]), 0x7FFFFFFFu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list[2]), 0x80000000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list[3]), ~uintptr_t(0));
    // Swaps the corners so that left <= right and top <= bottom.
    EXPECT_EQ(OrderRect({10, 20, 0, 5}), (TVTRect{0, 5, 10, 20}));
}

} // namespace
