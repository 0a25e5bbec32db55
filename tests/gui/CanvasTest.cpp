/*
 * Checks TCanvas drawing on a TBitmap by reading the bitmap's 32-bit pixels back through ScanLine.
 * Each test sets a size, fills or draws with the canvas's pen, brush and font, and compares single
 * pixels with Pixel, which turns a TColor into the DIB layout. Some steps call GDI directly on the
 * canvas handle, so those steps and the pixel rows must work on the same bitmap memory.
 */
#include "gui/Canvas.h"
#include "gui/Bitmap.h"

#include <gtest/gtest.h>

namespace {

// A 32-bit DIB pixel is 0x00RRGGBB; a TColor is 0x00BBGGRR.
uint32_t Pixel(TColor color) {
    // For clRed, whose TColor is 0x000000FF, ColorToRGB gives R = 255, and the shifts make
    // 0x00FF0000.
    COLORREF c = ColorToRGB(color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST(Canvas, BitmapRowsAreTopDownPixels) {
    TBitmap bitmap;
    bitmap.SetSize(16, 8);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(clRed);
    canvas.FillRect({0, 0, 16, 4});
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect({0, 4, 16, 8});
    // Row 0 lies in the red fill of y 0 to 3, and row 7 lies in the blue fill of y 4 to 7.
    EXPECT_EQ(bitmap.ScanLine(0)[0], Pixel(clRed)) << "row 0 is the top row";
    EXPECT_EQ(bitmap.ScanLine(7)[15], Pixel(clBlue));
    // A write straight into a row changes what the canvas reads, with no copy in between.
    bitmap.ScanLine(2)[3] = Pixel(clLime);
    EXPECT_EQ(static_cast<COLORREF>(canvas.Pixel(3, 2)), ColorToRGB(clLime))
        << "writes to the rows show on the canvas";
}

TEST(Canvas, ShapesUsePenAndBrush) {
    struct TCase {
        const char* name;
        int x, y;
        TColor expected;
    };
    TBitmap bitmap;
    bitmap.SetSize(20, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect({0, 0, 20, 20});
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetColor(clYellow);
    // Rectangle draws its outline in the pen colour and fills the inside with the brush.
    canvas.Rectangle(2, 2, 12, 12);
    canvas.Brush().SetColor(clGreen);
    // FrameRect draws only a one-pixel border, in the brush colour, and leaves the inside as it
    // was.
    canvas.FrameRect({14, 14, 20, 20});
    canvas.Pen().SetColor(clRed);
    canvas.MoveTo(0, 18);
    // GDI lines stop before their end point, so x = 10 keeps the white background.
    canvas.LineTo(10, 18);
    const TCase cases[] = {
        {"rectangle outline in the pen colour", 2, 2, clBlack},
        {"rectangle inside in the brush colour", 6, 6, clYellow},
        {"outside untouched", 15, 2, clWhite},
        {"frame edge in the brush colour", 14, 17, clGreen},
        {"frame inside untouched", 16, 16, clWhite},
        {"line in the pen colour", 5, 18, clRed},
        {"line end point not drawn", 10, 18, clWhite},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bitmap.ScanLine(c.y)[c.x], Pixel(c.expected)) << c.name;
}

TEST(Canvas, MonochromePatternBrushTakesFontAndBrushColours) {
    TBitmap pattern;
    pattern.SetMonochrome(true);
    pattern.SetSize(8, 8);
    // Every other pixel set: 0xAA rows (bit 1 = left pixel set).
    WORD rows[8];
    // Each row is a WORD because CreateBitmap expects monochrome rows padded to 16 bits; the first
    // byte, 0xAA, holds the row's eight pixels.
    for (WORD& row : rows)
        row = 0xAA;
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(from, bits);
    // The pattern is copied into the TBitmap's own canvas, because the brush below takes a TBitmap
    // and not the raw handle.
    BitBlt(pattern.Canvas().Handle(), 0, 0, 8, 8, from, 0, 0, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    DeleteObject(bits);

    TBitmap target;
    target.SetSize(8, 2);
    TCanvas& canvas = target.Canvas();
    canvas.Font().SetColor(clBlue);
    canvas.Brush().SetColor(clLime);
    canvas.Brush().SetBitmap(&pattern);
    // Across the eight columns, 0xAA gives set pixels at even x and clear ones at odd x, in every
    // row.
    canvas.FillRect({0, 0, 8, 2});
    // The brush bitmap is cleared while pattern still exists.
    canvas.Brush().SetBitmap(nullptr);
    EXPECT_EQ(target.ScanLine(0)[0], Pixel(clLime)) << "1 bits take the brush colour";
    EXPECT_EQ(target.ScanLine(0)[1], Pixel(clBlue)) << "0 bits take the font colour";
    EXPECT_EQ(target.ScanLine(1)[2], Pixel(clLime));
}

TEST(Canvas, BlendedPixelMixesSourceAndTarget) {
    TBitmap source, target;
    source.SetSize(4, 4);
    target.SetSize(4, 4);
    source.Canvas().Brush().SetColor(clRed);
    source.Canvas().FillRect({0, 0, 4, 4});
    target.Canvas().Brush().SetColor(clBlue);
    target.Canvas().FillRect({0, 0, 4, 4});
    // Constant alpha 128 with no per-pixel alpha makes each target pixel about 128/255 source and
    // 127/255 target.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(target.Canvas().Handle(), 0, 0, 4, 4, source.Canvas().Handle(), 0, 0, 4,
                           4, blend));
    uint32_t p = target.ScanLine(1)[1];
    // 255 * 128 / 255 = 128 of red and 255 * 127 / 255 = 127 of blue; the margin of 2 allows for
    // rounding.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2) << "red half";
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 2) << "blue half";
    EXPECT_EQ((p >> 8) & 0xFF, 0u);
}

TEST(Canvas, TextOutDrawsInTheFontColourAndMeasures) {
    TBitmap bitmap;
    bitmap.SetSize(80, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect({0, 0, 80, 20});
    canvas.Font().SetColor(clRed);
    // A clear brush keeps TextOut from filling behind the text, so only glyph pixels differ from
    // white.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.TextOut(2, 2, "WWW");
    int width = canvas.TextWidth("WWW");
    EXPECT_GT(width, 10);
    EXPECT_GT(canvas.TextHeight("W"), 5);
    int red = 0, other = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            uint32_t p = bitmap.ScanLine(y)[x];
            if (p == Pixel(clWhite)) continue;
            (x >= 2 && x < 2 + width ? red : other)++;
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(other, 0) << "nothing drawn beyond the measured width";
}

TEST(Canvas, CopyRectCopiesBetweenCanvases) {
    TBitmap a, b;
    a.SetSize(10, 10);
    b.SetSize(10, 10);
    a.Canvas().Brush().SetColor(clFuchsia);
    a.Canvas().FillRect({0, 0, 10, 10});
    // The 5 by 5 top-left corner of a lands in b's bottom-right quarter, so (7,7) is copied while
    // (2,2) keeps the new bitmap's zero pixel.
    b.Canvas().CopyRect({5, 5, 10, 10}, a.Canvas(), {0, 0, 5, 5});
    EXPECT_EQ(b.ScanLine(7)[7], Pixel(clFuchsia));
    EXPECT_EQ(b.ScanLine(2)[2], 0u);
}

} // namespace
