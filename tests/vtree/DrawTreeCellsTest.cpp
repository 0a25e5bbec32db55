// What the paint cycle draws in and below a row's cells: check boxes from the check images
// (classic) or the theme's buttons, band lines, and column colours.
#include "gui/ImageList.h"
#include "gui/Screen.h"
#include "gui/Themes.h"
#include "tests/support/OverlayImages.h"
#include "tests/support/Pump.h"
#include "tests/vtree/DrawTreeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

// The tests take each row as 18 pixels tall, so row n starts at scan line n * RowHeight: the
// second row starts at 18 and the fourth at 54.
constexpr int RowHeight = 18;

// Where OnDrawNode found the check image and the content of each (row, column).
struct TCellRecord {
    // The check image info copied from the paint info's iiCheck slot; the tests expect Index -1
    // where no box is shown.
    TVTImageInfo Check;
    // The cell's content rectangle as the paint cycle handed it to OnDrawNode.
    RECT Content{};
};
using TCellRecords = std::map<std::pair<uint32_t, TColumnIndex>, TCellRecord>;

// The handler captures Records by reference, so the map must live until painting is over; a cell
// drawn twice keeps only its last record.
void RecordCells(TTreeScene& Scene, TCellRecords& Records) {
    // The key is the node's Index among its siblings plus the column, so it tells rows apart only
    // when all painted nodes are siblings, as in the tests that use it.
    Scene.tree->OnDrawNode = [&Records](TBaseVirtualTree*, const TVTPaintInfo& Info) {
        Records[{Info.Node->Index, Info.Column}] = {
            Info.ImageInfo[size_t(TVTImageInfoIndex::iiCheck)], Info.ContentRect};
    };
}

// operator[] inserts a default-constructed record for a cell that was never drawn rather than
// failing, so a missing draw shows up as a failed expectation on that record's values.
const TCellRecord& Cell(TCellRecords& Records, uint32_t Row, TColumnIndex Column) {
    return Records[{Row, Column}];
}

// Read, include, write back, so the misc options already set on the tree are kept.
void IncludeMisc(TTreeScene& Scene, TVTMiscOption Option) {
    TVTMiscOptions misc = Scene.tree->TreeOptions().MiscOptions();
    Scene.tree->TreeOptions().SetMiscOptions(misc.Include(Option));
}

// The 16 x 16 square at (X, Y) of Shot equals Expected.
int DifferingPixels(TBitmap& Shot, int X, int Y, TBitmap& Expected) {
    // Walks the whole of Expected, so Shot must reach at least to X + width and Y + height; it
    // compares raw scan-line values and returns the count of differing pixels, at most 256 for a
    // 16 x 16 square, with 0 meaning identical.
    int differences = 0;
    for (int y = 0; y < Expected.Height(); ++y)
        for (int x = 0; x < Expected.Width(); ++x)
            differences += Shot.ScanLine(Y + y)[X + x] != Expected.ScanLine(y)[x];
    return differences;
}

// One case: the image kind set on the tree, the check type and state put on the second row, and
// the index expected in the check images.
struct TCheckCase {
    const char* name;
    TCheckImageKind kind;
    TCheckType type;
    TCheckState state;
    int32_t index;
};

