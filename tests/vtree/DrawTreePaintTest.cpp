// Pixels of the tree's rows in the classic look, read back through WM_PRINTCLIENT.
#include "tests/vtree/DrawTreeFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// One probe: which grid-line options to switch on, the client pixel (x, y) to read and the colour
// expected there. x and y are absolute client coordinates, so the dotted pattern is judged on
// their sum.
struct TGridCase {
    const char* name;
    bool horizontal, vertical;
    int x, y;
    TColor expected;
};

// Rows are 18 pixels high, columns 50 wide; the pattern puts the line colour where the
// absolute x + y is even and the tree's colour elsewhere.
const TGridCase GridCases[] = {
    {"horizontal line, even x + y", true, false, 21, 17, clRed},
    {"horizontal line, odd x + y", true, false, 22, 17, clWhite},
    {"horizontal line of the second row", true, false, 21, 35, clRed},
    {"no horizontal line without the option", false, false, 21, 17, clWhite},
    {"vertical line, even x + y", false, true, 49, 5, clRed},
    {"vertical line, odd x + y", false, true, 49, 6, clWhite},
    {"vertical line in the second column", false, true, 99, 5, clRed},
    {"no vertical line without the option", false, false, 49, 5, clWhite},
    {"below the rows there are no lines", true, true, 49, 3 * 18 + 5, clWhite},
};

// Each case builds its own scene, so options from one case never carry into the next. With three
// 18-pixel rows and 50-wide columns, y 17 is the last pixel of the first row and x 49 the last of
// the first column. Example: (21, 17) sums to 38, even, so red; (22, 17) sums to 39, so white. The
// last case reads y 59, past the 54 pixels the three rows fill.
TEST(DrawTreePaint, GridLinesAreADottedPatternOfBothColours) {
    for (const TGridCase& c : GridCases) {
        TTreeScene scene;
        scene.tree->SetColor(clWhite);
        scene.tree->Colors().SetGridLineColor(clRed);
        scene.AddColumns(3, 50);
        if (c.horizontal) scene.IncludePaint({TVTPaintOption::toShowHorzGridLines});
        if (c.vertical) scene.IncludePaint({TVTPaintOption::toShowVertGridLines});
        scene.tree->SetRootNodeCount(3);
        TBitmap shot;
        scene.Print(shot);
        // ScanLine gives the row as 32-bit pixels; Pixel turns the expected colour into the same
        // 0x00RRGGBB form so the two compare directly.
        EXPECT_EQ(shot.ScanLine(c.y)[c.x], Pixel(c.expected)) << c.name;
    }
}

// Two 50-wide columns with hoAutoResize: the second column is stretched to the client width, so a
// vertical line at its right edge would fall on the last client pixel.
TEST(DrawTreePaint, TheLastColumnHasNoVerticalLineWithAutoResize) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.tree->Colors().SetGridLineColor(clRed);
    scene.AddColumns(2, 50);
    scene.IncludePaint({TVTPaintOption::toShowVertGridLines});
    TVTHeaderOptions header = scene.tree->Header().Options();
    header.Include(TVTHeaderOption::hoAutoResize);
    // The last column takes the rest of the client width.
    scene.tree->Header().SetAutoSizeIndex(1);
    scene.tree->Header().SetOptions(header);
    scene.tree->SetRootNodeCount(1);
    TBitmap shot;
    scene.Print(shot);
    // The right edge of the last column; the assertion checks that the stretch really reached the
    // client edge before the pixel there is trusted.
    const int right = scene.tree->Header().Columns().TotalWidth() - 1;
    ASSERT_EQ(right, scene.tree->ClientWidth() - 1);
    EXPECT_EQ(shot.ScanLine(5)[49], Pixel(clRed)) << "the first column keeps its line";
    EXPECT_EQ(shot.ScanLine(5)[right], Pixel(clWhite)) << "the last one has none";
}

// A selection probe: whether toPopupMode is on and the fill expected inside the selected row.
struct TSelectionCase {
    const char* name;
    bool popupMode;
    TColor expected;
};

