// The header's classic look, pixel by pixel: button edges, the sort glyph on the sort column
// only, the drop mark, the pressed button's one-pixel shift and a caption cut with an
// ellipsis; and the column drag image's alpha channel and screen round trip.
#include "TreeFixture.h"
#include "gui/Bitmap.h"
#include "vtree/VTDragImage.h"
#include "vtree/VTGlobals.h"
#include "vtree/VTHeaderPaint.h"
#include "vtree/VTText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Height in pixels of the bitmap and of the painted rectangle; the bottom edge row is HeaderHeight
// - 1.
constexpr int HeaderHeight = 17;

// A header of three captionless columns (100, 60, 50) painted into a 260 pixel bitmap.
struct HeaderPicture {
    // Tree must stay declared before Painter, because Painter is built from Tree.Header() during
    // member initialisation.
    NamedTree Tree;
    TVTHeaderPainter Painter{Tree.Header()};
    // Loaded with the internal "VT_UTILITIES" images in the constructor, then handed to every
    // paint through the context.
    TImageList Utilities{nullptr};
    TFont Font;
    TBitmap Picture;

    // The widths 100, 60 and 50 place the buttons at x 0..99, 100..159 and 160..209. That leaves
    // 210..259 as the band past the columns.
    HeaderPicture() {
        for (int w : {100, 60, 50})
            Columns().Add().SetWidth(w);
        LoadInternalImage(Utilities, "VT_UTILITIES", true);
        Picture.SetSize(260, HeaderHeight);
    }
    TVirtualTreeColumns& Columns() { return Tree.Header().Columns(); }
    void Paint(bool Bevel = false) {
        TVTHeaderPaintContext context;
        context.Font = &Font;
        context.Utilities = &Utilities;
        context.Bevel = Bevel;
        // Repaints the whole 260 x 17 bitmap, so each call overwrites the previous picture
        // entirely.
        Painter.PaintHeader(Picture.Canvas().Handle(), {0, 0, 260, HeaderHeight}, 0, context);
    }
    // Masks off the top byte so the pixel compares as 0x00RRGGBB, the order Rgb() produces.
    COLORREF At(int x, int y) { return Picture.ScanLine(y)[x] & 0xFFFFFF; }
    // Pixels of the given 0x00RRGGBB colour inside [x1, x2) x [y1, y2).
    int Count(int x1, int x2, int y1, int y2, uint32_t rgb) {
        // Counts exact colour matches only; antialiased pixels of a near colour do not count.
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += At(x, y) == rgb;
        return n;
    }
    // The box of pixels darker than mid grey inside [x1, x2) x [y1, y2), as {l, t, r, b}.
    RECT DarkBox(int x1, int x2, int y1, int y2) {
        // The box starts inverted (left past right), so a range with no dark pixel yields left >
        // right. Right and bottom are the last dark column and row, not one past them.
        RECT box{x2, y2, x1 - 1, y1 - 1};
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) {
                uint32_t p = At(x, y);
                // Dark means a channel sum under 300, i.e. an average channel value below 100.
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x);
                    box.bottom = std::max<LONG>(box.bottom, y);
                }
            }
        return box;
    }
};

// COLORREF keeps red in its low byte; this moves red to bits 16..23 to match the bitmap's pixel
// layout.
uint32_t Rgb(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
// The classic sort glyph takes the button shadow colour.
uint32_t GlyphGrey() {
    return Rgb(GetSysColor(COLOR_BTNSHADOW));
}
constexpr uint32_t Black = 0x000000;

} // namespace

