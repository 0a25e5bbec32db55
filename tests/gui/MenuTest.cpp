/*
 * Checks popup and main menus against the real Win32 menus they build. TMenuScene shows a form
 * that owns a popup holding "&Open" (the default item), a "-" separator, "&Delete" with a Del
 * shortcut, and "Sub" with one child; every top-level item records its caption when clicked.
 * MainItem makes the form's main menu on first use. WhileOpen starts a one-shot timer and then
 * opens the popup, whose call stays in the system's modal menu loop until the menu closes. So the
 * action runs inside that loop and has to close the menu itself, by EndMenu or by keys or clicks.
 * The other tests read menu state by handle, or drive the menus with sent messages and synthetic
 * input.
 */
#include "gui/Form.h"
#include "gui/Hints.h"
#include "gui/ImageList.h"
#include "gui/Menus.h"
#include "runtime/Timer.h"
#include "tests/support/ForeignWindow.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TMenuScene {
    TForm form{nullptr};
    TPopupMenu* popup = new TPopupMenu(&form);
    std::vector<std::string> clicked;

    TMenuScene() {
        // The caption pointers are string literals that outlive the scene, so each click handler
        // can keep one by value.
        for (const char* caption : {"&Open", "-", "&Delete", "Sub"}) {
            auto* item = new TMenuItem(&form);
            item->SetCaption(caption);
            item->OnClick = [this, caption](TComponent*) { clicked.push_back(caption); };
            popup->Items()->Add(item);
        }
        auto* child = new TMenuItem(&form);
        child->SetCaption("Child");
        // Items(3) is "Sub"; giving it a child makes it open a submenu, which a test checks with
        // GetSubMenu.
        popup->Items()->Items(3)->Add(child);
        popup->Items()->Items(0)->SetDefault(true);
        // The shortcut text is shown after a tab in the item's string, as "&Delete\tDel".
        popup->Items()->Items(2)->SetShortCut(ShortCut(VK_DELETE, 0));
        form.SetBounds(50, 50, 200, 150);
        form.Show();
        PumpFor(50);
    }

    // An item of the form's main menu (made on first use): on its bar, or under parent.
    TMenuItem* MainItem(const char* caption, TMenuItem* parent = nullptr) {
        // The main menu is created and set on the first call only; later calls add to it.
        if (!mainMenu) {
            mainMenu = new TMainMenu(&form);
            form.SetMenu(mainMenu);
        }
        auto* item = new TMenuItem(&form);
        item->SetCaption(caption);
        (parent ? parent : mainMenu->Items())->Add(item);
        return item;
    }
    TMainMenu* mainMenu = nullptr;

    // Runs action from the menu loop once the menu is open.
    void WhileOpen(std::function<void()> action) {
        auto timer = std::make_shared<TTimer>();
        timer->SetInterval(150);
        // Disables itself first so that the action runs once even if the menu stays open past
        // another interval.
        timer->OnTimer = [timer, action](TTimer* sender) {
            sender->SetEnabled(false);
            action();
        };
        timer->SetEnabled(true);
        // Opens at screen point (80, 80) and does not return until the menu closes, so the timer
        // fires from inside the menu loop.
        popup->Popup(80, 80);
    }
};

TEST(Menu, APopupsItemsAreInspectedAndTheMenuClosedFromATimer) {
    TMenuScene scene;
    bool popped = false;
    // Runs before the menu shows, so disabling Delete here must appear as a grayed item.
    scene.popup->OnPopup = [&](TComponent*) {
        popped = true;
        scene.popup->Items()->Items(2)->SetEnabled(false);
    };
    scene.popup->SetPopupComponent(&scene.form);
    std::vector<std::string> seen;
    UINT deleteState = 0, separator = 0;
    bool hasSubmenu = false;
    scene.WhileOpen([&] {
        HMENU menu = scene.popup->Handle();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = "";
            // The separator has no text, so it reads as an empty string.
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            seen.push_back(text);
        }
        deleteState = GetMenuState(menu, 2, MF_BYPOSITION);
        separator = GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR;
        hasSubmenu = GetSubMenu(menu, 3) != nullptr;
        // Closing this way picks no item, so no click handler runs.
        EndMenu();
    });
    EXPECT_TRUE(popped);
    EXPECT_EQ(seen, (std::vector<std::string>{"&Open", "", "&Delete\tDel", "Sub"}));
    EXPECT_TRUE(deleteState & MF_GRAYED) << "OnPopup's change is in the shown menu";
    EXPECT_TRUE(hasSubmenu);
    EXPECT_TRUE(separator) << "\"-\" is a separator line";
    EXPECT_TRUE(scene.clicked.empty()) << "closing chooses nothing";
    EXPECT_EQ(scene.popup->PopupComponent(), &scene.form);
    // PopupPoint keeps the x passed to Popup.
    EXPECT_EQ(scene.popup->PopupPoint().x, 80);
}

