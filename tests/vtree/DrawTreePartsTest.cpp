// The tree window's resources and properties: line codes, buttons, colours, themes, image
// lists and the start-up globals.
#include "gui/ImageList.h"
#include "gui/Screen.h"
#include "tests/vtree/DrawTreeFixture.h"
#include "vtree/VTErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A line-code case. childCount 0 adds no children; when child is true, topIndex is not used.
struct TLineCase {
    const char* name;
    uint32_t rootCount, childCount; // children under the first top-level node
    bool child;                     // the first child of the first node, else a top node
    uint32_t topIndex;
    std::vector<uint8_t> expected;
};

// Each expected vector has one code per level, from the outermost level to the node's own. The
// child cases have two: the parent's level, then the child's.
TEST(DrawTreeParts, LineCodesFollowSiblingsAndLevels) {
    const TLineCase cases[] = {
        {"a lone top-level node: the branch only", 1, 0, false, 0, {4}},
        {"the first of several: branch and a line down", 3, 0, false, 0, {1}},
        {"a middle one: a line through with a branch", 3, 0, false, 1, {3}},
        {"the last one: ends in the branch", 3, 0, false, 2, {5}},
        {"a child with a sibling below, parent with one too", 2, 2, true, 0, {2, 3}},
        {"a lone child of the last top node", 1, 1, true, 0, {0, 5}},
    };
    for (const TLineCase& c : cases) {
        TTreeScene scene;
        scene.IncludePaint({TVTPaintOption::toShowRoot, TVTPaintOption::toShowTreeLines});
        scene.tree->SetRootNodeCount(c.rootCount);
        PVirtualNode node = scene.tree->GetFirst();
        // Only the first top-level node ever gets children.
        if (c.childCount) scene.tree->SetChildCount(node, c.childCount);
        if (c.child)
            node = node->FirstChild;
        else
            for (uint32_t i = 0; i < c.topIndex; ++i)
                node = node->NextSibling;
        std::vector<uint8_t> image;
        // The return value is ignored; only the filled codes are compared.
        scene.tree->LineImage(node, image);
        EXPECT_EQ(image, c.expected) << c.name;
    }
}

// One child under the first of two top nodes gives it an expand button; lsSolid makes the line
// pixels continuous so single pixels can be probed.
TEST(DrawTreeParts, SolidLinesAndTheExpandButtonArePainted) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.tree->Colors().SetTreeLineColor(clRed);
    scene.tree->SetLineStyle(TVTLineStyle::lsSolid);
    scene.IncludePaint({TVTPaintOption::toShowRoot, TVTPaintOption::toShowTreeLines,
                        TVTPaintOption::toShowButtons});
    scene.tree->SetRootNodeCount(2);
    scene.tree->SetChildCount(scene.tree->GetFirst(), 1);
    TBitmap shot;
    scene.Print(shot);
    // Indent 18: the first level's line runs at x 9, the button is 9 x 9 around the branch.
    EXPECT_EQ(shot.ScanLine(17)[9], Pixel(clRed)) << "the line down to the next top node";
    EXPECT_EQ(shot.ScanLine(18 + 4)[9], Pixel(clRed)) << "through the second row";
    // (18 - 9 + 1) / 2 = 5 and 9 - 9 / 2 = 5, so the button's top-left corner is (5, 5); its
    // centre row and column are both 9, where the plus sign's bars cross.
    const int buttonLeft = (18 - 9 + 1) / 2, buttonTop = 9 - 9 / 2;
    EXPECT_EQ(shot.ScanLine(buttonTop)[buttonLeft], Pixel(clRed)) << "the button's frame";
    EXPECT_EQ(shot.ScanLine(buttonTop + 4)[buttonLeft + 2], Pixel(clWindowText))
        << "the plus sign's horizontal bar";
    EXPECT_EQ(shot.ScanLine(buttonTop + 2)[buttonLeft + 4], Pixel(clWindowText))
        << "the plus sign's vertical bar";
    EXPECT_EQ(shot.ScanLine(buttonTop + 1)[buttonLeft + 1], Pixel(clWhite)) << "the tree's colour";
}

// Each colour slot is checked by index against its default. The update region is then cleared by
// hand, so a later region can only come from the colour setter.
TEST(DrawTreeParts, TheColourSetStartsWithTheDefaultsAndRedrawsOnChange) {
    TTreeScene scene;
    scene.form.Show(); // a hidden window keeps no update region
    TVTColors& colors = scene.tree->Colors();
    const TColor defaults[TVTColors::ColorCount] = {
        clBtnShadow, clHighlight,  clHighlight, clHighlight, clBtnFace,   clBtnShadow, clBtnFace,
        clBtnFace,   clWindowText, clHighlight, clBtnFace,   clHighlight, clHighlight, clHighlight};
    for (int i = 0; i < TVTColors::ColorCount; ++i)
        EXPECT_EQ(colors.GetColor(i), defaults[i]) << "colour " << i;
    ValidateRect(scene.tree->Handle(), nullptr);
    colors.SetGridLineColor(clGreen);
    EXPECT_TRUE(GetUpdateRect(scene.tree->Handle(), nullptr, FALSE)) << "a change redraws";
    ValidateRect(scene.tree->Handle(), nullptr);
    // The same value again must leave the window validated.
    colors.SetGridLineColor(clGreen);
    EXPECT_FALSE(GetUpdateRect(scene.tree->Handle(), nullptr, FALSE)) << "the same value does not";
}

