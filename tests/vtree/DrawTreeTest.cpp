/*
 * Tests for a drawn virtual tree inside real windows. TTreeScene supplies a form and a TTestTree.
 * Each test installs handlers such as OnDrawNode, OnBeforePaint or OnChange and sets the root node
 * count. It then either prints the tree into a bitmap with scene.Print, or shows the form and
 * pumps messages until the handlers have run. Finally it reads back pixels, counters or tree
 * state. Handlers are installed before the paint or message they observe, since every check reads
 * what they recorded afterwards.
 */
#include "gui/Drag.h"
#include "gui/Messages.h"
#include "gui/Panel.h"
#include "tests/support/Pump.h"
#include "tests/vtree/DrawTreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One colour per row, picked by node Index % 5, so row 0 is red and row 4 fuchsia; the pixel
// checks below read these back in the same order.
const TColor RowColors[] = {clRed, clLime, clBlue, clYellow, clFuchsia};

// With no header columns each row is drawn as a single cell through OnDrawNode, and whatever the
// handler fills ends up in the printed bitmap.
TEST(DrawTree, RowsArePaintedThroughOnDrawNode) {
    TTreeScene scene;
    std::vector<TColumnIndex> columns;
    // Records the column of each call and fills the whole cell rectangle with the row's colour, so
    // a wrong CellRect shows as a wrong pixel.
    scene.tree->OnDrawNode = [&](TBaseVirtualTree*, const TVTPaintInfo& info) {
        columns.push_back(info.Column);
        info.Canvas->Brush().SetColor(RowColors[info.Node->Index % 5]);
        info.Canvas->FillRect(info.CellRect);
    };
    scene.tree->SetRootNodeCount(5);
    TBitmap shot;
    scene.Print(shot);
    // Five root nodes and no columns must give exactly five calls; ASSERT stops the test before
    // columns[0] is read from an empty vector.
    ASSERT_EQ(columns.size(), 5u) << "one cell per row";
    EXPECT_EQ(columns[0], NoColumn) << "no columns: the whole row is one cell";
    // Samples the middle of each 18-pixel row at x 150, e.g. row 2 is read on scanline 2*18+9 =
    // 45.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(shot.ScanLine(row * 18 + 9)[150], Pixel(RowColors[row])) << "row " << row;
    // Scanline 95 lies 5 pixels below the last row, which ends at 5*18 = 90, so nothing drawn by
    // the handler may reach it.
    EXPECT_EQ(shot.ScanLine(5 * 18 + 5)[150], Pixel(clWindow))
        << "below the rows: the tree's colour";
}

// The canvas given to OnDrawNode must carry the tree's font name, size and colour, so a handler
// that draws text without setting a font gets the tree's.
TEST(DrawTree, TheRowCanvasHasTheTreesFont) {
    TTreeScene scene;
    scene.tree->Font().SetName("Arial");
    scene.tree->Font().SetSize(14);
    scene.tree->Font().SetColor(clMaroon);
    std::string name;
    int size = 0;
    TColor color = clNone;
    scene.tree->OnDrawNode = [&](TBaseVirtualTree*, const TVTPaintInfo& info) {
        name = info.Canvas->Font().Name();
        size = info.Canvas->Font().Size();
        color = info.Canvas->Font().Color();
    };
    // One node is enough to make the handler run and capture the canvas font.
    scene.tree->SetRootNodeCount(1);
    TBitmap shot;
    scene.Print(shot);
    EXPECT_EQ(name, "Arial");
    EXPECT_EQ(size, 14);
    EXPECT_EQ(color, clMaroon);
}

// Unlike Print, this goes through the shown window's own paint. The pixel is read back from the
// window's device context.
TEST(DrawTree, TheWindowPaintReachesTheScreen) {
    TTreeScene scene;
    int cells = 0;
    scene.tree->OnDrawNode = [&](TBaseVirtualTree*, const TVTPaintInfo& info) {
        ++cells;
        info.Canvas->Brush().SetColor(clRed);
        info.Canvas->FillRect(info.CellRect);
    };
    scene.tree->SetRootNodeCount(3);
    scene.form.Show();
    scene.tree->Invalidate();
    // Waits for all three cells to be drawn; without that, the pixel below could be read before
    // any paint happened.
    ASSERT_TRUE(PumpUntil([&] { return cells >= 3; }));
    HDC dc = GetDC(scene.tree->Handle());
    // Client point (20,20) falls inside the drawn rows, all of which the handler fills red.
    COLORREF painted = GetPixel(dc, 20, 20);
    ReleaseDC(scene.tree->Handle(), dc);
    EXPECT_EQ(painted, RGB(255, 0, 0));
    HoldForScreenshot();
}