// For the classic thick buttons, each button has a highlight on its left column and top row. Each
// right edge has a dark shadow column with a button-shadow column just inside it, and the bottom
// row is dark.
TEST(HeaderPaint, ThickButtonEdges) {
    HeaderPicture h;
    h.Paint();
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    const uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    const uint32_t dark = Rgb(GetSysColor(COLOR_3DDKSHADOW));
    const uint32_t shadow = Rgb(GetSysColor(COLOR_BTNSHADOW));
    // Left edges of the three buttons, from the widths 100, 60 and 50.
    for (int left : {0, 100, 160}) {
        EXPECT_EQ(h.At(left, 8), light) << "left edge of the button at " << left;
        EXPECT_EQ(h.At(left + 20, 0), light) << "top edge of the button at " << left;
        EXPECT_EQ(h.At(left + 20, 8), face) << "face of the button at " << left;
    }
    // Each button's last pixel column is its left plus its width minus 1.
    for (int right : {99, 159, 209}) {
        EXPECT_EQ(h.At(right, 8), dark) << "right edge of the button ending at " << right;
        EXPECT_EQ(h.At(right - 1, 8), shadow) << "inner right edge ending at " << right;
    }
    EXPECT_EQ(h.At(20, HeaderHeight - 1), dark) << "bottom edge";
    // Past x 210 no column is painted, and the header shows plain face colour.
    EXPECT_EQ(h.At(230, 8), Rgb(GetSysColor(COLOR_BTNFACE))) << "the band past the columns";
}

// A flat last button filling the header up to a bevel leaves its right edge to the bevel.
TEST(HeaderPaint, LastRightEdgeLeftToABevel) {
    using S = TVTHeaderStyle;
    // Edge is true when the last button's rightmost pixel column differs from the face colour.
    struct Case {
        const char* Name;
        S Style;
        bool AutoResize, Bevel, Edge;
    };
    const Case cases[] = {
        {"flat, auto-size, bevel", S::hsFlatButtons, true, true, false},
        {"thick, auto-size, bevel", S::hsThickButtons, true, true, true},
        {"flat without a bevel", S::hsFlatButtons, true, false, true},
        {"flat without auto-size", S::hsFlatButtons, false, true, true},
    };
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    for (const Case& c : cases) {
        HeaderPicture h;
        TVTHeader& header = h.Tree.Header();
        header.SetStyle(c.Style);
        // hoAutoResize is added to the existing options, not replacing them.
        if (c.AutoResize)
            header.SetOptions(header.Options() + TVTHeaderOptions{TVTHeaderOption::hoAutoResize});
        h.Paint(c.Bevel);
        const TVirtualTreeColumn& last = h.Columns()[2];
        // The last pixel column of column 2; with auto-resize its width may differ from the 50 it
        // was given.
        const int right = last.Left() + last.Width() - 1;
        EXPECT_EQ(h.At(right, 8) != face, c.Edge) << c.Name;
        const TVirtualTreeColumn& first = h.Columns()[0];
        // Only the last button can lose its right edge; the first keeps it in every case.
        EXPECT_NE(h.At(first.Left() + first.Width() - 1, 8), face)
            << c.Name << ": the other buttons keep theirs";
    }
}

// Sort column 1 spans x 100..159. The counted area 103..157 by rows 2..14 avoids the edges,
// including the shadow-coloured inner edge at x 158. This matters because the glyph has that same
// colour.
TEST(HeaderPaint, SortGlyphOnlyOnTheSortColumn) {
    HeaderPicture h;
    TVTHeader& header = h.Tree.Header();
    header.SetOptions(header.Options() + TVTHeaderOptions{TVTHeaderOption::hoShowSortGlyphs});
    header.SetSortColumn(1);
    h.Paint();
    // Column 0 is counted to x 96, clear of its own inner edge at 98.
    EXPECT_EQ(h.Count(3, 97, 2, 15, GlyphGrey()), 0) << "column 0";
    EXPECT_GT(h.Count(103, 157, 2, 15, GlyphGrey()), 10) << "column 1, the sort column";
    EXPECT_EQ(h.Count(163, 207, 2, 15, GlyphGrey()), 0) << "column 2";
    // Rows 2..8 are the upper half. Turning the glyph over changes how many of its pixels fall
    // there.
    const int ascending = h.Count(103, 157, 2, 9, GlyphGrey());
    header.SetSortDirection(TSortDirection::sdDescending);
    h.Paint();
    EXPECT_NE(h.Count(103, 157, 2, 9, GlyphGrey()), ascending) << "the glyph turns over";

    // With the option removed, no glyph is drawn even though column 1 is still the sort column.
    header.SetOptions(header.Options() - TVTHeaderOptions{TVTHeaderOption::hoShowSortGlyphs});
    h.Paint();
    EXPECT_EQ(h.Count(103, 157, 2, 15, GlyphGrey()), 0) << "sort glyphs switched off";
}

