// The tree window's scrolling under Wine: WM_HSCROLL and WM_VSCROLL for every code with the
// window's bars following the offsets, the bars shown from the content, WM_MOUSEWHEEL by
// lines, pages, parts of a notch and sideways, WM_MOUSEHWHEEL, free notifications, and the tree as
// the target of the class library's drag (CM_DRAG): one drop-mode rule on entering and moving, the
// effect, auto scroll under the drag.
#include "DrawTreeFixture.h"
#include "gui/Drag.h"
#include "gui/ImageList.h"
#include "gui/Menus.h"
#include "gui/Scrolling.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// The tree's row height that the expected ranges and pages below are built from.
constexpr int RowHeight = 18;
// Every node reports this width, so without columns the content is indent + 60 + two margins wide.
constexpr int TextWidth = 60;

// 300 x 200, three columns of 200 pixels (600 wide), 100 rows (1800 high).
struct TScrollScene : TTreeScene {
    // OnGetNodeWidth is set before the rows are added, and the form is shown before the first
    // paint is forced.
    explicit TScrollScene(int Rows = 100, bool Columns = true) : TTreeScene(300, 200) {
        if (Columns) {
            AddColumns(3, 200);
            tree->Header().SetMainColumn(0);
        }
        tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                  int32_t& Width) { Width = TextWidth; };
        tree->SetRootNodeCount(uint32_t(Rows));
        form.Show();
        // Without columns the width comes from the rows painted: the first paint runs now,
        // not whenever a loaded machine's message loop reaches it.
        UpdateWindow(Handle());
        // A short pump lets messages left after the first paint be handled before the test starts.
        PumpFor(20);
    }
    HWND Handle() { return tree->Handle(); }
    // BarPos and BarShown read the window's own scroll bar, so tests check that it agrees with the
    // tree's offsets.
    int BarPos(int Bar) { return TWindowScrollBar(Handle(), Bar).Position(); }
    bool BarShown(int Bar) { return TWindowScrollBar(Handle(), Bar).Visible(); }
};

std::string TestName(const char* Name) {
    std::string s;
    for (const char* c = Name; *c; ++c)
        s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return s;
}

// Where a code moves an offset from its start: by a line, by the client's size, to an end.
enum class TMove { LineBack, LineOn, PageBack, PageOn, Start, End, None };

// Code is a Windows SB_ code sent with WM_HSCROLL or WM_VSCROLL, and Move says how the expected
// offset follows from the start.
struct TBarRow {
    const char* Name;
    bool Horizontal;
    int Code;
    TMove Move;
};

// The thumb codes go out with no new position from the test, and these rows expect the offset to
// stay.
const TBarRow barRows[] = {
    {"line up", false, SB_LINEUP, TMove::LineBack},
    {"line down", false, SB_LINEDOWN, TMove::LineOn},
    {"page up", false, SB_PAGEUP, TMove::PageBack},
    {"page down", false, SB_PAGEDOWN, TMove::PageOn},
    {"top", false, SB_TOP, TMove::Start},
    {"bottom", false, SB_BOTTOM, TMove::End},
    {"thumb position at the bar's own place", false, SB_THUMBPOSITION, TMove::None},
    {"end scroll", false, SB_ENDSCROLL, TMove::None},
    {"line left", true, SB_LINELEFT, TMove::LineBack},
    {"line right", true, SB_LINERIGHT, TMove::LineOn},
    {"page left", true, SB_PAGELEFT, TMove::PageBack},
    {"page right", true, SB_PAGERIGHT, TMove::PageOn},
    {"left end", true, SB_LEFT, TMove::Start},
    {"right end", true, SB_RIGHT, TMove::End},
    {"thumb track sideways at the bar's own place", true, SB_THUMBTRACK, TMove::None},
};

class WindowScrollBarCodes : public testing::TestWithParam<TBarRow> {};

