// Tree hints under the real mouse: a cell whose column cuts its text off shows the whole
// text over the cell at once, and the hint goes when the mouse leaves or its node is
// deleted; a text that fits shows none. A draw tree's owner sizes and draws its node hints.
// The hint decision (CM_HINTSHOW) and its pause (CM_HINTSHOWPAUSE) as tables. It moves the
// display's one mouse, so it runs alone.
#include "DrawTreeFixture.h"
#include "WindowPixels.h"
#include "gui/Form.h"
#include "gui/Hints.h"
#include "gui/Messages.h"
#include "runtime/WideText.h"
#include "tests/support/Input.h"
#include "vtree/VTStringTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Index 0 is far wider than the 90-pixel first column, so its cell is cut off and can show a
// tooltip; index 1 fits. Each node's int picks its text.
const wchar_t* const Texts[2] = {L"a text far too long for its narrow column", L"fits"};

// A borderless form filled by Tree, which shows hints and keeps an int per node.
void PlaceInForm(TForm& Form, TCustomVirtualDrawTree* Tree) {
    Form.SetBorderStyle(TFormBorderStyle::bsNone);
    Form.SetBounds(100, 100, 300, 150);
    Tree->SetBounds(0, 0, 300, 150);
    Tree->SetParent(&Form);
    // Room for one int per node, which ShowWithRows writes and OnGetText and the owner's draw
    // handler read back through GetNodeData<int>.
    Tree->SetNodeDataSize(sizeof(int));
    Tree->SetShowHint(true);
}

// Rows numbered First to Last; the form shown with the mouse below the rows.
void ShowWithRows(TForm& Form, TCustomVirtualDrawTree* Tree, int First, int Last, int HintPause) {
    // Each new last child stores its number i, so rows First to Last hold those numbers in order.
    for (int i = First; i <= Last; ++i)
        *Tree->GetNodeData<int>(Tree->InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast)) = i;
    Form.Show();
    // The pause is per scene: 400 for the string tree, so a tooltip appearing in under 350 ms
    // shows that no pause was waited; 100 for the draw tree. The hide pause of 10000 keeps a shown
    // hint from going during the tests' own waits.
    ApplicationHints().SetHintPause(HintPause);
    ApplicationHints().SetHintHidePause(10000);
    // The mouse is parked at (280, 140), below both rows, so no hint starts before a test moves
    // it. Tests move back here to make the mouse leave.
    MoveMouse(Form.ClientToScreen({280, 140}));
    PumpFor(50);
}

// A string tree in tooltip mode with columns 90 and 150 wide and two rows numbered 0 and 1, which
// pick Texts[0] and Texts[1].
struct THintTreeScene {
    TForm Form{nullptr};
    TVirtualStringTree* Tree = new TVirtualStringTree(&Form);

    THintTreeScene() {
        PlaceInForm(Form, Tree);
        Tree->Header().Columns().Add().SetWidth(90);
        Tree->Header().Columns().Add().SetWidth(150);
        Tree->SetHintMode(TVTHintMode::hmTooltip);
        Tree->OnGetText = [](TBaseVirtualTree* t, PVirtualNode Node, TColumnIndex Column,
                             TVSTTextType, std::wstring& Text) {
            // Only column 0 has text, so only the first row's first cell can be cut off.
            Text = Column == 0 ? Texts[*t->GetNodeData<int>(Node)] : L"";
        };
        ShowWithRows(Form, Tree, 0, 1, 400);
    }
    // Shown() reads the application's single hint window, so cancelling here keeps one scene's
    // hint from leaking into the next test.
    ~THintTreeScene() { ApplicationHints().CancelHint(); }

    // A screen point 20 pixels into column 0's full text, halfway down it; Row 1 means the second
    // node and any other value the first.
    POINT OnText(int Row) {
        PVirtualNode node = Tree->GetFirst();
        if (Row == 1) node = Tree->GetNext(node);
        TVTRect text = Tree->FullTextRect(node, 0);
        return Tree->ClientToScreen({text.Left + 20, (text.Top + text.Bottom) / 2});
    }
};

