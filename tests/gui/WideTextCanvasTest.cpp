/*
 * Tests the canvas's wide-string text calls on a 200x60 white bitmap. TSheet clears the bitmap,
 * finds the bounding box of its ink and takes a copy of every pixel. The tests check that wide
 * text measures like the same ANSI text and that drawn text stays inside its measured box. They
 * also check that a character outside the ANSI code page is drawn as itself rather than replaced,
 * and that DrawWideText measures several lines and clips to its rectangle.
 */
#include "gui/Bitmap.h"
#include "gui/Canvas.h"

#include <gtest/gtest.h>

namespace {

// A white bitmap with black text in the default font.
struct TSheet {
    TBitmap bitmap;
    TSheet() {
        bitmap.SetSize(200, 60);
        Clear();
        bitmap.Canvas().Font().SetColor(clBlack);
        // A clear brush draws text without filling its background, so only glyph pixels turn
        // non-white.
        bitmap.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    }
    void Clear() {
        bitmap.Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
        bitmap.Canvas().Brush().SetColor(clWhite);
        bitmap.Canvas().FillRect({0, 0, 200, 60});
        // FillRect needed the solid brush; the clear style is restored for the text drawn
        // afterwards.
        bitmap.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    }
    // The smallest rectangle holding every non-white pixel (empty when there is none).
    RECT Ink() {
        // The box starts inverted (left 200, right 0), so a sheet with no ink keeps right at 0,
        // which the measuring check relies on.
        RECT r{200, 60, 0, 0};
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if ((bitmap.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF) {
                    r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                         std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
                }
        return r;
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> all;
        for (int y = 0; y < 60; ++y)
            all.insert(all.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + 200);
        return all;
    }
};

TEST(WideTextCanvas, WideTextIsMeasuredLikeTheSameAnsiText) {
    TSheet sheet;
    TCanvas& canvas = sheet.bitmap.Canvas();
    const SIZE ansi = canvas.TextExtent(std::string("Download 42%"));
    const SIZE wide = canvas.TextExtent(std::wstring(L"Download 42%"));
    EXPECT_GT(wide.cx, 0);
    EXPECT_EQ(wide.cx, ansi.cx);
    EXPECT_EQ(wide.cy, ansi.cy);
    // An empty wide string measures 0 wide.
    EXPECT_EQ(canvas.TextWidth(std::wstring()), 0);
}

TEST(WideTextCanvas, DrawnWideTextLiesInsideItsMeasuredBox) {
    TSheet sheet;
    TCanvas& canvas = sheet.bitmap.Canvas();
    const std::wstring text = L"\u0417\u0430\u0433\u0440\u0443\u0437\u043A\u0430"; // Russian
    const SIZE size = canvas.TextExtent(text);
    canvas.TextOut(10, 5, text);
    const RECT ink = sheet.Ink();
    ASSERT_LT(ink.left, ink.right) << "the text left ink";
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 10 + size.cx);
    EXPECT_LE(ink.bottom, 5 + size.cy);
    // TextOut leaves the pen just past the text, at its start plus the measured width.
    EXPECT_EQ(canvas.PenPos().x, 10 + size.cx) << "the pen moves past the text";
}

TEST(WideTextCanvas, CharactersOutsideTheCodePageAreDrawnAsThemselves) {
    TSheet sheet;
    TCanvas& canvas = sheet.bitmap.Canvas();
    canvas.TextOut(10, 5, std::wstring(L"\u03A9"));
    const auto omega = sheet.Pixels();
    sheet.Clear();
    canvas.TextOut(10, 5, std::string("?"));
    // The whole images are compared, so an omega replaced by the code page's "?" would show up as
    // identical pixels.
    EXPECT_NE(sheet.Pixels(), omega) << "not the code page's replacement character";
}

TEST(WideTextCanvas, DrawWideTextMeasuresLinesAndClipsToItsRectangle) {
    TSheet sheet;
    TCanvas& canvas = sheet.bitmap.Canvas();
    const int line = canvas.TextHeight(std::wstring(L"X"));
    RECT one{0, 0, 200, 0};
    // DT_CALCRECT only sets the rectangle's right and bottom; it draws nothing.
    canvas.DrawWideText(one, L"first", DT_CALCRECT | DT_NOPREFIX);
    RECT two{0, 0, 200, 0};
    const int height = canvas.DrawWideText(two, L"first\r\nsecond line", DT_CALCRECT);
    EXPECT_EQ(one.bottom, line);
    // "\r\n" must count as one line break, giving two lines rather than three.
    EXPECT_EQ(two.bottom, 2 * line) << "CR LF is one break";
    EXPECT_EQ(height, 2 * line);
    EXPECT_GT(two.right, one.right) << "the wider line decides the width";
    EXPECT_EQ(sheet.Ink().right, 0) << "measuring draws nothing";

    // The rectangle is 40 pixels wide and one line tall, far too small for the caption.
    RECT clip{20, 10, 60, 10 + line};
    canvas.DrawWideText(clip, L"a long caption that does not fit", DT_SINGLELINE);
    const RECT ink = sheet.Ink();
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 60) << "clipped to the rectangle";
}

} // namespace
