// Scrolling arithmetic: every scroll-bar code, the wheel (lines, pages, sideways, parts of
// a notch, WHEEL_PAGESCROLL), the horizontal wheel, the auto-scroll border zones and delay,
// timed steps, panning and what the scroll bars show.
#include "FakeWindow.h"

#include "vtree/VirtualTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using D = TScrollDirection;

// 200 x 100 client; rows of 18 pixels; with Columns three columns 500 pixels wide in all.
class ScrollTree : public TBaseVirtualTree {
  public:
    // The constructor gives rows of 18 pixels, so 100 rows make 1800 pixels of content and, in the
    // 100-pixel client, OffsetY runs from 0 to -1700; the column widths add up to 500, so OffsetX
    // runs from 0 to -300.
    explicit ScrollTree(uint32_t Rows, bool Columns = true) {
        SetNodeDataSize(4);
        if (Columns) {
            for (int32_t width : {200, 150, 150})
                Header().Columns().Add().SetWidth(width);
            Header().Columns().UpdatePositions();
        }
        SetRootNodeCount(Rows);
        // The fake window records in Log, in order, what the tree asks of it, such as StartTimer,
        // StopTimer, UpdateScrollBars or RecreateWindow; tests clear Log just before the step they
        // check.
        AttachWindow(&Window);
    }
    // Window is a member and is destroyed after this body runs but before the base destructor, so
    // the tree is detached from it here.
    ~ScrollTree() override { AttachWindow(nullptr); }
    // Band sets tsDrawSelPending; the auto-scroll tests need it because DetermineScrollDirections
    // gives nothing without a band or a drag.
    void Band() { Set(tsDrawSelPending); }
    // This makes the base's Has public so tests can ask about states; it takes a mask of state
    // bits.
    bool Has(uint32_t s) const { return TBaseVirtualTree::Has(s); }
    // These are the two scroll states that the auto-scroll tests check together as one mask.
    static constexpr uint32_t ScrollStates = tsScrollPending | tsScrolling;

    FakeWindow Window;
};

// A row describes one request to a scroll bar: which bar, the code, the thumb position for the
// thumb codes, and the offsets expected afterwards.
struct BarRow {
    const char* Name;
    bool Horizontal;
    TScrollCode Code;
    // The thumb position is a positive distance into the content: 500 gives OffsetY -500, and 50
    // on the horizontal bar gives OffsetX -50.
    int32_t TrackPos;
    TVTPoint Expected;
};

// From offsets (-100, -200); the content is 500 x 1800 (100 rows).
const BarRow barRows[] = {
    {"line up", false, TScrollCode::scLineUp, 0, {-100, -180}},
    {"line down", false, TScrollCode::scLineDown, 0, {-100, -220}},
    {"page up", false, TScrollCode::scPageUp, 0, {-100, -100}},
    {"page down", false, TScrollCode::scPageDown, 0, {-100, -300}},
    {"thumb track", false, TScrollCode::scThumbTrack, 500, {-100, -500}},
    {"thumb position", false, TScrollCode::scThumbPosition, 700, {-100, -700}},
    {"top", false, TScrollCode::scTop, 0, {-100, 0}},
    {"bottom ends with the last row at the client bottom",
     false,
     TScrollCode::scBottom,
     0,
     {-100, -1700}},
    {"end scroll moves nothing", false, TScrollCode::scEndScroll, 0, {-100, -200}},
    {"line left", true, TScrollCode::scLineUp, 0, {-80, -200}},
    {"line right", true, TScrollCode::scLineDown, 0, {-120, -200}},
    {"page left stops at the left end", true, TScrollCode::scPageUp, 0, {0, -200}},
    {"page right stops at the right end", true, TScrollCode::scPageDown, 0, {-300, -200}},
    {"thumb track sideways", true, TScrollCode::scThumbTrack, 50, {-50, -200}},
    {"left end", true, TScrollCode::scTop, 0, {0, -200}},
    {"right end: the last column ends at the right border",
     true,
     TScrollCode::scBottom,
     0,
     {-300, -200}},
};