// The application's current hint window if it is a tree hint window, otherwise null; the tests
// poll it with PumpUntil.
auto* Shown() {
    return dynamic_cast<TVirtualTreeHintWindow*>(ApplicationHints().HintWindow());
}

TEST(TreeHints, ACutOffTextShowsWholeOverItsCellAtOnceAndGoesOnLeave) {
    THintTreeScene s;
    const POINT at = s.OnText(0);
    MoveMouse(at);
    const ULONGLONG moved = GetTickCount64();
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 10000));
    // With a hint pause of 400, a wait under 350 ms means the tooltip did not wait for the pause.
    EXPECT_LT(GetTickCount64() - moved, 350u) << "a tooltip waits for no hint pause";
    TVirtualTreeHintWindow* window = Shown();
    EXPECT_EQ(window->HintData().HintText, Texts[0]);
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    RECT r;
    GetWindowRect(window->Handle(), &r);
    const TVTRect text = s.Tree->FullTextRect(s.Tree->GetFirst(), 0);
    const POINT corner = s.Tree->ClientToScreen({text.Left, text.Top});
    EXPECT_EQ(r.left, corner.x);
    EXPECT_EQ(r.top, corner.y);
    // The window holds the whole measured text, 2 more pixels, and the shadow. This is more than
    // the 90-pixel cell, as the next check insists.
    EXPECT_EQ(r.right - r.left, text.Right - text.Left + 2 + HintShadowSize)
        << "the whole text, wider than the cell";
    EXPECT_GT(r.right - r.left, 90);

    // The parking point lies below the rows, so this is a leave.
    MoveMouse(s.Form.ClientToScreen({280, 140}));
    EXPECT_TRUE(PumpUntil([] { return Shown() == nullptr; }, 5000)) << "hidden on leave";
}

TEST(TreeHints, ATextThatFitsShowsNoTooltip) {
    THintTreeScene s;
    MoveMouse(s.OnText(1));
    PumpFor(1500);
    EXPECT_EQ(Shown(), nullptr);
}

TEST(TreeHints, DeletingTheNodeTakesItsHintAway) {
    THintTreeScene s;
    MoveMouse(s.OnText(0));
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 10000));
    s.Tree->DeleteNode(s.Tree->GetFirst());
    // Checked right after the delete, with no pumping, so the hint must go during DeleteNode
    // itself.
    EXPECT_EQ(Shown(), nullptr) << "the window would paint a node that is gone";
}

// A draw tree whose owner asks for a hint of 200 x 44 pixels (its shadow included) and
// paints it: a dark blue body with a light frame and the row's number.
constexpr TColor OwnerHintColour = TColor(RGB(30, 60, 140));
// Both sizes include HintShadowSize; the owner is given this size minus the shadow to paint, as
// the test checks.
constexpr int OwnerHintWidth = 200, OwnerHintHeight = 44;

// A draw tree in hint mode with no animation and rows 1 to 3. Each OnDrawHint call is recorded in
// Drawn as its node and rectangle.
struct TDrawHintScene {
    TForm Form{nullptr};
    TVirtualDrawTree* Tree = new TVirtualDrawTree(&Form);
    std::vector<std::pair<PVirtualNode, RECT>> Drawn;

    TDrawHintScene() {
        PlaceInForm(Form, Tree);
        Tree->SetHintMode(TVTHintMode::hmHint);
        Tree->SetHintAnimation(THintAnimationType::hatNone);
        Tree->OnGetHintSize = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, RECT& R) {
            R = {0, 0, OwnerHintWidth, OwnerHintHeight};
        };
        // The handler captures this, and the destructor cancels the hint, so no hint paints
        // through it after the scene is gone.
        Tree->OnDrawHint = [this](TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                                  const RECT& R, TColumnIndex) {
            Drawn.emplace_back(Node, R);
            Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
            Canvas.Brush().SetColor(OwnerHintColour);
            Canvas.Pen().SetColor(TColor(RGB(200, 220, 255)));
            // Rectangle frames with the pen and fills with the brush, so pixel (0, 0) has the
            // frame colour and (20, 4) has the body colour.
            Canvas.Rectangle(R.left, R.top, R.right, R.bottom);
            Canvas.Font().SetName("Tahoma");
            Canvas.Font().SetSize(9);
            Canvas.Font().SetColor(TColor(RGB(255, 255, 255)));
            // Clear brush, so the text leaves the dark body around its glyphs unpainted.
            Canvas.Brush().SetStyle(TBrushStyle::bsClear);
            const std::string text =
                "Row " + std::to_string(*Sender->GetNodeData<int>(Node)) + ": drawn by its owner";
            RECT textRect = R;
            DrawTextA(Canvas.Handle(), text.c_str(), -1, &textRect,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        };
        // A pause of 100, so the 600 ms wait further down outlasts it.
        ShowWithRows(Form, Tree, 1, 3, 100);
    }
    ~TDrawHintScene() { ApplicationHints().CancelHint(); }
};