// The form is never shown, so the tree is unfocused; without popup mode the selection takes the
// unfocused colour, with it the focused one. Fill and border share a colour in each pair, so every
// probed pixel of the row has one expected value whichever part of the frame it falls on.
TEST(DrawTreePaint, ASelectedRowShowsTheSelectionColours) {
    const TSelectionCase cases[] = {
        {"an unfocused tree: the unfocused colour", false, clTeal},
        {"popup mode keeps the focused colour", true, clNavy},
    };
    for (const TSelectionCase& c : cases) {
        TTreeScene scene; // 300 wide: the row goes on right of the three columns
        scene.tree->SetColor(clWhite);
        TVTColors& colors = scene.tree->Colors();
        colors.SetFocusedSelectionColor(clNavy);
        colors.SetFocusedSelectionBorderColor(clNavy);
        colors.SetUnfocusedSelectionColor(clTeal);
        colors.SetUnfocusedSelectionBorderColor(clTeal);
        scene.AddColumns(3, 50);
        scene.IncludeSelection({TVTSelectionOption::toFullRowSelect});
        if (c.popupMode) scene.IncludePaint({TVTPaintOption::toPopupMode});
        scene.tree->SetRootNodeCount(3);
        // The second of three top-level nodes, so NextSibling is not null here.
        PVirtualNode second = scene.tree->GetFirst()->NextSibling;
        scene.tree->SetSelected(second, true);
        TBitmap shot;
        scene.Print(shot);
        // 18 + 9 = 27 is the middle of the second row; x 75 lies in the second column (50..100), x
        // 140 in the third (100..150) and x 250 past all columns, reached only because
        // toFullRowSelect paints the whole row width.
        EXPECT_EQ(shot.ScanLine(18 + 9)[75], Pixel(c.expected)) << c.name;
        EXPECT_EQ(shot.ScanLine(18 + 9)[140], Pixel(c.expected)) << c.name << ", last column";
        EXPECT_EQ(shot.ScanLine(18 + 9)[250], Pixel(c.expected)) << c.name << ", beyond the cells";
        EXPECT_EQ(shot.ScanLine(9)[75], Pixel(clWhite)) << c.name << ", unselected row";
    }
}

// The owner claims the second row by setting customDraw in OnBeforeItemPaint and fills it lime.
// The test then expects the tree to skip that row's after-paint event and its drop mark, while the
// first and third rows still get theirs.
TEST(DrawTreePaint, ARowTheOwnerDrewGetsNothingOfTheTreesAfterIt) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.IncludePaint({TVTPaintOption::toShowDropmark});
    scene.tree->SetRootNodeCount(3);
    PVirtualNode second = scene.tree->GetFirst()->NextSibling;
    // With toShowDropmark, the drop target is the row that would get a drop mark.
    scene.tree->SetDropTargetNode(second);
    scene.tree->OnBeforeItemPaint = [&](TBaseVirtualTree*, TCanvas& canvas, PVirtualNode node,
                                        const RECT& r, bool& customDraw) {
        customDraw = node == second;
        if (!customDraw) return;
        canvas.Brush().SetColor(clLime);
        canvas.FillRect(r);
    };
    std::vector<PVirtualNode> afterPaint;
    scene.tree->OnAfterItemPaint = [&](TBaseVirtualTree*, TCanvas&, PVirtualNode node,
                                       const RECT&) { afterPaint.push_back(node); };
    TBitmap shot;
    scene.Print(shot);
    EXPECT_EQ(shot.ScanLine(18 + 9)[75], Pixel(clLime));
    EXPECT_EQ(afterPaint, (std::vector<PVirtualNode>{scene.tree->GetFirst(), second->NextSibling}));
    // DropMarks counts calls that reach the overridden DoPaintDropMark in TTestTree.
    EXPECT_EQ(scene.tree->DropMarks, 0) << "the drop target's row was the owner's";
    // Without the handler the tree paints every row itself. DropMarks is not reset, so the value 1
    // means exactly one call during the second print.
    scene.tree->OnBeforeItemPaint = nullptr;
    scene.Print(shot);
    EXPECT_EQ(scene.tree->DropMarks, 1) << "once the tree paints it, the mark follows";
}

// Records the mapping mode of the canvas each owner handler receives: one entry per row (two rows)
// and one for the background.
TEST(DrawTreePaint, TheOwnerDrawsInTheTargetsMappingMode) {
    TTreeScene scene;
    scene.tree->SetRootNodeCount(2);
    std::vector<int> rowModes, backgroundModes;
    scene.tree->OnBeforeItemPaint = [&](TBaseVirtualTree*, TCanvas& canvas, PVirtualNode,
                                        const RECT&,
                                        bool&) { rowModes.push_back(GetMapMode(canvas.Handle())); };
    scene.tree->OnPaintBackground = [&](TBaseVirtualTree*, TCanvas& canvas, const RECT&, bool&) {
        backgroundModes.push_back(GetMapMode(canvas.Handle()));
    };
    // Isotropic with the default extents maps one to one, so the rows still land in place.
    TBitmap shot;
    // Sized and given its mapping mode by hand rather than through Print, because the mode has to
    // be set between sizing the bitmap and sending WM_PRINTCLIENT.
    shot.SetSize(scene.tree->ClientWidth(), scene.tree->ClientHeight());
    SetMapMode(shot.Canvas().Handle(), MM_ISOTROPIC);
    SendMessageA(scene.tree->Handle(), WM_PRINTCLIENT,
                 reinterpret_cast<WPARAM>(shot.Canvas().Handle()), PRF_CLIENT);
    EXPECT_EQ(rowModes, (std::vector<int>{MM_ISOTROPIC, MM_ISOTROPIC}));
    EXPECT_EQ(backgroundModes, std::vector<int>{MM_ISOTROPIC});
}