class ScrollBarCodes : public testing::TestWithParam<BarRow> {};

// Worked steps from (-100, -200): a line is 20 pixels on either bar. A vertical page is the
// 100-pixel client, so page down gives -300. Page left gives -100 + 200 = 100, which is kept at 0.
// Page right gives -300, the end, because 200 - 500 = -300. Bottom gives 100 - 1800 = -1700.
TEST_P(ScrollBarCodes, MoveTheOffset) {
    const BarRow& row = GetParam();
    ScrollTree t(100);
    t.SetOffsetX(-100);
    t.SetOffsetY(-200);
    // The horizontal bar uses the same codes: scLineUp and scPageUp move left, scTop goes to the
    // left end, and scBottom goes to the right end.
    t.HandleScrollRequest(row.Horizontal, row.Code, row.TrackPos);
    EXPECT_EQ(t.OffsetX(), row.Expected.X);
    EXPECT_EQ(t.OffsetY(), row.Expected.Y);
}

// Each character that is not a letter or digit becomes '_' because googletest names may hold only
// those and underscores; the cast to unsigned char keeps isalnum defined for negative chars.
std::string TestName(const char* name) {
    std::string s;
    for (const char* c = name; *c; ++c)
        s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return s;
}

// Each instance is named after its row, so two rows with the same name would give clashing test
// names.
INSTANTIATE_TEST_SUITE_P(Table, ScrollBarCodes, testing::ValuesIn(barRows),
                         [](const auto& info) { return TestName(info.param.Name); });

// While the thumb is tracked, the tree moves the offset but does not update the bar. The
// scEndScroll that follows ends tracking and updates the bar exactly once.
TEST(ScrollBars, ThumbTrackingLeavesTheBarAloneUntilTheEnd) {
    ScrollTree t(100);
    // Log is cleared so that scroll-bar updates made while the tree was built are not counted.
    t.Window.Log.clear();
    t.HandleScrollRequest(false, TScrollCode::scThumbTrack, 300);
    EXPECT_TRUE(t.ThumbTracking(false));
    EXPECT_EQ(std::count(t.Window.Log.begin(), t.Window.Log.end(), "UpdateScrollBars"), 0);
    t.HandleScrollRequest(false, TScrollCode::scEndScroll, 0);
    EXPECT_FALSE(t.ThumbTracking(false));
    EXPECT_EQ(std::count(t.Window.Log.begin(), t.Window.Log.end(), "UpdateScrollBars"), 1);
}

// Lines is the system's wheel scroll lines, or WheelPageScroll, and the deltas are sent one after
// another to the same tree.
struct WheelRow {
    const char* Name;
    uint32_t Rows;
    bool Shift;
    uint32_t Lines;
    std::vector<int32_t> Deltas;
    TVTPoint Expected; // from (0, 0), or from (0, -900) for Up rows
    bool FromMiddle;
};

// Worked rows: one notch of -120 with 3 lines scrolls 3 * 18 = 54. Three deltas of 40 make one
// notch. With 1 line, -80 waits for more; then +40 drops it, and 40 + 80 = 120 scrolls one line
// up, from -900 to -882. A page is 100 / 18 = 5 whole rows, which is 90 pixels. The delta of
// -32760 is kept at -1700. Three rows fit the client, so the wheel goes sideways by the indent of
// 18, or with Shift by 11 indents = 198, the most that fit in 200.
const WheelRow wheelRows[] = {
    {"one notch down, three lines of 18", 100, false, 3, {-120}, {0, -54}, false},
    {"one notch up", 100, false, 3, {120}, {0, -846}, true},
    {"deltas of 40 add up to lines", 100, false, 3, {-40, -40, -40}, {0, -54}, false},
    {"deltas of 40 with one line: a line per three", 100, false, 1, {-40, -40}, {0, 0}, false},
    {"deltas of 40 with one line: the third scrolls",
     100,
     false,
     1,
     {-40, -40, -40},
     {0, -18},
     false},
    {"a turn of direction drops the rest", 100, false, 1, {-80, 40, 80}, {0, -882}, true},
    {"Shift scrolls pages of whole rows", 100, true, 3, {-120}, {0, -90}, false},
    {"WHEEL_PAGESCROLL scrolls pages", 100, false, WheelPageScroll, {-120}, {0, -90}, false},
    {"WHEEL_PAGESCROLL does not overflow at a large delta",
     100,
     false,
     WheelPageScroll,
     {-32760},
     {0, -1700},
     false},
    {"a short list scrolls sideways by the indent", 3, false, 3, {-120}, {-18, 0}, false},
    {"a short list with Shift scrolls sideways by pages", 3, true, 3, {-120}, {-198, 0}, false},
};