TEST(TreeHints, ADrawTreeOwnerSizesAndDrawsItsNodeHint) {
    TDrawHintScene s;
    PVirtualNode second = s.Tree->GetNext(s.Tree->GetFirst());
    // The display rect of the second row over all columns; x = 40 below lies inside it.
    const TVTRect row = s.Tree->GetDisplayRect(second, NoColumn, false);
    MoveMouse(s.Tree->ClientToScreen({40, (row.Top + row.Bottom) / 2}));
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 10000));
    TVirtualTreeHintWindow* window = Shown();
    EXPECT_EQ(window->HintData().Node, second);
    RECT r;
    GetWindowRect(window->Handle(), &r);
    EXPECT_EQ(r.right - r.left, OwnerHintWidth) << "the owner's size, its shadow included";
    EXPECT_EQ(r.bottom - r.top, OwnerHintHeight);
    ASSERT_FALSE(s.Drawn.empty());
    EXPECT_EQ(s.Drawn.back().first, second);
    const RECT drawn = s.Drawn.back().second;
    // The owner gets the window's rectangle minus the shadow at the right and bottom: 200 x 44
    // becomes 0, 0 to 200 - S, 44 - S.
    EXPECT_TRUE(drawn.left == 0 && drawn.top == 0 &&
                drawn.right == OwnerHintWidth - HintShadowSize &&
                drawn.bottom == OwnerHintHeight - HintShadowSize)
        << "the owner paints what the shadow leaves";
    // GetWindowDC reads the window's own pixels, with (0, 0) at the window's corner.
    HDC dc = GetWindowDC(window->Handle());
    EXPECT_EQ(GetPixel(dc, 20, 4), COLORREF(OwnerHintColour)) << "the owner's picture";
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 220, 255)) << "the owner's frame";
    ReleaseDC(window->Handle(), dc);
    HoldForScreenshot();

    // A node without a size shows none.
    s.Tree->OnGetHintSize = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, RECT&) {};
    // Leave and come back, so a new hint is asked for through the handler that sets no size.
    MoveMouse(s.Form.ClientToScreen({280, 140}));
    PumpUntil([] { return Shown() == nullptr; }, 5000);
    MoveMouse(s.Tree->ClientToScreen({40, (row.Top + row.Bottom) / 2}));
    // Longer than the pause of 100, so a hint would have appeared by now.
    PumpFor(600);
    EXPECT_EQ(Shown(), nullptr);
}

// CM_HINTSHOW as the application sends it, for points of a tree with a header of two
// columns (hints "first" and "second") and two rows.
struct DecisionRow {
    // Shows means CM_HINTSHOW returns 0. Text is the HintStr left after the call. OnNode says
    // whether the hint data names a node.
    const char* Name;
    TVTHintMode Mode;
    bool HeaderHints;
    int X, Y; // client point; a negative y lies in the header
    bool Shows;
    const wchar_t* Text;
    bool OnNode;
};

