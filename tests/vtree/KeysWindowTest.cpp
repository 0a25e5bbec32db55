// The tree window's keys under Wine, sent as WM_KEYDOWN/WM_KEYUP with the modifiers set in
// the thread's keyboard state: focus, selection and anchor; WM_GETDLGCODE; WM_CHAR; the
// applications key's context menu, looked at from a timer inside the menu loop.
#include "DrawTreeFixture.h"
#include "SelectionState.h"
#include "gui/Menus.h"
#include "runtime/Application.h"
#include "runtime/Timer.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct TKeyScene : TTreeScene {
    explicit TKeyScene(int Rows) : TTreeScene(300, 200) {
        IncludeSelection({TVTSelectionOption::toMultiSelect, TVTSelectionOption::toExtendedFocus,
                          TVTSelectionOption::toFullRowSelect});
        // Every node reports a width of 60, which fixes where the context menu opens.
        tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                  int32_t& Width) { Width = 60; };
        for (int i = 1; i <= Rows; ++i)
            *tree->GetNodeData<int>(tree->InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast)) =
                i;
        // The form is shown and messages are pumped, so the window exists before any key is sent.
        form.Show();
        PumpFor(30);
    }

    std::string State() { return SelectionState(*tree); }

    // One press and release with Shift and Ctrl as given, held in the keyboard state.
    void Press(WORD Key, bool Shift, bool Ctrl) {
        BYTE state[256];
        GetKeyboardState(state);
        // 0x80 is the "key down" bit, so the tree sees Shift and Ctrl as held while the messages
        // are handled.
        state[VK_SHIFT] = state[VK_LSHIFT] = Shift ? 0x80 : 0;
        state[VK_CONTROL] = state[VK_LCONTROL] = Ctrl ? 0x80 : 0;
        SetKeyboardState(state);
        SendMessageA(tree->Handle(), WM_KEYDOWN, Key, 1);
        // An lParam of 0xC0000001 sets the previous-state and transition bits that a key-up
        // message carries.
        SendMessageA(tree->Handle(), WM_KEYUP, Key, 0xC0000001);
        // The modifiers are released afterwards, so they do not leak into the next press or test.
        state[VK_SHIFT] = state[VK_LSHIFT] = state[VK_CONTROL] = state[VK_LCONTROL] = 0;
        SetKeyboardState(state);
    }

    // "Down S+End C+A": blank-separated keys, S+ Shift, C+ Ctrl.
    void Run(const std::string& Keys) {
        static const std::pair<const char*, WORD> names[] = {
            {"PgUp", VK_PRIOR}, {"PgDn", VK_NEXT}, {"End", VK_END},     {"Home", VK_HOME},
            {"Up", VK_UP},      {"Down", VK_DOWN}, {"Space", VK_SPACE}, {"A", 'A'}};
        std::istringstream in(Keys);
        std::string word;
        while (in >> word) {
            bool shift = false, ctrl = false;
            // The letters before '+' choose the modifiers ("CS+" holds both); a word that is not
            // in the names table sends nothing.
            if (auto plus = word.find('+'); plus != std::string::npos) {
                shift = word.substr(0, plus).find('S') != std::string::npos;
                ctrl = word.substr(0, plus).find('C') != std::string::npos;
                word = word.substr(plus + 1);
            }
            for (auto& [name, key] : names)
                if (word == name) Press(key, shift, ctrl);
        }
    }
};

struct WindowKeyCase {
    const char* Name;
    const char* Keys;
    const char* Expected;
    // Scroll expected after the keys, from 20 rows of 18 pixels in a 200-pixel client. Going to
    // row 20 gives 200 - 360 = -160. Row 13 ends at 234, so showing it gives -34. Row 8 starts at
    // 126, which gives -126.
    int32_t OffsetY;
};

