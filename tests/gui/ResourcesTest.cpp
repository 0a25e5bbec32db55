// Runs in an executable that links the program's resources, manifest included.
#include "gui/Resources.h"
#include "gui/Bitmap.h"
#include "gui/Icon.h"
#include "gui/ImageList.h"

#include "runtime/Strings.h"
#include "tests/support/OverlayImages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 32-bit DIB pixel is 0x00RRGGBB; a TColor is 0x00BBGGRR.
uint32_t Pixel(TColor color) {
    // For example, a COLORREF with R=0x12, G=0x34, B=0x56 becomes 0x00123456, the order a 32-bit
    // scanline stores.
    COLORREF c = ColorToRGB(color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

struct TSheet {
    TBitmap bitmap;
    // Fills the whole bitmap with ground, so any pixel not drawn afterwards reads back as ground.
    explicit TSheet(TColor ground, int w = 64, int h = 20) {
        bitmap.SetSize(w, h);
        bitmap.Canvas().Brush().SetColor(ground);
        bitmap.Canvas().FillRect({0, 0, w, h});
    }
    // Masks off the top byte, so only the RGB part of a scanline pixel is compared.
    uint32_t At(int x, int y) { return bitmap.ScanLine(y)[x] & 0xFFFFFF; }
};

TEST(Resources, StripsLoadIntoImageListsTileByTile) {
    struct TCase {
        const char* name;
        bool masked;
        int count;
    };
    // Each entry gives a strip name, whether it loads with a mask, and how many 16×16 tiles it
    // must yield.
    const TCase cases[] = {
        {"VT_CHECK_LIGHT", true, 25}, {"VT_CHECK_DARK", true, 25}, {"VT_TICK_LIGHT", true, 25},
        {"VT_TICK_DARK", true, 25},   {"VT_FLAT", true, 25},       {"VT_XP", false, 25},
        {"VT_UTILITIES", true, 9},
    };
    for (const auto& c : cases) {
        TImageList list(nullptr);
        ASSERT_TRUE(list.LoadStrip(MainInstance(), c.name, c.masked)) << c.name;
        EXPECT_EQ(list.Count(), c.count) << c.name;
        EXPECT_EQ(list.Width(), 16) << c.name;
        EXPECT_EQ(list.Height(), 16) << c.name;
    }
    TImageList missing(nullptr);
    // An unknown resource name makes LoadStrip return false rather than produce an empty list.
    EXPECT_FALSE(missing.LoadStrip(MainInstance(), "VT_NO_SUCH_STRIP", true));
    // Wider than high: the Help menu's two pictures.
    TImageList wide(nullptr);
    // The extra argument gives the tile width for a strip whose tiles are not square.
    ASSERT_TRUE(wide.LoadStrip(MainInstance(), "HELP_DONATE", false, 88));
    EXPECT_EQ(wide.Count(), 2);
    EXPECT_EQ(wide.Width(), 88);
    EXPECT_EQ(wide.Height(), 31);
}

TEST(Resources, AMaskedStripIsTransparentAndTakesTheSystemColours) {
    TImageList checks(nullptr);
    ASSERT_TRUE(checks.LoadStrip(MainInstance(), "VT_CHECK_LIGHT", true));
    TSheet sheet(clYellow);
    checks.Draw(sheet.bitmap.Canvas(), 0, 0, 9);  // an unchecked box
    // Tile 0 is drawn at x=20, so it covers x 20–35. The check at (28,8) lies inside it.
    checks.Draw(sheet.bitmap.Canvas(), 20, 0, 0); // the empty tile
    EXPECT_EQ(sheet.At(0, 0), Pixel(clYellow)) << "the corner colour is transparent";
    // With the mask, the strip's fixed white and grey are replaced by the current clWindow and
    // clBtnShadow.
    EXPECT_EQ(sheet.At(7, 7), Pixel(clWindow)) << "white became the window colour";
    EXPECT_EQ(sheet.At(1, 7), Pixel(clBtnShadow)) << "grey became the shadow colour";
    EXPECT_EQ(sheet.At(28, 8), Pixel(clYellow)) << "the empty tile draws nothing";

    TImageList utilities(nullptr);
    ASSERT_TRUE(utilities.LoadStrip(MainInstance(), "VT_UTILITIES", true));
    TSheet marks(clWhite);
    utilities.Draw(marks.bitmap.Canvas(), 0, 0, 0); // drop mark pointing right
    // (4,8) falls on the mark and (12,8) on the white sheet beside it.
    EXPECT_EQ(marks.At(4, 8), 0u) << "the mark is black";
    EXPECT_EQ(marks.At(12, 8), 0xFFFFFFu);
}

// Keyed on its corner but with its own colours: white stays white.
TEST(Resources, AStripKeyedWithoutTheSystemColours) {
    TImageList checks(nullptr);
    // The final false loads the strip with its mask but without mapping to system colours.
    ASSERT_TRUE(checks.LoadStrip(MainInstance(), "VT_CHECK_LIGHT", true, 0, false));
    TSheet sheet(clYellow);
    checks.Draw(sheet.bitmap.Canvas(), 0, 0, 9);
    EXPECT_EQ(sheet.At(0, 0), Pixel(clYellow)) << "the corner colour is transparent";
    EXPECT_EQ(sheet.At(7, 7), 0xFFFFFFu) << "white stays white";
}

TEST(Resources, CursorsLoadByNameWithTheirHotSpot) {
    const char* names[] = {"VT_HEADERSPLIT", "VT_MOVEALL", "VT_MOVEEW", "VT_MOVENS",
                           "VT_MOVEN",       "VT_MOVES",   "VT_MOVEE",  "VT_MOVEW",
                           "VT_MOVENE",      "VT_MOVENW",  "VT_MOVESE", "VT_MOVESW"};
    for (const char* name : names) {
        HCURSOR cursor = LoadCursorResource(name);
        ASSERT_NE(cursor, nullptr) << name;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info)) << name;
        EXPECT_FALSE(info.fIcon) << name;
        // Every named cursor must have its hot spot at (16,16).
        EXPECT_EQ(info.xHotspot, 16u) << name;
        EXPECT_EQ(info.yHotspot, 16u) << name;
        // GetIconInfo hands back bitmaps the caller must delete. hbmColor is null for a monochrome
        // cursor, hence the check.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyCursor(cursor);
    }
    EXPECT_EQ(LoadCursorResource("VT_NO_SUCH_CURSOR"), nullptr);
}