// (20, 5) is on the first row's cut-off text, (20, 120) is below both rows, and (10, 23) is on the
// second row's "fits". x = 150 lies in column 1, which spans 90 to 240, hence "second".
const DecisionRow DecisionRows[] = {
    {"hmDefault: the control's hint", TVTHintMode::hmDefault, false, 20, 5, true, L"tree", false},
    {"hmHint on a node: its node hint, the cell's text", TVTHintMode::hmHint, false, 20, 5, true,
     L"a text far too long for its narrow column", true},
    {"hmHint below the rows: none", TVTHintMode::hmHint, false, 20, 120, false, L"", false},
    {"hmHintAndDefault below the rows: the control's", TVTHintMode::hmHintAndDefault, false, 20,
     120, true, L"tree", false},
    {"hmTooltip on a text that fits: none", TVTHintMode::hmTooltip, false, 10, 23, false, L"",
     false},
    {"over the header with hoShowHint: the column's", TVTHintMode::hmHint, true, 150, -8, true,
     L"second", false},
    {"over the header without hoShowHint: the tree's", TVTHintMode::hmDefault, false, 150, -8, true,
     L"tree", false},
};

TEST(TreeHints, TheDecisionTakesTheHintOfThePointsPart) {
    for (const DecisionRow& row : DecisionRows) {
        SCOPED_TRACE(row.Name);
        THintTreeScene s;
        // The text before the bar is the short hint that HintStr starts with, so "tree" is the
        // control's hint in the rows.
        s.Tree->SetHint("tree|the tree's long hint");
        s.Tree->Header().Columns()[0].SetHint(L"first");
        s.Tree->Header().Columns()[1].SetHint(L"second");
        // The header is visible for every row; only HeaderHints rows add hoShowHint, so the same
        // header point gives either the column's hint or the tree's.
        TVTHeaderOptions options = s.Tree->Header().Options().Include(TVTHeaderOption::hoVisible);
        if (row.HeaderHints) options.Include(TVTHeaderOption::hoShowHint);
        s.Tree->Header().SetOptions(options);
        s.Tree->SetHintMode(row.Mode);
        PumpFor(30);
        THintInfo info;
        info.CursorPos = {row.X, row.Y};
        info.HintStr = GetShortHint(s.Tree->Hint());
        // Perform delivers the message to the tree synchronously; a zero result means the hint is
        // shown.
        const LRESULT result = s.Tree->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(result == 0, row.Shows);
        if (!row.Shows) continue;
        EXPECT_EQ(AnsiToWide(info.HintStr), row.Text);
        ASSERT_NE(info.HintData, nullptr);
        const auto* data = static_cast<const TVTHintData*>(info.HintData);
        EXPECT_EQ(data->Tree, s.Tree);
        EXPECT_EQ(data->Node != nullptr, row.OnNode);
        // The tree names its own window class, so the application shows a TVirtualTreeHintWindow,
        // which Shown() relies on.
        EXPECT_TRUE(info.HintWindowClass != nullptr) << "the tree's own hint window";
    }
}

TEST(TreeHints, TooltipsAndFirstHintsShowWithoutAPause) {
    struct Row {
        const char* Name;
        TVTHintMode Mode;
        // When set, a CM_HINTSHOW over the first row's text is sent first, so the tree has already
        // given a hint.
        bool HintShown; // a hint of the tree showed before
        int Expected;
    } rows[] = {
        {"no hint yet", TVTHintMode::hmHint, false, 0},
        {"a tooltip after a tooltip", TVTHintMode::hmTooltip, true, 0},
        {"a node hint after a hint", TVTHintMode::hmHint, true, 500},
        {"the control's hint after a hint", TVTHintMode::hmDefault, true, 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        THintTreeScene s;
        s.Tree->SetHint("tree");
        s.Tree->SetHintMode(row.Mode);
        if (row.HintShown) {
            THintInfo info;
            info.CursorPos = s.Tree->ScreenToClient(s.OnText(0));
            info.HintStr = "tree";
            ASSERT_EQ(s.Tree->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
        }
        int pause = 500;
        // The pause starts at 500 and the tree may change it through the pointer. 0 means show at
        // once, and 500 untouched means the normal pause.
        s.Tree->Perform(CM_HINTSHOWPAUSE, 1, reinterpret_cast<LPARAM>(&pause));
        EXPECT_EQ(pause, row.Expected);
    }
}

// How many pixels of Colour a window shows, and the leftmost and rightmost column holding one.
struct TColourSpan {
    // Count of matching pixels, and their leftmost and rightmost column; left and right stay -1
    // when none match.
    int count = 0, left = -1, right = -1;
};
TColourSpan FindColour(HWND Window, TColor Colour) {
    RECT r;
    GetWindowRect(Window, &r);
    const int width = r.right - r.left;
    const std::vector<uint32_t> pixels = ScreenPixels(Window);
    TColourSpan span;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != Pixel(Colour)) continue;
        // ScreenPixels is row-major, one row per window width, so the column is the index modulo
        // the width.
        const int x = int(i % width);
        ++span.count;
        // The first match sets left; later matches only lower it.
        span.left = span.left < 0 ? x : std::min(span.left, x);
        span.right = std::max(span.right, x);
    }
    return span;
}

