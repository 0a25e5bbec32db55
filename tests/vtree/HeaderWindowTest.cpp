// The header of a real tree window under Wine and Xvfb, driven by the messages the system
// sends it: divider drags, clicks, column drags and Esc, hover and the cursor; and its
// pixels as WM_PRINT gives them, classic and themed.
#include "gui/Bitmap.h"
#include "gui/Form.h"
#include "gui/ImageList.h"
#include "tests/support/Input.h"
#include "tests/support/Pump.h"
#include "vtree/VTHeaderPopupMenu.h"
#include "vtree/VirtualDrawTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using O = TVTHeaderOption;

// A tree that lets a test hold the rows' press states.
class SceneTree : public TVirtualDrawTree {
  public:
    using TVirtualDrawTree::TVirtualDrawTree;
    // The four tree states that a press on the rows can leave pending, gathered into one mask so a
    // test can set them all at once and later check them through the base class's Has.
    static constexpr uint64_t RowPress =
        tsLeftButtonDown | tsRightButtonDown | tsEditPending | tsScrollPending;
    // Puts the tree into the state a press on the rows would leave, without sending any mouse
    // message, so a later header press can be seen to end it.
    void HoldRowPress() { Set(RowPress); }
    bool RowPressHeld() const { return Has(RowPress); }
};

// A 400 x 200 tree of three columns (100, 60, 80) with 40 rows, in a borderless form.
template <class TTree> struct THeaderSceneOf {
    // A borderless form hosts the tree; every scene builds its own form and tree, so no test sees
    // another test's columns, marks or handlers.
    TForm Form{nullptr};
    // Created with the form as its owner; the scene has no delete of it.
    TTree* Tree = new TTree(&Form);
    // One entry per header click, double click or column resize, in the order the events fire;
    // tests compare the whole vector, so an extra or missing event fails them.
    std::vector<std::string> Log;

    // Themed either includes or excludes toThemeAware, so the scene's look never depends on the
    // tree's default paint options.
    explicit THeaderSceneOf(bool Themed = false) {
        Form.SetBorderStyle(TFormBorderStyle::bsNone);
        // The form is 40 pixels wider and taller than the tree, which sits 20 pixels in from its
        // top left, so the tree fits inside with a 20-pixel margin on every side.
        Form.SetBounds(50, 50, 440, 240);
        Tree->SetBounds(20, 20, 400, 200);
        TVirtualTreeOptions& options = Tree->TreeOptions();
        TVTPaintOptions paint = options.PaintOptions();
        if (Themed)
            paint.Include(TVTPaintOption::toThemeAware);
        else
            paint.Exclude(TVTPaintOption::toThemeAware);
        // The paint options are read as a copy, changed and written back; changing the copy alone
        // would not reach the tree.
        options.SetPaintOptions(paint);
        TVTHeader& header = Tree->Header();
        const wchar_t* captions[] = {L"Name", L"Size", L"Status"};
        const int widths[] = {100, 60, 80};
        // The columns end at 100, 160 and 240, so dividers lie at x = 100, 160 and 240, and column
        // 1 spans 100 to 160; the tests' coordinates are chosen from these edges.
        for (int i = 0; i < 3; ++i) {
            TVirtualTreeColumn& c = header.Columns().Add();
            c.SetWidth(widths[i]);
            c.SetText(captions[i]);
        }
        // This replaces the whole option set; hoDrag and hoColumnResize are what let a press
        // capture the mouse for a column drag or a divider drag.
        header.SetOptions(
            {O::hoColumnResize, O::hoDrag, O::hoHotTrack, O::hoShowSortGlyphs, O::hoVisible});
        // Forty rows overflow the 200-pixel tree, so a vertical scroll bar is shown; the classic
        // print test relies on it.
        Tree->SetRootNodeCount(40);
        Tree->OnHeaderClick = [this](TVTHeader*, TColumnIndex Column, TMouseButton Button,
                                     TShiftState Shift, int, int) {
            // Gives entries such as "click 1", "click 1 middle" or "click 0 double"; the tests
            // expect no " double" suffix, so the release after a double click must not fire a
            // click.
            Log.push_back("click " + std::to_string(Column) +
                          (Button == TMouseButton::mbMiddle ? " middle" : "") +
                          (Shift & ssDouble ? " double" : ""));
        };
        Tree->OnHeaderDblClick = [this](TVTHeader*, TColumnIndex Column, TMouseButton, TShiftState,
                                        int, int) {
            Log.push_back("dblclick " + std::to_string(Column));
        };
        Tree->OnColumnResize = [this](TVTHeader*, TColumnIndex Column) {
            Log.push_back("resize " + std::to_string(Column));
        };
        // Parenting comes after the handlers are in place, so no message handled while the window
        // is created finds them unset.
        Tree->SetParent(&Form);
        Form.Show();
        // Lets the form and tree finish creating and painting before a test sends its first
        // message.
        PumpFor(50);
    }
    // Every message helper sends to this handle.
    HWND Handle() { return Tree->Handle(); }
    TVirtualTreeColumns& Columns() { return Tree->Header().Columns(); }
    // A point of the header (x as in the client area, y from the header's top) on the screen.
    POINT Screen(int X, int Y) {
        // The header lies in the non-client area above the client rectangle, so a header point has
        // a negative client y; with a 17-pixel header, Y = 8 becomes -9 before the conversion to
        // screen coordinates.
        POINT p{X, Y - static_cast<int>(Tree->Header().Height())};
        ClientToScreen(Handle(), &p);
        return p;
    }
    // Non-client mouse messages carry screen coordinates, packed as two 16-bit words.
    LPARAM ScreenParam(int X, int Y) {
        POINT p = Screen(X, Y);
        return MAKELPARAM(p.x, p.y);
    }
    // The header point as a client point of a captured mouse message.
    LPARAM ClientParam(int X, int Y) {
        // While the header holds the capture, moves and releases arrive as client messages, so
        // header points keep their negative y; MAKELPARAM stores -9 as the low 16 bits of its
        // two's complement.
        return MAKELPARAM(X, Y - static_cast<int>(Tree->Header().Height()));
    }
    // SendMessageA runs the window procedure before it returns, so a test may check the header's
    // state on the very next line.
    void Send(UINT Msg, WPARAM W, LPARAM L) { SendMessageA(Handle(), Msg, W, L); }
    // The press reaches the window as the system would send it over the header: non-client, with
    // an HTBORDER hit test and screen coordinates; Move and Release assume the press took the
    // capture.
    void Press(int X, int Y) { Send(WM_NCLBUTTONDOWN, HTBORDER, ScreenParam(X, Y)); }
    void Move(int X, int Y) { Send(WM_MOUSEMOVE, MK_LBUTTON, ClientParam(X, Y)); }
    void Release(int X, int Y) { Send(WM_LBUTTONUP, 0, ClientParam(X, Y)); }
    // Lists column indices in display order; for example "1 2 0" means column 1 is shown first and
    // column 0 last.
    std::string Order() {
        std::string s;
        for (int p = 0; p < Columns().Count(); ++p)
            s += (p ? " " : "") + std::to_string(Columns().IndexFromPosition(p));
        return s;
    }
    // The window with its frame and header, as WM_PRINT draws it.
    void Print(TBitmap& Shot) {
        RECT r;
        GetWindowRect(Handle(), &r);
        Shot.SetSize(r.right - r.left, r.bottom - r.top);
        // PRF_NONCLIENT is needed because the header is painted in the non-client area; PRF_CLIENT
        // alone would leave it out.
        Send(WM_PRINT, reinterpret_cast<WPARAM>(Shot.Canvas().Handle()),
             PRF_NONCLIENT | PRF_CLIENT);
    }
};

