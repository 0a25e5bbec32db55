// What the paint cycle draws in and below a row's cells: check boxes from the check images
// (classic) or the theme's buttons, band lines, and column colours.
#include "gui/ImageList.h"
#include "gui/Screen.h"
#include "gui/Themes.h"
#include "tests/support/Pump.h"
#include "tests/vtree/DrawTreeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

constexpr int RowHeight = 18;

// Where OnDrawNode found the check image and the content of each (row, column).
struct TCellRecord {
    TVTImageInfo Check;
    RECT Content{};
};
using TCellRecords = std::map<std::pair<uint32_t, TColumnIndex>, TCellRecord>;

void RecordCells(TTreeScene& Scene, TCellRecords& Records) {
    Scene.tree->OnDrawNode = [&Records](TBaseVirtualTree*, const TVTPaintInfo& Info) {
        Records[{Info.Node->Index, Info.Column}] = {
            Info.ImageInfo[size_t(TVTImageInfoIndex::iiCheck)], Info.ContentRect};
    };
}

const TCellRecord& Cell(TCellRecords& Records, uint32_t Row, TColumnIndex Column) {
    return Records[{Row, Column}];
}

void IncludeMisc(TTreeScene& Scene, TVTMiscOption Option) {
    TVTMiscOptions misc = Scene.tree->TreeOptions().MiscOptions();
    Scene.tree->TreeOptions().SetMiscOptions(misc.Include(Option));
}

// The 16 x 16 square at (X, Y) of Shot equals Expected.
int DifferingPixels(TBitmap& Shot, int X, int Y, TBitmap& Expected) {
    int differences = 0;
    for (int y = 0; y < Expected.Height(); ++y)
        for (int x = 0; x < Expected.Width(); ++x)
            differences += Shot.ScanLine(Y + y)[X + x] != Expected.ScanLine(y)[x];
    return differences;
}

struct TCheckCase {
    const char* name;
    TCheckImageKind kind;
    TCheckType type;
    TCheckState state;
    int32_t index;
};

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
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeScene scene;
        scene.tree->SetColor(clWhite);
        scene.tree->SetCheckImageKind(c.kind);
        IncludeMisc(scene, TVTMiscOption::toCheckSupport);
        scene.AddColumns(2, 120);
        scene.tree->SetRootNodeCount(2);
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
        EXPECT_EQ(main.Check.YPos, RowHeight / 2 - 16 / 2);
        EXPECT_EQ(main.Content.left, main.Check.XPos + 16 + 2) << "the content follows the box";
        EXPECT_EQ(Cell(cells, 0, 0).Check.Index, -1) << "a node without a check type";
        EXPECT_EQ(Cell(cells, 1, 1).Check.Index, -1) << "only the main column shows it";

        TBitmap expected;
        expected.SetSize(16, 16);
        expected.Canvas().Brush().SetColor(clWhite);
        expected.Canvas().FillRect({0, 0, 16, 16});
        scene.tree->CheckImages()->Draw(expected.Canvas(), 0, 0, c.index);
        EXPECT_EQ(DifferingPixels(shot, main.Check.XPos, RowHeight + main.Check.YPos, expected), 0);
    }
}

TEST(DrawTreeCells, WithoutCheckSupportNoBoxIsPaintedOrMadeRoomFor) {
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.tree->SetRootNodeCount(1);
    scene.tree->GetFirst()->CheckType = TCheckType::ctCheckBox;
    TCellRecords cells;
    RecordCells(scene, cells);
    TBitmap shot;
    scene.Print(shot);
    const TCellRecord& cell = Cell(cells, 0, NoColumn);
    EXPECT_EQ(cell.Check.Index, -1);
    EXPECT_EQ(cell.Content.left, int(scene.tree->Margin() + scene.tree->Indent()));
    for (int x = cell.Content.left; x < cell.Content.left + 16; ++x)
        EXPECT_EQ(shot.ScanLine(9)[x], Pixel(clWhite)) << x;
}

