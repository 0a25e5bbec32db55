// Blending between DIB sections and the Unicode text writer, on memory device contexts.
#include "vtree/VTGdi.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A memory DC holding a bottom-up 32-bit DIB section.
class DibCanvas {
  public:
    // Builds a memory DC compatible with the screen and selects into it a 32-bit BI_RGB DIB
    // section; a positive biHeight makes the DIB bottom-up. CreateDIBSection hands back the pixel
    // memory in bits_, so GDI drawing on dc_ and direct writes through At() touch the same Width *
    // Height * 4 bytes.
    DibCanvas(int Width, int Height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                                   nullptr, 0);
        // The previously selected object is kept so the destructor can put it back before deleting
        // the bitmap, since GDI does not delete a bitmap that is still selected into a DC.
        old_ = SelectObject(dc_, bitmap_);
        width_ = Width;
        rows_ = Height;
    }
    // Order matters: deselect the DIB, delete it, then delete the DC.
    ~DibCanvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would release the same DC and bitmap twice.
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;
    HDC DC() const { return dc_; }
    // Byte c of the pixel at (x, y), y counted from the top.
    uint8_t& At(int x, int y, int c) {
        // Rows are stored bottom-up, so y is flipped. With a 40 x 4 canvas, At(x, 1, 0) reads byte
        // ((4 - 1 - 1) * 40 + x) * 4. For 32-bit BI_RGB the bytes run blue, green, red, unused, so
        // c = 0 is blue.
        return bits_[((rows_ - y - 1) * width_ + x) * 4 + c];
    }
    // Writes every byte of every pixel, the unused fourth byte included.
    void Fill(uint8_t v) { std::fill(bits_, bits_ + width_ * rows_ * 4, v); }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    uint8_t* bits_ = nullptr;
    int width_, rows_;
};

