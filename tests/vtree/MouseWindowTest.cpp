// The tree window under real mouse input (SendInput through the X server): the press table
// of the download list with keys held, double and right clicks, dragging rows onto another
// control through the class library's drag, a drag released where it began followed by a
// click below the rows, the band through the last row and its auto scroll, hot tracking,
// the wheel, dragging the scroll bar's thumb and middle-button panning.
#include "BandPixels.h"
#include "DrawTreeFixture.h"
#include "PressTable.h"
#include "gui/Menus.h"
#include "gui/Panel.h"
#include "runtime/Exception.h"
#include "runtime/Timer.h"
#include "tests/support/Input.h"
#include "tests/support/MenuWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Sends one key press or release, then pumps messages until the async key state agrees, whose sign
// bit is set while a key is down, or the 2000 limit passes.
void HoldKey(WORD Key, bool Down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = Key;
    input.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(input));
    PumpUntil([&] { return (GetAsyncKeyState(Key) < 0) == Down; }, 2000);
}

// Only Ctrl and Shift are sent; an Alt in Shift is ignored.
void HoldKeys(TVTShiftState Shift, bool Down) {
    if (Shift.Contains(TVTShift::ssCtrl)) HoldKey(VK_CONTROL, Down);
    if (Shift.Contains(TVTShift::ssShift)) HoldKey(VK_SHIFT, Down);
}

// A list like the download list (multi-select, full-row select, extended focus, right-click
// select, a popup menu, class-library drags; no columns, no root indent) on the left of a
// form, and a stand-in for the views tree on the right that takes dragged rows.
struct TMouseScene {
    // Borderless, 420 by 200: the tree takes x 0 to 240 and the panel x 260 to 420, with a gap
    // between them.
    TForm form{nullptr};
    TTestTree* tree = nullptr;
    TPanel* target = nullptr;
    TPopupMenu* menu = nullptr;
    TTimer menuCloser;
    // Counts the list's own menu opening only; a row's menu is counted by the test that gives it.
    int popups = 0;
    int doubleClicks = 0;
    // The tree's selection at the moment the panel took a drop.
    std::vector<int> dropped;
    // Messages caught by the error sink; every test expects none.
    std::vector<std::string> errors;
    // Old and new hot row indices, -1 standing for no row.
    std::vector<std::pair<int, int>> hotChanges;
    TErrorSink oldSink;

    explicit TMouseScene(int Rows = 6) {
        // Reports go to errors for the scene's lifetime; the destructor puts the earlier sink
        // back.
        oldSink = SetErrorSink(
            [this](const std::string&, const std::string& message) { errors.push_back(message); });
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(60, 60, 420, 200);
        tree = new TTestTree(&form);
        tree->SetBorderStyle(TVTBorderStyle::bsNone);
        tree->SetBounds(0, 0, 240, 200);
        tree->SetParent(&form);
        tree->SetNodeDataSize(sizeof(int));
        // Drags start on their own from a press and a move, and use the class library's drag,
        // which the panel's OnDragOver and OnDragDrop take part in.
        tree->SetDragMode(TDragMode::dmAutomatic);
        tree->SetDragType(TVTDragType::dtVCL);
        TVirtualTreeOptions& options = tree->TreeOptions();
        options.SetSelectionOptions(
            {TVTSelectionOption::toMultiSelect, TVTSelectionOption::toFullRowSelect,
             TVTSelectionOption::toExtendedFocus, TVTSelectionOption::toRightClickSelect});
        options.SetPaintOptions(options.PaintOptions()
                                    .Exclude(TVTPaintOption::toShowRoot)
                                    .Exclude(TVTPaintOption::toThemeAware)
                                    .Include(TVTPaintOption::toHotTrack));
        options.SetAutoOptions(options.AutoOptions().Include(TVTAutoOption::toAutoScroll));
        // Auto scroll starts without a delay and repeats at the short interval of 20.
        tree->SetAutoScrollDelay(0);
        tree->SetAutoScrollInterval(20);
        // Every row reports the same width TextWidth, so OnTextOf lands on text and points to its
        // right lie beside it.
        tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                  int32_t& Width) { Width = TextWidth; };
        tree->OnHotChange = [this](TBaseVirtualTree*, PVirtualNode Old, PVirtualNode New) {
            hotChanges.push_back({Old ? int(Old->Index) : -1, New ? int(New->Index) : -1});
        };
        tree->OnDblClick = [this](TComponent*) { ++doubleClicks; };
        menu = new TPopupMenu(&form);
        auto* item = new TMenuItem(menu);
        item->SetCaption("Open");
        menu->Items()->Add(item);
        menu->OnPopup = [this](TComponent*) { ++popups; };
        tree->SetPopupMenu(menu);
        // A menu that opens is closed from inside its loop.
        menuCloser.SetInterval(100);
        menuCloser.OnTimer = [](TTimer*) {
            if (OwnMenuWindow()) EndMenu();
        };
        menuCloser.SetEnabled(true);
        tree->SetRootNodeCount(uint32_t(Rows));