// The first print throws from OnDrawNode. Painting() reads tsPainting, so false shows the throw
// did not leave the paint flag set.
TEST(DrawTreePaint, AThrowingDrawHandlerLeavesTheNextPaintWhole) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.tree->SetRootNodeCount(2);
    scene.tree->OnDrawNode = [](TBaseVirtualTree*, const TVTPaintInfo&) {
        throw std::runtime_error("the owner's drawing failed");
    };
    TBitmap shot;
    scene.Print(shot); // the window procedure reports the exception and goes on
    EXPECT_FALSE(scene.tree->Painting());

    scene.tree->OnDrawNode = [](TBaseVirtualTree*, const TVTPaintInfo& info) {
        info.Canvas->Brush().SetColor(clLime);
        info.Canvas->FillRect(info.CellRect);
    };
    // The form must be shown for UpdateWindow to produce a real paint whose result can be read
    // back from the window's DC.
    scene.form.Show();
    scene.tree->Invalidate();
    scene.tree->UpdateWindow(); // paints at once unless a paint seems to be running
    HDC screen = GetDC(scene.tree->Handle());
    // (20, 9) lies inside the first row's cell, so lime there means the second handler ran during
    // this paint.
    const COLORREF painted = GetPixel(screen, 20, 9);
    ReleaseDC(scene.tree->Handle(), screen);
    EXPECT_EQ(painted, ColorToRGB(clLime));
}

// Only column 1 (x 50..100) has focus. OnGetNodeWidth fixes every node at 30 pixels, so the inner
// focus rectangle's top edge spans x 54..84: the cell's left 50, plus a 4-pixel margin, plus the
// width 30.
TEST(DrawTreePaint, TheFocusRectangleIsDrawnOnlyInTheFocusedColumn) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.AddColumns(3, 50);
    scene.IncludePaint({TVTPaintOption::toPopupMode});
    scene.tree->SetRootNodeCount(2);
    scene.tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                    int32_t& width) { width = 30; };
    scene.tree->SetFocusedColumn(1);
    scene.tree->SetFocusedNode(scene.tree->GetFirst());
    TBitmap shot;
    scene.Print(shot);
    auto dotsOnTopEdge = [&](int left, int right) {
        int dots = 0;
        for (int x = left; x < right; ++x)
            dots += shot.ScanLine(0)[x] != Pixel(clWhite);
        return dots;
    };
    // The inner rectangle: the cell's left plus the margin, as wide as the node width.
    EXPECT_GT(dotsOnTopEdge(54, 84), 5) << "focused column";
    EXPECT_EQ(dotsOnTopEdge(0, 50), 0) << "first column";
    EXPECT_EQ(dotsOnTopEdge(100, 150), 0) << "last column";
    // Starts at 85 because x 84 is the rectangle's own right end.
    EXPECT_EQ(dotsOnTopEdge(85, 100), 0) << "beyond the node width";
}

// The band is given corner to corner in reverse, (100, 60) to (20, 10); the tree must order it to
// x 20..100, y 10..60. Blended mode tints its inside and frames it in the border colour.
TEST(DrawTreePaint, TheBandTintsRowsAndTheEmptyAreaByTheBlendFormula) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.tree->SetDrawSelectionMode(TVTDrawSelectionMode::smBlendedRectangle);
    scene.tree->Colors().SetSelectionRectangleBlendColor(clBlue);
    scene.tree->Colors().SetSelectionRectangleBorderColor(clRed);
    scene.tree->SetRootNodeCount(2);
    scene.tree->ShowBand({100, 60, 20, 10}); // unordered on purpose
    TBitmap shot;
    scene.Print(shot);
    // Blue at alpha 64 over white: each channel (channel x 192 + blue's x 64) / 256.
    const uint32_t white = 255 * 192 / 256;
    const uint32_t expected = (white << 16) | (white << 8) | ((255 * 192 + 255 * 64) / 256);
    // y 50 lies below the two rows, which end at y 36, so the empty area must be tinted too.
    for (int y : {15, 25, 50}) { // first row, second row, below the rows
        uint32_t p = shot.ScanLine(y)[60];
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int((p >> shift) & 0xFF) - int((expected >> shift) & 0xFF)), 1)
                << "y " << y << " channel " << shift;
    }
    // y 10 is the band's top edge and x 20 its left edge, both red; x 10 is left of the band.
    EXPECT_EQ(shot.ScanLine(10)[60], Pixel(clRed)) << "the border";
    EXPECT_EQ(shot.ScanLine(30)[20], Pixel(clRed)) << "the border, second row";
    EXPECT_EQ(shot.ScanLine(30)[10], Pixel(clWhite)) << "outside the band";
}