using HeaderScene = THeaderSceneOf<SceneTree>;

// Reads one pixel as 0xRRGGBB, dropping the top byte; the tests compare its result with Rgb values
// and with literals such as 0xFF0000 for clRed.
uint32_t At(TBitmap& Shot, int X, int Y) {
    return Shot.ScanLine(Y)[X] & 0xFFFFFF;
}
// Turns a COLORREF, which holds red in its low byte, into the 0xRRGGBB order At returns; RGB(1, 2,
// 3), stored as 0x030201, becomes 0x010203.
uint32_t Rgb(COLORREF C) {
    return (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C);
}

} // namespace

TEST(HeaderWindow, DraggingADividerResizes) {
    HeaderScene s;
    // x = 100 is the divider at the right end of column 0, so the press starts a resize and not a
    // click or a column drag.
    s.Press(100, 8); // the divider right of column 0
    EXPECT_EQ(GetCapture(), s.Handle());
    s.Move(130, 8);
    EXPECT_EQ(s.Columns()[0].Width(), 130);
    // A move to x = 5 would give a width of 5, but the width stops at 10.
    s.Move(5, 8);
    EXPECT_EQ(s.Columns()[0].Width(), 10) << "down to its minimum";
    // Moving 22 pixels below the header top still resizes, because the captured drag follows x
    // alone.
    s.Move(150, 30);
    s.Release(150, 30);
    EXPECT_EQ(s.Columns()[0].Width(), 150);
    EXPECT_EQ(s.Columns()[1].Left(), 150);
    // The release ends the capture and leaves no header state behind.
    EXPECT_NE(GetCapture(), s.Handle());
    EXPECT_TRUE(s.Tree->Header().States.Empty());
    EXPECT_FALSE(s.Log.empty());
    // Resize events may repeat during the drag, but each entry must name column 0 and none may be
    // a click.
    for (const std::string& e : s.Log)
        EXPECT_EQ(e, "resize 0") << "a divider drag is no click";
}

TEST(HeaderWindow, AClickGivesOneHeaderClick) {
    HeaderScene s;
    // x = 130 is inside column 1, which spans 100 to 160, away from either divider.
    s.Press(130, 8);
    EXPECT_EQ(s.Columns().Marks.PressedColumn, 1);
    // A release one pixel off the press point, still inside column 1, counts as a click there.
    s.Release(131, 9);
    EXPECT_EQ(s.Log, std::vector<std::string>{"click 1"});
    EXPECT_EQ(s.Columns().Marks.PressedColumn, NoColumn);
    // Press on one column, release on another: no click.
    s.Log.clear();
    s.Press(130, 8);
    // x = 200 is inside column 2, so the release falls on a different column from the press.
    s.Release(200, 8);
    EXPECT_TRUE(s.Log.empty());
    // A double click: the first press's click and the double click, no second click.
    s.Log.clear();
    s.Press(20, 8);
    s.Release(20, 8);
    // The double click arrives as its own non-client message after the first press and release, as
    // the system sends it.
    s.Send(WM_NCLBUTTONDBLCLK, HTBORDER, s.ScreenParam(20, 8));
    s.Send(WM_NCLBUTTONUP, HTBORDER, s.ScreenParam(20, 8));
    EXPECT_EQ(s.Log, (std::vector<std::string>{"click 0", "dblclick 0"}));
    // On a divider: the double click names the column left of it, and no click follows.
    s.Log.clear();
    // x = 101 is one pixel right of the divider at 100, close enough to count as that divider,
    // which names column 0 to its left.
    s.Send(WM_NCLBUTTONDBLCLK, HTBORDER, s.ScreenParam(101, 8));
    s.Send(WM_NCLBUTTONUP, HTBORDER, s.ScreenParam(101, 8));
    EXPECT_EQ(s.Log, std::vector<std::string>{"dblclick 0"});
}