// The start is (-150, -400). A line is 20 pixels. A page moves by the client extent, toward 0 at
// most and toward client - range at least, and End goes to client - range.
TEST_P(WindowScrollBarCodes, MoveTheOffsetAndTheBar) {
    const TBarRow& row = GetParam();
    TScrollScene s;
    s.tree->SetOffsetX(-150);
    s.tree->SetOffsetY(-400);
    // Client and range come from the tree because the window's borders and bars take room from the
    // 300 x 200 form.
    int client = row.Horizontal ? s.tree->ClientWidth() : s.tree->ClientHeight();
    int range = row.Horizontal ? s.tree->RangeX() : s.tree->RangeY();
    int start = row.Horizontal ? -150 : -400;
    int expected = start;
    switch (row.Move) {
    case TMove::LineBack:
        expected += 20;
        break;
    case TMove::LineOn:
        expected -= 20;
        break;
    case TMove::PageBack:
        expected = std::min(0, start + client);
        break;
    case TMove::PageOn:
        expected = std::max(client - range, start - client);
        break;
    case TMove::Start:
        expected = 0;
        break;
    case TMove::End:
        expected = client - range;
        break;
    case TMove::None:
        break;
    }
    SendMessageA(s.Handle(), row.Horizontal ? WM_HSCROLL : WM_VSCROLL, WPARAM(row.Code), 0);
    // SB_ENDSCROLL follows each code, as it does from a real bar; it ends any thumb tracking,
    // during which the bar is not updated.
    SendMessageA(s.Handle(), row.Horizontal ? WM_HSCROLL : WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_EQ(row.Horizontal ? s.tree->OffsetX() : s.tree->OffsetY(), expected);
    EXPECT_EQ(row.Horizontal ? s.tree->OffsetY() : s.tree->OffsetX(), row.Horizontal ? -400 : -150)
        << "the other offset stays";
    // The window's bar shows the negated offset.
    EXPECT_EQ(s.BarPos(row.Horizontal ? SB_HORZ : SB_VERT), -expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowScrollBarCodes, testing::ValuesIn(barRows),
                         [](const auto& info) { return TestName(info.param.Name); });

TEST(WindowScrollBars, ShownOnlyForContentLargerThanTheClient) {
    TScrollScene fits(5, false);
    EXPECT_FALSE(fits.BarShown(SB_VERT));
    EXPECT_FALSE(fits.BarShown(SB_HORZ));
    // Five rows of 60-pixel text fit, and the content width is the root indent plus the text plus
    // a margin on each side.
    EXPECT_EQ(fits.tree->RangeX(), int(fits.tree->Indent()) + TextWidth + 2 * fits.tree->Margin())
        << "without columns the widest row sets the width: root indent, text, margins";

    TScrollScene tall(100, false);
    EXPECT_TRUE(tall.BarShown(SB_VERT));
    EXPECT_FALSE(tall.BarShown(SB_HORZ));
    SCROLLINFO info = TWindowScrollBar(tall.Handle(), SB_VERT).Info();
    // nMax is the full content height, and nPage is one more than the client height, as in the
    // tree's own bar info.
    EXPECT_EQ(info.nMax, 100 * RowHeight);
    EXPECT_EQ(int(info.nPage), tall.tree->ClientHeight() + 1);

    // Deleting rows until they fit hides the bar and brings the offset back.
    SendMessageA(tall.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    // The offset must first be below 0 for the check after the row count drops to show anything.
    ASSERT_LT(tall.tree->OffsetY(), 0);
    // With three rows the content fits, so the offset goes back to 0 and the bar hides.
    tall.tree->SetRootNodeCount(3);
    EXPECT_EQ(tall.tree->OffsetY(), 0);
    EXPECT_FALSE(tall.BarShown(SB_VERT));
}

TEST(WindowScrollBars, AlwaysVisibleKeepsADisabledBar) {
    TScrollScene s(3, false);
    s.tree->ScrollBarOptions().SetAlwaysVisible(true);
    // The pump lets the option change reach the window before the bars are read.
    PumpFor(20);
    // Both bars show although five rows... three rows fit, and the offset stays at 0.
    EXPECT_TRUE(s.BarShown(SB_VERT));
    EXPECT_TRUE(s.BarShown(SB_HORZ));
    EXPECT_EQ(s.tree->OffsetY(), 0);
}

TEST(WindowScrollBars, WithoutAHorizontalBarTheOffsetStaysWhereTheKeysPutIt) {
    TScrollScene s;
    s.tree->ScrollBarOptions().SetScrollBars(TScrollStyle::ssVertical);
    PumpFor(20);
    ASSERT_FALSE(s.BarShown(SB_HORZ));
    // The key-set offset stays even though the window has no horizontal bar.
    s.tree->SetOffsetX(-120);
    // Any change of the content updates the bars: the hidden bar's position (0) must not
    // take the offset back.
    s.tree->SetRootNodeCount(120);
    EXPECT_EQ(s.tree->OffsetX(), -120);
    s.tree->ScrollBarOptions().SetAlwaysVisible(true);
    PumpFor(20);
    EXPECT_EQ(s.tree->OffsetX(), -120) << "nor when the window is made again";
}

// ---- The wheel ----

void Wheel(TScrollScene& S, int Delta, WPARAM Keys = 0) {
    // WM_MOUSEWHEEL carries screen coordinates in lParam, the key state in the low word of wParam,
    // and the delta in the high word.
    POINT at = S.tree->ClientToScreen({100, 50});
    SendMessageA(S.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(Keys, Delta), MAKELPARAM(at.x, at.y));
}

// One notch down scrolls lines rows, three deltas of 40 add another notch, and one notch up comes
// back to lines rows. With Shift the page is the client height cut to whole rows.
TEST(WindowWheel, LinesPagesPartsOfANotchAndSideways) {
    TScrollScene s;
    int lines = WheelScrollLines();
    ASSERT_GT(lines, 0);
    Wheel(s, -WHEEL_DELTA);
    EXPECT_EQ(s.tree->OffsetY(), -lines * RowHeight);
    for (int i = 0; i < 3; ++i)
        Wheel(s, -40);
    EXPECT_EQ(s.tree->OffsetY(), -2 * lines * RowHeight) << "three deltas of 40 make a notch";
    Wheel(s, WHEEL_DELTA);
    EXPECT_EQ(s.tree->OffsetY(), -lines * RowHeight);
    EXPECT_EQ(s.BarPos(SB_VERT), lines * RowHeight);

    // Shift: a page of whole rows.
    int page = s.tree->ClientHeight() / RowHeight * RowHeight;
    Wheel(s, -WHEEL_DELTA, MK_SHIFT);
    EXPECT_EQ(s.tree->OffsetY(), -lines * RowHeight - page);

    // The system set to scroll a page per notch.
    UINT saved = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
    SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
    Wheel(s, WHEEL_DELTA);
    // The system setting is restored right after the one message and before any check.
    SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
    EXPECT_EQ(s.tree->OffsetY(), -lines * RowHeight) << "one page back";

    // A list shorter than the window scrolls sideways by the indent.
    TScrollScene shortList(3);
    // Three rows fit the client, so the wheel scrolls sideways by the indent and leaves OffsetY at
    // 0.
    Wheel(shortList, -WHEEL_DELTA);
    EXPECT_EQ(shortList.tree->OffsetX(), -int(shortList.tree->Indent()));
    EXPECT_EQ(shortList.tree->OffsetY(), 0);
}

TEST(WindowWheel, AnOwnerThatTakesTheWheelKeepsTheOffsets) {
    TScrollScene s;
    // Setting Handled means the tree does no scrolling of its own.
    s.tree->OnMouseWheel = [](TComponent*, TShiftState, int, POINT, bool& Handled) {
        Handled = true;
    };
    Wheel(s, -WHEEL_DELTA);
    EXPECT_EQ(s.tree->OffsetY(), 0);
}

TEST(WindowWheel, TheHorizontalWheelScrollsSidewaysByBarLines) {
    TScrollScene s;
    UINT chars = 3;
    // chars keeps 3 if the query fails.
    SystemParametersInfoA(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0);
    ASSERT_GT(chars, 0u);
    // One tilt notch moves chars lines of the horizontal bar's increment.
    const int line = s.tree->ScrollBarOptions().HorizontalIncrement();
    const POINT at = s.tree->ClientToScreen({100, 50});
    const auto tilt = [&](int Delta) {
        SendMessageA(s.Handle(), WM_MOUSEHWHEEL, MAKEWPARAM(0, Delta), MAKELPARAM(at.x, at.y));
    };
    tilt(WHEEL_DELTA);
    EXPECT_EQ(s.tree->OffsetX(), -int(chars) * line) << "a tilt right shows what lies right";
    EXPECT_EQ(s.BarPos(SB_HORZ), int(chars) * line);
    EXPECT_EQ(s.tree->OffsetY(), 0);
    for (int i = 0; i < 3; ++i)
        tilt(-40);
    EXPECT_EQ(s.tree->OffsetX(), 0) << "three deltas of 40 make a notch back";
    s.tree->OnMouseHWheel = [](TComponent*, TShiftState, int, POINT, bool& Handled) {
        Handled = true;
    };
    tilt(WHEEL_DELTA);
    EXPECT_EQ(s.tree->OffsetX(), 0) << "the owner took it";
}

// ---- Free notifications ----

TEST(WindowNotification, OnlyTheComponentThatGoesIsForgotten) {
    // Each component has the form as owner. When one is deleted, the tree clears only its own
    // reference to that component. otherMenu was never given to the tree, so deleting it clears
    // nothing.
    TScrollScene s;
    auto* menu = new TPopupMenu(&s.form);
    auto* images = new TImageList(&s.form);
    auto* otherMenu = new TPopupMenu(&s.form);
    auto* headerMenu = new TPopupMenu(&s.form);
    s.tree->SetPopupMenu(menu);
    s.tree->SetHeaderPopupMenu(headerMenu);
    s.tree->SetImages(images);
    delete otherMenu;
    delete images;
    EXPECT_EQ(s.tree->Images(), nullptr);
    EXPECT_EQ(s.tree->PopupMenu(), menu) << "an image list going takes no menu with it";
    EXPECT_EQ(s.tree->HeaderPopupMenu(), headerMenu);
    delete menu;
    EXPECT_EQ(s.tree->PopupMenu(), nullptr);
    EXPECT_EQ(s.tree->HeaderPopupMenu(), headerMenu);
    delete headerMenu;
    EXPECT_EQ(s.tree->HeaderPopupMenu(), nullptr);
    // A right click now opens nothing and fails nothing.
    POINT at = s.tree->ClientToScreen({20, 20});
    // WM_CONTEXTMENU takes the clicked window in wParam and screen coordinates in lParam. With
    // both menus gone, the click must open nothing.
    SendMessageA(s.Handle(), WM_CONTEXTMENU, WPARAM(s.Handle()), MAKELPARAM(at.x, at.y));
}

// ---- A class-library drag over the tree ----

struct TDragScene : TScrollScene {
    // sourceForm is the control the drag comes from, and object is the drag object for it.
    TForm sourceForm{nullptr};
    TDragControlObject object{&sourceForm};
    // seen keeps the state and mode of each OnDragOver call, in order.
    std::vector<std::pair<TDragState, TVTDropMode>> seen;
    // accept is what the handler answers on every call.
    bool accept = true;

    explicit TDragScene(int Rows = 5) : TScrollScene(Rows) {
        tree->OnDragOver = [this](TBaseVirtualTree*, TComponent*, TVTShiftState, TDragState State,
                                  POINT, TVTDropMode Mode, uint32_t&, bool& Accept) {
            seen.push_back({State, Mode});
            Accept = accept;
        };
    }
    // Send converts the client point to screen coordinates and fills a drag record with the source
    // object, the scene's own by default, and the tree as target. It performs CM_DRAG with the
    // message kind in wParam and the record's address in lParam, and returns the tree's answer,
    // the drop effect.
    LRESULT Send(TDragMessage Message, POINT Client, TDragObject* Source = nullptr) {
        // The record lives on the stack, which holds only while Perform runs.
        TDragRec rec{tree->ClientToScreen(Client), Source ? Source : &object, tree};
        return tree->Perform(CM_DRAG, WPARAM(Message), reinterpret_cast<LPARAM>(&rec));
    }
};

// The options, the point, and the mode expected both on entering and on moving.
struct TDropRow {
    const char* Name;
    bool ReportMode;
    bool Dropmark;
    POINT At; // client point; the main column is 0, texts are 60 wide
    TVTDropMode Mode;
};

// Rows are 18 high, so y = 2 * 18 + 4 = 40 falls in the upper half of the third row. y = 45 is 9
// pixels into the row, its middle pixel, and counts as below. y 150 lies past the five rows' 90
// pixels. In report mode only the main column's text gives dmOnNode.
const TDropRow dropRows[] = {
    {"on the text", false, true, {20, 2 * RowHeight + 4}, TVTDropMode::dmOnNode},
    {"beside the text, upper half", false, true, {150, 2 * RowHeight + 4}, TVTDropMode::dmAbove},
    {"beside the text, the middle pixel",
     false,
     true,
     {150, 2 * RowHeight + 9},
     TVTDropMode::dmBelow},
    {"beside the text without the drop mark",
     false,
     false,
     {150, 2 * RowHeight + 4},
     TVTDropMode::dmOnNode},
    {"report mode: the main column's text",
     true,
     true,
     {20, 2 * RowHeight + 4},
     TVTDropMode::dmOnNode},
    {"report mode: beside the main column's text",
     true,
     true,
     {150, 2 * RowHeight + 4},
     TVTDropMode::dmNowhere},
    {"report mode: another column", true, true, {250, 2 * RowHeight + 4}, TVTDropMode::dmNowhere},
    {"below the rows", false, true, {20, 150}, TVTDropMode::dmNowhere},
};

class DropModes : public testing::TestWithParam<TDropRow> {};

TEST_P(DropModes, AreTheSameOnEnteringAndMoving) {
    const TDropRow& row = GetParam();
    TDragScene s;
    // The options are set before entering, so both messages see the same settings.
    TVTMiscOptions misc = s.tree->TreeOptions().MiscOptions();
    s.tree->TreeOptions().SetMiscOptions(row.ReportMode
                                             ? misc.Include(TVTMiscOption::toReportMode)
                                             : misc.Exclude(TVTMiscOption::toReportMode));
    TVTPaintOptions paint = s.tree->TreeOptions().PaintOptions();
    s.tree->TreeOptions().SetPaintOptions(row.Dropmark
                                              ? paint.Include(TVTPaintOption::toShowDropmark)
                                              : paint.Exclude(TVTPaintOption::toShowDropmark));
    s.Send(TDragMessage::dmDragEnter, row.At);
    s.Send(TDragMessage::dmDragMove, row.At);
    ASSERT_EQ(s.seen.size(), 2u);
    EXPECT_EQ(s.seen[0].first, TDragState::dsDragEnter);
    EXPECT_EQ(s.seen[0].second, row.Mode) << "entering";
    EXPECT_EQ(s.seen[1].second, row.Mode) << "moving";
    // A row becomes the drop target for every mode except dmNowhere.
    EXPECT_EQ(s.tree->DropTargetNode() != nullptr, row.Mode != TVTDropMode::dmNowhere);
    s.Send(TDragMessage::dmDragLeave, row.At);
    // Leaving clears the drop target.
    EXPECT_EQ(s.tree->DropTargetNode(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DropModes, testing::ValuesIn(dropRows),
                         [](const auto& info) { return TestName(info.param.Name); });

TEST(WindowDragTarget, TheEffectIsWhatTheOwnerAccepts) {
    TDragScene s;
    POINT onRow{20, 10};
    // A source that is another control gets copy, a source that is the tree itself gets move, and
    // a refusal or a missing handler gets 0.
    EXPECT_EQ(s.Send(TDragMessage::dmDragEnter, onRow), LRESULT(DROPEFFECT_COPY))
        << "from another control: copy";
    // This drag object's control is the tree itself.
    TDragControlObject fromItself{s.tree};
    EXPECT_EQ(s.Send(TDragMessage::dmDragMove, onRow, &fromItself), LRESULT(DROPEFFECT_MOVE))
        << "within the tree: move";
    s.accept = false;
    EXPECT_EQ(s.Send(TDragMessage::dmDragMove, onRow), 0);
    s.tree->OnDragOver = nullptr;
    EXPECT_EQ(s.Send(TDragMessage::dmDragMove, onRow), 0) << "nobody asked: no drop";
}

TEST(WindowDragTarget, OnlyAnAcceptedEntryMarksARowAndLeavingRecomputesNothing) {
    struct Case {
        const char* Name;
        bool Accept;
        bool Marked; // the row entered becomes the drop target
    };
    const Case cases[] = {{"refused", false, false}, {"accepted", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDragScene s;
        s.accept = c.Accept;
        const POINT onThird{20, 2 * RowHeight + 4};
        const PVirtualNode third = s.tree->GetFirst()->NextSibling->NextSibling;
        // The answer to entering is nonzero only when the handler accepts.
        EXPECT_EQ(s.Send(TDragMessage::dmDragEnter, onThird) != 0, c.Accept);
        EXPECT_EQ(s.tree->DropTargetNode(), c.Marked ? third : nullptr);
        EXPECT_EQ(s.tree->LastDropMode(),
                  c.Marked ? TVTDropMode::dmOnNode : TVTDropMode::dmNowhere);
        ASSERT_EQ(s.seen.size(), 1u);
        // Even a refused entry shows the handler the mode dmOnNode, although nothing is marked.
        EXPECT_EQ(s.seen[0].second, TVTDropMode::dmOnNode)
            << "the owner hears the mode it would take";

        // Leaving over another row: the owner hears no source, (0, 0) and the last mode.
        TComponent* source = &s.sourceForm;
        POINT at{-1, -1};
        s.tree->OnDragOver = [&](TBaseVirtualTree*, TComponent* Source, TVTShiftState,
                                 TDragState State, POINT Pt, TVTDropMode Mode, uint32_t&, bool&) {
            s.seen.push_back({State, Mode});
            source = Source;
            at = Pt;
        };
        // The leave message is sent over the second row at (150, 22), yet the handler is told none
        // of it.
        s.Send(TDragMessage::dmDragLeave, {150, RowHeight + 4});
        ASSERT_EQ(s.seen.size(), 2u);
        EXPECT_EQ(s.seen[1].first, TDragState::dsDragLeave);
        EXPECT_EQ(s.seen[1].second, s.tree->LastDropMode());
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(at.x, 0);
        EXPECT_EQ(at.y, 0);
        EXPECT_EQ(s.tree->DropTargetNode(), nullptr);
        // GetUpdateRect with a null rectangle reports whether any region is still waiting to be
        // painted.
        EXPECT_FALSE(GetUpdateRect(s.Handle(), nullptr, FALSE)) << "the window is updated at once";
    }
}

// The drop reaches OnDragDrop once, with the third row and dmOnNode from the last move, wherever
// it lands and whatever the owner would now answer.
TEST(WindowDragTarget, TheDropGoesToTheLastMovesTargetWithoutAskingAgain) {
    // The last move is accepted on the third row's text; the drop follows at Drop.
    struct Row {
        const char* Name;
        POINT Drop;
        bool AcceptLater; // what the owner would answer at the drop
    } rows[] = {
        {"where the last move was", {20, 2 * RowHeight + 4}, true},
        {"on another row", {20, 4}, true},
        {"beside all rows", {150, 4 * RowHeight + 4}, true},
        {"the owner refusing by now", {20, 4}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TDragScene s;
        const PVirtualNode third = s.tree->GetFirst()->NextSibling->NextSibling;
        const POINT onThird{20, 2 * RowHeight + 4};
        s.Send(TDragMessage::dmDragEnter, onThird);
        s.Send(TDragMessage::dmDragMove, onThird);
        // accept changes only after the move, so it can matter only if the drop asked again.
        s.accept = row.AcceptLater;
        // This counts the OnDragOver calls so far, so a call made at the drop would show up.
        const std::size_t asked = s.seen.size();
        int drops = 0;
        PVirtualNode target = nullptr;
        uint32_t offered = 0;
        TVTDropMode mode = TVTDropMode::dmNowhere;
        s.tree->OnDragDrop = [&](TBaseVirtualTree* Sender, TComponent*, IDataObject*,
                                 const std::vector<CLIPFORMAT>&, TVTShiftState, POINT,
                                 uint32_t& Effect, TVTDropMode Mode) {
            ++drops;
            target = Sender->DropTargetNode();
            offered = Effect;
            mode = Mode;
        };
        s.Send(TDragMessage::dmDragDrop, row.Drop);
        EXPECT_EQ(drops, 1);
        EXPECT_EQ(target, third) << "the last move's target";
        EXPECT_EQ(mode, TVTDropMode::dmOnNode) << "and its mode";
        // Both copy and move are offered to the drop handler.
        EXPECT_EQ(offered, uint32_t(DROPEFFECT_COPY | DROPEFFECT_MOVE));
        EXPECT_EQ(s.seen.size(), asked) << "OnDragOver is not asked at the drop";
        EXPECT_EQ(s.tree->DropTargetNode(), nullptr) << "forgotten after the drop";
    }
}

// A refused drag still scrolls while it rests near the bottom. Once a move is accepted, the drop
// goes through, and leaving stops the scrolling.
TEST(WindowDragTarget, ADragNearTheBottomScrollsWhileRefusedAndDropsOnceAccepted) {
    TDragScene s(100);
    s.accept = false;
    s.tree->SetAutoScrollDelay(0);
    s.tree->SetAutoScrollInterval(10);
    // The point is 4 pixels above the client bottom, within a row of the edge.
    POINT nearBottom{20, s.tree->ClientHeight() - 4};
    s.Send(TDragMessage::dmDragEnter, nearBottom);
    s.Send(TDragMessage::dmDragMove, nearBottom);
    // Messages are pumped until the timer steps have moved the offset past -40, for at most 3000.
    PumpUntil([&] { return s.tree->OffsetY() < -40; }, 3000);
    EXPECT_LT(s.tree->OffsetY(), -40);
    EXPECT_EQ(s.Send(TDragMessage::dmDragMove, nearBottom), 0)
        << "refused while scrolling: no acceptance for the class library's cursor and drop";
    // The class library drops only an accepted drag.
    bool dropped = false;
    s.tree->OnDragDrop = [&](TBaseVirtualTree*, TComponent*, IDataObject*,
                             const std::vector<CLIPFORMAT>&, TVTShiftState, POINT, uint32_t&,
                             TVTDropMode) { dropped = true; };
    s.accept = true;
    // The move is accepted again, so the answer is a nonzero effect and the following drop is
    // delivered.
    EXPECT_NE(s.Send(TDragMessage::dmDragMove, nearBottom), 0);
    s.Send(TDragMessage::dmDragDrop, nearBottom);
    EXPECT_TRUE(dropped) << "an accepted one is dropped";
    // (400, 400) lies outside the 300 x 200 window.
    s.Send(TDragMessage::dmDragLeave, {400, 400});
    int32_t stopped = s.tree->OffsetY();
    PumpFor(60);
    EXPECT_EQ(s.tree->OffsetY(), stopped) << "leaving stops the scrolling";
}

} // namespace