TEST(Resources, TheProgramIconComesInTwoSizes) {
    for (int size : {16, 32}) {
        TIcon icon;
        ASSERT_TRUE(icon.LoadFromResourceName(MainInstance(), "MAINICON", size)) << size;
        EXPECT_EQ(icon.Width(), size);
        EXPECT_EQ(icon.Height(), size);
        TSheet sheet(clWhite, size, size);
        sheet.bitmap.Canvas().Draw(0, 0, &icon);
        EXPECT_EQ(sheet.At(0, 0), 0xFFFFFFu) << size << ": round, the corner shows through";
        // For size 16 the points read are (8,5) and (3,8); for size 32 they are (16,10) and
        // (5,16).
        EXPECT_EQ(sheet.At(size / 2, size * 10 / 32), 0xFFFFFFu) << size << ": the arrow is white";
        EXPECT_NE(sheet.At(size / 8 + 1, size / 2), 0xFFFFFFu) << size << ": on a blue disc";
    }
}

// The program's look: common controls 6 (the themed standard controls) and no DPI
// awareness (the forms are laid out in pixels, so the system scales them whole).
TEST(Resources, TheManifestAsksForCommonControls6AndNoDpiAwareness) {
    // The manifest is resource 1 of type RT_MANIFEST. The checks search for substrings, so
    // attribute order elsewhere does not matter.
    const std::string manifest = ResourceData(RT_MANIFEST, MAKEINTRESOURCE(1));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find(">false</dpiAware>"), std::string::npos);

    // The loader took the side-by-side assembly of the common controls 6 (its version
    // number is not asked: Wine's copy of the library answers 5.81 in both assemblies).
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_STANDARD_CLASSES};
    // Initialising the common controls makes sure comctl32 is loaded, so GetModuleHandleA finds
    // it.
    InitCommonControlsEx(&init);
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(GetModuleHandleA("comctl32.dll"), path, MAX_PATH);
    // The path is lowercased so the side-by-side directory name matches whatever case the loader
    // reports.
    const std::string loaded = LowerCase(std::string(path, length));
    EXPECT_NE(loaded.find("microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::string::npos)
        << loaded;
    // Wine scales no window and calls every process DPI-aware; Windows follows the manifest.
    if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
        EXPECT_FALSE(IsProcessDPIAware());
    }
}