        target = new TPanel(&form);
        target->SetBounds(260, 0, 160, 200);
        target->SetParent(&form);
        // Only drags from this tree are accepted; others are refused.
        target->OnDragOver = [this](TComponent*, TComponent* Source, int, int, TDragState,
                                    bool& Accept) { Accept = Source == tree; };
        target->OnDragDrop = [this](TComponent*, TComponent* Source, int, int) {
            if (Source == tree) dropped = Selection();
        };
        form.Show();
        SetForegroundWindow(form.Handle());
        PumpFor(50);
    }
    // Releases all three buttons in case a test stopped with one down, so the next scene starts
    // clean.
    ~TMouseScene() {
        for (DWORD up : {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP})
            SendMouse(up);
        PumpFor(30);
        SetErrorSink(oldSink);
    }

    // Follows siblings from the first top-level node without initialising them; an index past the
    // end gives null.
    PVirtualNode Row(int Index) {
        PVirtualNode n = tree->GetFirstNoInit();
        while (n && Index-- > 0)
            n = n->NextSibling;
        return n;
    }
    POINT At(int X, int Y) { return tree->ClientToScreen({X, Y}); }
    POINT OnTextOf(int Index) { return At(TextX, OnText(Index)); }
    // Keys are held after the last move: a move from SendInput brings the X server's
    // modifiers, which know nothing of keys sent the same way.
    void Click(POINT P, TVTShiftState Keys = {}, bool Right = false) {
        MoveMouse(P);
        HoldKeys(Keys, true);
        Button(Right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
        Button(Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
        HoldKeys(Keys, false);
    }
    // Row indices in the order GetSortedSelection gives.
    std::vector<int> Selection() {
        std::vector<int> rows;
        for (PVirtualNode n : tree->GetSortedSelection(false))
            rows.push_back(int(n->Index));
        return rows;
    }
    // Adds to the selection without clearing what is there.
    void Select(const std::vector<int>& Rows) {
        for (int r : Rows)
            tree->AddToSelection(Row(r));
    }
    std::string FirstError() { return errors.empty() ? "" : errors.front(); }
};

// ---- Presses ----

class RealPresses : public testing::TestWithParam<PressRow> {};

// One row of the press table: focus and selection are set up, the button goes down with the keys
// held, and selection, focus, a pending band and a drag are checked at the press and again after
// the release. A Focus below 0 means the press must leave the focus where it was.
TEST_P(RealPresses, SelectFocusAndArm) {
    const PressRow& row = GetParam();
    TMouseScene s;
    s.tree->SetFocusedNode(s.Row(row.FocusFirst));
    s.Select(row.Before);
    PVirtualNode focusBefore = s.tree->FocusedNode();
    bool right = row.Button == TVTMouseButton::mbRight;
    MoveMouse(s.At(row.X, row.Y));
    HoldKeys(row.Shift, true);
    Button(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(s.Selection(), row.AtPress);
    EXPECT_EQ(s.tree->FocusedNode(), row.Focus < 0 ? focusBefore : s.Row(row.Focus));
    EXPECT_EQ(s.tree->BandSelectionPending(), row.Band);
    EXPECT_EQ(s.tree->Dragging(), row.Drag);
    EXPECT_TRUE(s.tree->Focused());
    Button(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    HoldKeys(row.Shift, false);
    PumpFor(30);
    EXPECT_EQ(s.Selection(), row.AtRelease);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(s.tree->Dragging());
    EXPECT_EQ(s.popups, right ? 1 : 0) << "the right button's release opens the menu";
    EXPECT_TRUE(s.errors.empty()) << s.FirstError();
}

// Each instance is named from its row's Name.
INSTANTIATE_TEST_SUITE_P(Table, RealPresses, testing::ValuesIn(pressRows),
                         [](const testing::TestParamInfo<PressRow>& info) {
                             return PressRowName(info.param.Name);
                         });

// Two presses at one spot make one double click; the first press has already focused and selected
// row 3 alone.
TEST(MouseWindow, ADoubleClickActsOnTheRowItFocused) {
    TMouseScene s;
    MoveMouse(s.OnTextOf(3));
    for (int i = 0; i < 2; ++i) {
        Button(MOUSEEVENTF_LEFTDOWN);
        Button(MOUSEEVENTF_LEFTUP);
    }
    PumpFor(30);
    EXPECT_EQ(s.doubleClicks, 1);
    EXPECT_EQ(s.tree->FocusedNode(), s.Row(3));
    EXPECT_EQ(s.Selection(), (std::vector<int>{3}));
}

// The rows are asked for a menu only when the list has none of its own.
TEST(MouseWindow, ARightClickOpensTheRowsMenuWithTheRowSelected) {
    TMouseScene s;
    TPopupMenu rowMenu(&s.form);
    rowMenu.Items()->Add(new TMenuItem(&rowMenu));
    int rowPopups = 0, asked = 0;
    std::vector<int> selectedAtPopup;
    rowMenu.OnPopup = [&](TComponent*) {
        ++rowPopups;
        selectedAtPopup = s.Selection();
    };
    s.tree->OnGetPopupMenu = [&](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex, POINT, bool&,
                                 TPopupMenu*& Menu) {
        ++asked;
        if (Node == s.Row(4) || Node == s.Row(2)) Menu = &rowMenu;
    };
    // The list has a menu of its own, so that one opens and OnGetPopupMenu is never called.
    s.Click(s.OnTextOf(2), {}, true);
    PumpUntil([&] { return s.popups > 0; }, 2000);
    EXPECT_EQ(s.popups, 1) << "the list's own menu";
    EXPECT_EQ(asked, 0) << "the rows were not asked";
    EXPECT_EQ(rowPopups, 0);

    // With the list's menu gone, OnGetPopupMenu is asked; it gives rowMenu for row 4, and
    // right-click select has by then replaced row 1 with row 4.
    s.tree->SetPopupMenu(nullptr);
    s.tree->ClearSelection();
    s.Select({1});
    s.Click(s.OnTextOf(4), {}, true);
    PumpUntil([&] { return rowPopups > 0; }, 2000);
    EXPECT_EQ(rowPopups, 1);
    EXPECT_EQ(selectedAtPopup, (std::vector<int>{4}));
    EXPECT_EQ(s.popups, 1) << "the row's own menu, the list having none";
}

// ---- Drags ----

TEST(MouseWindow, TwoRowsDraggedOntoAnotherControlArriveThere) {
    TMouseScene s;
    s.Click(s.OnTextOf(1));
    s.Click(s.OnTextOf(3), {TVTShift::ssCtrl});
    ASSERT_EQ(s.Selection(), (std::vector<int>{1, 3}));

    POINT from = s.OnTextOf(3);
    // The drop point lies inside the panel, 80 by 100 from its corner.
    POINT to = s.target->ClientToScreen({80, 100});
    MoveMouse(from);
    Button(MOUSEEVENTF_LEFTDOWN);
    // Eight even steps cross the drag threshold and pass over the panel; integer division still
    // ends exactly on to at step 8, e.g. x from 100 to 420 goes 140, 180 and on to 420.
    for (int step = 1; step <= 8; ++step)
        MoveMouse({from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
    HoldForScreenshot();
    Button(MOUSEEVENTF_LEFTUP);
    PumpFor(50);

    EXPECT_EQ(s.dropped, (std::vector<int>{1, 3}));
    EXPECT_EQ(s.Selection(), (std::vector<int>{1, 3})) << "a real drag keeps the selection";
    EXPECT_FALSE(s.tree->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(s.errors.empty()) << s.FirstError();
}

TEST(MouseWindow, ADragReleasedWhereItBeganThenAClickBelowTheRows) {
    TMouseScene s;
    s.Click(s.OnTextOf(1));
    s.Click(s.OnTextOf(3), {TVTShift::ssShift});
    ASSERT_EQ(s.Selection(), (std::vector<int>{1, 2, 3}));

    // On the text of a selected row: the others stay while the button is down (a drag may
    // follow) and go when it comes up without a move, as in a list view.
    MoveMouse(s.OnTextOf(2));
    Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(s.Selection(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(s.tree->Dragging());
    Button(MOUSEEVENTF_LEFTUP);
    PumpFor(30);
    EXPECT_EQ(s.Selection(), (std::vector<int>{2}));
    EXPECT_EQ(s.tree->FocusedNode(), s.Row(2));

    // Below the last row: the selection goes, the focus stays, nothing asserts.
    s.Click(s.At(100, 180));
    EXPECT_TRUE(s.Selection().empty());
    EXPECT_EQ(s.tree->FocusedNode(), s.Row(2));
    EXPECT_EQ(GetCapture(), nullptr) << "the band's capture is released";
    EXPECT_TRUE(s.errors.empty()) << s.FirstError();
}

// ---- The band ----

TEST(MouseWindow, ABandThroughTheLastRowSelectsWhatItCovers) {
    TMouseScene s;
    s.tree->SetColor(clWhite);
    s.tree->Colors().SetSelectionRectangleBlendColor(clBlue);
    s.tree->SetDrawSelectionMode(TVTDrawSelectionMode::smBlendedRectangle);
    // Pressed below the last row (6 rows end at 108), dragged up over rows 2 to 5.
    MoveMouse(s.At(200, 150));
    Button(MOUSEEVENTF_LEFTDOWN);
    MoveMouse(s.At(150, 100));
    MoveMouse(s.At(10, 40));
    EXPECT_TRUE(s.tree->BandSelecting());
    EXPECT_EQ(s.Selection(), (std::vector<int>{2, 3, 4, 5}));
    TBitmap shot;
    shot.SetSize(s.tree->ClientWidth(), s.tree->ClientHeight());
    // Prints the client area to a bitmap; the pixel at x 150, y 120 lies inside the band (x 10 to
    // 200, y 40 to 150) yet below the rows, so it must show the blend.
    SendMessageA(s.tree->Handle(), WM_PRINTCLIENT, WPARAM(shot.Canvas().Handle()), PRF_CLIENT);
    ExpectNear(shot.ScanLine(120)[150], Blended(Pixel(clWhite), Pixel(clBlue)), "below the rows");
    // Down past the bottom: every row left the band and lost its selection.
    MoveMouse(s.At(10, 199));
    EXPECT_TRUE(s.Selection().empty());
    // The band now spans 80 to 150 and so covers rows 4 (72 to 90) and 5 (90 to 108).
    MoveMouse(s.At(10, 80));
    EXPECT_EQ(s.Selection(), (std::vector<int>{4, 5}));
    Button(MOUSEEVENTF_LEFTUP);
    PumpFor(30);
    EXPECT_FALSE(s.tree->BandSelecting());
    EXPECT_EQ(s.Selection(), (std::vector<int>{4, 5}));
    // The node states are checked directly as well, not only through the sorted selection.
    for (PVirtualNode n = s.tree->GetFirstNoInit(); n; n = n->NextSibling)
        EXPECT_EQ(HasStates(n, nsSelected), n->Index == 4 || n->Index == 5) << n->Index;
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(s.errors.empty()) << s.FirstError();
}

TEST(MouseWindow, ABandHeldBelowTheListScrollsIt) {
    // 100 rows, far more than fit, so the list can scroll well past 100.
    TMouseScene s(100);
    MoveMouse(s.At(BesideX, OnText(2)));
    Button(MOUSEEVENTF_LEFTDOWN);
    MoveMouse(s.At(10, 150));
    MoveMouse(s.At(10, 230)); // below the tree, outside its window
    // Auto scroll keeps running while the mouse stays below the window, until the offset reaches
    // -100 or the 3000 limit passes.
    PumpUntil([&] { return s.tree->OffsetY() <= -100; }, 3000);
    EXPECT_LE(s.tree->OffsetY(), -100);
    Button(MOUSEEVENTF_LEFTUP);
    int32_t stopped = s.tree->OffsetY();
    PumpFor(80);
    EXPECT_EQ(s.tree->OffsetY(), stopped) << "the release ends the scrolling";
    EXPECT_GT(s.Selection().size(), 10u) << "the band took the rows it scrolled over";
}

// ---- Hot tracking ----

TEST(MouseWindow, HotTrackingFollowsTheMouseAndClearsOnLeaving) {
    TMouseScene s;
    MoveMouse(s.At(BesideX, OnText(2)));
    PumpUntil([&] { return s.tree->HotNode() == s.Row(2); }, 2000);
    EXPECT_EQ(s.tree->HotNode(), s.Row(2)) << "with full-row select the whole row is hot";
    MoveMouse(s.OnTextOf(4));
    PumpUntil([&] { return s.tree->HotNode() == s.Row(4); }, 2000);
    EXPECT_EQ(s.tree->HotNode(), s.Row(4));
    MoveMouse(s.target->ClientToScreen({80, 100}));
    PumpUntil([&] { return s.tree->HotNode() == nullptr; }, 2000);
    EXPECT_EQ(s.tree->HotNode(), nullptr);
    ASSERT_FALSE(s.hotChanges.empty());
    EXPECT_EQ(s.hotChanges.back(), (std::pair<int, int>{4, -1}));
}

// ---- Scrolling ----

void Wheel(int Delta) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = DWORD(Delta);
    SendInput(1, &input, sizeof(input));
    PumpFor(50);
}

TEST(MouseWindow, TheWheelScrollsLinesAndAddsUpParts) {
    TMouseScene s(100);
    MoveMouse(s.At(BesideX, OnText(2)));
    // One full notch of 120 scrolls three rows; three parts of 40 add up to another notch and
    // another three rows.
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(s.tree->OffsetY(), -3 * RowHeight);
    for (int i = 0; i < 3; ++i)
        Wheel(-40);
    EXPECT_EQ(s.tree->OffsetY(), -6 * RowHeight);
    Wheel(WHEEL_DELTA);
    EXPECT_EQ(s.tree->OffsetY(), -3 * RowHeight);
    // The mouse stays at row 2's height; after three rows of scroll, row 5 lies under it.
    EXPECT_EQ(s.tree->HotNode(), s.Row(5)) << "the row under the mouse after the scroll";
}

TEST(MouseWindow, TheThumbMovesTheRowsAndTheBarFollowsAtTheEnd) {
    TMouseScene s(100);
    HWND window = s.tree->Handle();
    std::vector<int> barWhileTracking;
    // Records the bar's position at each scroll, so that positions taken while the thumb is
    // dragged are kept.
    s.tree->OnScroll = [&](TBaseVirtualTree*, int32_t, int32_t) {
        barWhileTracking.push_back(GetScrollPos(window, SB_VERT));
    };
    // The thumb sits at the top of the bar, just below its arrow.
    RECT r;
    GetWindowRect(window, &r);
    // The horizontal centre of the vertical scroll bar at the window's right edge.
    int x = r.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    POINT thumb{x, r.top + GetSystemMetrics(SM_CYVSCROLL) + 4};
    // The bar's tracking loop holds this thread: the mouse is moved from another.
    DragWithMouse(thumb, {x, thumb.y + 60}, [] { return true; });
    PumpFor(50);
    EXPECT_LT(s.tree->OffsetY(), -200);
    // After tracking the bar matches the rows: position equals minus the offset.
    EXPECT_EQ(GetScrollPos(window, SB_VERT), -s.tree->OffsetY());
    ASSERT_FALSE(barWhileTracking.empty());
    EXPECT_EQ(barWhileTracking.front(), 0) << "the bar is left alone while its thumb moves";
}

TEST(MouseWindow, TheMiddleButtonPansWithCaptureAndTimer) {
    TMouseScene s(100);
    POINT anchor = s.At(BesideX, OnText(3));
    MoveMouse(anchor);
    Button(MOUSEEVENTF_MIDDLEDOWN);
    Button(MOUSEEVENTF_MIDDLEUP); // a click: panning stays on until the next click
    // The tree holds the capture from the click on, so the moves that follow reach it.
    EXPECT_EQ(GetCapture(), s.tree->Handle());
    MoveMouse({anchor.x, anchor.y + 4});
    PumpFor(100);
    EXPECT_EQ(s.tree->OffsetY(), 0) << "inside the dead zone nothing moves";
    // 40 below the anchor is well outside the dead zone, so the timer keeps scrolling down.
    MoveMouse({anchor.x, anchor.y + 40});
    PumpUntil([&] { return s.tree->OffsetY() < -64; }, 2000);
    EXPECT_LT(s.tree->OffsetY(), -64) << "20 ms steps of the distance beyond the dead zone";
    HoldForScreenshot();
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(GetCapture(), nullptr);
    int32_t stopped = s.tree->OffsetY();
    PumpFor(100);
    EXPECT_EQ(s.tree->OffsetY(), stopped) << "the click ended the panning";
    EXPECT_TRUE(s.Selection().empty()) << "the click that ends panning selects nothing";

    // Held and dragged, the release ends it.
    MoveMouse(anchor);
    Button(MOUSEEVENTF_MIDDLEDOWN);
    // Above the anchor it pans the other way, so the offset rises above where the first pan
    // stopped.
    MoveMouse({anchor.x, anchor.y - 40});
    PumpUntil([&] { return s.tree->OffsetY() > stopped; }, 2000);
    Button(MOUSEEVENTF_MIDDLEUP);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GT(s.tree->OffsetY(), stopped);
}

} // namespace
