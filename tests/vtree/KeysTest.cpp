// The tree's keys on a flat list, as a Windows list answers them: focus, selection and
// anchor after each key sequence; scrolling keys; the keys that only arm or do nothing; the
// nodes an incremental search looks at.
#include "FakeWindow.h"
#include "ListFixture.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

namespace {

// One table row: Rows is the list's length and Inputs a TestList script. Expected gives rows
// counted from 1, where 0 means no row and an empty sel means nothing is selected.
struct KeyCase {
    const char* Name;
    int Rows;
    const char* Inputs;
    const char* Expected;
};

// In a 100-pixel client a page here is six rows: PgDn from row 1 lands on 7, PgUp from 12 on 6,
// and two Shift+PgDn then Shift+PgUp come back to 1-7. In the 1,000-row case, the Ctrl+click on
// row 500 removes it from the range 1-1000 and makes it the anchor.
const KeyCase KeyCases[] = {
    {"Down moves the focus and the selection", 5, "click 2 Down", "sel=3 focus=3 anchor=3"},
    {"Shift+Down twice extends from the anchor", 5, "click 2 S+Down S+Down",
     "sel=2-4 focus=4 anchor=2"},
    {"Shift+Up towards the anchor drops the row left", 5, "click 2 S+Down S+Down S+Up",
     "sel=2-3 focus=3 anchor=2"},
    {"Shift+Up past the anchor extends upwards", 5, "click 3 S+Up S+Up",
     "sel=1-3 focus=1 anchor=3"},
    {"Shift+End selects to the last row", 5, "click 2 S+End", "sel=2-5 focus=5 anchor=2"},
    {"Shift+Home after Shift+End turns the range over the anchor", 5, "click 2 S+End S+Home",
     "sel=1-2 focus=1 anchor=2"},
    {"Shift+PgDn selects a page of rows", 20, "click 1 S+PgDn", "sel=1-7 focus=7 anchor=1"},
    {"Shift+PgUp back shrinks the range", 20, "click 1 S+PgDn S+PgDn S+PgUp",
     "sel=1-7 focus=7 anchor=1"},
    {"PgDn moves a page and selects the row alone", 20, "click 1 PgDn", "sel=7 focus=7 anchor=7"},
    {"PgUp moves a page back", 20, "click 12 PgUp", "sel=6 focus=6 anchor=6"},
    {"Ctrl+Down scrolls and keeps the selection", 20, "click 2 C+click 4 C+Down",
     "sel=2,4 focus=4 anchor=4"},
    {"Up on the first row keeps it", 5, "click 1 Up", "sel=1 focus=1 anchor=1"},
    {"Up on the first of several rows keeps only it", 5, "click 3 S+Up S+Up Up",
     "sel=1 focus=1 anchor=1"},
    {"Home selects the first row alone", 5, "click 3 S+Down Home", "sel=1 focus=1 anchor=1"},
    {"End selects the last row alone", 5, "click 3 End", "sel=5 focus=5 anchor=5"},
    {"Down without a focus takes the first row", 5, "Down", "sel=1 focus=1 anchor=1"},
    {"Left without a focus takes the first row", 5, "Left", "sel=1 focus=1 anchor=1"},
    {"Right without a focus takes the first row", 5, "Right", "sel=1 focus=1 anchor=1"},
    {"PgUp without a focus takes the first row", 5, "PgUp", "sel=1 focus=1 anchor=1"},
    {"Home without a focus takes the first row", 5, "Home", "sel=1 focus=1 anchor=1"},
    {"Up without a focus takes the last row", 5, "Up", "sel=5 focus=5 anchor=5"},
    {"PgDn without a focus takes the last row", 5, "PgDn", "sel=5 focus=5 anchor=5"},
    {"End without a focus takes the last row", 5, "End", "sel=5 focus=5 anchor=5"},
    {"Backspace without a focus leaves it empty", 5, "Back", "sel= focus=0 anchor=0"},
    {"Shift+Down without a focus takes the first row", 5, "S+Down", "sel=1 focus=1 anchor=1"},
    {"Ctrl+A selects every row", 5, "click 2 C+A", "sel=1-5 focus=2 anchor=2"},
    {"Ctrl+Alt+A, a menu's shortcut, selects nothing", 5, "click 2 CA+A", "sel=2 focus=2 anchor=2"},
    {"A alone selects nothing", 5, "click 2 A", "sel=2 focus=2 anchor=2"},
    {"Space without check boxes selects nothing", 5, "click 2 Space", "sel=2 focus=2 anchor=2"},
    {"A key set to 0 does nothing", 5, "click 2 Null", "sel=2 focus=2 anchor=2"},
    {"Ctrl+Home scrolls without moving the focus", 20, "click 10 C+Home",
     "sel=10 focus=10 anchor=10"},
    {"Plus and minus leave a flat list alone", 5, "click 2 Plus Minus CS+Plus CS+Minus",
     "sel=2 focus=2 anchor=2"},
    {"Esc without a band or an edit does nothing", 5, "click 2 Esc", "sel=2 focus=2 anchor=2"},
    {"Tab moves the focus through the cells", 5, "click 2 Tab", "sel=2 focus=2 anchor=2"},
    // Clicks.
    {"Ctrl+click adds a row", 5, "click 2 C+click 4", "sel=2,4 focus=4 anchor=4"},
    {"Ctrl+click on a selected row deselects it and makes it the anchor", 5,
     "click 2 S+click 4 C+click 3", "sel=2,4 focus=3 anchor=3"},
    {"Shift+click ranges from the anchor a Ctrl+click set", 5,
     "click 2 S+click 4 C+click 3 S+click 5", "sel=3-5 focus=5 anchor=3"},
    {"Shift+click replaces the selection", 5, "click 4 C+click 1 S+click 2",
     "sel=1-2 focus=2 anchor=1"},
    {"Ctrl+Shift+click adds the range", 5, "click 1 C+click 3 CS+click 5",
     "sel=1,3-5 focus=5 anchor=3"},
    {"Shift+click upwards on 1,000 rows", 1000, "click 900 S+click 100",
     "sel=100-900 focus=100 anchor=900"},
    {"Shift+click then Ctrl+click on 1,000 rows", 1000, "click 1 S+click 1000 C+click 500",
     "sel=1-499,501-1000 focus=500 anchor=500"},
    {"A plain click after a range selects the row alone", 1000, "click 10 S+click 20 click 15",
     "sel=15 focus=15 anchor=15"},
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, LeaveTheListAsAWindowsListDoes) {
    // Each case builds a fresh list, so no focus, anchor or scroll position carries over from
    // another case.
    TestList list(GetParam().Rows);
    list.Run(GetParam().Inputs);
    // The input script is streamed into the failure message, so a failing case shows which keys
    // led to it.
    EXPECT_EQ(list.State(), GetParam().Expected) << GetParam().Inputs;
}

INSTANTIATE_TEST_SUITE_P(Table, Keys, testing::ValuesIn(KeyCases),
                         [](const testing::TestParamInfo<KeyCase>& Info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'; for example, "Ctrl+A selects every
                             // row" becomes "Ctrl_A_selects_every_row".
                             std::string name = Info.param.Name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(KeysScroll, CtrlKeysMoveTheViewOnly) {
    TestList list(20); // 360 pixels in a client 100 high
    list.Run("click 1 C+Down C+Down");
    // Each Ctrl+Down scrolls one 18-pixel row, so two give -36 and the Ctrl+Up that follows gives
    // -18.
    EXPECT_EQ(list.tree.OffsetY(), -36);
    list.Run("C+Up");
    EXPECT_EQ(list.tree.OffsetY(), -18);
    list.Run("C+End");
    // Ctrl+End aligns the last row with the client's bottom edge: 100 - 360 = -260.
    EXPECT_EQ(list.tree.OffsetY(), 100 - 360);
    list.Run("C+Home");
    EXPECT_EQ(list.tree.OffsetY(), 0);
    list.Run("C+PgDn");
    // Ctrl+PgDn scrolls by the client's height of 100 pixels.
    EXPECT_EQ(list.tree.OffsetY(), -100);
    // None of the Ctrl keys moved the focus or the selection from row 1.
    EXPECT_EQ(list.State(), "sel=1 focus=1 anchor=1");
}

TEST(KeysScroll, ARangeKeyRepaintsTheWholeList) {
    TestList list(5);
    list.Run("click 2");
    // The log is cleared so that only the messages from the keys below are looked at.
    list.window.Log.clear();
    list.Run("Down");
    // A single-step move is expected to log no Invalidate; S+End, which changes a range of rows,
    // is expected to log one.
    EXPECT_FALSE(list.Logged("Invalidate"));
    list.Run("S+End");
    EXPECT_TRUE(list.Logged("Invalidate"));
}

TEST(KeysCommands, ALetterArmsTheSearchCtrlADoesNot) {
    TestList list(5);
    list.Run("click 2 A");
    EXPECT_TRUE(list.tree.IncrementalSearchPending());
    // The pending flag is cleared, so the check below sees only what C+A and C+Down do.
    list.tree.ClearIncrementalSearchPending();
    list.Run("C+A C+Down");
    EXPECT_FALSE(list.tree.IncrementalSearchPending());
}

TEST(KeysCommands, TheApplicationsKeyAsksForTheMenuAtTheFocusedContent) {
    TestList list(5);
    list.Run("Apps");
    EXPECT_TRUE(list.tree.Menus.empty()); // no focused row
    list.Run("click 3 Apps");
    ASSERT_EQ(list.tree.Menus.size(), 1u);
    // Row 3 spans 36..54; its content starts at the margin and is 60 wide.
    EXPECT_EQ(list.tree.Menus[0], (TVTPoint{4 + 30, 45}));
}

TEST(KeysCommands, OnKeyActionMayChangeOrDropAKey) {
    TestList list(5);
    // 40, 38 and 35 are the Windows key codes for Down, Up and End. The handler may clear
    // DoDefault to drop a key, or rewrite Key to have another key handled in its place.
    list.tree.OnKeyAction = [](TBaseVirtualTree*, uint16_t& Key, TVTShiftState&, bool& DoDefault) {
        if (Key == 40) DoDefault = false; // Down dropped
        if (Key == 38) Key = 35;          // Up becomes End
    };
    list.Run("click 2 Down");
    // The dropped Down leaves focus and selection on row 2.
    EXPECT_EQ(list.State(), "sel=2 focus=2 anchor=2");
    list.Run("Up");
    // The Up arrives as End, so row 5 is selected.
    EXPECT_EQ(list.State(), "sel=5 focus=5 anchor=5");
}

TEST(KeysCommands, EscEndsABand) {
    TestList list(5);
    // The band is armed, its rectangle is updated and only then is it started, so Esc meets a
    // running band.
    list.tree.ArmBandSelection(150, 5, {});
    list.tree.UpdateBandRect(10, 40);
    list.tree.StartBandSelection();
    ASSERT_TRUE(list.tree.BandSelecting());
    list.window.Log.clear();
    list.Run("Esc");
    EXPECT_FALSE(list.tree.BandSelecting());
    EXPECT_FALSE(list.tree.BandSelectionPending());
    // Ending the band repaints the list to remove it.
    EXPECT_TRUE(list.Logged("Invalidate"));
}

TEST(KeysCommands, SpaceTogglesACheckBoxWhenTheKeyGoesUp) {
    TestList list(5);
    TVTMiscOptions misc = list.tree.TreeOptions().MiscOptions();
    // Without check support Space selects nothing, as the table case shows, so check support is
    // switched on first.
    list.tree.TreeOptions().SetMiscOptions(misc.Include(TVTMiscOption::toCheckSupport));
    PVirtualNode row = list.Row(2);
    row->CheckType = TCheckType::ctCheckBox;
    list.Run("click 2 Space");
    // The key going down only presses the check box; its state changes when the key comes up.
    EXPECT_EQ(row->CheckState, TCheckState::csUncheckedPressed);
    list.Run("Space"); // a repeated press while one is pending changes nothing
    EXPECT_EQ(row->CheckState, TCheckState::csUncheckedPressed);
    // 32 is Space's key code; the release completes the toggle.
    list.tree.HandleKeyUp(32);
    EXPECT_EQ(row->CheckState, TCheckState::csCheckedNormal);
    // Space used as a check-box key does not start an incremental search.
    EXPECT_FALSE(list.tree.IncrementalSearchPending());
}

TEST(KeysCommands, PlusAndMinusExpandAndCollapseTheFocusedNode) {
    TestList list(3);
    PVirtualNode parent = list.Row(2);
    // The children hold the values 10, 11 and 12, so the state string names the first child as 10.
    for (int i = 10; i < 13; ++i)
        *list.tree.GetNodeData<int>(
            list.tree.InsertNode(parent, TVTNodeAttachMode::amAddChildLast)) = i;
    list.Run("click 2 Plus");
    EXPECT_TRUE(HasStates(parent, nsExpanded));
    // Right on an expanded node moves to its first child.
    list.Run("Right");
    EXPECT_EQ(list.State(), "sel=10 focus=10 anchor=10");
    // The two Lefts bring the focus back to row 2 and leave it collapsed.
    list.Run("Left Left");
    EXPECT_FALSE(HasStates(parent, nsExpanded));
    EXPECT_EQ(list.State(), "sel=2 focus=2 anchor=2");
    list.Run("CS+Plus");
    EXPECT_TRUE(HasStates(parent, nsExpanded));
    list.Run("CS+Minus");
    EXPECT_FALSE(HasStates(parent, nsExpanded));
}

TEST(KeysCommands, CtrlPlusFitsTheColumnsAndCtrlMinusRestoresThem) {
    TestList list(3);
    TVirtualTreeColumns& columns = list.tree.Header().Columns();
    for (int i = 0; i < 4; ++i)
        columns.Add().SetWidth(100);
    // The column that cannot be resized and the hidden column must both keep 100 through the fit.
    columns[2].SetOptions(columns[2].Options() - TVTColumnOptions{TVTColumnOption::coResizable});
    columns[3].SetOptions(columns[3].Options() - TVTColumnOptions{TVTColumnOption::coVisible});
    // The fitted width is the content width plus the text margin on both sides.
    const int32_t fitted = list.tree.ContentWidth + 2 * list.tree.TextMargin();
    // The numpad keys and the OEM plus and minus keys are each expected to behave alike.
    const std::pair<const char*, const char*> keys[] = {{"C+Plus", "C+Minus"},
                                                        {"C+OemPlus", "C+OemMinus"}};
    for (const auto& [plus, minus] : keys) {
        list.Run(plus);
        EXPECT_EQ(columns[0].Width(), fitted) << plus;
        EXPECT_EQ(columns[1].Width(), fitted) << plus;
        EXPECT_EQ(columns[2].Width(), 100) << plus << ": not resizable";
        EXPECT_EQ(columns[3].Width(), 100) << plus << ": hidden";
        list.Run(minus);
        for (TColumnIndex i = 0; i < 4; ++i)
            EXPECT_EQ(columns[i].Width(), 100) << minus << " column " << i;
    }
    // No row was clicked, so no focus or selection exists.
    EXPECT_EQ(list.State(), "sel= focus=0 anchor=0") << "the keys touch no row";
}

// A(A1 A2) B(B1) C with B expanded, A collapsed and B1 not yet initialised by a walk; the
// owner matches a node whose name starts with the search text.
struct SearchScene {
    NamedTree Tree;
    FakeWindow Window;
    SearchScene() {
        PVirtualNode a = Tree.Add(nullptr, "A");
        Tree.Add(a, "A1");
        Tree.Add(a, "A2");
        PVirtualNode b = Tree.Add(nullptr, "B");
        Tree.Add(b, "B1");
        Tree.Add(nullptr, "C");
        // Expanding B makes B1 visible, while A stays collapsed.
        Tree.ToggleNode(b);
        Tree.OnIncrementalSearch = [](TBaseVirtualTree* Sender, PVirtualNode Node,
                                      const std::wstring& Text, int& Result) {
            const std::string name = Sender->GetNodeData<NamedData>(Node)->Name;
            // Result 0 marks a match when the name starts with the typed text, and 1 marks no
            // match; the names are ASCII, so widening them byte by byte is enough.
            Result = std::wstring(name.begin(), name.end()).rfind(Text, 0) == 0 ? 0 : 1;
        };
        Tree.AttachWindow(&Window);
    }
    // Window is destroyed before Tree, so the tree is detached here first and never keeps a
    // pointer to a destroyed window.
    ~SearchScene() { Tree.AttachWindow(nullptr); }
    std::string Focused() {
        PVirtualNode n = Tree.FocusedNode();
        // "-" stands for no focused node.
        return n ? Tree.GetNodeData<NamedData>(n)->Name : "-";
    }
};

TEST(IncrementalSearch, TheSearchLooksAtTheNodesItsModeNames) {
    struct Row {
        const char* Name;
        TVTIncrementalSearch Search;
        const char* Focus; // "" none
        const wchar_t* Typed;
        const char* Expected;
    } rows[] = {
        {"every node, also in a collapsed branch", TVTIncrementalSearch::isAll, "", L"A2", "A2"},
        {"only visible nodes: A2 in a collapsed branch is not found",
         TVTIncrementalSearch::isVisibleOnly, "", L"A2", "A"},
        {"only visible nodes: an expanded branch counts", TVTIncrementalSearch::isVisibleOnly, "",
         L"B1", "B1"},
        {"a focused node outside the visible ones ends the walk",
         TVTIncrementalSearch::isVisibleOnly, "A1", L"Z", "A1"},
        {"off: nothing", TVTIncrementalSearch::isNone, "", L"C", "-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row gets a new scene, so search text and focus from an earlier row cannot leak in.
        SearchScene s;
        s.Tree.SetIncrementalSearch(row.Search);
        if (*row.Focus) s.Tree.SetFocusedNode(s.Tree.Find(row.Focus));
        // Characters are sent one at a time, so the search text grows: "A" finds A, then "A2"
        // finds A2.
        for (const wchar_t* c = row.Typed; *c; ++c)
            s.Tree.HandleIncrementalSearch(*c);
        EXPECT_EQ(s.Focused(), row.Expected);
    }
}

TEST(IncrementalSearch, Timer7EndsTheSearch) {
    SearchScene s;
    s.Tree.SetIncrementalSearch(TVTIncrementalSearch::isAll);
    s.Tree.HandleIncrementalSearch(L'B');
    // A search keystroke starts timer 7, and the search text lasts until that timer fires.
    EXPECT_EQ(s.Window.Log.back(), "StartTimer 7");
    EXPECT_EQ(s.Tree.SearchText(), L"B");
    // The expiry is called directly, in place of a real timer message.
    s.Tree.SearchTimerExpired();
    EXPECT_EQ(s.Tree.SearchText(), L"");
    // With the text cleared, 'C' starts a new search and finds C rather than looking for "BC".
    s.Tree.HandleIncrementalSearch(L'C');
    EXPECT_EQ(s.Focused(), "C");
    // Switching the search off ends a running one; setting the same mode again does not.
    s.Tree.SetIncrementalSearch(TVTIncrementalSearch::isAll);
    EXPECT_EQ(s.Tree.SearchText(), L"C");
    s.Tree.SetIncrementalSearch(TVTIncrementalSearch::isNone);
    EXPECT_EQ(s.Tree.SearchText(), L"");
}

} // namespace