TEST(Resources, TheVersionInformationNamesTheProduct) {
    const std::string block = ResourceData(RT_VERSION, MAKEINTRESOURCE(VS_VERSION_INFO));
    ASSERT_FALSE(block.empty());
    std::string copy = block; // VerQueryValue wants a block it may write to
    auto text = [&](const char* key) {
        char* value = nullptr;
        UINT length = 0;
        std::string path = std::string("\\StringFileInfo\\040904E4\\") + key;
        if (!VerQueryValueA(copy.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            return std::string("(none)");
        return std::string(value);
    };
    EXPECT_EQ(text("ProductName"), "Brio Downloader");
    EXPECT_EQ(text("FileVersion"), "1.4");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // "\\" asks for the root block, which is the fixed-size VS_FIXEDFILEINFO.
    ASSERT_TRUE(VerQueryValueA(copy.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The major version sits in the high word and the minor in the low word, so 1.4 gives (1 <<
    // 16) | 4 = 0x00010004.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010004u);
}

TEST(Resources, AnIconIsMadeOfABitmapAndAMask) {
    TBitmap color, mask;
    color.SetSize(16, 16);
    color.Canvas().Brush().SetColor(clBlack);
    color.Canvas().FillRect({0, 0, 16, 16});
    color.Canvas().Brush().SetColor(clRed);
    color.Canvas().FillRect({4, 4, 12, 12});
    mask.SetMonochrome(true);
    mask.SetSize(16, 16);
    // Where the mask is set, the colour bitmap is black, so drawing leaves the background
    // unchanged. That is why the outer area of the colour bitmap is filled black.
    mask.Canvas().Brush().SetColor(clWhite); // set bits: transparent
    mask.Canvas().FillRect({0, 0, 16, 16});
    mask.Canvas().Brush().SetColor(clBlack);
    mask.Canvas().FillRect({4, 4, 12, 12});
    TIcon icon;
    ASSERT_TRUE(icon.CreateFromBitmaps(color, mask));
    TSheet sheet(clLime, 16, 16);
    sheet.bitmap.Canvas().Draw(0, 0, &icon);
    // (8,8) lies inside the red square at 4–12. (1,1) lies outside it, where the mask is set.
    EXPECT_EQ(sheet.At(8, 8), Pixel(clRed));
    EXPECT_EQ(sheet.At(1, 1), Pixel(clLime)) << "transparent where the mask is set";
}

TEST(Resources, OverlaysAreDrawnOnTopOfAnImage) {
    TOverlayList images;
    ASSERT_TRUE(images.list.Overlay(1, 1));
    TSheet sheet(clWhite, 16, 16);
    // The last two arguments draw image 0 with overlay 1, which the Overlay call above maps to
    // image 1.
    images.list.Draw(sheet.bitmap.Canvas(), 0, 0, 0, true, 1);
    EXPECT_EQ(sheet.At(3, 13), Pixel(clRed)) << "the overlay covers the image";
    EXPECT_EQ(sheet.At(10, 5), Pixel(clBlue));
    EXPECT_EQ(sheet.At(0, 0), 0xFFFFFFu);
}

TEST(Resources, BlendedImagesCarryTheirOverlay) {
    TOverlayList images;
    ASSERT_TRUE(images.list.Overlay(1, 1));
    TSheet sheet(clWhite, 16, 16);
    images.list.DrawBlended(sheet.bitmap.Canvas(), 0, 0, 0, clWhite, 1);
    const uint32_t overlay = sheet.At(3, 13), image = sheet.At(10, 5);
    // Blending with white raises every channel toward 255, so the red corner keeps a high red
    // channel and its blue rises to about 128.
    EXPECT_GT((overlay >> 16) & 0xFF, 200u) << std::hex << overlay << ": the red corner, blended";
    EXPECT_NEAR(int(overlay & 0xFF), 128, 40) << std::hex << overlay;
    EXPECT_NEAR(int((image >> 16) & 0xFF), 128, 40) << std::hex << image << ": the blue square";
    EXPECT_EQ(sheet.At(1, 5), 0xFFFFFFu) << "transparent beside both";
}

TEST(Resources, BlendedImagesMixHalfAndHalfWithTheBlendColour) {
    // The image is a blue square on a sheet of Ground.
    struct Row {
        const char* Name;
        TColor Ground;
        TColor Blend;
        int Red, Green, Blue;
    } rows[] = {
        {"with a colour", clWhite, clRed, 128, 0, 128},
        {"none: with what lies beneath", clLime, clNone, 0, 128, 128},
    };
    for (const Row& row : rows) {
        TOverlayList images;
        TSheet sheet(row.Ground, 16, 16);
        // Half of blue (0,0,255) and half of red gives about (128,0,128). With clNone the image
        // mixes with the lime ground instead, giving about (0,128,128). The tolerance of 40 allows
        // for rounding.
        images.list.DrawBlended(sheet.bitmap.Canvas(), 0, 0, 0, row.Blend);
        const uint32_t mixed = sheet.At(8, 8);
        EXPECT_NEAR(int((mixed >> 16) & 0xFF), row.Red, 40)
            << row.Name << ": " << std::hex << mixed;
        EXPECT_NEAR(int((mixed >> 8) & 0xFF), row.Green, 40)
            << row.Name << ": " << std::hex << mixed;
        EXPECT_NEAR(int(mixed & 0xFF), row.Blue, 40) << row.Name << ": " << std::hex << mixed;
        // The corner lies outside the square, so it still shows the ground.
        EXPECT_EQ(sheet.At(0, 0), Pixel(row.Ground)) << row.Name << ": transparent around it";
    }
}

} // namespace