class Wheel : public testing::TestWithParam<WheelRow> {};

// The deltas go through HandleMouseWheel one at a time, so what is left of a partial notch carries
// over between calls.
TEST_P(Wheel, Scrolls) {
    const WheelRow& row = GetParam();
    ScrollTree t(row.Rows);
    // The Up rows start from the middle, because from 0 they could not move up at all.
    if (row.FromMiddle) t.SetOffsetY(-900);
    for (int32_t delta : row.Deltas)
        t.HandleMouseWheel(delta, row.Shift, row.Lines);
    EXPECT_EQ(t.OffsetX(), row.Expected.X);
    EXPECT_EQ(t.OffsetY(), row.Expected.Y);
}

INSTANTIATE_TEST_SUITE_P(Table, Wheel, testing::ValuesIn(wheelRows),
                         [](const auto& info) { return TestName(info.param.Name); });

// The horizontal wheel scrolls in lines of the horizontal bar (20 pixels), Chars lines per notch
// of 120.
struct HWheelRow {
    const char* Name;
    uint32_t Chars; // the system's wheel scroll characters
    std::vector<int32_t> Deltas;
    int32_t StartX, ExpectedX;
};

// The content is 500 pixels wide in a 200-pixel client: OffsetX goes from 0 to -300; a line
// of the horizontal bar is 20 pixels.
const HWheelRow hwheelRows[] = {
    {"a tilt right scrolls three lines right", 3, {120}, 0, -60},
    {"a tilt left scrolls back", 3, {-120}, -100, -40},
    {"deltas of 40 add up to a line", 1, {40, 40, 40}, 0, -20},
    {"deltas of 40 below a line wait", 1, {40, 40}, 0, 0},
    {"a turn of direction drops the rest", 1, {80, -40, -80}, -100, -80},
    {"stops at the right end", 3, {1200}, 0, -300},
    {"stops at the left end", 3, {-120}, -20, 0},
    {"WHEEL_PAGESCROLL scrolls a client width", WheelPageScroll, {120}, 0, -200},
    {"a huge delta does not overflow", 0xFFFFFFFE, {32760}, 0, -300},
};

class HorizontalWheel : public testing::TestWithParam<HWheelRow> {};

// Worked rows: 3 chars times 20 is 60 per notch, and a positive delta scrolls right. -40 drops the
// 80 collected first, and -40 - 80 = -120 moves one line back, from -100 to -80. Ten notches would
// be 600, which is kept at -300. WHEEL_PAGESCROLL moves by the 200-pixel client width.
TEST_P(HorizontalWheel, ScrollsSideways) {
    const HWheelRow& row = GetParam();
    ScrollTree t(100);
    t.SetOffsetX(row.StartX);
    // OffsetY starts away from 0 so that the check below would catch any vertical move.
    t.SetOffsetY(-200);
    for (int32_t delta : row.Deltas)
        t.HandleMouseHWheel(delta, row.Chars);
    EXPECT_EQ(t.OffsetX(), row.ExpectedX);
    EXPECT_EQ(t.OffsetY(), -200) << "the vertical offset stays";
}

INSTANTIATE_TEST_SUITE_P(Table, HorizontalWheel, testing::ValuesIn(hwheelRows),
                         [](const auto& info) { return TestName(info.param.Name); });