// The fixture excludes toThemeAware, so themes start off; the second half runs only when visual
// styles are enabled.
TEST(DrawTreeParts, ThemesFollowToThemeAware) {
    TTreeScene scene; // classic
    EXPECT_FALSE(scene.tree->UseThemes());
    if (!ThemeServices().Enabled()) GTEST_SKIP() << "no visual styles on this system";
    scene.IncludePaint({TVTPaintOption::toThemeAware});
    EXPECT_TRUE(scene.tree->UseThemes()) << "WM_THEMECHANGED reopened the theme data";
}

// Adding an image to the list must invalidate the tree; destroying the list must clear the tree's
// reference.
TEST(DrawTreeParts, ImageListsAreFollowedAndForgottenWhenFreed) {
    TTreeScene scene;
    scene.form.Show();
    auto list = std::make_unique<TImageList>(nullptr, 16, 16);
    scene.tree->SetImages(list.get());
    ValidateRect(scene.tree->Handle(), nullptr);
    TBitmap image;
    image.SetSize(16, 16);
    list->Add(&image, nullptr);
    EXPECT_TRUE(GetUpdateRect(scene.tree->Handle(), nullptr, FALSE)) << "a list change redraws";
    list.reset();
    EXPECT_EQ(scene.tree->Images(), nullptr);
}

// Each built-in kind must yield a non-empty 16-wide list; ckCustom with no list set yields none.
TEST(DrawTreeParts, StartUpLoadsTheCheckImagesAndTheSplitCursor) {
    TTreeScene scene;
    for (TCheckImageKind kind :
         {TCheckImageKind::ckLightCheck, TCheckImageKind::ckDarkCheck, TCheckImageKind::ckLightTick,
          TCheckImageKind::ckDarkTick, TCheckImageKind::ckFlat, TCheckImageKind::ckXP}) {
        scene.tree->SetCheckImageKind(kind);
        ASSERT_NE(scene.tree->CheckImages(), nullptr);
        EXPECT_GT(scene.tree->CheckImages()->Count(), 0) << int(kind);
        EXPECT_EQ(scene.tree->CheckImages()->Width(), 16);
    }
    scene.tree->SetCheckImageKind(TCheckImageKind::ckCustom);
    EXPECT_EQ(scene.tree->CheckImages(), nullptr) << "no custom list set";
    EXPECT_NE(Screen.Cursors(crHeaderSplit), Screen.Cursors(crDefault));

    TImageList list(nullptr, 16, 16);
    // LoadInternalImage must throw EAssertionFailed for an unknown name; reaching ADD_FAILURE
    // means it returned normally.
    try {
        LoadInternalImage(list, "VT_NOSUCHIMAGE", true);
        ADD_FAILURE() << "no exception";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("Internal image \"VT_NOSUCHIMAGE\" is missing or "
                                             "corrupt."),
                  std::string::npos);
    }
}

// Every internal list is keyed on its strip's top-left pixel, the unmasked one too.
TEST(DrawTreeParts, InternalImagesAreTransparentAtTheirCornerColour) {
    // Both loads draw image 0 over a yellow sheet; the corner pixel must stay yellow, meaning that
    // colour is transparent. The mask drops the top byte before comparing.
    for (bool masked : {true, false}) {
        TImageList list(nullptr, 16, 16);
        LoadInternalImage(list, "VT_XP", masked);
        TBitmap sheet;
        sheet.SetSize(16, 16);
        sheet.Canvas().Brush().SetColor(clYellow);
        sheet.Canvas().FillRect({0, 0, 16, 16});
        list.Draw(sheet.Canvas(), 0, 0, 0);
        EXPECT_EQ(sheet.ScanLine(0)[0] & 0xFFFFFF, 0xFFFF00u) << (masked ? "masked" : "unmasked");
    }
}