// Clicks with the real mouse where no column drag can start: the press takes no capture, the
// release over the header clicks, and the next press on the rows goes to the tree.
TEST(HeaderWindow, AClickWhereNoDragCanStartIsAClick) {
    // One case per reason a left or middle press cannot start a column drag; Click is the single
    // log entry expected after the release.
    struct Case {
        const char* Name;
        bool Drag;      // hoDrag
        bool Draggable; // coDraggable of column 1
        DWORD Down, Up; // the button
        const char* Click;
    };
    const Case cases[] = {
        {"without hoDrag", false, true, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, "click 1"},
        {"column not draggable", true, false, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, "click 1"},
        {"middle button", true, true, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP,
         "click 1 middle"},
    };
    // Each case builds a fresh scene, so the options one case changes never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HeaderScene s;
        TVTHeaderOptions options = s.Tree->Header().Options();
        // Sets or clears hoDrag explicitly, so the case does not depend on the scene's default
        // options.
        s.Tree->Header().SetOptions(c.Drag ? options + TVTHeaderOptions{O::hoDrag}
                                           : options - TVTHeaderOptions{O::hoDrag});
        TVirtualTreeColumn& column = s.Columns()[1];
        if (!c.Draggable)
            column.SetOptions(column.Options() - TVTColumnOptions{TVTColumnOption::coDraggable});
        // Real input from the support helpers, so the messages go through the system's own hit
        // testing and capture rules rather than SendMessageA.
        MoveMouse(s.Screen(130, 8));
        Button(c.Down);
        // Without a possible drag the press leaves the capture alone, yet the column still shows
        // as pressed.
        EXPECT_NE(GetCapture(), s.Handle()) << "nothing to drag";
        EXPECT_EQ(s.Columns().Marks.PressedColumn, 1);
        Button(c.Up);
        EXPECT_EQ(s.Log, std::vector<std::string>{c.Click});
        EXPECT_EQ(s.Columns().Marks.PressedColumn, NoColumn);
        EXPECT_TRUE(s.Tree->Header().States.Empty());
        // A press on the first row is the tree's again.
        TVirtualTreeOptions& tree = s.Tree->TreeOptions();
        // Full-row select lets a press at x = 20 on the first row focus that row.
        tree.SetSelectionOptions(tree.SelectionOptions() +
                                 TVTSelectionOptions{TVTSelectionOption::toFullRowSelect});
        // Header y 17 + 9, with the 17-pixel header, is 9 pixels into the client area, which the
        // test expects to be on the first row.
        MoveMouse(s.Screen(20, 17 + 9));
        Button(MOUSEEVENTF_LEFTDOWN);
        Button(MOUSEEVENTF_LEFTUP);
        EXPECT_EQ(s.Tree->FocusedNode(), s.Tree->GetFirst()) << "the click reached the rows";
        // The row click must not have added a header event to the one click already logged.
        EXPECT_EQ(s.Log.size(), 1u);
    }
}

// A left press on the header ends what a press on the rows left waiting.
TEST(HeaderWindow, ALeftPressEndsTheRowsPress) {
    HeaderScene s;
    s.Tree->HoldRowPress();
    // A right press and release on the header must leave the rows' pending state in place.
    s.Send(WM_NCRBUTTONDOWN, HTBORDER, s.ScreenParam(130, 8));
    s.Send(WM_NCRBUTTONUP, HTBORDER, s.ScreenParam(130, 8));
    EXPECT_TRUE(s.Tree->RowPressHeld()) << "the right button leaves it";
    // Only a left press clears it.
    s.Press(130, 8);
    EXPECT_FALSE(s.Tree->RowPressHeld());
    // Ends the capture the press took.
    s.Release(130, 8);
}

// A column drag the owner refuses ends the press: no capture, no pressed button, and the
// release clicks nothing.
TEST(HeaderWindow, ARefusedColumnDragLetsTheMouseGo) {
    HeaderScene s;
    // Refuses every column drag the header asks about.
    s.Tree->OnHeaderDragging = [](TVTHeader*, TColumnIndex, bool& Allowed) { Allowed = false; };
    s.Press(20, 8);
    // With hoDrag on and column 0 draggable, the press takes the capture so a drag could follow.
    ASSERT_EQ(GetCapture(), s.Handle());
    // The move goes past the drag threshold, the header asks to drag, is refused, and gives up the
    // capture and the pressed mark.
    s.Move(150, 8);
    EXPECT_NE(GetCapture(), s.Handle());
    EXPECT_EQ(s.Columns().Marks.PressedColumn, NoColumn);
    EXPECT_TRUE(s.Tree->Header().States.Empty());
    EXPECT_EQ(s.Order(), "0 1 2");
    // With the capture gone, the release arrives as a non-client message, as it would from the
    // system.
    s.Send(WM_NCLBUTTONUP, HTBORDER, s.ScreenParam(150, 8));
    EXPECT_TRUE(s.Log.empty());
}

// With the real mouse: a press held while the mouse leaves the header shows the button raised,
// pressed again when the mouse comes back, and the release there still clicks.
TEST(HeaderWindow, APressFollowsTheHeldMouse) {
    HeaderScene s;
    // Without hoDrag the press takes no capture, so the header has to follow the held mouse by
    // some other means than captured messages.
    s.Tree->Header().SetOptions(s.Tree->Header().Options() - TVTHeaderOptions{O::hoDrag});
    MoveMouse(s.Screen(130, 8));
    Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(s.Columns().Marks.PressedColumn, 1);
    // While the button is held, the pressed mark follows the mouse to whichever column is under
    // it, here column 2.
    MoveMouse(s.Screen(200, 8));
    EXPECT_EQ(s.Columns().Marks.PressedColumn, 2) << "over another column";
    POINT away = s.Screen(130, 300);
    MoveMouse(away);
    // Leaving the header is not noticed by the move alone, so the test pumps messages for up to
    // 2000 ms until the mark is cleared.
    PumpUntil([&] { return s.Columns().Marks.PressedColumn == NoColumn; }, 2000);
    EXPECT_EQ(s.Columns().Marks.PressedColumn, NoColumn) << "off the header";
    MoveMouse(s.Screen(131, 9));
    EXPECT_EQ(s.Columns().Marks.PressedColumn, 1) << "back on the column";
    HoldForScreenshot();
    // Releasing back over column 1 clicks it, although the mouse left the header in between.
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(s.Log, std::vector<std::string>{"click 1"});
    EXPECT_EQ(s.Columns().Marks.PressedColumn, NoColumn);
}