// The mouse point is in client coordinates, and Expected is the set of directions to scroll.
struct BorderRow {
    const char* Name;
    TVTPoint Offset;
    TVTPoint Mouse;
    TScrollDirections Expected;
};

// Border zones are one row (18 pixels) wide; the client is 200 x 100.
const BorderRow borderRows[] = {
    {"left zone", {-100, -100}, {17, 50}, {D::sdLeft}},
    {"just outside the left zone", {-100, -100}, {18, 50}, {}},
    {"top zone", {-100, -100}, {50, 5}, {D::sdUp}},
    {"right zone", {-100, -100}, {183, 50}, {D::sdRight}},
    {"bottom zone", {-100, -100}, {50, 83}, {D::sdDown}},
    {"corner", {-100, -100}, {5, 95}, {D::sdLeft, D::sdDown}},
    {"middle", {-100, -100}, {100, 50}, {}},
    {"nothing left of the left end", {0, 0}, {5, 5}, {}},
    {"nothing below the bottom end", {-300, -1700}, {195, 95}, {}},
};

class AutoScrollBorders : public testing::TestWithParam<BorderRow> {};

// The zones are 18 pixels wide: x 17 is in the left zone and x 18 is not. On the right, 183 is in
// the zone because 200 - 18 = 182; at the bottom, 83 is in because 100 - 18 = 82. No direction is
// given toward an end the offset has already reached, as the (0, 0) and (-300, -1700) rows show.
TEST_P(AutoScrollBorders, GiveDirections) {
    const BorderRow& row = GetParam();
    ScrollTree t(100);
    t.TreeOptions().SetAutoOptions({TVTAutoOption::toAutoScroll});
    t.SetOffsetX(row.Offset.X);
    t.SetOffsetY(row.Offset.Y);
    t.Band();
    // With the third argument true the directions come at once; ToBits compares the sets as plain
    // bits.
    EXPECT_EQ(t.DetermineScrollDirections(row.Mouse.X, row.Mouse.Y, true, 0).ToBits(),
              row.Expected.ToBits());
}

INSTANTIATE_TEST_SUITE_P(Table, AutoScrollBorders, testing::ValuesIn(borderRows),
                         [](const auto& info) { return TestName(info.param.Name); });

TEST(AutoScroll, OnlyDuringABandOrDrag) {
    ScrollTree t(100);
    t.TreeOptions().SetAutoOptions({TVTAutoOption::toAutoScroll});
    // Without a band the bottom zone gives no direction even though toAutoScroll is set.
    EXPECT_TRUE(t.DetermineScrollDirections(50, 95, true, 0).Empty());
    t.Band();
    EXPECT_FALSE(t.DetermineScrollDirections(50, 95, true, 0).Empty());
}

// The wait starts at the first call, at time 5000. At 5999 it is still 1 short of the delay of
// 1000, which this test does not set; at 6000 sdDown comes. Leaving at 6001 resets the wait, so
// re-entering at 6002 waits again.
TEST(AutoScroll, InsideTheWindowWaitsForTheDelay) {
    ScrollTree t(100);
    t.TreeOptions().SetAutoOptions({TVTAutoOption::toAutoScroll});
    t.Band();
    EXPECT_TRUE(t.DetermineScrollDirections(50, 95, false, 5000).Empty());
    EXPECT_TRUE(t.DetermineScrollDirections(50, 95, false, 5999).Empty());
    EXPECT_EQ(t.DetermineScrollDirections(50, 95, false, 6000).ToBits(),
              TScrollDirections{D::sdDown}.ToBits());
    // Leaving the zone starts the wait again.
    EXPECT_TRUE(t.DetermineScrollDirections(50, 50, false, 6001).Empty());
    EXPECT_TRUE(t.DetermineScrollDirections(50, 95, false, 6002).Empty());
}

