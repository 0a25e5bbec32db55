// The hint window's picture under Wine: its size (text, margins, shadow), the shadow blended
// onto the screen under it, slide and fade ending in the very pixels of a hint without
// animation, the system's tooltip settings behind hatSystemDefault, and a hint asked for
// while another one still appears. Read back from the screen, so it runs alone.
#include "WindowPixels.h"
#include "gui/Form.h"
#include "gui/Screen.h"
#include "tests/support/Pump.h"
#include "vtree/VTStringTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int S = HintShadowSize;
const COLORREF Under = RGB(200, 150, 100);

// A plain-coloured form for the hint to lie on, and a tree (without a window) it belongs to.
struct THintScene {
    TForm Form{nullptr};
    TVirtualStringTree Tree{nullptr};
    TVTHintData Data;

    THintScene() {
        Form.SetBorderStyle(TFormBorderStyle::bsNone);
        Form.SetBounds(100, 100, 300, 150);
        Form.SetColor(TColor(Under));
        Form.Show();
        Settle();
        Data.Tree = &Tree;
        Data.DefaultHint = L"A hint on one line";
    }
    void Settle() {
        RedrawWindow(Form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpFor(50);
    }
    // A hint shown at (20, 20) of the form with the tree's animation, and its size.
    std::unique_ptr<TVirtualTreeHintWindow> Show(THintAnimationType Animation, RECT& Size) {
        Tree.SetHintAnimation(Animation);
        auto hint = std::make_unique<TVirtualTreeHintWindow>(nullptr);
        Size = hint->CalcHintRect(1000, "", &Data);
        POINT at = Form.ClientToScreen({20, 20});
        RECT r = Size;
        OffsetRect(&r, at.x, at.y);
        hint->ActivateHint(r, "");
        PumpFor(50);
        return hint;
    }
};

// Colour c darkened by the shadow passes that cover (x, y) of a Width x Height hint: pass k
// covers the bottom strip from x = S + k to Width - k, down to Height - k, and the right strip
// from y = S + k down to Height - S, out to Width - k; each blends black in at its alpha.
uint32_t Shadowed(uint32_t Colour, int X, int Y, int Width, int Height) {
    const int alphas[S] = {5, 10, 20, 35, 50};
    int channel[3] = {int(Colour >> 16) & 0xFF, int(Colour >> 8) & 0xFF, int(Colour) & 0xFF};
    for (int k = 0; k < S; ++k) {
        const bool bottom = Y >= Height - S && Y < Height - k && X >= S + k && X < Width - k;
        const bool right = X >= Width - S && X < Width - k && Y >= S + k && Y < Height - S;
        if (!bottom && !right) continue;
        for (int& c : channel)
            c = c * (256 - alphas[k]) >> 8;
    }
    return uint32_t(channel[0] << 16 | channel[1] << 8 | channel[2]);
}

uint32_t Rgb(COLORREF c) {
    return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

bool Near(uint32_t A, uint32_t B) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(A >> shift & 0xFF) - int(B >> shift & 0xFF)) > 1) return false;
    return true;
}

} // namespace

TEST(HintPicture, APlainHintIsItsTextWithMarginsAndTheShadow) {
    struct Row {
        const char* name;
        const wchar_t* text;
        std::vector<std::wstring> lines;
        int maxWidth;
        int32_t textMargin;
    } rows[] = {
        {"one line, the default margin", L"A hint on one line", {L"A hint on one line"}, 1000, 4},
        {"one line, a wide margin", L"Wide", {L"Wide"}, 1000, 12},
        {"two lines: as wide as the wider",
         L"Short\r\nThe longer second line",
         {L"Short", L"The longer second line"},
         1000,
         4},
        {"a line wider than the limit stays whole",
         L"A hint on one line",
         {L"A hint on one line"},
         40,
         4},
        {"a line separator breaks the line",
         L"First\x2028The second line",
         {L"First", L"The second line"},
         1000,
         4},
        {"a carriage return alone breaks the line",
         L"One\rTwo words",
         {L"One", L"Two words"},
         1000,
         4},
        {"no text: no hint", L"", {}, 1000, 4},
    };
    for (const Row& r : rows) {
        THintScene s;
        s.Tree.SetTextMargin(r.textMargin);
        s.Data.DefaultHint = r.text;
        TVirtualTreeHintWindow hint(nullptr);
        RECT rect = hint.CalcHintRect(r.maxWidth, "", &s.Data);
        if (!*r.text) {
            EXPECT_TRUE(IsRectEmpty(&rect)) << r.name;
            continue;
        }
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, Screen.HintFont().Handle());
        LONG widest = 0;
        for (const std::wstring& line : r.lines) {
            SIZE text{};
            GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &text);
            widest = std::max(widest, text.cx);
        }
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        EXPECT_EQ(rect.left, 0) << r.name;
        EXPECT_EQ(rect.top, 0) << r.name;
        EXPECT_EQ(rect.right, widest + 2 * r.textMargin + 2 + S) << r.name;
        EXPECT_EQ(rect.bottom, LONG(r.lines.size()) * metrics.tmHeight + 6 + S) << r.name;
    }
}