// 20 rows of 18 pixels in a client 200 high: a page is 12 rows.
const WindowKeyCase WindowKeyCases[] = {
    {"Down twice", "Down Down", "sel=2 focus=2 anchor=2", 0},
    {"Shift+Down extends", "Down Down S+Down S+Down", "sel=2-4 focus=4 anchor=2", 0},
    {"Shift+Up shrinks", "Down Down S+Down S+Down S+Up", "sel=2-3 focus=3 anchor=2", 0},
    {"Shift+End to the last row", "Down Down S+End", "sel=2-20 focus=20 anchor=2", -160},
    {"Shift+Home over the anchor", "Down Down S+End S+Home", "sel=1-2 focus=1 anchor=2", 0},
    {"PgDn a page", "Down PgDn", "sel=13 focus=13 anchor=13", -34},
    {"Shift+PgDn a page", "Down S+PgDn", "sel=1-13 focus=13 anchor=1", -34},
    {"PgUp a page", "End PgUp", "sel=8 focus=8 anchor=8", -126},
    {"Ctrl+Down scrolls only", "Down C+Down C+Down", "sel=1 focus=1 anchor=1", -36},
    {"Ctrl+End scrolls only", "Down C+End", "sel=1 focus=1 anchor=1", -160},
    {"Ctrl+Home scrolls only", "End C+Home", "sel=20 focus=20 anchor=20", 0},
    {"Ctrl+A", "Down Down Down C+A", "sel=1-20 focus=3 anchor=3", 0},
    {"Space selects nothing more", "Down Space", "sel=1 focus=1 anchor=1", 0},
    {"Up from the end", "End Up", "sel=19 focus=19 anchor=19", -160},
};

class WindowKeys : public testing::TestWithParam<WindowKeyCase> {};

TEST_P(WindowKeys, ThroughKeyMessages) {
    TKeyScene scene(20);
    scene.Run(GetParam().Keys);
    EXPECT_EQ(scene.State(), GetParam().Expected) << GetParam().Keys;
    EXPECT_EQ(scene.tree->OffsetY(), GetParam().OffsetY) << GetParam().Keys;
}