// Both rows begin with a call at time 5000 and a delay of 1000, which starts timer 4 and moves
// nothing.
TEST(AutoScroll, AMouseHeldStillNearAnEdgeScrollsAfterTheDelay) {
    // The mouse comes to the bottom zone at (50, 95) and either rests there until the delay's
    // timer expires or moves out of the zone before.
    struct Row {
        const char* Name;
        bool MovesAway;
        int32_t ExpectedY;
        bool Scrolling;
    } rows[] = {
        {"held still: one step down", false, -120, true},
        {"moved out of the zone meanwhile: the timer stops", true, -100, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ScrollTree t(100);
        t.TreeOptions().SetAutoOptions({TVTAutoOption::toAutoScroll});
        t.SetAutoScrollDelay(1000);
        t.SetOffsetY(-100);
        t.Band();
        t.Window.Log.clear();
        t.DoAutoScroll(50, 95, false, 5000);
        EXPECT_EQ(t.Window.Log, std::vector<std::string>{"StartTimer 4"}) << "the delay's timer";
        EXPECT_EQ(t.OffsetY(), -100) << "nothing before the delay";
        if (row.MovesAway) {
            t.DoAutoScroll(50, 50, false, 5500);
            EXPECT_EQ(t.Window.Log.back(), "StopTimer 4");
        } else {
            // The expiry while the mouse is still in the zone scrolls one step of 20, from -100 to
            // -120, and leaves the scroll states set.
            t.ScrollTimerExpired({50, 95});
        }
        EXPECT_EQ(t.OffsetY(), row.ExpectedY);
        EXPECT_EQ(t.Has(ScrollTree::ScrollStates), row.Scrolling);
    }
}

// With a delay of 0 the first DoAutoScroll already starts timer 4 and sets the scroll states. Each
// expiry then steps 20 until -80. The fifth expiry cannot move, so it clears the states and stops
// the timer.
TEST(AutoScroll, TimerStepsUntilTheEnd) {
    ScrollTree t(10); // 180 pixels in 100: 80 to scroll
    t.TreeOptions().SetAutoOptions({TVTAutoOption::toAutoScroll});
    t.SetAutoScrollDelay(0);
    t.SetAutoScrollInterval(100);
    t.Band();
    t.Window.Log.clear();
    t.DoAutoScroll(50, 95, true, 0);
    EXPECT_EQ(t.Window.Log, std::vector<std::string>{"StartTimer 4"});
    EXPECT_TRUE(t.Has(ScrollTree::ScrollStates));
    for (int32_t expected : {-20, -40, -60, -80, -80}) {
        t.Window.Log.clear();
        t.ScrollTimerExpired({50, 95});
        EXPECT_EQ(t.OffsetY(), expected);
        const bool hintCancelled =
            std::find(t.Window.Log.begin(), t.Window.Log.end(), "CancelHint") != t.Window.Log.end();
        // Only the first expiry sends CancelHint, so the checks show the hint is not cancelled
        // again on later steps.
        EXPECT_EQ(hintCancelled, expected == -20) << "the first expiry alone cancels the hint";
    }
    EXPECT_FALSE(t.Has(ScrollTree::ScrollStates)) << "the end stops it";
    EXPECT_EQ(t.Window.Log.back(), "StopTimer 4");
}

// Inside a zone the step is one increment. Beyond the client it is one increment for each pixel
// outside: y 102 is the third pixel below the 0..99 client, so 3 * 20 = 60 gives -560. x -3 is
// three pixels to the left, so -100 + 60 gives -40.
TEST(AutoScroll, StepsGrowWithTheDistanceBeyondTheEdge) {
    // From offsets (-100, -500) in a 200 x 100 client; both increments are 20.
    struct Row {
        const char* Name;
        TVTPoint Mouse;
        TVTPoint Expected;
    } rows[] = {
        {"inside the bottom zone: a fixed step", {50, 95}, {-100, -520}},
        {"on the first pixel below: one step", {50, 100}, {-100, -520}},
        {"three pixels below: three steps", {50, 102}, {-100, -560}},
        {"two pixels above: two steps up", {50, -2}, {-100, -460}},
        {"four pixels right: four steps", {203, 50}, {-180, -500}},
        {"beyond a corner: each axis by its own distance", {-3, 101}, {-40, -540}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ScrollTree t(100);
        t.TreeOptions().SetAutoOptions({TVTAutoOption::toAutoScroll});
        t.SetOffsetX(-100);
        t.SetOffsetY(-500);
        t.Band();
        // DoAutoScroll sets up the scrolling, and TimedScrollStep then takes one step at once
        // without a timer.
        t.DoAutoScroll(row.Mouse.X, row.Mouse.Y, true, 0);
        t.TimedScrollStep(row.Mouse);
        EXPECT_EQ(t.OffsetX(), row.Expected.X);
        EXPECT_EQ(t.OffsetY(), row.Expected.Y);
    }
}

// Panning starts at (100, 50), and each step moves again from the current offsets. The numbers fit
// a dead zone of 8 pixels per axis: (104, 57) is 4 and 7 away and moves nothing. At 30 below, the
// offset moves 30 - 8 = 22. At 40 above, it moves 32 back: -44 + 32 = -12.
TEST(Panning, ScrollsByTheDistanceBeyondTheDeadZone) {
    ScrollTree t(100);
    t.BeginPanning({100, 50});
    // During panning, a point near the start gives no border directions.
    EXPECT_TRUE(t.DetermineScrollDirections(92, 58, true, 0).Empty());
    t.TimedScrollStep({104, 57});
    EXPECT_EQ(t.OffsetY(), 0) << "inside the dead zone nothing moves";
    t.TimedScrollStep({100, 80});
    EXPECT_EQ(t.OffsetY(), -22);
    t.TimedScrollStep({130, 80});
    EXPECT_EQ(t.OffsetX(), -22);
    EXPECT_EQ(t.OffsetY(), -44);
    t.TimedScrollStep({100, 10});
    EXPECT_EQ(t.OffsetY(), -12);
    EXPECT_TRUE(t.Panning()) << "panning goes on until stopped";
    t.EndPanning();
    EXPECT_FALSE(t.Panning());
}

TEST(ScrollBars, ShownOnlyWhenTheContentIsLarger) {
    // Three rows without columns are 54 pixels high and the row width fits too, so neither bar
    // shows and the offset stays 0.
    ScrollTree fits(3, false);
    EXPECT_FALSE(fits.GetScrollBarInfo(false).Show);
    EXPECT_FALSE(fits.GetScrollBarInfo(true).Show);
    EXPECT_EQ(fits.OffsetY(), 0);

    ScrollTree tall(100);
    tall.SetOffsetY(-300);
    TScrollBarInfo v = tall.GetScrollBarInfo(false);
    EXPECT_TRUE(v.Show);
    EXPECT_FALSE(v.DisableNoScroll);
    EXPECT_EQ(v.Range, 1800);
    // Page is one more than the client extent: 101 for 100 here, and 201 for the width; Position
    // is the negated offset.
    EXPECT_EQ(v.Page, 101);
    EXPECT_EQ(v.Position, 300);
    TScrollBarInfo h = tall.GetScrollBarInfo(true);
    EXPECT_TRUE(h.Show);
    EXPECT_EQ(h.Range, 500);
    EXPECT_EQ(h.Page, 201);

    // After the horizontal bar is removed, the last call the window log records is RecreateWindow.
    tall.ScrollBarOptions().SetScrollBars(TScrollStyle::ssVertical);
    EXPECT_FALSE(tall.GetScrollBarInfo(true).Show);
    EXPECT_EQ(tall.Window.Log.back(), "RecreateWindow");
}

TEST(ScrollBars, AlwaysVisibleShowsADisabledBar) {
    ScrollTree fits(3, false);
    fits.ScrollBarOptions().SetAlwaysVisible(true);
    TScrollBarInfo v = fits.GetScrollBarInfo(false);
    EXPECT_TRUE(v.Show);
    // AlwaysVisible shows the bar even when nothing can scroll, and marks it to be disabled.
    EXPECT_TRUE(v.DisableNoScroll);
}

TEST(ScrollBars, FlatStylesAreRefused) {
    ScrollTree t(3);
    // The flat style fails an assertion and throws, and the style stays regular.
    EXPECT_THROW(t.ScrollBarOptions().SetScrollBarStyle(TScrollBarStyle::sbmFlat),
                 EAssertionFailed);
    EXPECT_EQ(t.ScrollBarOptions().ScrollBarStyle(), TScrollBarStyle::sbmRegular);
}

TEST(ScrollOffsets, ClampedToTheContent) {
    ScrollTree t(100);
    // Offsets are kept between 0 and the client size minus the content size: 50 gives 0, and -5000
    // gives 100 - 1800 = -1700.
    t.SetOffsetY(50);
    EXPECT_EQ(t.OffsetY(), 0);
    t.SetOffsetY(-5000);
    EXPECT_EQ(t.OffsetY(), -1700);
    int scrolls = 0;
    t.OnScroll = [&](TBaseVirtualTree*, int32_t, int32_t) { ++scrolls; };
    t.SetOffsetY(-1700);
    // Setting the same offset again fires no OnScroll, and a real move fires it once.
    EXPECT_EQ(scrolls, 0) << "OnScroll only for a real change";
    t.SetOffsetY(-1600);
    EXPECT_EQ(scrolls, 1);
}

// Each case moves from (0, 0) and lists the window calls that the update options cause. A vertical
// move with columns updates only the vertical bar. A sideways move also invalidates the header.
// Without columns, a vertical move updates the horizontal bar as well. suoScrollClientArea alone
// scrolls the content only. suoUpdateNCArea alone updates the bars without a repaint and scrolls
// no content.
TEST(ScrollOffsets, TheUpdateOptionsSayWhatFollowsOnTheWindow) {
    using S = TVTScrollUpdateOption;
    using Log = std::vector<std::string>;
    struct Case {
        const char* name;
        bool columns;
        TVTPoint to;
        TVTScrollUpdateOptions options;
        bool clipped;
        Log expected;
    };
    // The clip rectangle is passed only in the clipped case, where the log marks the content
    // scroll as clipped.
    const TVTRect clip{0, 20, 200, 80};
    const Case cases[] = {
        {"everything, vertically in columns",
         true,
         {0, -40},
         DefaultScrollUpdateFlags,
         false,
         {"ScrollContent 0 -40", "UpdateScrollBar vertical repaint"}},
        {"everything, sideways: the header moves too",
         true,
         {-30, 0},
         DefaultScrollUpdateFlags,
         false,
         {"ScrollContent -30 0", "InvalidateHeader", "UpdateScrollBar horizontal repaint"}},
        {"without columns the widest row may change the horizontal bar",
         false,
         {0, -40},
         DefaultScrollUpdateFlags,
         false,
         {"ScrollContent 0 -40", "UpdateScrollBar horizontal repaint",
          "UpdateScrollBar vertical repaint"}},
        {"the client only, within a clip rectangle",
         true,
         {0, -40},
         {S::suoScrollClientArea},
         true,
         {"ScrollContent 0 -40 clipped"}},
        {"the bars only, not repainted",
         true,
         {-30, -40},
         {S::suoUpdateNCArea},
         false,
         {"UpdateScrollBar horizontal", "UpdateScrollBar vertical"}},
    };
    for (const Case& c : cases) {
        ScrollTree t(100, c.columns);
        // The header is made visible so that the sideways case, which expects InvalidateHeader,
        // has a shown header.
        t.Header().SetOptions(t.Header().Options().Include(TVTHeaderOption::hoVisible));
        t.Window.Log.clear();
        // The offsets reach the target even when only the bars are updated.
        EXPECT_TRUE(t.DoSetOffsetXY(c.to, c.options, c.clipped ? &clip : nullptr)) << c.name;
        EXPECT_EQ(t.Window.Log, c.expected) << c.name;
        EXPECT_EQ(t.OffsetX(), c.to.X) << c.name;
        EXPECT_EQ(t.OffsetY(), c.to.Y) << c.name;
    }
}

} // namespace