// With a 4-pixel period, x 0 and 5 (5 mod 4 = 1) fall in the red half, x 2 and 6 in the blue; y
// 150 is far below the two rows ending at y 36. With the offset (0, 1) x 0 shows the tile's last
// column (blue) and x 1 its first (red).
TEST(DrawTreeParts, TheBackgroundIsTiledFromTheOffsets) {
    TTreeScene scene;
    TBitmap picture; // 4 x 4: the left half red, the right half blue
    picture.SetSize(4, 4);
    picture.Canvas().Brush().SetColor(clBlue);
    picture.Canvas().FillRect({0, 0, 4, 4});
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 2, 4});
    scene.tree->SetBackground(picture);
    scene.IncludePaint({TVTPaintOption::toShowBackground});
    scene.tree->SetRootNodeCount(2);
    TBitmap shot;
    scene.Print(shot);
    EXPECT_EQ(shot.ScanLine(0)[0], Pixel(clRed)) << "row";
    EXPECT_EQ(shot.ScanLine(5)[2], Pixel(clBlue)) << "row";
    EXPECT_EQ(shot.ScanLine(21)[5], Pixel(clRed)) << "second row";
    EXPECT_EQ(shot.ScanLine(150)[6], Pixel(clBlue)) << "below the rows";
    scene.tree->SetBackgroundOffset(0, 1);
    scene.Print(shot);
    EXPECT_EQ(shot.ScanLine(0)[0], Pixel(clBlue)) << "shifted right by one";
    EXPECT_EQ(shot.ScanLine(150)[1], Pixel(clRed)) << "below the rows, shifted";
}

// After a full paint the region is cleared, then the rows scroll one 18-pixel row. Without a
// picture only the bottom strip, y 182..200, is invalid; with one the whole client area is.
TEST(DrawTreeParts, ABackgroundIsRepaintedWholeWhenTheRowsScroll) {
    for (bool picture : {false, true}) {
        TTreeScene scene; // 300 x 200
        TBitmap tile;
        tile.SetSize(4, 4);
        if (picture) {
            scene.tree->SetBackground(tile);
            scene.IncludePaint({TVTPaintOption::toShowBackground});
        }
        scene.tree->SetRootNodeCount(30);
        scene.form.Show();
        UpdateWindow(scene.tree->Handle());
        ValidateRect(scene.tree->Handle(), nullptr);
        scene.tree->SetOffsetY(-18);
        RECT invalid{};
        GetUpdateRect(scene.tree->Handle(), &invalid, FALSE);
        // The pixels move up a row and only the uncovered row is painted, unless a picture
        // lies under them.
        EXPECT_EQ(invalid.top, picture ? 0 : 200 - 18) << (picture ? "picture" : "plain");
        EXPECT_EQ(invalid.bottom, 200);
    }
}

// The client origin sits 2 + 2 + 3 = 7 pixels in on each side: client edge, two 1-pixel bevels and
// a 3-pixel border. The width also loses the vertical scroll bar that 30 rows bring.
TEST(DrawTreeParts, TheBevelAndTheBorderRingLieBetweenTheEdgeAndTheScrollBars) {
    TTreeScene scene; // 300 x 200
    TTestTree& tree = *scene.tree;
    tree.SetBorderStyle(TVTBorderStyle::bsSingle); // a 2-pixel client edge
    tree.Colors().SetBorderColor(clRed);
    tree.SetBevelKind(TBevelKind::bkFlat); // an outer and an inner bevel, 1 pixel each
    tree.SetBorderWidth(3);
    tree.SetRootNodeCount(30); // a vertical scroll bar
    scene.form.Show();
    const HWND window = tree.Handle();
    RECT bounds;
    GetWindowRect(window, &bounds);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x - bounds.left, 2 + 2 + 3);
    EXPECT_EQ(origin.y - bounds.top, 2 + 2 + 3);
    EXPECT_EQ(tree.ClientWidth(), 300 - 2 * 7 - GetSystemMetrics(SM_CXVSCROLL));

    TBitmap shot;
    shot.SetSize(300, 200);
    SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(shot.Canvas().Handle()),
                 PRF_NONCLIENT | PRF_CLIENT);
    // In the window image the red ring covers x 4..6 on the left and 293..295 on the right; x 3 is
    // the inner bevel and x 292 the scroll bar just inside the ring.
    for (int x : {4, 6, 300 - 5, 300 - 7})
        EXPECT_EQ(shot.ScanLine(100)[x], Pixel(clRed)) << "the ring at x " << x;
    EXPECT_EQ(shot.ScanLine(5)[150], Pixel(clRed)) << "the ring above the rows";
    EXPECT_NE(shot.ScanLine(100)[3], Pixel(clRed)) << "the inner bevel";
    EXPECT_NE(shot.ScanLine(100)[300 - 8], Pixel(clRed)) << "the scroll bar, inside the ring";
}

// clNone and clDefault map to the image list's special values, plain colours to their RGB, and
// system colours to the current system colour.
TEST(DrawTreeParts, ImageListColours) {
    EXPECT_EQ(ColorToImageListColor(clNone), CLR_NONE);
    EXPECT_EQ(ColorToImageListColor(clDefault), CLR_DEFAULT);
    EXPECT_EQ(ColorToImageListColor(clRed), RGB(255, 0, 0));
    EXPECT_EQ(ColorToImageListColor(clWindow), GetSysColor(COLOR_WINDOW));
}

} // namespace