// Column 0 is dragged over column 2, which spans x 160..209. The left-side mark is looked for in x
// 162..177 and the right-side mark in x 190..207.
TEST(HeaderPaint, DropMark) {
    HeaderPicture h;
    TVTColumnMarks& marks = h.Columns().Marks;
    marks.DraggedColumn = 0;
    marks.DropColumn = 2;
    marks.DropLeftSide = true;
    h.Paint();
    // More than five black pixels count as a mark.
    EXPECT_GT(h.Count(162, 178, 2, 15, Black), 5) << "a mark at the left of column 2";
    EXPECT_EQ(h.Count(190, 208, 2, 15, Black), 0);
    EXPECT_EQ(h.Count(103, 157, 2, 15, Black), 0) << "no mark elsewhere";
    marks.DropLeftSide = false;
    h.Paint();
    EXPECT_EQ(h.Count(162, 178, 2, 15, Black), 0);
    EXPECT_GT(h.Count(190, 208, 2, 15, Black), 5) << "a mark at the right of column 2";
    // Dropping a column onto itself shows no mark anywhere in the header.
    marks.DropColumn = 0;
    h.Paint();
    EXPECT_EQ(h.Count(0, 260, 2, 15, Black), 0) << "no mark on the dragged column itself";
}

// The caption's dark box is measured in the normal and the pressed state, and every side must move
// by exactly one pixel right and down.
TEST(HeaderPaint, PressedButtonShiftsItsContentByOnePixel) {
    HeaderPicture h;
    h.Columns()[0].SetText(L"Name");
    h.Paint();
    // The box is taken inside the button's edges, x 4..95 and rows 3..13.
    RECT normal = h.DarkBox(4, 96, 3, 14);
    ASSERT_LT(normal.left, normal.right) << "the caption is drawn";
    h.Columns().Marks.PressedColumn = 0;
    h.Paint();
    // One more row is scanned than before, so the shifted bottom row still falls inside.
    RECT pressed = h.DarkBox(4, 96, 3, 15);
    EXPECT_EQ(pressed.left, normal.left + 1);
    EXPECT_EQ(pressed.top, normal.top + 1);
    EXPECT_EQ(pressed.right, normal.right + 1);
    EXPECT_EQ(pressed.bottom, normal.bottom + 1);
}

// Column 2 is narrowed to 44, covering x 160..203. Its caption is cut independently with
// ShortenString, and the painted result must match a button painted with that cut text.
TEST(HeaderPaint, NarrowCaptionEndsWithAnEllipsis) {
    const std::wstring caption = L"Downloaded file name";
    HeaderPicture h;
    h.Columns()[2].SetWidth(44);
    h.Columns()[2].SetText(caption);
    h.Paint();
    TCanvas& canvas = h.Picture.Canvas();
    // The measuring canvas takes the paint font so widths match the painted glyphs.
    canvas.Font().Assign(h.Font);
    // The caption's room: the button less 2 on each side and the margins of 4.
    const int room = 44 - 2 * 2 - 2 * 4;
    // The measuring callback gets a pointer and a length, and measures that many characters as a
    // new string.
    std::wstring shortened =
        ShortenString(caption, room, false, 0, [&](const wchar_t* T, size_t N) {
            return canvas.TextWidth(std::wstring(T, N));
        });
    // At least one character must remain before the three dots.
    ASSERT_GE(shortened.size(), 4u);
    ASSERT_EQ(shortened.substr(shortened.size() - 3), L"...");
    // The cut caption, painted in a button wide enough for it, gives the same pixels.
    HeaderPicture reference;
    // Same width 44, so only the caption text differs between the two pictures.
    reference.Columns()[2].SetWidth(44);
    reference.Columns()[2].SetText(shortened);
    reference.Paint();
    // Compares x 162..205 and rows 2..14: the button less its outer edge pixels.
    for (int y = 2; y < HeaderHeight - 2; ++y)
        for (int x = 162; x < 206; ++x)
            ASSERT_EQ(h.At(x, y), reference.At(x, y)) << "at " << x << "," << y;
    RECT box = h.DarkBox(162, 206, 2, 15);
    // The last dark column must lie left of 202, keeping the 4-pixel margin before the button's
    // end free.
    EXPECT_LT(box.right, 206 - 4) << "nothing reaches the margin";
}