INSTANTIATE_TEST_SUITE_P(Table, WindowKeys, testing::ValuesIn(WindowKeyCases),
                         [](const testing::TestParamInfo<WindowKeyCase>& Info) {
                             std::string name = Info.param.Name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(WindowKeysMessages, DialogCodeAsksForArrowsAndCharactersAndTabOnlyWhenWanted) {
    TKeyScene scene(3);
    LRESULT code = SendMessageA(scene.tree->Handle(), WM_GETDLGCODE, 0, 0);
    // Tab is not requested unless WantTabs is set.
    EXPECT_EQ(code, DLGC_WANTARROWS | DLGC_WANTCHARS);
    scene.tree->SetWantTabs(true);
    code = SendMessageA(scene.tree->Handle(), WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(code, DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
}

TEST(WindowKeysMessages, ACharacterEndsTheSearchALetterArmed) {
    TKeyScene scene(3);
    scene.Run("Down");
    SendMessageA(scene.tree->Handle(), WM_KEYDOWN, 'A', 1);
    EXPECT_TRUE(scene.tree->IncrementalSearchPending());
    // The WM_CHAR that follows the armed letter ends the pending search, and the selection does
    // not move.
    SendMessageA(scene.tree->Handle(), WM_CHAR, 'a', 1);
    EXPECT_FALSE(scene.tree->IncrementalSearchPending());
    EXPECT_EQ(scene.State(), "sel=1 focus=1 anchor=1");
}

TEST(WindowKeysMessages, AKeyTheOwnerSetTo0DoesNothing) {
    TKeyScene scene(5);
    scene.tree->OnKeyDown = [](TComponent*, WORD& Key, TShiftState) {
        // Setting Key to 0 makes the tree ignore Down, while Up is still handled.
        if (Key == VK_DOWN) Key = 0;
    };
    scene.Run("End Down");
    EXPECT_EQ(scene.State(), "sel=5 focus=5 anchor=5");
    scene.Run("Up");
    EXPECT_EQ(scene.State(), "sel=4 focus=4 anchor=4");
}

TEST(WindowKeysMessages, TheApplicationsKeyOpensTheMenuOnceAtTheFocusedRow) {
    TKeyScene scene(5);
    TPopupMenu menu(&scene.form);
    TMenuItem* item = new TMenuItem(&menu);
    item->SetCaption("Open");
    menu.Items()->Add(item);
    scene.tree->SetPopupMenu(&menu);
    int popups = 0;
    menu.OnPopup = [&](TComponent*) { ++popups; };
    // Any menu that opens is looked at and closed from inside its loop.
    RECT shown{};
    TTimer timer;
    timer.SetInterval(150);
    // The menu runs a modal loop, so the timer is what inspects and closes it from inside that
    // loop; until a menu is open it returns at once.
    timer.OnTimer = [&](TTimer*) {
        HWND open = OwnMenuWindow();
        if (!open) return;
        GetWindowRect(open, &shown);
        EndMenu();
    };
    timer.SetEnabled(true);
    // Three Downs focus row 3.
    scene.Run("Down Down Down");
    HWND window = scene.tree->Handle();
    SendMessageA(window, WM_KEYDOWN, VK_APPS, 1);
    // Windows asks for the menu once more as the key goes up: that one opens nothing.
    SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(-1, -1));
    SendMessageA(window, WM_KEYUP, VK_APPS, 0xC0000001);
    // Pumping lets the menu open and the timer close it.
    PumpFor(100);
    // OnPopup fires only once, although both the key and the WM_CONTEXTMENU asked for the menu.
    EXPECT_EQ(popups, 1);
    // Row 3 spans 36..54; its content starts after the root indent (18) and the margin (4)
    // and is 60 wide: the menu opens at its middle.
    POINT expected = scene.tree->ClientToScreen({22 + 30, 45});
    EXPECT_EQ(menu.PopupPoint().x, expected.x);
    EXPECT_EQ(menu.PopupPoint().y, expected.y);
    // The shown menu window may be a pixel or two off the requested point.
    EXPECT_NEAR(shown.left, expected.x, 2);
    EXPECT_NEAR(shown.top, expected.y, 2);
    // Shift+F10 asks for the menu without the applications key: at the same place.
    SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(-1, -1));
    PumpFor(100);
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(menu.PopupPoint().y, expected.y);
}

// F1 asks the focused node and its parents for a topic, then the control and its parents.
TEST(WindowKeysMessages, F1ShowsTheTopicOfTheNodeOrTheControl) {
    struct Case {
        const char* Name;
        bool Handler;
        int32_t NodeTopic; // what row 2's parent answers
        int ControlTopic;  // the tree's own
        int FormTopic;
        int Shown; // 0: no help
    };
    const Case cases[] = {
        {"the parent row's topic", true, 40, 7, 9, 40},
        {"no row has one: the tree's", true, 0, 7, 9, 7},
        {"nor the tree: the form's", true, 0, 0, 9, 9},
        {"without a handler nothing", false, 40, 7, 9, 0},
    };
    for (const Case& c : cases) {
        TKeyScene s(3);
        // Row 1 gets a child that is expanded into view and focused, so F1 starts from a node that
        // has a parent.
        PVirtualNode parent = s.tree->GetFirst();
        PVirtualNode child = s.tree->InsertNode(parent, TVTNodeAttachMode::amAddChildLast);
        s.tree->ToggleNode(parent);
        s.tree->SetFocusedNode(child);
        std::vector<std::string> asked;
        if (c.Handler)
            s.tree->OnGetHelpContext = [&](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex,
                                           int32_t& Context) {
                // The order of the questions is recorded; every case with a handler expects child,
                // then parent.
                asked.push_back(Node == child ? "child" : "parent");
                // Only the parent answers, and only with the case's topic; a 0 topic passes the
                // question on.
                if (Node == parent) Context = c.NodeTopic;
            };
        s.tree->SetHelpContext(c.ControlTopic);
        s.form.SetHelpContext(c.FormTopic);
        std::vector<int> shown;
        // The application's help is replaced so that the topic shown is captured instead; it is
        // reset after the key.
        Application().OnHelp = [&](int Context) {
            shown.push_back(Context);
            return true;
        };
        s.Press(VK_F1, false, false);
        Application().OnHelp = nullptr;
        EXPECT_EQ(shown, c.Shown ? std::vector<int>{c.Shown} : std::vector<int>{}) << c.Name;
        const std::vector<std::string> walk{"child", "parent"};
        // The handler is asked about both nodes, even when the parent supplies the topic.
        EXPECT_EQ(asked, c.Handler ? walk : std::vector<std::string>{}) << c.Name;
    }
}

TEST(WindowKeysMessages, TheApplicationsKeyWithoutAFocusedRowOpensNothing) {
    TKeyScene scene(5);
    TPopupMenu menu(&scene.form);
    menu.Items()->Add(new TMenuItem(&menu));
    scene.tree->SetPopupMenu(&menu);
    int popups = 0;
    // Any menu that did open would be closed at once, so a failure cannot hang in the menu loop.
    menu.OnPopup = [&](TComponent*) {
        ++popups;
        EndMenu();
    };
    // No key has focused a row yet, so the applications key has no place to open the menu.
    scene.Press(VK_APPS, false, false);
    PumpFor(100);
    EXPECT_EQ(popups, 0);
}

} // namespace