TEST(Menu, ItemImagesComeFromTheMenusImageList) {
    TMenuScene scene;
    TImageList images(nullptr);
    TBitmap picture;
    picture.SetSize(16, 16);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 16, 16});
    // Fuchsia is the transparent colour, and the all-red picture has none, so the whole image is
    // opaque.
    images.AddMasked(&picture, clFuchsia);
    scene.popup->SetImages(&images);
    scene.popup->Items()->Items(0)->SetImageIndex(0);
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    // HBMMENU_CALLBACK means the item's image is supplied by the owner through measure and draw
    // calls, not by a stored bitmap.
    GetMenuItemInfoA(scene.popup->Handle(), 0, TRUE, &info);
    EXPECT_EQ(info.hbmpItem, HBMMENU_CALLBACK);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    // itemData carries the TMenuItem pointer; MenuMeasureItem and MenuDrawItem are called directly
    // with structs built here.
    measure.itemData = reinterpret_cast<ULONG_PTR>(scene.popup->Items()->Items(0));
    EXPECT_TRUE(MenuMeasureItem(measure));
    // The item is measured at the image list's width of 16.
    EXPECT_EQ(measure.itemWidth, 16u);
    TBitmap target;
    target.SetSize(16, 16);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.hDC = target.Canvas().Handle();
    draw.rcItem = {0, 0, 16, 16};
    draw.itemData = measure.itemData;
    EXPECT_TRUE(MenuDrawItem(draw));
    // The middle pixel of the target, with the top byte masked off, must be the red of the drawn
    // image.
    EXPECT_EQ(target.ScanLine(8)[8] & 0xFFFFFF, 0xFF0000u) << "the image, red";
}

TEST(Menu, AnItemWithItsOwnDrawingIsDrawnByItInAMenuTheSystemDraws) {
    TMenuScene scene;
    auto* picture = new TMenuItem(&scene.form);
    picture->SetCaption("Picture");
    std::vector<bool> drawn;
    // Width and height are set by reference; a height of 33 must come back as the item's shown
    // height.
    picture->OnMeasureItem = [](TComponent*, TCanvas*, int& Width, int& Height) {
        Width = 90;
        Height = 33;
    };
    picture->OnDrawItem = [&](TComponent*, TCanvas* Canvas, RECT Rect, bool Selected) {
        Canvas->Brush().SetColor(clRed);
        Canvas->FillRect(Rect);
        drawn.push_back(Selected);
    };
    // Added fifth, so it sits at position 4.
    scene.popup->Items()->Add(picture);
    const auto type = [&](int Position) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoA(scene.popup->Handle(), static_cast<UINT>(Position), TRUE, &info);
        return info.fType;
    };
    // Only the item with drawing handlers is owner-drawn; the rest are drawn by the system.
    EXPECT_TRUE(type(4) & MFT_OWNERDRAW);
    EXPECT_FALSE(type(0) & MFT_OWNERDRAW) << "the others stay the system's";
    RECT shown{};
    scene.WhileOpen([&] {
        // GetMenuItemRect gives a shown item's rectangle, so it is read while the menu is open.
        GetMenuItemRect(scene.form.Handle(), scene.popup->Handle(), 4, &shown);
        EndMenu();
    });
    EXPECT_FALSE(drawn.empty()) << "drawn through WM_DRAWITEM";
    EXPECT_EQ(shown.bottom - shown.top, 33) << "measured through WM_MEASUREITEM";
}

TEST(Menu, AChosenItemFiresItsClick) {
    TMenuScene scene;
    scene.WhileOpen([&] {
        // The menu loop takes keys: down to the first item, Enter chooses it.
        SendKey(VK_DOWN);
        SendKey(VK_RETURN);
    });
    // Only "&Open" is clicked: Down selects the first item, and the separator and others are never
    // chosen.
    EXPECT_EQ(scene.clicked, (std::vector<std::string>{"&Open"}));
}

TEST(Menu, AControlsPopupMenuOpensOnContextMenuWithItAsPopupComponent) {
    TMenuScene scene;
    TComponent* component = nullptr;
    POINT at{0, 0};
    scene.popup->OnPopup = [&](TComponent*) {
        component = scene.popup->PopupComponent();
        at = scene.popup->PopupPoint();
    };
    scene.form.SetPopupMenu(scene.popup);
    // Opening on WM_CONTEXTMENU blocks in the menu loop, so this timer must close the menu for
    // SendMessage to return.
    auto timer = std::make_shared<TTimer>();
    timer->SetInterval(150);
    timer->OnTimer = [](TTimer* sender) {
        sender->SetEnabled(false);
        EndMenu();
    };
    timer->SetEnabled(true);
    // From the keyboard: the menu opens at the control's centre.
    SendMessageA(scene.form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(scene.form.Handle()),
                 MAKELPARAM(-1, -1));
    EXPECT_EQ(component, &scene.form);
    // The control's centre in screen coordinates.
    POINT centre = scene.form.ClientToScreen({scene.form.Width() / 2, scene.form.Height() / 2});
    EXPECT_EQ(at.x, centre.x);
    EXPECT_EQ(at.y, centre.y);
}