// Cancelling the mode (a menu or a dialog taking the mouse) stops the header's hover timer.
TEST(HeaderWindow, CancelModeStopsTheHoverTimer) {
    HeaderScene s;
    // Both the real cursor and the message point to column 1, since the header checks where the
    // cursor is as well as what the message says.
    POINT over = s.Screen(130, 8);
    SetCursorPos(over.x, over.y);
    // A move over the header makes column 1 hot and starts the header's hover timer.
    s.Send(WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(over.x, over.y));
    ASSERT_EQ(s.Columns().Marks.HotColumn, 1);
    s.Send(WM_CANCELMODE, 0, 0);
    // KillTimer returns FALSE when there is no such timer, so a FALSE here shows that
    // WM_CANCELMODE already stopped it.
    EXPECT_FALSE(KillTimer(s.Handle(), HeaderTimer)) << "timer 3 still ran";
}

TEST(HeaderWindow, AColumnDraggedPastTheThresholdMovesAndEscCancels) {
    HeaderScene s;
    s.Press(20, 8);
    // A move of 3 pixels across and 1 down from the press stays within the drag threshold, so no
    // drag starts.
    s.Move(23, 9); // within the drag threshold
    EXPECT_FALSE(s.Tree->Header().States.Contains(TVTHeaderState::hsDragging));
    // Column 2 spans 160 to 240, with its middle at 200; at 220 the drop point is its right side,
    // so column 0 goes after it.
    s.Move(220, 8); // over the right half of column 2
    EXPECT_TRUE(s.Tree->Header().States.Contains(TVTHeaderState::hsDragging));
    EXPECT_TRUE(s.Tree->HeaderDragImage().IsVisible());
    EXPECT_EQ(s.Columns().Marks.DropColumn, 2);
    EXPECT_FALSE(s.Columns().Marks.DropLeftSide);
    s.Release(220, 8);
    // Column 0 moved to the end; the display order is now column 1 (0 to 60), column 2 (60 to
    // 140), column 0 (140 to 240).
    EXPECT_EQ(s.Order(), "1 2 0");
    EXPECT_TRUE(s.Log.empty()) << "a drag is no click";
    EXPECT_FALSE(s.Tree->HeaderDragImage().IsVisible());

    // After the reorder, x = 20 falls on column 1, which now comes first.
    s.Press(20, 8); // column 1 now
    s.Move(150, 8);
    ASSERT_TRUE(s.Tree->Header().States.Contains(TVTHeaderState::hsDragging));
    // Esc cancels the drag under way: the capture, the drop mark and the drag image all go.
    s.Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(s.Tree->Header().States.Empty());
    EXPECT_NE(GetCapture(), s.Handle());
    EXPECT_EQ(s.Columns().Marks.DropColumn, NoColumn);
    EXPECT_FALSE(s.Tree->HeaderDragImage().IsVisible());
    // The release after Esc must neither move the column nor click.
    s.Release(150, 8);
    EXPECT_EQ(s.Order(), "1 2 0") << "Esc leaves the order";
    EXPECT_TRUE(s.Log.empty());
}

TEST(HeaderWindow, HoverTimerResetsTheMarks) {
    HeaderScene s;
    POINT over = s.Screen(130, 8);
    SetCursorPos(over.x, over.y);
    // Column 1 becomes hot, as in the cancel-mode test.
    s.Send(WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(s.Columns().Marks.HotColumn, 1);
    // The timer tick checks where the cursor is now; with the cursor still over column 1, the hot
    // mark stays.
    s.Send(WM_TIMER, HeaderTimer, 0);
    EXPECT_EQ(s.Columns().Marks.HotColumn, 1) << "the mouse is still there";
    // A drop mark is planted by hand, so the tick can be seen to clear it as well.
    s.Columns().Marks.DropColumn = 2;
    // Header y 120 lies well inside the client area, below the header.
    POINT away = s.Screen(130, 120);
    SetCursorPos(away.x, away.y);
    // With the cursor off the header, the tick clears the hot, pressed and drop marks.
    s.Send(WM_TIMER, HeaderTimer, 0);
    EXPECT_EQ(s.Columns().Marks.HotColumn, NoColumn);
    EXPECT_EQ(s.Columns().Marks.PressedColumn, NoColumn);
    EXPECT_EQ(s.Columns().Marks.DropColumn, NoColumn);
}

TEST(HeaderWindow, SplitCursorOverADivider) {
    HeaderScene s;
    // x = 161 is one pixel right of the divider at 160, between columns 1 and 2.
    POINT divider = s.Screen(161, 8);
    SetCursorPos(divider.x, divider.y);
    // WM_SETCURSOR carries the hit test and the mouse message in lParam; the header reads the
    // cursor position to choose the shape, which is why SetCursorPos comes first.
    s.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(s.Handle()), MAKELPARAM(HTBORDER, WM_MOUSEMOVE));
    HCURSOR split = GetCursor();
    POINT button = s.Screen(130, 8);
    SetCursorPos(button.x, button.y);
    s.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(s.Handle()), MAKELPARAM(HTBORDER, WM_MOUSEMOVE));
    HCURSOR arrow = GetCursor();
    // Over the divider the header sets its split cursor; over a button it sets the arrow.
    EXPECT_NE(split, arrow);
    EXPECT_EQ(arrow, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(split, s.Tree->HeaderSplitCursor());
}