TEST(DrawTreeCells, ThemedCheckBoxesAreTheThemesButtons) {
    if (!ThemeServices().Enabled()) GTEST_SKIP() << "no visual styles on this system";
    TTreeScene scene;
    scene.tree->SetColor(clWhite);
    scene.IncludePaint({TVTPaintOption::toThemeAware});
    ASSERT_TRUE(scene.tree->UseThemes());
    IncludeMisc(scene, TVTMiscOption::toCheckSupport);
    scene.tree->SetRootNodeCount(3);
    PVirtualNode node = scene.tree->GetFirst();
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
    ASSERT_TRUE(theme.Open(scene.tree->Handle(), L"button"));
    for (uint32_t row = 0; row < 2; ++row) { // the push button carries a utility image too
        const TVTImageInfo& check = Cell(cells, row, NoColumn).Check;
        TBitmap expected;
        expected.SetSize(16, 16);
        expected.Canvas().Brush().SetColor(clWhite);
        expected.Canvas().FillRect({0, 0, 16, 16});
        theme.DrawBackground(expected.Canvas().Handle(), parts[row], states[row], {0, 0, 16, 16});
        EXPECT_EQ(DifferingPixels(shot, check.XPos, int(row) * RowHeight + check.YPos, expected), 0)
            << "row " << row;
    }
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
    const char* name;
    int x, y;
    TColor expected;
};

TEST(DrawTreeCells, BandsCloseEachLevelOnTheLastRowOfItsBranch) {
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
    TVTPaintOptions paint = scene.tree->TreeOptions().PaintOptions();
    paint.Exclude(TVTPaintOption::toShowButtons);
    scene.tree->TreeOptions().SetPaintOptions(paint);
    scene.IncludePaint({TVTPaintOption::toShowHorzGridLines});
    scene.tree->SetRootNodeCount(2);
    PVirtualNode parent = scene.tree->GetFirst();
    scene.tree->SetChildCount(parent, 2);
    scene.tree->ToggleNode(parent);
    TBitmap shot;
    scene.Print(shot);
    for (const TBandCase& c : cases)
        EXPECT_EQ(shot.ScanLine(c.y)[c.x], Pixel(c.expected)) << c.name;
}

struct TColumnColorCase {
    const char* name;
    bool windowPaint; // else as WM_PRINTCLIENT paints
    int x, y;
    TColor expected;
};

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
        scene.tree->Colors().SetFocusedSelectionColor(clNavy);
        scene.tree->Colors().SetUnfocusedSelectionColor(clNavy);
        scene.AddColumns(3, 50);
        scene.tree->Header().Columns()[1].SetColor(clYellow);
        scene.IncludeSelection({TVTSelectionOption::toFullRowSelect});
        scene.tree->SetRootNodeCount(3);
        scene.tree->SetSelected(scene.tree->GetFirst()->NextSibling, true);
        TBitmap shot;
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

TEST(DrawTreeCells, OnGetCursorChoosesTheClientCursor) {
    TTreeScene scene;
    scene.tree->SetRootNodeCount(3);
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
    EXPECT_EQ(setCursor(), Screen.Cursors(crHandPoint));
    EXPECT_EQ(asked, crCross) << "the handler sees the cursor the tree chose";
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
    const TColor PaleYellow = 0xC0FFFF; // 0x00BBGGRR
    int painted = 0;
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
            Info.Canvas->Brush().SetStyle(TBrushStyle::bsClear);
            Info.Canvas->TextOut(Info.ContentRect.left + 2, 2, text);
        };
        tree->SetRootNodeCount(4);
        int t = 0;
        for (PVirtualNode parent = tree->GetFirst(); parent; parent = parent->NextSibling, ++t) {
            parent->CheckType = types[t];
            tree->SetChildCount(parent, 4);
            int state = 0;
            for (PVirtualNode child = parent->FirstChild; child; child = child->NextSibling)
                child->CheckType = types[t], child->CheckState = TCheckState(state++);
            if (t < 3) tree->ToggleNode(parent);
        }
        tree->SetSelected(tree->GetFirst()->FirstChild, true);
    }
    form.Show();
    // Painted at once: on a display other tests share, waiting for WM_PAINT can starve.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_TRUE(PumpUntil([&] { return painted >= 2 * 2 * 16; }));
    HoldForScreenshot();
}

} // namespace