// Each case paints two rows in two 120-pixel columns, with only the second row given a check type,
// and checks the chosen index, the box position, where the content starts and the pixels against
// the tree's own image list.
TEST(DrawTreeCells, CheckBoxesArePaintedFromTheCheckImages) {
    using T = TCheckType;
    using S = TCheckState;
    const TCheckCase cases[] = {
        {"light check box, checked", TCheckImageKind::ckLightCheck, T::ctCheckBox,
         S::csCheckedNormal, 13},
        {"light check box, unchecked", TCheckImageKind::ckLightCheck, T::ctCheckBox,
         S::csUncheckedNormal, 9},
        {"dark tick, tri-state mixed", TCheckImageKind::ckDarkTick, T::ctTriStateCheckBox,
         S::csMixedNormal, 17},
        {"flat radio button, checked", TCheckImageKind::ckFlat, T::ctRadioButton,
         S::csCheckedNormal, 5},
        {"XP push button, pressed", TCheckImageKind::ckXP, T::ctButton, S::csUncheckedPressed, 23},
    };
    // A fresh scene per case keeps one case's check image kind and node state from reaching the
    // next.
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeScene scene;
        // White behind the tree matches the white the expected square is filled with, so the
        // transparent parts of the image compare equal.
        scene.tree->SetColor(clWhite);
        scene.tree->SetCheckImageKind(c.kind);
        IncludeMisc(scene, TVTMiscOption::toCheckSupport);
        scene.AddColumns(2, 120);
        scene.tree->SetRootNodeCount(2);
        // The second root is row 1, which is why its box is looked for at RowHeight + YPos in the
        // shot.
        PVirtualNode second = scene.tree->GetFirst()->NextSibling;
        second->CheckType = c.type;
        second->CheckState = c.state;
        TCellRecords cells;
        RecordCells(scene, cells);
        TBitmap shot;
        scene.Print(shot);

        const TCellRecord& main = Cell(cells, 1, 0);
        ASSERT_EQ(main.Check.Index, c.index);
        // After the margin and one level of indentation (toShowRoot), centred in the row.
        EXPECT_EQ(main.Check.XPos, int(scene.tree->Margin() + scene.tree->Indent()));
        // (18 - 16) / 2 = 1: a 16-pixel image in an 18-pixel row sits one pixel below the row's
        // top.
        EXPECT_EQ(main.Check.YPos, RowHeight / 2 - 16 / 2);
        // The 16-pixel box plus a 2-pixel gap: with margin 4 and indent 18 the box is at 22, so
        // the content starts at 40.
        EXPECT_EQ(main.Content.left, main.Check.XPos + 16 + 2) << "the content follows the box";
        EXPECT_EQ(Cell(cells, 0, 0).Check.Index, -1) << "a node without a check type";
        EXPECT_EQ(Cell(cells, 1, 1).Check.Index, -1) << "only the main column shows it";

        // The expected square is white with the case's image drawn from the tree's own check image
        // list, so the test does not depend on the bitmaps inside that list.
        TBitmap expected;
        expected.SetSize(16, 16);
        expected.Canvas().Brush().SetColor(clWhite);
        expected.Canvas().FillRect({0, 0, 16, 16});
        scene.tree->CheckImages()->Draw(expected.Canvas(), 0, 0, c.index);
        // RowHeight is added because the box's YPos is relative to its own row, which is row 1.
        EXPECT_EQ(DifferingPixels(shot, main.Check.XPos, RowHeight + main.Check.YPos, expected), 0);
    }
}

// A check type on a node is not enough: without toCheckSupport no check index is chosen and no
// space is kept, so the content starts right at margin plus indent.
TEST(DrawTreeCells, WithoutCheckSupportNoBoxIsPaintedOrMadeRoomFor) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.tree->SetRootNodeCount(1);
    scene.tree->GetFirst()->CheckType = TCheckType::ctCheckBox;
    TCellRecords cells;
    RecordCells(scene, cells);
    TBitmap shot;
    scene.Print(shot);
    // No columns were added, so the single cell is recorded under NoColumn.
    const TCellRecord& cell = Cell(cells, 0, NoColumn);
    EXPECT_EQ(cell.Check.Index, -1);
    EXPECT_EQ(cell.Content.left, int(scene.tree->Margin() + scene.tree->Indent()));
    for (int x = cell.Content.left; x < cell.Content.left + 16; ++x)
        EXPECT_EQ(shot.ScanLine(9)[x], Pixel(clWhite)) << x;
}