TEST(HeaderWindow, PrintedHeaderClassic) {
    HeaderScene s;
    // A sort column makes the header draw a sort glyph in column 1.
    s.Tree->Header().SetSortColumn(1);
    TBitmap shot;
    s.Print(shot);
    // The header rectangle is in the same window coordinates the shot uses.
    RECT h = s.Tree->HeaderRect();
    // 17 pixels is the header height that the client-y offsets in these tests are based on.
    ASSERT_EQ(h.bottom - h.top, 17);
    const uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    const uint32_t dark = Rgb(GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(shot, h.left, h.top + 8), light) << "left edge of the first button";
    // h.left + 99 is the last pixel of the 100-pixel first button, drawn in the dark shadow
    // colour.
    EXPECT_EQ(At(shot, h.left + 99, h.top + 8), dark) << "right edge of the first button";
    // The corner above the vertical scroll bar is the header's too.
    RECT client;
    GetClientRect(s.Handle(), &client);
    // A header wider than the client area shows that the scroll bar's corner belongs to the
    // header.
    ASSERT_GT(h.right - h.left, client.right) << "a vertical scroll bar is shown";
    // Three pixels in from the header's right end, the corner above the scroll bar is filled with
    // the button face colour.
    EXPECT_EQ(At(shot, h.right - 3, h.top + 8), Rgb(GetSysColor(COLOR_BTNFACE)));
    // The sort glyph of column 1: pixels of the button shadow colour that come and go with it.
    auto shadowPixels = [&](TBitmap& Shot) {
        int n = 0;
        for (int y = h.top + 2; y < h.bottom - 2; ++y)
            for (int x = h.left + 102; x < h.left + 158; ++x)
                n += At(Shot, x, y) == Rgb(GetSysColor(COLOR_BTNSHADOW));
        return n;
    };
    s.Tree->Header().SetSortColumn(NoColumn);
    TBitmap unsorted;
    s.Print(unsorted);
    // The sorted shot has more than 10 shadow pixels beyond the unsorted one; those are taken to
    // be the glyph's.
    EXPECT_GT(shadowPixels(shot), shadowPixels(unsorted) + 10);
    HoldForScreenshot();
}

TEST(HeaderWindow, PrintedHeaderThemed) {
    HeaderScene s(true);
    // Under Wine a visual style may not be active; without one the themed and classic looks cannot
    // be compared.
    if (!s.Tree->UseThemes()) GTEST_SKIP() << "no visual style active";
    s.Tree->Header().SetSortColumn(1);
    TBitmap themed, classic;
    s.Print(themed);
    TVirtualTreeOptions& options = s.Tree->TreeOptions();
    // Turning toThemeAware off must turn themes off at once, so the second print is classic.
    options.SetPaintOptions(options.PaintOptions() - TVTPaintOptions{TVTPaintOption::toThemeAware});
    ASSERT_FALSE(s.Tree->UseThemes());
    s.Print(classic);
    // Restores the themed option after the classic print.
    options.SetPaintOptions(options.PaintOptions() + TVTPaintOptions{TVTPaintOption::toThemeAware});
    RECT h = s.Tree->HeaderRect();
    int differ = 0, blue = 0;
    // Compares the first 240 pixels of the header, the combined width of the three columns, so the
    // scroll-bar corner is left out.
    for (int y = h.top; y < h.bottom; ++y)
        for (int x = h.left; x < h.left + 240; ++x) {
            differ += At(classic, x, y) != At(themed, x, y);
            // Counts pixels equal to the colour the themed sort glyph is expected to use.
            blue += At(themed, x, y) == 0x286EC8; // the themed sort glyph
        }
    EXPECT_GT(differ, 100) << "the theme draws the buttons";
    EXPECT_GT(blue, 10) << "the themed sort glyph";
    HoldForScreenshot();
}