TEST(HintPicture, APlainHintWritesEachLineBelowTheOneBefore) {
    THintScene s;
    s.Data.DefaultHint = L"Firstline\x2028Second";
    RECT size;
    auto hint = s.Show(THintAnimationType::hatNone, size);
    const int w = size.right;
    const std::vector<uint32_t> pixels = ScreenPixels(hint->Handle());
    ASSERT_EQ(pixels.size(), size_t(w * size.bottom));
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Screen.HintFont().Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    ASSERT_GE(size.bottom - S, 2 + 2 * metrics.tmHeight) << "room for both lines";
    // Text pixels inside the frame, in the band of each line (the first starts at y 2).
    const auto written = [&](int Line) {
        int count = 0;
        const int top = 2 + Line * metrics.tmHeight;
        for (int y = top; y < top + metrics.tmHeight; ++y)
            for (int x = 1; x < w - S - 1; ++x)
                count += pixels[y * w + x] != Rgb(ColorToRGB(clInfoBk));
        return count;
    };
    EXPECT_GT(written(0), 0) << "the first line";
    EXPECT_GT(written(1), 0) << "the second line, below the first";
}

// A string tree whose descendant sizes its node hints itself.
class TSizedHintTree : public TVirtualStringTree {
  public:
    using TVirtualStringTree::TVirtualStringTree;

  protected:
    void DoGetNodeHintSize(PVirtualNode, TColumnIndex, RECT& R) override { R = {0, 0, 90, 40}; }
};

TEST(HintPicture, AStringTreeMeasuresItsNodeHintThroughItsFirer) {
    THintScene s;
    const auto nodeHint = [&](TVirtualStringTree& Tree) {
        Tree.SetNodeDataSize(4);
        Tree.SetHintMode(TVTHintMode::hmHint);
        Tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType,
                            std::wstring& Text) { Text = L"The cell's text"; };
        Tree.SetRootNodeCount(1);
        TVTHintData data;
        data.Tree = &Tree;
        data.Node = Tree.GetFirst();
        TVirtualTreeHintWindow hint(nullptr);
        const RECT rect = hint.CalcHintRect(1000, "", &data);
        EXPECT_EQ(hint.HintData().HintText, L"The cell's text") << "the hint is the cell's text";
        return rect;
    };
    const RECT measured = nodeHint(s.Tree);
    const RECT text = MeasureHintText(L"The cell's text", 1000, s.Tree.TextMargin());
    EXPECT_EQ(measured.right, text.right + S);
    EXPECT_EQ(measured.bottom, text.bottom + S);
    TSizedHintTree sized(nullptr);
    const RECT chosen = nodeHint(sized);
    EXPECT_EQ(chosen.right, 90 + S) << "the descendant's size";
    EXPECT_EQ(chosen.bottom, 40 + S);
}

TEST(HintPicture, TheShadowDarkensTheScreenUnderIt) {
    THintScene s;
    RECT size;
    auto hint = s.Show(THintAnimationType::hatNone, size);
    const int w = size.right, h = size.bottom;
    const std::vector<uint32_t> pixels = ScreenPixels(hint->Handle());
    ASSERT_EQ(pixels.size(), size_t(w * h));
    const uint32_t under = Rgb(Under);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x < w - S && y < h - S) continue; // the body
            const uint32_t expected = Shadowed(under, x, y, w, h);
            if (!Near(pixels[y * w + x], expected) && wrong++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pixels[y * w + x]
                              << " for " << expected;
        }
    EXPECT_EQ(wrong, 0);
    // The corners beside the shadow show the screen as it is; next to the body the darkest
    // shade lies, five passes deep.
    EXPECT_EQ(pixels[(h - 1) * w + 0], under);
    EXPECT_EQ(pixels[0 * w + w - 1], under);
    EXPECT_TRUE(Near(pixels[(h - S) * w + w / 2], Shadowed(under, w / 2, h - S, w, h)));
    EXPECT_LT(pixels[(h - S) * w + w / 2] & 0xFF, pixels[(h - 1) * w + w / 2] & 0xFF);
    // The body: its black frame and the info colour inside.
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[2 * w + 2], Rgb(ColorToRGB(clInfoBk)));
}