// A draw handler that resizes a column and asks for repaints must not cause a paint to start
// inside the running one, and must cost exactly one further paint.
TEST(DrawTree, ChangingAColumnWhileDrawingCausesNoRecursionAndOneExtraPaint) {
    TTreeScene scene;
    scene.AddColumns(2, 100);
    scene.tree->SetRootNodeCount(3);
    scene.form.Show();
    // Lets the first paint after showing finish; the assertion then proves no update region is
    // pending, so the counters below see only paints this test causes.
    PumpFor(100);
    ASSERT_FALSE(GetUpdateRect(scene.tree->Handle(), nullptr, FALSE)) << "shown and painted";

    // depth is raised in OnBeforePaint and lowered in OnAfterPaint, so deepest above 1 means a
    // paint began before the previous one ended.
    int paints = 0, depth = 0, deepest = 0;
    scene.tree->OnBeforePaint = [&](TBaseVirtualTree*, TCanvas&) {
        ++paints;
        deepest = std::max(deepest, ++depth);
    };
    scene.tree->OnAfterPaint = [&](TBaseVirtualTree*, TCanvas&) { --depth; };
    bool resized = false;
    // What the download list does: it sizes a column from its content while drawing, and the
    // tree is asked to repaint at once.
    scene.tree->OnDrawNode = [&](TBaseVirtualTree* sender, const TVTPaintInfo& info) {
        // Acting only on the first call keeps the extra paint from resizing and invalidating
        // again, which would repaint without end.
        if (resized) return;
        resized = true;
        scene.tree->Header().Columns()[1].SetWidth(150);
        sender->InvalidateColumn(1);
        sender->RepaintNode(info.Node);
        sender->UpdateScrollBars(true);
    };
    // Invalidate plus UpdateWindow runs the first paint synchronously; the invalidations made
    // inside it are left for the pump below to deliver as the single extra paint.
    scene.tree->Invalidate();
    scene.tree->UpdateWindow();
    PumpFor(300);
    EXPECT_TRUE(resized);
    EXPECT_EQ(deepest, 1) << "no paint inside a paint";
    // Two paints: the forced one and the one caused by the handler's invalidations.
    EXPECT_EQ(paints, 2) << "the paint and one extra";
}