TEST(HeaderWindow, ARightClickListsTheColumnsToShowOrHide) {
    HeaderScene s;
    TVTHeaderPopupMenu menu(&s.Form);
    // Giving the tree a header popup menu makes a right click on the header open it.
    s.Tree->SetHeaderPopupMenu(&menu);
    // Each popup's items as "caption+" (shown) or "caption-", marked when disabled; the menu
    // is closed from inside its loop.
    std::vector<std::string> items;
    // The menu runs its own modal loop, so its items are read inside OnPopup and the menu is asked
    // to close from there.
    menu.OnPopup = [&](TComponent*) {
        items.clear();
        for (int i = 0; i < menu.Items()->Count(); ++i) {
            const TMenuItem* item = menu.Items()->Items(i);
            items.push_back(item->Caption() + (item->Checked() ? "+" : "-") +
                            (item->Enabled() ? "" : " disabled"));
        }
        CloseMenuSoon();
    };
    auto rightClick = [&] {
        // Right press and release at x = 20, which is on whichever column is shown first.
        s.Send(WM_NCRBUTTONDOWN, HTBORDER, s.ScreenParam(20, 8));
        s.Send(WM_NCRBUTTONUP, HTBORDER, s.ScreenParam(20, 8));
        PumpFor(50);
    };
    // Moving column 2 to position 0 shows the columns as Status, Name, Size; the menu lists them
    // in this display order.
    s.Columns()[2].SetPosition(0); // shown as Status, Name, Size
    rightClick();
    EXPECT_EQ(items, (std::vector<std::string>{"Status+", "Name+", "Size+"}));
    EXPECT_EQ(menu.PopupComponent(), s.Tree);
    std::vector<std::string> changes;
    // Set only after the first popup, so just the two clicks below are recorded.
    menu.OnColumnChange = [&](TBaseVirtualTree*, TColumnIndex Column, bool Visible) {
        changes.push_back(std::to_string(Column) + (Visible ? "+" : "-"));
    };
    // Item 0 is Status, column 2, and item 2 is Size, column 1; clicking each hides that column,
    // as the "2-" and "1-" entries show.
    menu.Items()->Items(0)->Click();
    menu.Items()->Items(2)->Click();
    EXPECT_EQ(changes, (std::vector<std::string>{"2-", "1-"}));
    EXPECT_FALSE(s.Columns()[2].Visible());
    EXPECT_FALSE(s.Columns()[1].Visible());
    rightClick();
    // With Name the only column left shown, its item is disabled, so the header can never end up
    // with no shown column.
    EXPECT_EQ(items, (std::vector<std::string>{"Status-", "Name+ disabled", "Size-"}))
        << "the last shown column cannot be hidden";
    // Original order lists items by column index, and poAllowHideAll leaves even the last shown
    // column's item enabled.
    menu.Options = {TVTHeaderPopupOption::poOriginalOrder, TVTHeaderPopupOption::poAllowHideAll};
    // The event leaves column 1 out of the menu altogether, so only Name and Status are listed.
    menu.OnAddHeaderPopupItem = [](TBaseVirtualTree*, TColumnIndex Column, TAddPopupItemType& Cmd) {
        if (Column == 1) Cmd = TAddPopupItemType::apHidden;
    };
    rightClick();
    EXPECT_EQ(items, (std::vector<std::string>{"Name+", "Status-"}));
    // The menu is destroyed before the scene, so the tree must stop pointing to it first.
    s.Tree->SetHeaderPopupMenu(nullptr);
}

// A header menu that lists only the columns it chooses, through its firer.
class TShownColumnsMenu : public TVTHeaderPopupMenu {
  public:
    using TVTHeaderPopupMenu::TVTHeaderPopupMenu;
    // The columns the menu asked about, in order.
    std::vector<TColumnIndex> Asked;

  protected:
    // Calls the base first, so the event can set the item type, then forces column 0's item to
    // disabled whatever the event chose.
    void DoAddHeaderPopupItem(TColumnIndex Column, TAddPopupItemType& Cmd) override {
        Asked.push_back(Column);
        TVTHeaderPopupMenu::DoAddHeaderPopupItem(Column, Cmd);
        if (Column == 0) Cmd = TAddPopupItemType::apDisabled;
    }
};

TEST(HeaderWindow, ADescendantMenuChoosesItsItemsThroughTheFirer) {
    HeaderScene s;
    TShownColumnsMenu menu(&s.Form);
    menu.Options = {TVTHeaderPopupOption::poOriginalOrder};
    // The menu is given its tree directly and popped up without a header click.
    menu.SetPopupComponent(s.Tree);
    menu.OnAddHeaderPopupItem = [](TBaseVirtualTree*, TColumnIndex Column, TAddPopupItemType& Cmd) {
        if (Column == 2) Cmd = TAddPopupItemType::apHidden;
    };
    menu.OnPopup = [](TComponent*) { CloseMenuSoon(); };
    const POINT p = s.Screen(20, 8);
    menu.Popup(p.x, p.y);
    // The menu asks about every column, even the one the event then hides.
    EXPECT_EQ(menu.Asked, (std::vector<TColumnIndex>{0, 1, 2}));
    std::vector<std::string> items;
    for (int i = 0; i < menu.Items()->Count(); ++i) {
        const TMenuItem* item = menu.Items()->Items(i);
        items.push_back(item->Caption() + (item->Enabled() ? "" : " disabled"));
    }
    // Name is disabled by the override, Size is left alone, and Status is hidden by the event.
    EXPECT_EQ(items, (std::vector<std::string>{"Name disabled", "Size"}))
        << "the descendant's choice, then the event's";
}

namespace {

// How many pixels of one colour a header button shows.
int CountIn(TBitmap& Shot, const RECT& Header, int Left, int Right, uint32_t Colour) {
    // Left and Right are offsets from the header's left edge; every row of the header is counted.
    int n = 0;
    for (int y = Header.top; y < Header.bottom; ++y)
        for (int x = Header.left + Left; x < Header.left + Right; ++x)
            n += At(Shot, x, y) == Colour;
    return n;
}

} // namespace

// Under hoOwnerDraw the owner paints its vsOwnerDraw columns, and nothing else is drawn there.
TEST(HeaderWindow, OwnerDrawnColumnsArePaintedByTheOwner) {
    // The same scene with and without hoOwnerDraw, to show that the option, not the column style
    // alone, hands the painting to the owner.
    for (bool ownerDraw : {false, true}) {
        HeaderScene s;
        std::vector<std::string> drawn;
        // The handler fills the rectangle it is given with red and records the column's index.
        s.Tree->OnHeaderDraw = [&](TVTHeader*, TCanvas& Canvas, const TVirtualTreeColumn& Column,
                                   const RECT& R, bool, bool, TVTDropMarkMode) {
            drawn.push_back(std::to_string(Column.Index()));
            Canvas.Brush().SetColor(clRed);
            Canvas.FillRect(R);
        };
        // Only column 1 asks to be painted by its owner.
        s.Columns()[1].SetStyle(TVirtualTreeColumnStyle::vsOwnerDraw);
        if (ownerDraw)
            s.Tree->Header().SetOptions(s.Tree->Header().Options() +
                                        TVTHeaderOptions{O::hoOwnerDraw});
        TBitmap shot;
        s.Print(shot);
        const RECT h = s.Tree->HeaderRect();
        const uint32_t red = 0xFF0000;
        // Without hoOwnerDraw the handler is never called; with it, it is called for column 1 and
        // for no other column.
        EXPECT_EQ(drawn, ownerDraw ? std::vector<std::string>{"1"} : std::vector<std::string>{});
        // 60 by 17 is column 1's whole button: every pixel is red, so the header drew nothing over
        // the owner's fill.
        EXPECT_EQ(CountIn(shot, h, 100, 160, red) == 60 * 17, ownerDraw) << "column 1, whole";
        EXPECT_EQ(CountIn(shot, h, 0, 100, red), 0) << "column 0 is the header's";
    }
}