TEST(Menu, AShortCutOfTheFormsMenusClicksTheItem) {
    TMenuScene scene;
    // "&File" goes on the bar and "&Add URL..." under it.
    TMenuItem* add = scene.MainItem("&Add URL...", scene.MainItem("&File"));
    add->SetShortCut(ShortCut('N', ssCtrl));
    int added = 0;
    add->OnClick = [&](TComponent*) { ++added; };
    EXPECT_EQ(GetMenu(scene.form.Handle()), scene.mainMenu->Handle());
    // IsShortCut finds the matching item and clicks it before returning, so added is already 1.
    EXPECT_TRUE(scene.form.IsShortCut('N', ssCtrl));
    EXPECT_EQ(added, 1);
    // Del belongs to the popup, which the form owns, and it clicks "&Delete".
    EXPECT_TRUE(scene.form.IsShortCut(VK_DELETE, 0)) << "the popup menus the form owns count";
    EXPECT_EQ(scene.clicked, (std::vector<std::string>{"&Delete"}));
    add->SetEnabled(false);
    // A disabled item's shortcut is not handled.
    EXPECT_FALSE(scene.form.IsShortCut('N', ssCtrl));
    EXPECT_EQ(ShortCutToText(ShortCut('N', ssCtrl)), "Ctrl+N");
}

TEST(Menu, AMainMenuCommandReachesItsItem) {
    TMenuScene scene;
    TMenuItem* item = scene.MainItem("&Exit");
    int clicks = 0;
    item->OnClick = [&](TComponent*) { ++clicks; };
    // The low word carries the item's command id; a high word of 0 marks a menu command.
    SendMessageA(scene.form.Handle(), WM_COMMAND, MAKEWPARAM(item->Command(), 0), 0);
    EXPECT_EQ(clicks, 1);
    item->SetCaption("E&xit now");
    char text[64] = "";
    GetMenuStringA(GetMenu(scene.form.Handle()), 0, text, sizeof(text), MF_BYPOSITION);
    // Changing the caption updates the bar's string in place.
    EXPECT_STREQ(text, "E&xit now") << "the bar follows the item";
}