// The window origin of 100 means logical x 110..120 lands on device columns 10..20. A region of
// 15..40 in device units cuts that to 15..20. The fill covers logical 100..140, which is every
// device column, so only the clipped columns turn white.
TEST(Gdi, TheCanvasClipIsTheRectangleInDeviceUnitsAndTheRegion) {
    struct Case {
        const char* name;
        RECT region;  // device units; empty for none
        int from, to; // the device columns painted
    };
    const Case cases[] = {
        {"the rectangle alone, moved by the window origin", {}, 10, 20},
        {"within the region", {15, 0, 40, 4}, 15, 20},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(40, 4);
        canvas.Fill(0);
        SetWindowOrgEx(canvas.DC(), 100, 0, nullptr);
        // An all-zero RECT counts as empty and selects the no-region case.
        HRGN region = IsRectEmpty(&c.region) ? nullptr : CreateRectRgnIndirect(&c.region);
        SetCanvasClip(canvas.DC(), {110, 0, 120, 4}, region);
        // The region is freed right after the call, so the clip must not depend on this handle
        // staying alive.
        if (region) DeleteObject(region);
        const RECT all{100, 0, 140, 4};
        FillRect(canvas.DC(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Row 1, blue byte: the white brush writes 255, and untouched pixels keep the 0 from Fill.
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(canvas.At(x, 1, 0), x >= c.from && x < c.to ? 255 : 0)
                << c.name << " x " << x;
    }
}

// The one-pixel source rectangle at column 1, row 2 is blended onto destination point (3, 0).
TEST(Gdi, BlendsDibSectionsRowByRow) {
    DibCanvas source(4, 3), destination(4, 3);
    source.Fill(0);
    destination.Fill(0);
    source.At(1, 2, 0) = 200; // the pixel at row 2, column 1
    RECT r{1, 2, 2, 3};
    AlphaBlendBitmaps(source.DC(), destination.DC(), r, POINT{3, 0}, TBlendMode::BlendConstantAlpha,
                      255, 0);
    // At constant alpha 255 the result is one below the source. This fits a scale of alpha / 256:
    // 200 * 255 / 256 = 199.2, which becomes 199.
    EXPECT_EQ(destination.At(3, 0, 0), 199);
    // Only the target point is written; the source's own position in the destination stays 0.
    EXPECT_EQ(destination.At(1, 2, 0), 0);
}

// A 2 x 2 target at (1, 1) overlaps the 2 x 2 destination only at pixel (1, 1). With alpha 256 the
// full 255 arrives there.
TEST(Gdi, ClipsAndSkipsWhatItCannotBlend) {
    DibCanvas source(2, 2), destination(2, 2);
    source.Fill(255);
    destination.Fill(0);
    // Target partly outside the destination: only the overlap is blended.
    AlphaBlendBitmaps(source.DC(), destination.DC(), RECT{0, 0, 2, 2}, POINT{1, 1},
                      TBlendMode::BlendConstantAlpha, 256, 0);
    EXPECT_EQ(destination.At(1, 1, 0), 255);
    EXPECT_EQ(destination.At(0, 0, 0), 0);

    // A device-dependent bitmap is no DIB section: nothing happens.
    HDC plain = CreateCompatibleDC(nullptr);
    // A compatible bitmap in a plain DC is device-dependent. Blending from it must leave the
    // destination's 7 alone.
    HBITMAP ddb = CreateCompatibleBitmap(plain, 2, 2);
    HGDIOBJ old = SelectObject(plain, ddb);
    destination.Fill(7);
    AlphaBlendBitmaps(plain, destination.DC(), RECT{0, 0, 2, 2}, POINT{0, 0},
                      TBlendMode::BlendConstantAlpha, 128, 0);
    EXPECT_EQ(destination.At(0, 0, 0), 7);
    // The colour mode needs no source.
    AlphaBlendBitmaps(plain, destination.DC(), RECT{0, 0, 1, 1}, POINT{0, 0},
                      TBlendMode::BlendConstantAlphaAndColor, 256, 0x00FFFFFF);
    // With BlendConstantAlphaAndColor the DC without a DIB is still accepted as source. Colour
    // 0x00FFFFFF at alpha 256 turns the blue byte to 255.
    EXPECT_EQ(destination.At(0, 0, 0), 255);
    SelectObject(plain, old);
    DeleteObject(ddb);
    DeleteDC(plain);
}

// With DT_CALCRECT, DrawUnicodeText grows the rectangle instead of drawing. The bottom becomes top
// + lines * line height. "\r\n" counts as one break, "\n\n" as two with an empty line between
// them, and DT_SINGLELINE ignores breaks.
TEST(Gdi, MeasuresLines) {
    DibCanvas canvas(64, 64);
    TEXTMETRICW metrics{};
    // No font is selected, so these metrics belong to the same default font the text is measured
    // with.
    GetTextMetricsW(canvas.DC(), &metrics);
    struct Row {
        const wchar_t* Text;
        UINT Format;
        int Lines;
    } rows[] = {
        {L"ab\r\ncd", DT_CALCRECT, 2},
        {L"ab\n\ncd", DT_CALCRECT, 3},
        {L"ab\r\ncd", DT_CALCRECT | DT_SINGLELINE, 1},
    };
    for (const Row& r : rows) {
        RECT rect{5, 10, 6, 11};
        DrawUnicodeText(canvas.DC(), r.Text, int(wcslen(r.Text)), rect, r.Format, true);
        // From a top of 10, three lines give a bottom of 10 + 3 * tmHeight.
        EXPECT_EQ(rect.bottom, 10 + r.Lines * metrics.tmHeight) << r.Lines;
        EXPECT_GT(rect.right, 5);
    }
    SIZE ab{};
    GetTextExtentPoint32W(canvas.DC(), L"ab", 2, &ab);
    RECT rect{0, 0, 0, 0};
    // The rectangle's width comes from the widest line, "abab". The check allows one pixel less
    // than twice the extent of "ab".
    DrawUnicodeText(canvas.DC(), L"ab\nabab", 7, rect, DT_CALCRECT, true);
    EXPECT_GE(rect.right, ab.cx * 2 - 1) << "the widest line";
}

// Expects CurrentSystemInfo to report both the NT and XP flags on the machine running the tests.
TEST(Gdi, SystemIsXPOrLater) {
    TVTSystemInfo info = CurrentSystemInfo();
    EXPECT_TRUE(info.IsWinNT);
    EXPECT_TRUE(info.IsWinXP);
}

} // namespace