// A download list as the main window shows it, classic on the left and themed on the right;
// with BDM_GUI_HOLD_MS set it stays on the screen for a screenshot.
TEST(DrawTree, NineColumnListWithGridSelectionAndFocus) {
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(10, 10, 1250, 560);
    // printf formats per column, filled with the node index: row 3 shows "setup-3.exe", "3.4 MB",
    // "3 %" and "00:03:10"; columns without %d stay constant.
    const char* texts[9] = {"setup-%d.exe", "%d.4 MB", "%d %%", "Downloading", "12 KB/s",
                            "00:0%d:10",    "4",       "ftp.example.org", "Programs"};
    int painted = 0;
    // Two identical trees side by side. The left one has toThemeAware excluded, the right one
    // keeps the default paint options plus the added ones.
    for (bool themed : {false, true}) {
        auto* tree = new TVirtualDrawTree(&form);
        // Left tree at x 5, right at x 630, each 615 wide, so they do not overlap within the
        // 1250-pixel form.
        tree->SetBounds(themed ? 630 : 5, 5, 615, 550);
        tree->SetParent(&form);
        tree->SetNodeDataSize(sizeof(int));
        for (int i = 0; i < 9; ++i)
            tree->Header().Columns().Add().SetWidth(i == 0 ? 100 : 62);
        TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
        paint.Include(TVTPaintOption::toShowHorzGridLines)
            .Include(TVTPaintOption::toShowVertGridLines)
            .Include(TVTPaintOption::toPopupMode);
        if (!themed) paint.Exclude(TVTPaintOption::toThemeAware);
        tree->TreeOptions().SetPaintOptions(paint);
        tree->TreeOptions().SetSelectionOptions(tree->TreeOptions().SelectionOptions().Include(
            TVTSelectionOption::toFullRowSelect));
        // painted is shared by both trees, so the wait below counts cells of both.
        tree->OnDrawNode = [&](TBaseVirtualTree* sender, const TVTPaintInfo& info) {
            ++painted;
            char text[64];
            // info.Column indexes texts directly, so it must be 0..8; the nine added columns keep
            // it in that range.
            std::snprintf(text, sizeof(text), texts[info.Column], int(info.Node->Index));
            TCanvas& canvas = *info.Canvas;
            // Selected rows use the highlight text colour so they stay readable on the selection
            // background; the clear brush leaves the background that was already painted.
            canvas.Font().SetColor(sender->Selected(info.Node) ? clHighlightText : clWindowText);
            canvas.Brush().SetStyle(TBrushStyle::bsClear);
            canvas.TextOut(info.ContentRect.left + 2, 2, text);
        };
        tree->SetRootNodeCount(30);
        // Walks four siblings forward to the fifth node (index 4). Nodes 4 and 5 are selected and
        // node 6 gets the focus in column 2, so selection and focus appear on different rows.
        PVirtualNode node = tree->GetFirst();
        for (int i = 0; i < 4; ++i)
            node = node->NextSibling;
        tree->SetSelected(node, true);
        tree->SetSelected(node->NextSibling, true);
        tree->SetFocusedColumn(2);
        tree->SetFocusedNode(node->NextSibling->NextSibling);
    }
    form.Show();
    // Painted at once: on a display other tests share, waiting for WM_PAINT can starve.
    RedrawWindow(form.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // 2 trees × 30 rows × 9 columns = 540 cell calls before the screenshot is held.
    ASSERT_TRUE(PumpUntil([&] { return painted >= 2 * 30 * 9; }));
    HoldForScreenshot();
}

// Assign copies appearance and behaviour settings from one tree to another but leaves the target's
// nodes and event handlers as they were.
TEST(DrawTree, AssignTakesTheSettingsButNotTheNodesOrHandlers) {
    TTreeScene source, target;
    TTestTree& s = *source.tree;
    // Each setting is changed away from what the target still has, so an equal value afterwards
    // can only have come through Assign.
    s.SetColor(clYellow);
    s.Font().SetSize(13);
    s.SetHint("a hint");
    s.SetBorderStyle(TVTBorderStyle::bsNone);
    s.SetDefaultNodeHeight(25);
    s.SetIndent(30);
    s.SetMargin(7);
    s.SetTextMargin(9);
    s.SetAlignment(TVTAlignment::taCenter);
    s.SetLineStyle(TVTLineStyle::lsSolid);
    s.SetButtonStyle(TVTButtonStyle::bsTriangle);
    s.SetAnimationDuration(0);
    s.SetChangeDelay(40);
    s.SetHintMode(TVTHintMode::hmTooltip);
    s.SetHintAnimation(THintAnimationType::hatFade);
    s.SetIncrementalSearch(TVTIncrementalSearch::isVisibleOnly);
    s.SetIncrementalSearchDirection(TVTSearchDirection::sdBackward);
    s.SetIncrementalSearchStart(TVTSearchStart::ssLastHit);
    s.SetIncrementalSearchTimeout(2500);
    s.SetDragOperations({TVTDragOperation::doLink});
    s.SetDefaultPasteMode(TVTNodeAttachMode::amInsertBefore);
    s.Colors().SetColor(TVTColors::FocusedSelectionColorIndex, clGreen);
    s.TreeOptions().SetMiscOptions(
        s.TreeOptions().MiscOptions().Include(TVTMiscOption::toEditable));
    // Nodes and a handler on the source give the last two checks something that must not be
    // carried over.
    s.SetRootNodeCount(3);
    bool sourceEvent = false;
    s.OnChange = [&](TBaseVirtualTree*, PVirtualNode) { sourceEvent = true; };

    TTestTree& t = *target.tree;
    t.Assign(s);
    EXPECT_EQ(t.Color(), clYellow);
    EXPECT_EQ(t.Font().Size(), 13);
    EXPECT_EQ(t.Hint(), "a hint");
    EXPECT_EQ(t.BorderStyle(), TVTBorderStyle::bsNone);
    EXPECT_EQ(t.DefaultNodeHeight(), 25u);
    EXPECT_EQ(t.Indent(), 30u);
    EXPECT_EQ(t.Margin(), 7);
    EXPECT_EQ(t.TextMargin(), 9);
    EXPECT_EQ(t.Alignment(), TVTAlignment::taCenter);
    EXPECT_EQ(t.LineStyle(), TVTLineStyle::lsSolid);
    EXPECT_EQ(t.ButtonStyle(), TVTButtonStyle::bsTriangle);
    EXPECT_EQ(t.AnimationDuration(), 0u);
    EXPECT_EQ(t.ChangeDelay(), 40u);
    EXPECT_EQ(t.HintMode(), TVTHintMode::hmTooltip);
    EXPECT_EQ(t.HintAnimation(), THintAnimationType::hatFade);
    EXPECT_EQ(t.IncrementalSearch(), TVTIncrementalSearch::isVisibleOnly);
    EXPECT_EQ(t.IncrementalSearchDirection(), TVTSearchDirection::sdBackward);
    EXPECT_EQ(t.IncrementalSearchStart(), TVTSearchStart::ssLastHit);
    EXPECT_EQ(t.IncrementalSearchTimeout(), 2500u);
    EXPECT_EQ(t.DragOperations(), TVTDragOperations{TVTDragOperation::doLink});
    EXPECT_EQ(t.DefaultPasteMode(), TVTNodeAttachMode::amInsertBefore);
    EXPECT_EQ(t.Colors().FocusedSelectionColor(), clGreen);
    EXPECT_TRUE(t.TreeOptions().MiscOptions().Contains(TVTMiscOption::toEditable));
    // The target keeps its own zero nodes even though the source has three.
    EXPECT_EQ(t.RootNodeCount(), 0u) << "no nodes";
    EXPECT_FALSE(t.OnChange) << "no handlers";
}

} // namespace