// The header shows the columns' pictures with hoShowImages, and gives them to its popup menu.
TEST(HeaderWindow, HeaderImagesShowWithShowImages) {
    // The same image setup with and without hoShowImages, so any blue in the shot comes from that
    // option.
    for (bool show : {false, true}) {
        HeaderScene s;
        TImageList images(&s.Form);
        TBitmap blue;
        blue.SetSize(16, 16);
        blue.Canvas().Brush().SetColor(clBlue);
        blue.Canvas().FillRect({0, 0, 16, 16});
        // The first image added to the list gets index 0, the index column 0 is given below.
        ASSERT_EQ(images.Add(&blue, nullptr), 0);
        s.Tree->SetHeaderImages(&images);
        s.Columns()[0].SetImageIndex(0);
        if (show)
            s.Tree->Header().SetOptions(s.Tree->Header().Options() +
                                        TVTHeaderOptions{O::hoShowImages});
        TBitmap shot;
        s.Print(shot);
        const RECT h = s.Tree->HeaderRect();
        // More than 100 of the image's 256 blue pixels in column 0 count as the image being shown.
        EXPECT_EQ(CountIn(shot, h, 0, 100, 0x0000FF) > 100, show);
        TVTHeaderPopupMenu menu(&s.Form);
        menu.SetPopupComponent(s.Tree);
        menu.OnPopup = [](TComponent*) { CloseMenuSoon(); };
        POINT p = s.Screen(20, 8);
        menu.Popup(p.x, p.y);
        // The menu takes the header's images only when the header shows them.
        EXPECT_EQ(menu.Images(), show ? &images : nullptr);
        // The image list is destroyed before the scene, so the tree must stop using it first.
        s.Tree->SetHeaderImages(nullptr);
    }
}

// A column dropped off the header stays where it was and is reported.
TEST(HeaderWindow, AColumnDroppedOffTheHeaderIsDraggedOut) {
    HeaderScene s;
    std::vector<std::string> out;
    // The drop position is reported in screen coordinates, the same point Screen gives for the
    // release.
    s.Tree->OnHeaderDraggedOut = [&](TVTHeader*, TColumnIndex Column, POINT DropPosition) {
        out.push_back(std::to_string(Column));
        POINT expected = s.Screen(120, 100);
        EXPECT_EQ(DropPosition.x, expected.x);
        EXPECT_EQ(DropPosition.y, expected.y);
    };
    s.Press(20, 8);
    // Header y 100 is below the header, inside the client area, so the drag is still under way but
    // has left the header.
    s.Move(120, 100);
    ASSERT_TRUE(s.Tree->Header().States.Contains(TVTHeaderState::hsDragging));
    s.Release(120, 100);
    EXPECT_EQ(out, std::vector<std::string>{"0"});
    // A column dropped off the header keeps its place.
    EXPECT_EQ(s.Order(), "0 1 2");
    EXPECT_FALSE(s.Tree->HeaderDragImage().IsVisible());
}

// The header repaints when its font changes; the columns that follow the tree's colour take a
// new one, the others keep theirs.
TEST(HeaderWindow, FontAndColourChangesReachTheHeader) {
    HeaderScene s;
    int ncPaints = 0;
    // The scene's tree window procedure is wrapped, so every message still reaches the original
    // after it is counted.
    const TWndMethod original = s.Tree->WindowProc;
    s.Tree->WindowProc = [&ncPaints, original](TMessage& Message) {
        if (Message.Msg == WM_NCPAINT) ++ncPaints;
        original(Message);
    };
    // Lets the paints already pending settle before counting starts.
    PumpFor(30);
    ncPaints = 0;
    // The header is in the non-client area, so a font change that repaints it shows up as
    // WM_NCPAINT.
    s.Tree->HeaderFont().SetSize(12);
    PumpFor(50);
    EXPECT_GT(ncPaints, 0);

    // Column 2 gets its own colour before the tree's colour changes.
    s.Columns()[2].SetColor(0x00FF00);
    s.Tree->SetColor(clYellow);
    // Column 0 kept the tree's colour, so it takes the new one; column 2 keeps the one it was
    // given.
    EXPECT_EQ(s.Columns()[0].Color(), clYellow);
    EXPECT_EQ(s.Columns()[2].Color(), 0x00FF00);

    HeaderScene copy;
    // The copy already has three columns; a count of three afterwards shows the assignment
    // replaced them rather than adding more.
    copy.Tree->AssignHeader(*s.Tree);
    EXPECT_EQ(copy.Tree->HeaderFont().Size(), 12);
    EXPECT_EQ(copy.Columns().Count(), 3);
    // The wrapper holds a reference to ncPaints, a local of this test, so the original procedure
    // is put back before it goes out of scope.
    s.Tree->WindowProc = original;
}

namespace {

// A descendant that takes the header's events through the firers: it logs each call, refuses
// column drags when asked, picks its own cursor, and passes the rest on to the events.
class TFirerTree : public TVirtualDrawTree {
  public:
    using TVirtualDrawTree::TVirtualDrawTree;
    // Every firer call the header made, as "name column" or a bare name.
    std::vector<std::string> Calls;
    // Set before each case; DoHeaderDragging returns false while it is true.
    bool RefuseDrags = false;