TEST(TreeHints, ATooltipDrawsItsTextInTheFontTheOwnerPreparesForTheCell) {
    THintTreeScene s;
    s.Tree->SetHintAnimation(THintAnimationType::hatNone);
    s.Tree->OnPaintText = [](TBaseVirtualTree*, TCanvas& Canvas, PVirtualNode, TColumnIndex,
                             TVSTTextType) {
        Canvas.Font().SetStyle(fsBold);
        Canvas.Font().SetColor(clRed);
    };
    TCanvas& canvas = s.Tree->Canvas();
    canvas.Font().Assign(s.Tree->Font());
    // Both widths come from the tree's canvas with the tree's font, regular and then bold. They
    // set the threshold for the tooltip's red span.
    const int regular = canvas.TextWidth(Texts[0]);
    canvas.Font().SetStyle(fsBold);
    const int bold = canvas.TextWidth(Texts[0]);
    // Bold must be at least 10 pixels wider, so a span above the midpoint tells bold from regular.
    // For example, 200 and 215 give a threshold of 207.
    ASSERT_GT(bold, regular + 10);

    MoveMouse(s.OnText(0));
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 10000));
    PumpFor(50);
    const TColourSpan red = FindColour(Shown()->Handle(), clRed);
    EXPECT_GT(red.count, 50) << "the text in the owner's colour";
    // The tooltip's text is red, drawn from the OnPaintText font, and wider than a regular
    // rendering would be.
    EXPECT_GT(red.right - red.left, (regular + bold) / 2) << "and bold, as it was measured";
}

TEST(TreeHints, AHeaderColumnShowsItsHintUnderTheMouse) {
    TForm form{nullptr};
    auto* tree = new TVirtualStringTree(&form);
    PlaceInForm(form, tree);
    tree->SetHintAnimation(THintAnimationType::hatNone);
    TVTHeader& header = tree->Header();
    header.SetOptions(
        header.Options().Include(TVTHeaderOption::hoVisible).Include(TVTHeaderOption::hoShowHint));
    for (const wchar_t* hint : {L"The file's name", L"Its size in bytes"}) {
        TVirtualTreeColumn& column = header.Columns().Add();
        column.SetWidth(120);
        column.SetHint(hint);
    }
    header.Columns()[0].SetText(L"Name");
    header.Columns()[1].SetText(L"Size");
    ShowWithRows(form, tree, 0, 1, 100);

    // The header lies above the client area, in the tree's non-client area.
    MoveMouse(tree->ClientToScreen({150, -static_cast<int>(header.Height()) / 2}));
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 5000)) << "the column's hint";
    EXPECT_EQ(Shown()->HintData().HintText, L"Its size in bytes");
    EXPECT_TRUE(IsWindowVisible(Shown()->Handle()));
    PumpFor(50);
    // More than 200 pixels of the info colour show the hint painted its background.
    EXPECT_GT(FindColour(Shown()->Handle(), clInfoBk).count, 200) << "drawn on the hint colour";
    HoldForScreenshot();
    MoveMouse(form.ClientToScreen({280, 140}));
    EXPECT_TRUE(PumpUntil([] { return Shown() == nullptr; }, 5000)) << "gone in the rows";
}

} // namespace