// Losing the focus or the mouse mode, or a context menu, ends a class-library drag the tree
// had armed.
TEST(DrawTree, FocusLossCancelModeAndContextMenuForgetAPendingClassLibraryDrag) {
    // Each message gets a fresh scene, in which a class-library drag is armed with
    // BeginDrag(false) before the message is sent.
    for (UINT message : {WM_KILLFOCUS, WM_CANCELMODE, WM_CONTEXTMENU}) {
        SCOPED_TRACE(message);
        TTreeScene scene;
        scene.tree->SetDragType(TVTDragType::dtVCL);
        scene.tree->BeginDrag(false);
        ASSERT_TRUE(scene.tree->VCLDragPending());
        const HWND window = scene.tree->Handle();
        const POINT inside = scene.tree->ClientToScreen({20, 20});
        // WM_CONTEXTMENU carries the window in wParam and a screen position in lParam, here the
        // screen point of client (20,20); the other two messages carry no parameters.
        if (message == WM_CONTEXTMENU)
            SendMessageA(window, message, WPARAM(window), MAKELPARAM(inside.x, inside.y));
        else
            SendMessageA(window, message, 0, 0);
        EXPECT_FALSE(scene.tree->VCLDragPending());
        // Runs in every iteration after the check.
        CancelDrag();
    }
}

// Enabling or disabling the tree repaints it, frame and all, before the message returns.
TEST(DrawTree, EnablingRepaintsAtOnce) {
    TTreeScene scene;
    scene.form.Show();
    const HWND window = scene.tree->Handle();
    // Flushes the first paint, so any update region found later was left by the enable change
    // itself.
    UpdateWindow(window);
    for (BOOL enable : {FALSE, TRUE}) {
        EnableWindow(window, enable);
        // GetUpdateRect returns false when no update region is pending, meaning the repaint
        // already happened inside EnableWindow.
        EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "nothing left to paint";
    }
}

// A class-library drag finds a child of the tree shown at the point (an in-place editor)
// as its target, and the tree elsewhere.
TEST(DrawTree, ADragFindsAChildAtThePoint) {
    // The panel is created with the tree as owner and parent, and covers client (10,10) to
    // (60,30).
    TTreeScene scene;
    auto* child = new TPanel(scene.tree);
    child->SetBounds(10, 10, 50, 20);
    child->SetParent(scene.tree);
    // Builds a drag record at the screen position of a client point and sends CM_DRAG with
    // dmFindTarget; the found control comes back as the message result.
    const auto find = [&](POINT Client) {
        TDragRec rec{scene.tree->ClientToScreen(Client), nullptr, nullptr};
        return reinterpret_cast<TControl*>(scene.tree->Perform(
            CM_DRAG, WPARAM(TDragMessage::dmFindTarget), reinterpret_cast<LPARAM>(&rec)));
    };
    // (20,15) lies inside the panel's bounds, (100,100) outside them.
    EXPECT_EQ(find({20, 15}), child);
    EXPECT_EQ(find({100, 100}), scene.tree);
    child->SetVisible(false);
    EXPECT_EQ(find({20, 15}), scene.tree) << "a hidden child is no target";
}