TEST(DrawTreePaint, PaintingInTilesEqualsOneFullPaint) {
    // The same scene is painted once whole and once as tiles; both must match pixel for pixel. The
    // first pass has grid lines, selection, focus, band and scrolling. The second adds tree lines,
    // buttons, a child-bearing row and a tiled picture.
    for (bool treeLook : {false, true}) {
        SCOPED_TRACE(treeLook ? "tree lines, buttons and a background" : "the download list");
        TTreeScene scene(320, 260);
        scene.tree->SetColor(clWhite);
        scene.AddColumns(9, 40);
        scene.IncludePaint({TVTPaintOption::toShowHorzGridLines,
                            TVTPaintOption::toShowVertGridLines, TVTPaintOption::toPopupMode});
        scene.IncludeSelection({TVTSelectionOption::toFullRowSelect});
        TBitmap picture;
        if (treeLook) {
            scene.IncludePaint({TVTPaintOption::toShowRoot, TVTPaintOption::toShowTreeLines,
                                TVTPaintOption::toShowButtons, TVTPaintOption::toShowBackground});
            // A 7 x 5 yellow picture with an aqua 3 x 2 corner: an uneven tile that shows any seam
            // where a tile restarts the background.
            picture.SetSize(7, 5);
            picture.Canvas().Brush().SetColor(clYellow);
            picture.Canvas().FillRect({0, 0, 7, 5});
            picture.Canvas().Brush().SetColor(clAqua);
            picture.Canvas().FillRect({0, 0, 3, 2});
            scene.tree->SetBackground(picture);
            scene.tree->SetBackgroundOffset(0, 3);
        }
        // Draws "index:column" text in every cell, so text cut at tile edges is compared as well.
        scene.tree->OnDrawNode = [](TBaseVirtualTree*, const TVTPaintInfo& info) {
            info.Canvas->Brush().SetStyle(TBrushStyle::bsClear);
            info.Canvas->TextOut(info.ContentRect.left, 2,
                                 std::to_string(info.Node->Index) + ":" +
                                     std::to_string(info.Column));
        };
        scene.tree->SetRootNodeCount(30);
        PVirtualNode third = scene.tree->GetFirst()->NextSibling->NextSibling;
        if (treeLook) scene.tree->SetChildCount(third, 2);
        scene.tree->SetSelected(third, true);
        scene.tree->SetFocusedColumn(2);
        scene.tree->SetFocusedNode(third);
        scene.tree->SetDrawSelectionMode(TVTDrawSelectionMode::smBlendedRectangle);
        scene.tree->ShowBand({30, 40, 170, 130});
        // Scrolls by 20 pixels, not a row's 18, so the top row starts part-way through.
        scene.tree->SetOffsetY(-20);

        TBitmap full;
        scene.Print(full);
        TBitmap tiled;
        tiled.SetSize(full.Width(), full.Height());
        // The odd sizes do not divide the client size evenly, so the min below trims the last tile
        // in each row and column.
        const int tileWidth = 37, tileHeight = 23; // odd: tiles start at odd rows and columns
        for (int top = 0; top < full.Height(); top += tileHeight)
            for (int left = 0; left < full.Width(); left += tileWidth) {
                RECT window{left, top, std::min(left + tileWidth, full.Width()),
                            std::min(top + tileHeight, full.Height())};
                // The window rectangle is in tree coordinates; subtracting the offsets maps a
                // tile's target position to the tree area shown there, e.g. with OffsetY -20
                // target y 0 becomes tree y 20.
                OffsetRect(&window, -scene.tree->OffsetX(), -scene.tree->OffsetY());
                scene.tree->PaintTree(tiled.Canvas(), window, {left, top}, PrintClientPaintOptions);
            }
        int differences = 0;
        for (int y = 0; y < full.Height(); ++y)
            for (int x = 0; x < full.Width(); ++x)
                if (full.ScanLine(y)[x] != tiled.ScanLine(y)[x] && ++differences <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(differences, 0);
    }
}

} // namespace