  protected:
    void Call(const char* Name, TColumnIndex Column) {
        Calls.push_back(std::string(Name) + " " + std::to_string(Column));
    }
    // Logs, then lets the base draw, so the owner-draw event is still fired.
    void DoHeaderDraw(TCanvas& Canvas, const TVirtualTreeColumn& Column, const RECT& R, bool Hover,
                      bool Pressed, TVTDropMarkMode DropMark) override {
        Call("draw", Column.Index());
        TVirtualDrawTree::DoHeaderDraw(Canvas, Column, R, Hover, Pressed, DropMark);
    }
    // Hands back the hand cursor without calling the base.
    void DoGetHeaderCursor(HCURSOR& Cursor) override {
        Calls.push_back("cursor");
        Cursor = LoadCursor(nullptr, IDC_HAND);
    }
    // Logs, then calls the base, which is what fires OnHeaderClick into the scene's Log.
    void DoHeaderClick(TColumnIndex Column, TMouseButton Button, TShiftState Shift, int X,
                       int Y) override {
        Call("click", Column);
        TVirtualDrawTree::DoHeaderClick(Column, Button, Shift, X, Y);
    }
    // This and the firers below only log and never call the base, so none of their events fire.
    void DoHeaderDblClick(TColumnIndex Column, TMouseButton, TShiftState, int, int) override {
        Call("dblclick", Column);
    }
    void DoHeaderDragged(TColumnIndex Column, int32_t) override { Call("dragged", Column); }
    void DoHeaderDraggedOut(TColumnIndex Column, POINT) override { Call("draggedout", Column); }
    // Logs each time it is asked; the refused-drag case expects exactly one request.
    bool DoHeaderDragging(TColumnIndex Column) override {
        Call("dragging", Column);
        return !RefuseDrags;
    }
    void DoHeaderMouseDown(TColumnIndex Column, TMouseButton, TShiftState, int, int) override {
        Call("down", Column);
    }
    void DoHeaderMouseMove(TShiftState, int, int) override { Calls.push_back("move"); }
    void DoHeaderMouseUp(TColumnIndex Column, TMouseButton, TShiftState, int, int) override {
        Call("up", Column);
    }
};

} // namespace

TEST(HeaderWindow, ADescendantTakesTheHeaderEventsThroughTheFirers) {
    using TScene = THeaderSceneOf<TFirerTree>;
    struct Case {
        const char* Name;
        bool RefuseDrags;
        void (*Act)(TScene&);
        std::vector<std::string> Calls;
        const char* Order;
    };
    // Each case acts on a fresh scene and gives the exact firer calls expected in order, and the
    // display order left afterwards.
    const Case cases[] = {
        {"a click",
         false,
         [](TScene& s) { s.Press(130, 8), s.Release(131, 9); },
         {"down 1", "click 1", "up 1"},
         "0 1 2"},
        {"a double click",
         false,
         [](TScene& s) { s.Send(WM_NCLBUTTONDBLCLK, HTBORDER, s.ScreenParam(20, 8)); },
         {"dblclick 0"},
         "0 1 2"},
        {"a column drag",
         false,
         [](TScene& s) { s.Press(20, 8), s.Move(220, 8), s.Release(220, 8); },
         {"down 0", "dragging 0", "dragged 0", "up 0"},
         "1 2 0"},
        {"a refused column drag",
         true,
         [](TScene& s) { s.Press(20, 8), s.Move(220, 8); },
         {"down 0", "dragging 0"},
         "0 1 2"},
        {"a column dropped off the header",
         false,
         [](TScene& s) { s.Press(20, 8), s.Move(120, 100), s.Release(120, 100); },
         {"down 0", "dragging 0", "draggedout 0", "up 1"},
         "0 1 2"},
        {"a move over the header",
         false,
         [](TScene& s) { s.Send(WM_NCMOUSEMOVE, HTBORDER, s.ScreenParam(130, 8)); },
         {"move"},
         "0 1 2"},
        {"the cursor over the header",
         false,
         [](TScene& s) {
             const POINT p = s.Screen(130, 8);
             SetCursorPos(p.x, p.y);
             s.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(s.Handle()),
                    MAKELPARAM(HTBORDER, WM_MOUSEMOVE));
             // The override's hand cursor is the one the window ends up with.
             EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
         },
         {"cursor"},
         "0 1 2"},
        {"an owner-drawn column",
         false,
         [](TScene& s) {
             // An empty handler, because with hoOwnerDraw the header fires it for owner-drawn
             // columns.
             s.Tree->OnHeaderDraw = [](TVTHeader*, TCanvas&, const TVirtualTreeColumn&, const RECT&,
                                       bool, bool, TVTDropMarkMode) {};
             s.Columns()[1].SetStyle(TVirtualTreeColumnStyle::vsOwnerDraw);
             s.Tree->Header().SetOptions(s.Tree->Header().Options() +
                                         TVTHeaderOptions{O::hoOwnerDraw});
             TBitmap shot;
             s.Print(shot);
         },
         {"draw 1"},
         "0 1 2"},
    };
    // RefuseDrags is set and the calls from building and showing the scene are cleared before the
    // case acts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScene s;
        s.Tree->RefuseDrags = c.RefuseDrags;
        s.Tree->Calls.clear();
        c.Act(s);
        EXPECT_EQ(s.Tree->Calls, c.Calls);
        EXPECT_EQ(s.Order(), c.Order);
        // Only the click case has "click 1" second, and there the base must have fired the event
        // into the scene's Log.
        if (c.Calls.size() > 1 && c.Calls[1] == "click 1") {
            EXPECT_EQ(s.Log, std::vector<std::string>{"click 1"}) << "the base fires the event";
        }
    }
}