// Rows 0 and 1 are compared pixel for pixel with the theme's own checked check box and unchecked
// radio button; row 2, a push button, is only checked for its index and that something was drawn.
TEST(DrawTreeCells, ThemedCheckBoxesAreTheThemesButtons) {
    // Without visual styles there is no theme to compare with, so the test is skipped.
    if (!ThemeServices().Enabled()) GTEST_SKIP() << "no visual styles on this system";
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.IncludePaint({TVTPaintOption::toThemeAware});
    // Including toThemeAware must actually switch the tree to themes, otherwise the comparison
    // below would be against the classic images.
    ASSERT_TRUE(scene.tree->UseThemes());
    IncludeMisc(scene, TVTMiscOption::toCheckSupport);
    scene.tree->SetRootNodeCount(3);
    PVirtualNode node = scene.tree->GetFirst();
    // states and parts are indexed by row, matching the check types given to rows 0, 1 and 2
    // below.
    const int states[] = {CBS_CHECKEDNORMAL, RBS_UNCHECKEDNORMAL, PBS_NORMAL};
    const int parts[] = {BP_CHECKBOX, BP_RADIOBUTTON, BP_PUSHBUTTON};
    node->CheckType = TCheckType::ctCheckBox;
    node->CheckState = TCheckState::csCheckedNormal;
    node->NextSibling->CheckType = TCheckType::ctRadioButton;
    node->NextSibling->NextSibling->CheckType = TCheckType::ctButton;
    TCellRecords cells;
    RecordCells(scene, cells);
    TBitmap shot;
    scene.Print(shot);

    TThemeData theme;
    // The expected squares are drawn with the theme's "button" class, opened for the tree's own
    // window.
    ASSERT_TRUE(theme.Open(scene.tree->Handle(), L"button"));
    for (uint32_t row = 0; row < 2; ++row) { // the push button carries a utility image too
        const TVTImageInfo& check = Cell(cells, row, NoColumn).Check;
        TBitmap expected;
        expected.SetSize(16, 16);
        expected.Canvas().Brush().SetColor(clWhite);
        expected.Canvas().FillRect({0, 0, 16, 16});
        // White first, then the theme part for this row's part and state, mirroring how the tree's
        // white background shows through the part's edges.
        theme.DrawBackground(expected.Canvas().Handle(), parts[row], states[row], {0, 0, 16, 16});
        EXPECT_EQ(DifferingPixels(shot, check.XPos, int(row) * RowHeight + check.YPos, expected), 0)
            << "row " << row;
    }
    // The push button row is expected to use index 21, and its 16 x 16 square is only required to
    // hold at least one non-white pixel.
    const TVTImageInfo& button = Cell(cells, 2, NoColumn).Check;
    EXPECT_EQ(button.Index, 21);
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            drawn +=
                shot.ScanLine(2 * RowHeight + button.YPos + y)[button.XPos + x] != Pixel(clWhite);
    EXPECT_GT(drawn, 0) << "the push button is drawn";
}

// A parent with two children, then a second top-level node; rows 0 to 3 are the parent,
// its two children and the second node.
struct TBandCase {
    // A pixel position in the shot and the colour expected there; the name describes what that
    // pixel shows.
    const char* name;
    int x, y;
    TColor expected;
};

// Tree lines are red and grid lines blue, so each sampled pixel tells whether a band border, a
// grid line or nothing was drawn there.
TEST(DrawTreeCells, BandsCloseEachLevelOnTheLastRowOfItsBranch) {
    // The last scan line of row 0, 17; row n's last line is n * 18 + 17, where band closings and
    // grid lines are sampled.
    const int bottom = RowHeight - 1;
    const TBandCase cases[] = {
        {"the parent's border", 0, 5, clRed},
        {"the parent's band stays open below it", 9, bottom, clWhite},
        {"the first child inside its parent's band", 0, RowHeight + 5, clRed},
        {"the first child's own border", 18, RowHeight + 5, clRed},
        {"the first child's band closes", 27, RowHeight + bottom, clRed},
        {"the parent's band goes on past the first child", 9, RowHeight + bottom, clWhite},
        {"the grid line starts after the indentation", 40, RowHeight + bottom, clBlue},
        {"the last child closes its band", 27, 2 * RowHeight + bottom, clRed},
        {"the last child closes its parent's band too", 9, 2 * RowHeight + bottom, clRed},
        {"a lone leaf at the top closes its band", 9, 3 * RowHeight + bottom, clRed},
        {"no tree-line branch in band mode", 14, 9, clWhite},
    };
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.tree->Colors().SetTreeLineColor(clRed);
    scene.tree->Colors().SetGridLineColor(clBlue);
    scene.tree->SetLineStyle(TVTLineStyle::lsSolid);
    scene.tree->SetLineMode(TVTLineMode::lmBands);
    // Expand buttons are turned off so no button frame is drawn into the level columns where band
    // pixels are sampled.
    TVTPaintOptions paint = scene.tree->TreeOptions().PaintOptions();
    paint.Exclude(TVTPaintOption::toShowButtons);
    scene.tree->TreeOptions().SetPaintOptions(paint);
    scene.IncludePaint({TVTPaintOption::toShowHorzGridLines});
    scene.tree->SetRootNodeCount(2);
    PVirtualNode parent = scene.tree->GetFirst();
    scene.tree->SetChildCount(parent, 2);
    // Expanding the parent puts its two children on rows 1 and 2, with the second root moved to
    // row 3.
    scene.tree->ToggleNode(parent);
    TBitmap shot;
    scene.Print(shot);
    // One pixel per case; a failure reports the case's name.
    for (const TBandCase& c : cases)
        EXPECT_EQ(shot.ScanLine(c.y)[c.x], Pixel(c.expected)) << c.name;
}