TEST(HintPicture, SlideAndFadeEndInThePixelsOfNoAnimation) {
    THintScene s;
    s.Tree.SetAnimationDuration(60);
    RECT size;
    std::vector<uint32_t> plain;
    {
        auto hint = s.Show(THintAnimationType::hatNone, size);
        plain = ScreenPixels(hint->Handle());
    }
    for (THintAnimationType animation :
         {THintAnimationType::hatSlide, THintAnimationType::hatFade}) {
        s.Settle();
        auto hint = s.Show(animation, size);
        EXPECT_TRUE(IsWindowVisible(hint->Handle()));
        EXPECT_FALSE(s.Tree.Animating());
        EXPECT_EQ(ScreenPixels(hint->Handle()), plain) << int(animation);
    }
}

TEST(HintPicture, TheSystemDefaultFollowsTheSystemTooltipSettings) {
    BOOL oldAnimation = FALSE, oldFade = FALSE;
    SystemParametersInfoA(SPI_GETTOOLTIPANIMATION, 0, &oldAnimation, 0);
    SystemParametersInfoA(SPI_GETTOOLTIPFADE, 0, &oldFade, 0);
    struct Row {
        const char* name;
        BOOL animation, fade;
        THintAnimationType expected;
    } rows[] = {
        {"animation off: none", FALSE, TRUE, THintAnimationType::hatNone},
        {"animation on, fade on: fade", TRUE, TRUE, THintAnimationType::hatFade},
        {"animation on, fade off: slide", TRUE, FALSE, THintAnimationType::hatSlide},
    };
    TVirtualStringTree tree(nullptr);
    for (const Row& r : rows) {
        SystemParametersInfoA(SPI_SETTOOLTIPANIMATION, 0,
                              reinterpret_cast<PVOID>(INT_PTR(r.animation)), 0);
        SystemParametersInfoA(SPI_SETTOOLTIPFADE, 0, reinterpret_cast<PVOID>(INT_PTR(r.fade)), 0);
        EXPECT_EQ(tree.GetHintAnimation(), r.expected) << r.name;
        // A chosen animation stays what it is.
        tree.SetHintAnimation(THintAnimationType::hatSlide);
        EXPECT_EQ(tree.GetHintAnimation(), THintAnimationType::hatSlide) << r.name;
        tree.SetHintAnimation(THintAnimationType::hatSystemDefault);
    }
    SystemParametersInfoA(SPI_SETTOOLTIPANIMATION, 0,
                          reinterpret_cast<PVOID>(INT_PTR(oldAnimation)), 0);
    SystemParametersInfoA(SPI_SETTOOLTIPFADE, 0, reinterpret_cast<PVOID>(INT_PTR(oldFade)), 0);
}

namespace {
// What the timer below does during the first hint's fade.
TVirtualTreeHintWindow* second = nullptr;
bool secondAsked = false;
} // namespace

TEST(HintPicture, AHintAskedForWhileOneAppearsIsNotShown) {
    THintScene s;
    s.Tree.SetAnimationDuration(150);
    auto other = std::make_unique<TVirtualTreeHintWindow>(nullptr);
    RECT otherSize = other->CalcHintRect(1000, "", &s.Data);
    OffsetRect(&otherSize, 150, 300);
    static RECT otherRect;
    otherRect = otherSize;
    second = other.get();
    secondAsked = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (secondAsked) return;
        secondAsked = true;
        second->ActivateHint(otherRect, "");
    });
    RECT size;
    auto first = s.Show(THintAnimationType::hatFade, size);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(secondAsked) << "during the fade of 300 ms";
    EXPECT_FALSE(IsWindowVisible(other->Handle())) << "refused while the first one appears";
    EXPECT_TRUE(IsWindowVisible(first->Handle()));
    EXPECT_FALSE(s.Tree.Animating());
}