TEST(Menu, AnItemChangesInPlaceInTheBarAndInAnOpenPopup) {
    TMenuScene scene;
    TMenuItem* file = scene.MainItem("&File");
    TMenuItem* pause = scene.MainItem("&Pause", file);
    HMENU bar = GetMenu(scene.form.Handle());
    pause->SetEnabled(false);
    file->SetCaption("&Files");
    // Changing one item keeps the same bar handle.
    EXPECT_EQ(GetMenu(scene.form.Handle()), bar) << "the bar is not built again";
    EXPECT_TRUE(GetMenuState(bar, pause->Command(), MF_BYCOMMAND) & MF_GRAYED);
    char text[64] = "";
    GetMenuStringA(bar, 0, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ(text, "&Files");

    bool kept = false;
    UINT state = 0;
    scene.WhileOpen([&] {
        HMENU open = scene.popup->Handle();
        // Checking an item while its popup is tracked must keep the same valid menu handle and
        // update its state.
        scene.popup->Items()->Items(0)->SetChecked(true);
        kept = IsMenu(open) && scene.popup->Handle() == open;
        state = GetMenuState(open, 0, MF_BYPOSITION);
        EndMenu();
    });
    EXPECT_TRUE(kept) << "the tracked menu stays";
    EXPECT_TRUE(state & MF_CHECKED);
}

// Watches the captures of a handler that frees its own item.
std::weak_ptr<int> handlerCapture;
bool captureAliveAfterFree = false;

TEST(Menu, AHandlerMayFreeItsOwnItem) {
    TMenuScene scene;
    auto* item = new TMenuItem(&scene.form);
    // After the reset below, the only strong reference is the copy inside the handler.
    auto capture = std::make_shared<int>(1);
    handlerCapture = capture;
    item->OnClick = [capture](TComponent* sender) {
        // Frees the item whose OnClick is running at that moment.
        delete sender;
        captureAliveAfterFree = !handlerCapture.expired();
    };
    capture.reset();
    // MenuCommand finds the item by command id and returns true when it does.
    EXPECT_TRUE(MenuCommand(static_cast<WORD>(item->Command())));
    EXPECT_TRUE(captureAliveAfterFree) << "the running handler outlives its item";
    // Once the handler has returned, the freed item's handler and its capture are gone.
    EXPECT_TRUE(handlerCapture.expired()) << "and goes after it returned";
}

// Where the menu opens from: the program's own window in front, or another program's.
class MenuInFront : public ::testing::TestWithParam<bool> {};

// A menu opened from the program's own window leaves that window in front (the control that
// opened it keeps the keyboard after it); one opened while another program is in front brings
// its hidden top-level owner to the front. Either way a click elsewhere closes it.
TEST_P(MenuInFront, APopupClosesOnAClickElsewhere) {
    // false opens the menu with the form in front; true opens it with another program's window in
    // front.
    const bool fromElsewhere = GetParam();
    TMenuScene scene;
    std::unique_ptr<TForeignWindow> elsewhere;
    if (fromElsewhere) elsewhere = std::make_unique<TForeignWindow>();
    HWND owner = nullptr, foreground = nullptr;
    bool gaveUp = false;
    // If the click does not close the menu, this closes it after 3000 ms and sets gaveUp, so the
    // test cannot hang.
    TTimer guard;
    guard.SetInterval(3000);
    guard.OnTimer = [&](TTimer* sender) {
        sender->SetEnabled(false);
        gaveUp = true;
        EndMenu();
    };
    guard.SetEnabled(true);
    scene.WhileOpen([&] {
        // The open menu's window, owned by the window that tracks it.
        owner = GetWindow(FindWindowA("#32768", nullptr), GW_OWNER);
        // Read while the menu is open, before the click closes it.
        foreground = GetForegroundWindow();
        // A click far from the menu and the form.
        INPUT input[3]{};
        for (INPUT& i : input)
            i.type = INPUT_MOUSE;
        // Absolute input runs from 0 to 65535 across the screen, so this maps to 5 pixels from the
        // left and 5 pixels above the bottom edge.
        input[0].mi.dx = MulDiv(5, 65536, GetSystemMetrics(SM_CXSCREEN));
        input[0].mi.dy =
            MulDiv(GetSystemMetrics(SM_CYSCREEN) - 5, 65536, GetSystemMetrics(SM_CYSCREEN));
        input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        // Press and release at the position just moved to.
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(3, input, sizeof(INPUT));
    });
    // Stopped so that the guard cannot fire after the menu has already closed.
    guard.SetEnabled(false);
    ASSERT_TRUE(owner != nullptr);
    // The owner's parent is the desktop, so it is a real top-level window rather than a
    // message-only one.
    EXPECT_EQ(GetAncestor(owner, GA_PARENT), GetDesktopWindow()) << "not message-only";
    EXPECT_EQ(foreground, fromElsewhere ? owner : scene.form.Handle());
    EXPECT_FALSE(gaveUp) << "the click elsewhere closed the menu";
    EXPECT_TRUE(scene.clicked.empty());
}

// Names the two instances after where the menu opened from.
INSTANTIATE_TEST_SUITE_P(Menu, MenuInFront, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FromAnotherProgram" : "FromTheForm";
                         });

TEST(Menu, TheSelectedItemsHintBecomesTheApplicationsHint) {
    TMenuScene scene;
    TMenuItem* file = scene.MainItem("&File");
    file->SetHint("File|Adds and removes downloads");
    TMenuItem* add = scene.MainItem("&Add URL...", file);
    add->SetHint("Add|Adds a URL to the list");
    std::vector<std::string> hints;
    // Collects the application's hint each time it changes.
    ApplicationHints().OnHint = [&](TComponent*) { hints.push_back(ApplicationHints().Hint()); };
    const HWND window = scene.form.Handle();
    const HMENU bar = GetMenu(window);
    // An item with a submenu comes by position, any other by command; 0xFFFF: closed.
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_HILITE),
                 reinterpret_cast<LPARAM>(bar));
    // Selecting "&Add URL..." by its command reports the long part of its hint.
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(add->Command(), MF_HILITE),
                 reinterpret_cast<LPARAM>(GetSubMenu(bar, 0)));
    // A flag of 0xFFFF with no menu means the menu closed, which reports an empty hint.
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);

    // A popup's items, selected from the keyboard in the menu's own loop.
    scene.popup->Items()->Items(0)->SetHint("Opens the file");
    // Down selects "&Open" and reports its hint; Escape closes the popup and the hint goes back to
    // empty.
    scene.WhileOpen([] {
        SendKey(VK_DOWN);
        SendKey(VK_ESCAPE);
    });
    // Cleared before the checks because the handler captures the local vector.
    ApplicationHints().OnHint = nullptr;
    EXPECT_EQ(hints,
              (std::vector<std::string>{"Adds and removes downloads", "Adds a URL to the list", "",
                                        "Opens the file", ""}));
}

} // namespace