struct TColumnColorCase {
    // The case's description, reported on failure.
    const char* name;
    bool windowPaint; // else as WM_PRINTCLIENT paints
    // The pixel sampled and the colour expected there.
    int x, y;
    TColor expected;
};

// Three 50-pixel columns, so x 75 lies in the yellow column 1, x 25 in column 0, x 125 in column
// 2, and x 170 lies right of the last column, which ends at 150.
TEST(DrawTreeCells, ColumnsPaintTheirOwnColour) {
    const int below = 3 * RowHeight + 10;
    const TColumnColorCase cases[] = {
        {"a coloured column's cell", true, 75, 5, clYellow},
        {"a column that follows the tree", true, 25, 5, clWhite},
        {"a full-row selected row shows the selection", true, 75, RowHeight + 5, clNavy},
        {"WM_PRINTCLIENT leaves the column colour out", false, 75, 5, clWhite},
        {"below the rows the column goes on in its colour", true, 75, below, clYellow},
        {"below the rows also for WM_PRINTCLIENT", false, 75, below, clYellow},
        {"below the rows beside it the tree's colour", true, 125, below, clWhite},
        {"right of the last column the tree's colour", true, 170, below, clWhite},
    };
    for (const TColumnColorCase& c : cases) {
        TTreeScene scene;
        scene.tree->SetColor(clWhite);
        // Both selection colours are navy, so the selected row looks the same whether or not the
        // tree has the focus when it paints.
        scene.tree->Colors().SetFocusedSelectionColor(clNavy);
        scene.tree->Colors().SetUnfocusedSelectionColor(clNavy);
        scene.AddColumns(3, 50);
        scene.tree->Header().Columns()[1].SetColor(clYellow);
        scene.IncludeSelection({TVTSelectionOption::toFullRowSelect});
        scene.tree->SetRootNodeCount(3);
        // The second root, row 1, is selected; with toFullRowSelect its selection colour must
        // cover the yellow column as well.
        scene.tree->SetSelected(scene.tree->GetFirst()->NextSibling, true);
        TBitmap shot;
        // Window painting goes through PaintTree with WindowPaintOptions into a bitmap the size of
        // the client area; the other cases paint through the scene's Print.
        if (c.windowPaint) {
            shot.SetSize(scene.tree->ClientWidth(), scene.tree->ClientHeight());
            scene.tree->PaintTree(shot.Canvas(), {0, 0, shot.Width(), shot.Height()}, {0, 0},
                                  WindowPaintOptions);
        } else {
            scene.Print(shot);
        }
        EXPECT_EQ(shot.ScanLine(c.y)[c.x], Pixel(c.expected)) << c.name;
    }
}