// A 40 x 20 image has its centre at (20, 10), where alpha is full.
TEST(DragImage, AlphaFadesFromTheCentre) {
    TBitmap picture;
    picture.SetSize(40, 20);
    TVTDragImage image;
    image.PrepareDrag(picture, {0, 0}, {0, 0});
    EXPECT_EQ(image.AlphaAt(20, 10), 255) << "the centre";
    // D = 40: 20 pixels right of the centre is D/2 away.
    EXPECT_EQ(image.AlphaAt(0, 10), static_cast<uint8_t>(std::lround(255 * std::exp(-4.0))));
    // 255 * e^-4 is about 4.67, which rounds to 5.
    EXPECT_EQ(image.AlphaAt(0, 10), 5);
    // After StopDrag the image reports itself hidden.
    image.StopDrag();
    EXPECT_FALSE(image.IsVisible());
}

// The pixel checks follow the image as a 30 x 20 block starting at (140, 120), with the mouse at
// (150, 130), moving as far as the mouse moves.
TEST(DragImage, ShowMoveAndHideRestoreTheScreen) {
    // A top-level window of a known colour to draw over.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 100, 200,
                                  100, nullptr, nullptr, nullptr, nullptr);
    // Without a display no window is created, and the test stops here.
    ASSERT_TRUE(window) << "needs a display";
    UpdateWindow(window);
    HDC screen = GetDC(nullptr);
    auto pixel = [&](int x, int y) { return GetPixel(screen, x, y); };
    // Blending at full opacity may round a channel by one.
    auto red = [&](int x, int y) {
        // A channel may differ by up to 5 in either direction and still count as pure red.
        COLORREF c = pixel(x, y);
        return GetRValue(c) >= 250 && GetGValue(c) <= 5 && GetBValue(c) <= 5;
    };
    // The screen colour under the image spot, captured before anything is shown.
    const COLORREF before = pixel(150, 130);
    TBitmap picture;
    picture.SetSize(30, 20);
    // As a COLORREF, 0x0000FF is pure red.
    picture.Canvas().Brush().SetColor(0x0000FF);
    picture.Canvas().FillRect({0, 0, 30, 20});
    TVTDragImage image;
    image.Opacity = 255;
    // Opacity 255 is set before PrepareDrag.
    image.PrepareDrag(picture, {140, 120}, {150, 130});
    image.ShowImage();
    EXPECT_TRUE(image.IsVisible());
    EXPECT_TRUE(red(150, 130)) << "the image is on the screen";
    // Moving 5 pixels right shifts the block to x 145..174. Column 142 is no longer covered and
    // must show the saved background again.
    EXPECT_TRUE(image.DragTo({155, 130}, false));
    EXPECT_EQ(pixel(142, 130), before) << "the strip the image left is restored";
    EXPECT_TRUE(red(147, 130));
    // A DragTo to the current point returns false.
    EXPECT_FALSE(image.DragTo({155, 130}, false)) << "no move, nothing to do";
    // A 100-pixel jump puts the block at x 240..269, so the old spot at 150 must be fully
    // restored.
    EXPECT_TRUE(image.DragTo({255, 130}, false)) << "a jump";
    EXPECT_EQ(pixel(150, 130), before);
    // x 250 was covered after the jump; hiding must restore it.
    image.HideImage();
    EXPECT_EQ(pixel(250, 130), before) << "hiding puts the background back";
    // The screen DC is released and the test window destroyed, so nothing stays drawn over the
    // desktop.
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
}