// The tree's cursor first comes out as the arrow, then OnGetCursor must see the cursor the tree
// chose (crCross) and may replace it (with crHandPoint).
TEST(DrawTreeCells, OnGetCursorChoosesTheClientCursor) {
    TTreeScene scene;
    scene.tree->SetRootNodeCount(3);
    // WM_SETCURSOR with HTCLIENT and WM_MOUSEMOVE acts as if the mouse moved over the client area;
    // GetCursor then returns the cursor the tree set in response.
    const auto setCursor = [&] {
        SendMessageA(scene.tree->Handle(), WM_SETCURSOR,
                     reinterpret_cast<WPARAM>(scene.tree->Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_EQ(setCursor(), LoadCursor(nullptr, IDC_ARROW)) << "the tree's own cursor";
    TCursor asked = crNone;
    scene.tree->OnGetCursor = [&asked](TBaseVirtualTree*, TCursor& Cursor) {
        asked = Cursor;
        Cursor = crHandPoint;
    };
    scene.tree->SetCursor(crCross);
    // Screen.Cursors maps the cursor constant to the handle GetCursor returns.
    EXPECT_EQ(setCursor(), Screen.Cursors(crHandPoint));
    EXPECT_EQ(asked, crCross) << "the handler sees the cursor the tree chose";
}

// Checked once without columns over the full 300-pixel width and once in the first of two
// 150-pixel columns.
TEST(DrawTreeCells, RightToLeftCellsStartAtTheirRightEdge) {
    for (bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "in a column" : "without columns");
        TTreeScene scene; // 300 wide
        scene.tree->SetColor(clWhite);
        if (columns) scene.AddColumns(2, 150);
        scene.IncludePaint({TVTPaintOption::toShowRoot, TVTPaintOption::toShowButtons});
        scene.tree->SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        scene.tree->SetRootNodeCount(2);
        // The child is not expanded, so the first root shows an expand button and only one row
        // with Index 0 is painted.
        scene.tree->SetChildCount(scene.tree->GetFirst(), 1);
        std::vector<TVTPaintInfo> cells;
        scene.tree->OnDrawNode = [&](TBaseVirtualTree*, const TVTPaintInfo& Info) {
            // Column <= 0 lets the same filter take the first column with columns and the single
            // cell without them.
            if (Info.Node->Index == 0 && Info.Column <= 0) cells.push_back(Info);
        };
        TBitmap shot;
        scene.Print(shot);
        ASSERT_EQ(cells.size(), 1u);
        const TVTPaintInfo& cell = cells[0];
        const int right = columns ? 150 : 300;
        EXPECT_TRUE(cell.RightToLeft());
        EXPECT_EQ(cell.Alignment, TVTAlignment::taRightJustify) << "the left alignment mirrored";
        // 150 - 4 - 18 = 128 in a column, 300 - 22 = 278 without.
        EXPECT_EQ(cell.ContentRect.right, right - 4 - 18) << "margin, then one level";
        EXPECT_EQ(cell.ContentRect.left, 0);
        // The expand button's frame: centred in the level at the cell's right end, 9 wide.
        const int buttonLeft = right - 18 + (18 - 9) / 2;
        const uint32_t frame = Pixel(scene.tree->Colors().TreeLineColor());
        EXPECT_EQ(shot.ScanLine(13)[buttonLeft], frame);
        EXPECT_EQ(shot.ScanLine(13)[buttonLeft + 8], frame);
        // x 5 is where the button would sit if the cell were not mirrored, so it must stay white.
        EXPECT_EQ(shot.ScanLine(13)[5], Pixel(clWhite)) << "nothing where the button would be";
    }
}

TEST(DrawTreeCells, TheTextRectangleStartsPastTheImagesAndTheIndentation) {
    struct TTextCase {
        const char* name;
        bool rightToLeft, images;
        // Whether the tree is right to left, whether it has images, and the rectangle
        // GetDisplayRect must return.
        TVTRect expected; // the first row's text in the first 150-pixel column
    };
    // Margin 4, one level of 18 (the root shown), a 16-pixel image and 2 pixels after it.
    const TTextCase cases[] = {
        {"left to right", false, false, {22, 0, 149, 18}},
        {"left to right with an image", false, true, {40, 0, 149, 18}},
        {"right to left with an image", true, true, {0, 0, 149 - 40, 18}},
    };
    for (const TTextCase& c : cases) {
        TTreeScene scene;
        scene.AddColumns(2, 150);
        // One blank 16 x 16 picture, so image index 0 exists.
        TImageList images(nullptr, 16, 16);
        TBitmap picture;
        picture.SetSize(16, 16);
        images.Add(&picture, nullptr);
        // The handler is installed in every case, but only an image list that is set makes the
        // tree keep room for the image.
        if (c.images) scene.tree->SetImages(&images);
        scene.tree->OnGetImageIndex = [](TBaseVirtualTree*, PVirtualNode, TVTImageKind Kind,
                                         TColumnIndex, bool&, int32_t& Index) {
            if (Kind == TVTImageKind::ikNormal || Kind == TVTImageKind::ikSelected) Index = 0;
        };
        if (c.rightToLeft) scene.tree->SetBiDiMode(TVTBiDiMode::bdRightToLeft);
        scene.tree->SetRootNodeCount(1);
        EXPECT_EQ(scene.tree->GetDisplayRect(scene.tree->GetFirst(), 0, true, true), c.expected)
            << c.name;
        // The image list is local to this pass of the loop, so the tree is detached from it before
        // it is destroyed.
        scene.tree->SetImages(nullptr);
    }
}

TEST(DrawTreeCells, AGhostedImageFadesIntoWhatLiesBeneathItWithItsOverlay) {
    // A blue square with a red corner made overlay 1, blended half and half with the row
    // beneath while the tree has the focus; the row is erased in RowColor (clNone: the
    // tree's own white).
    struct Row {
        // The colour a row is erased in and the colours expected in the square and at the corner,
        // as red, green and blue from 0 to 255.
        const char* Name;
        TColor RowColor;
        int Square[3]; // red, green, blue
        int Corner[3];
    } rows[] = {
        {"on the tree's colour", clNone, {128, 128, 255}, {255, 128, 128}},
        {"on a row erased in another colour", clLime, {0, 128, 128}, {128, 128, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TTreeScene scene;
        TOverlayList overlays;
        TImageList& images = overlays.list;
        // Image 1 of the overlay list is registered as overlay 1, which the handler below returns
        // for the overlay kind.
        ASSERT_TRUE(images.Overlay(1, 1));
        scene.tree->SetImages(&images);
        scene.IncludePaint({TVTPaintOption::toUseBlendedImages});
        // The overlay kind gets image 1 and every other kind image 0, all marked ghosted so they
        // are blended.
        scene.tree->OnGetImageIndex = [](TBaseVirtualTree*, PVirtualNode, TVTImageKind Kind,
                                         TColumnIndex, bool& Ghosted, int32_t& Index) {
            Index = Kind == TVTImageKind::ikOverlay ? 1 : 0;
            Ghosted = true;
        };
        // The erase handler is installed only for the lime row; the other row keeps the tree's own
        // white.
        if (row.RowColor != clNone)
            scene.tree->OnBeforeItemErase = [&row](TBaseVirtualTree*, TCanvas&, PVirtualNode,
                                                   const RECT&, TColor& ItemColor,
                                                   TItemEraseAction& EraseAction) {
                ItemColor = row.RowColor;
                EraseAction = TItemEraseAction::eaColor;
            };
        TVTImageInfo image;
        // The last painted cell's normal image info is kept for its position in the shot.
        scene.tree->OnDrawNode = [&image](TBaseVirtualTree*, const TVTPaintInfo& Info) {
            image = Info.ImageInfo[size_t(TVTImageInfoIndex::iiNormal)];
        };
        scene.tree->SetRootNodeCount(1);
        // The form is shown and brought to the front so the tree can take the focus; PumpUntil
        // pumps messages for up to 2000 until it has, and the assertion stops the case if it never
        // does.
        scene.form.Show();
        SetForegroundWindow(scene.form.Handle());
        scene.tree->SetFocus();
        PumpUntil([&] { return scene.tree->Focused(); }, 2000);
        ASSERT_TRUE(scene.tree->Focused());
        TBitmap shot;
        scene.Print(shot);
        ASSERT_EQ(image.Index, 0);
        // Reads the pixel at (X, Y) inside the image, splits it as 0x00RRGGBB, and allows each
        // channel to be off by up to 40 from the expected value.
        const auto expectNear = [&](int X, int Y, const int(&Expected)[3], const char* What) {
            const uint32_t p = shot.ScanLine(image.YPos + Y)[image.XPos + X];
            const int channels[3] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(channels[i], Expected[i], 40) << What << " " << std::hex << p;
        };
        // (10, 5) lies in the square away from the corner; (3, 13) lies in the red corner that
        // comes from the overlay.
        expectNear(10, 5, row.Square, "the blue square");
        expectNear(3, 13, row.Corner, "the red overlay");
        HoldForScreenshot();
        scene.tree->SetImages(nullptr);
    }
}

TEST(DrawTreeCells, ARightToLeftWindowReadsAndScrollsFromTheRight) {
    TTreeScene scene;
    // The extended style is read afresh on each call, so each check sees the state after the
    // setter before it.
    const auto exStyle = [&] { return GetWindowLongPtrA(scene.tree->Handle(), GWL_EXSTYLE); };
    EXPECT_FALSE(exStyle() & WS_EX_LEFTSCROLLBAR);
    scene.AddColumns(2, 150);
    scene.tree->SetBiDiMode(TVTBiDiMode::bdRightToLeft);
    EXPECT_TRUE(exStyle() & WS_EX_RTLREADING);
    EXPECT_TRUE(exStyle() & WS_EX_LEFTSCROLLBAR);
    // Mirroring is left to the tree, so the window layout itself is not reversed.
    EXPECT_FALSE(exStyle() & WS_EX_LAYOUTRTL) << "the tree mirrors its cells itself";
    TVirtualTreeColumns& columns = scene.tree->Header().Columns();
    EXPECT_EQ(columns[0].BiDiMode(), TVTBiDiMode::bdRightToLeft) << "columns follow the tree";
    // Setting a column's mode directly takes the column off its parent's mode.
    columns[1].SetBiDiMode(TVTBiDiMode::bdLeftToRight);
    EXPECT_FALSE(columns[1].Options().Contains(TVTColumnOption::coParentBidiMode));
    // Putting coParentBidiMode back copies the tree's mode straight away, without a repaint.
    columns[1].SetOptions(columns[1].Options().Include(TVTColumnOption::coParentBidiMode));
    EXPECT_EQ(columns[1].BiDiMode(), TVTBiDiMode::bdRightToLeft) << "the option copies at once";
    EXPECT_EQ(columns.Add().BiDiMode(), TVTBiDiMode::bdRightToLeft) << "a new column";
}

// A small tree read right to left: header, lines, buttons, check boxes and right-aligned
// texts; with BDM_GUI_HOLD_MS set it stays on the screen for a screenshot.
TEST(DrawTreeCells, ARightToLeftTreeOnTheScreen) {
    // A borderless form holding one tree, with the tree created with the form as owner and made
    // its child.
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(10, 10, 360, 260);
    auto* tree = new TVirtualDrawTree(&form);
    tree->SetBounds(5, 5, 350, 250);
    tree->SetParent(&form);
    tree->SetNodeDataSize(sizeof(int));
    tree->SetBiDiMode(TVTBiDiMode::bdRightToLeft);
    for (const wchar_t* title : {L"Name", L"Size"}) {
        TVirtualTreeColumn& column = tree->Header().Columns().Add();
        column.SetText(title);
        // Names by their first letter: "Name" gets 220 pixels and "Size" 100.
        column.SetWidth(title[0] == L'N' ? 220 : 100);
    }
    tree->Header().SetOptions(tree->Header().Options().Include(TVTHeaderOption::hoVisible));
    TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
    paint.Include(TVTPaintOption::toShowTreeLines)
        .Include(TVTPaintOption::toShowVertGridLines)
        .Exclude(TVTPaintOption::toThemeAware);
    tree->TreeOptions().SetPaintOptions(paint);
    tree->TreeOptions().SetMiscOptions(
        tree->TreeOptions().MiscOptions().Include(TVTMiscOption::toCheckSupport));
    // A fixed node width of 60 for every cell.
    tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                              int32_t& Width) { Width = 60; };
    int painted = 0;
    // Every painted cell adds one to painted; the wait below uses that count to know the tree has
    // painted.
    tree->OnDrawNode = [&](TBaseVirtualTree* Sender, const TVTPaintInfo& Info) {
        ++painted;
        char text[32];
        std::snprintf(text, sizeof(text), Info.Column == 0 ? "node %u.%u" : "%u kB",
                      unsigned(Sender->GetNodeLevel(Info.Node)), unsigned(Info.Node->Index));
        RECT r = Info.ContentRect;
        // DrawTextA is a plain GDI call, so the transparent mode, the text colour and the font are
        // set on the handle directly.
        Info.Canvas->Font().SetColor(Sender->Selected(Info.Node) ? clHighlightText : clWindowText);
        SetBkMode(Info.Canvas->Handle(), TRANSPARENT);
        SetTextColor(Info.Canvas->Handle(), ColorToRGB(Info.Canvas->Font().Color()));
        SelectObject(Info.Canvas->Handle(), Info.Canvas->Font().Handle());
        // DT_RIGHT follows the mirrored alignment, so texts line up against the right edge of a
        // right-to-left cell.
        DrawTextA(Info.Canvas->Handle(), text, -1, &r,
                  DT_SINGLELINE | DT_VCENTER |
                      (Info.Alignment == TVTAlignment::taRightJustify ? DT_RIGHT : DT_LEFT));
    };
    tree->SetRootNodeCount(3);
    // Each of the three first roots gets a check box and three children.
    for (PVirtualNode parent = tree->GetFirst(); parent; parent = parent->NextSibling) {
        parent->CheckType = TCheckType::ctCheckBox;
        tree->SetChildCount(parent, 3);
    }
    tree->ToggleNode(tree->GetFirst());
    // Raising the count adds roots at the end without check types or children, while the first
    // root stays expanded.
    tree->SetRootNodeCount(14); // enough rows for the vertical scroll bar, on the left
    tree->SetSelected(tree->GetFirst()->FirstChild, true);
    form.Show();
    RedrawWindow(form.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // At least 20 cell paints, ten rows' worth across the two columns, before the hold.
    ASSERT_TRUE(PumpUntil([&] { return painted >= 2 * 10; }));
    HoldForScreenshot();
}

// Check boxes of every type and state in band lines with a coloured column, classic on the
// left and themed on the right; with BDM_GUI_HOLD_MS set it stays on the screen for a
// screenshot.
TEST(DrawTreeCells, CheckBoxesBandsAndColumnColoursOnTheScreen) {
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(10, 10, 820, 420);
    const TCheckType types[] = {TCheckType::ctCheckBox, TCheckType::ctTriStateCheckBox,
                                TCheckType::ctRadioButton, TCheckType::ctButton};
    // Pale yellow for column 1 of both trees.
    const TColor PaleYellow = 0xC0FFFF; // 0x00BBGGRR
    int painted = 0;
    // The same tree is built twice side by side, classic at x 5 and themed at x 415, so the two
    // renderings can be compared on one screen.
    for (bool themed : {false, true}) {
        auto* tree = new TVirtualDrawTree(&form);
        tree->SetBounds(themed ? 415 : 5, 5, 400, 410);
        tree->SetParent(&form);
        tree->SetNodeDataSize(sizeof(int));
        tree->SetLineMode(TVTLineMode::lmBands);
        tree->Header().Columns().Add().SetWidth(220);
        tree->Header().Columns().Add().SetWidth(100);
        tree->Header().Columns()[1].SetColor(PaleYellow);
        TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
        paint.Include(TVTPaintOption::toShowHorzGridLines)
            .Include(TVTPaintOption::toShowVertGridLines)
            .Include(TVTPaintOption::toPopupMode);
        if (!themed) paint.Exclude(TVTPaintOption::toThemeAware);
        tree->TreeOptions().SetPaintOptions(paint);
        tree->TreeOptions().SetMiscOptions(
            tree->TreeOptions().MiscOptions().Include(TVTMiscOption::toCheckSupport));
        tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                  int32_t& Width) { Width = 50; };
        tree->OnDrawNode = [&](TBaseVirtualTree* Sender, const TVTPaintInfo& Info) {
            ++painted;
            Info.Canvas->Font().SetColor(
                Sender->Selected(Info.Node) && Info.Column == 0 ? clHighlightText : clWindowText);
            char text[32];
            std::snprintf(text, sizeof(text), Info.Column == 0 ? "node %u" : "%u",
                          unsigned(Info.Node->Index));
            // A clear brush keeps the text from painting a background over the band lines and the
            // column colour.
            Info.Canvas->Brush().SetStyle(TBrushStyle::bsClear);
            Info.Canvas->TextOut(Info.ContentRect.left + 2, 2, text);
        };
        tree->SetRootNodeCount(4);
        int t = 0;
        // Root t gets types[t], so the four roots cover the four check types in the order of the
        // array.
        for (PVirtualNode parent = tree->GetFirst(); parent; parent = parent->NextSibling, ++t) {
            parent->CheckType = types[t];
            tree->SetChildCount(parent, 4);
            int state = 0;
            for (PVirtualNode child = parent->FirstChild; child; child = child->NextSibling)
                child->CheckType = types[t], child->CheckState = TCheckState(state++);
            // The first three parents are expanded; the push-button parent stays collapsed, so
            // each tree shows 4 roots + 3 * 4 children = 16 rows.
            if (t < 3) tree->ToggleNode(parent);
        }
        tree->SetSelected(tree->GetFirst()->FirstChild, true);
    }
    form.Show();
    // Painted at once: on a display other tests share, waiting for WM_PAINT can starve.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Two trees times two columns times 16 rows gives the 64 cell paints waited for.
    ASSERT_TRUE(PumpUntil([&] { return painted >= 2 * 2 * 16; }));
    HoldForScreenshot();
}

} // namespace
