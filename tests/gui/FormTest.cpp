/*
 * Tests the form's keyboard path, focus tracking, modal showing, closing and freeing, window
 * styles, placement and sizing. Each test builds forms, posts or sends real window messages and
 * pumps them, then compares the log that the event handlers fill. TDialog is the shared fixture:
 * an edit, an OK button that is the default and a Cancel button that is the cancel button, whose
 * handlers append to one log in the order they run. The modal tests arm a TTimer before ShowModal,
 * because only code called from inside the modal loop, such as the timer's handler, can act while
 * it runs and end it. TMenuForm and the parameterised cases cover freeing a form or its menu, and
 * the client size known before the window exists.
 */
#include "gui/Form.h"
#include "gui/Bars.h"
#include "gui/Buttons.h"
#include "gui/Edit.h"
#include "gui/ListControls.h"
#include "gui/Menus.h"
#include "gui/Panel.h"
#include "gui/Screen.h"
#include "gui/StaticControls.h"
#include "runtime/Application.h"
#include "runtime/Exception.h"
#include "runtime/MessageWindow.h"
#include "runtime/Timer.h"
#include "tests/support/Input.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A small dialog: an edit, OK (default, mrOk) and Cancel (cancel, mrCancel).
struct TDialog {
    TForm* form = new TForm(nullptr);
    TEdit* edit = new TEdit(form);
    TButton* ok = new TButton(form);
    TButton* cancel = new TButton(form);
    // The edit's and the buttons' handlers append here, so tests can compare the order of events.
    std::vector<std::string> log;

    TDialog() {
        form->SetBorderStyle(TFormBorderStyle::bsDialog);
        form->SetBounds(100, 100, 240, 120);
        form->SetCaption("Dialog");
        edit->SetBounds(8, 8, 200, 21);
        edit->SetParent(form);
        edit->OnKeyDown = [this](TComponent*, WORD&, TShiftState) { log.push_back("edit down"); };
        edit->OnKeyPress = [this](TComponent*, char&) { log.push_back("edit press"); };
        ok->SetCaption("OK");
        ok->SetBounds(8, 40, 75, 25);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        ok->OnClick = [this](TComponent*) { log.push_back("ok"); };
        ok->SetParent(form);
        cancel->SetCaption("Cancel");
        cancel->SetBounds(90, 40, 75, 25);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        cancel->OnClick = [this](TComponent*) { log.push_back("cancel"); };
        cancel->SetParent(form);
        // The edit is the active control, so keys, Enter and Esc all start there.
        form->SetActiveControl(edit);
    }
    // Only the form is deleted here; the controls were created with it as owner.
    ~TDialog() { delete form; }

    // Posts a key down and a key up to the edit and pumps for 30 ms, so the key travels through
    // the message loop as a typed key would, not through a direct call.
    void Key(WORD key) {
        PostMessageA(edit->Handle(), WM_KEYDOWN, key, 1);
        PostMessageA(edit->Handle(), WM_KEYUP, key, 0xC0000001);
        PumpFor(30);
    }
};

TEST(Form, KeyPreviewRunsTheFormsHandlerBeforeTheControls) {
    TDialog d;
    d.form->SetKeyPreview(true);
    // Setting the key code to 0 for Q is how the form takes the key; after that the test expects
    // nothing beyond the form's handler.
    d.form->OnKeyDown = [&](TComponent*, WORD& key, TShiftState) {
        d.log.push_back("form down");
        if (key == 'Q') key = 0;
    };
    d.form->OnKeyPress = [&](TComponent*, char&) { d.log.push_back("form press"); };
    d.form->Show();
    d.Key('A');
    // The form sees each stage before the edit: first the key down, then the character that the
    // key down produced.
    EXPECT_EQ(d.log,
              (std::vector<std::string>{"form down", "edit down", "form press", "edit press"}));
    d.log.clear();
    d.Key('Q');
    EXPECT_EQ(d.log, (std::vector<std::string>{"form down"})) << "a key the form takes stops there";
}

TEST(Form, AMenuShortcutIsTheMenusAloneEvenWithKeyPreview) {
    TDialog d;
    d.form->SetKeyPreview(true);
    d.form->OnKeyDown = [&](TComponent*, WORD&, TShiftState) { d.log.push_back("form down"); };
    // The popup is attached to nothing, yet its item's F3 shortcut still fires. Neither the form's
    // preview handler nor the edit logs the key.
    auto* popup = new TPopupMenu(d.form);
    auto* view = new TMenuItem(d.form);
    view->SetCaption("&View");
    view->SetShortCut(ShortCut(VK_F3, 0));
    view->OnClick = [&](TComponent*) { d.log.push_back("view"); };
    popup->Items()->Add(view);
    d.form->Show();
    d.Key(VK_F3);
    EXPECT_EQ(d.log, (std::vector<std::string>{"view"}));
}

TEST(Form, TabOrderCountsOnlyControlsThatTakeTheFocus) {
    // A login window's making: a label before each edit, the second edit made last.
    TForm form(nullptr);
    form.SetBounds(100, 100, 240, 160);
    const auto add = [&form](auto* Control, int Top) {
        Control->SetBounds(8, Top, 100, 21);
        Control->SetParent(&form);
        return Control;
    };
    // Among the focusable controls the creation order is user, ok, cancel, password, so password
    // would be 3. SetTabOrder(1) moves it to 1 and pushes ok to 2 and cancel to 3.
    TLabel* userLabel = add(new TLabel(&form), 8);
    TEdit* user = add(new TEdit(&form), 8);
    TLabel* passLabel = add(new TLabel(&form), 32);
    TButton* ok = add(new TButton(&form), 100);
    TButton* cancel = add(new TButton(&form), 124);
    TImage* image = add(new TImage(&form), 56);
    TSpeedButton* flat = add(new TSpeedButton(&form), 56);
    TEdit* password = add(new TEdit(&form), 32);
    password->SetTabOrder(1);
    TWinControl* walk[] = {user, password, ok, cancel};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(walk[i]->TabOrder(), i) << walk[i]->ClassName();
    // Controls that cannot take the focus have tab order -1 and are not counted.
    const TWinControl* shownOnly[] = {userLabel, passLabel, image, flat};
    for (const TWinControl* shown : shownOnly)
        EXPECT_EQ(shown->TabOrder(), -1) << shown->ClassName();
    form.Show();
    user->SetFocus();
    PumpFor(30);
    // Four Tabs from user; the fourth wraps round to user again, hence walk[i % 4].
    for (int i = 1; i <= 4; ++i) {
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        PostMessageA(GetFocus(), WM_KEYUP, VK_TAB, 0xC0000001);
        PumpFor(30);
        EXPECT_EQ(GetFocus(), walk[i % 4]->Handle()) << i;
    }
}

TEST(Form, DisablingTheFocusedControlMovesTheFocusOnAndKeysStillWork) {
    TDialog d;
    d.form->Show();
    d.ok->SetFocus();
    PumpFor(30);
    d.ok->SetEnabled(false);
    // Checked at once, with no pumping between the disable and the check.
    EXPECT_EQ(GetFocus(), d.cancel->Handle()) << "the next control takes the focus";
    const auto keyToFocus = [](WORD key) {
        PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
        PostMessageA(GetFocus(), WM_KEYUP, key, 0xC0000001);
        PumpFor(30);
    };
    // From Cancel, Tab skips the disabled OK and wraps round to the edit.
    keyToFocus(VK_TAB);
    EXPECT_EQ(GetFocus(), d.edit->Handle()) << "Tab still moves the focus";
    keyToFocus(VK_ESCAPE);
    // Esc logs the edit's key down, then the Cancel click; the expected log has no key press from
    // the edit.
    EXPECT_EQ(d.log, (std::vector<std::string>{"edit down", "cancel"})) << "Esc still cancels";
}

TEST(Form, WithoutKeyPreviewOnlyTheControlHearsKeys) {
    TDialog d;
    // Key preview is not turned on, so this handler is expected never to run.
    d.form->OnKeyDown = [&](TComponent*, WORD&, TShiftState) { d.log.push_back("form down"); };
    d.form->Show();
    d.Key('A');
    EXPECT_EQ(d.log, (std::vector<std::string>{"edit down", "edit press"}));
}

// What a message box's loop does: nothing of the application's loop runs.
void PumpLikeAMessageBox(DWORD ms) {
    // Dispatches with nothing but PeekMessage, TranslateMessage and DispatchMessage until the time
    // is up, sleeping 1 ms between polls.
    const ULONGLONG end = GetTickCount64() + ms;
    MSG msg;
    while (GetTickCount64() < end) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(1);
    }
}

TEST(Form, KeysTakeTheSamePathInAnotherLoop) {
    TDialog d;
    d.form->Show();
    for (WORD key : {WORD('A'), WORD(VK_RETURN)}) {
        PostMessageA(d.edit->Handle(), WM_KEYDOWN, key, 1);
        // Only key downs are posted; TranslateMessage in the loop turns A into the character
        // behind "edit press".
        PumpLikeAMessageBox(30);
    }
    EXPECT_EQ(d.log, (std::vector<std::string>{"edit down", "edit press", "edit down", "ok"}))
        << "the key events, then Enter for the default button, which leaves no character";
}

TEST(Form, AComboBoxsInnerEditTakesItsControlsKeyPath) {
    TDialog d;
    auto* combo = new TComboBox(d.form);
    combo->SetBounds(8, 70, 120, 21);
    combo->SetParent(d.form);
    combo->OnKeyDown = [&](TComponent*, WORD&, TShiftState) { d.log.push_back("combo down"); };
    d.form->Show();
    // The combo box's first child window is its inner edit, and the keys are posted straight to
    // it.
    HWND inner = GetWindow(combo->Handle(), GW_CHILD);
    ASSERT_TRUE(inner != nullptr);
    PostMessageA(inner, WM_KEYDOWN, 'B', 1);
    PostMessageA(inner, WM_KEYDOWN, VK_ESCAPE, 1);
    PumpFor(50);
    // Both keys reach the combo box's OnKeyDown, and Esc still clicks Cancel afterwards.
    EXPECT_EQ(d.log, (std::vector<std::string>{"combo down", "combo down", "cancel"}));
}

TEST(Form, EnterClicksTheDefaultButtonAndEscTheCancelButton) {
    struct TCase {
        const char* name;
        WORD key;
        const char* clicked;
    };
    const TCase cases[] = {{"Enter clicks the default button", VK_RETURN, "ok"},
                           {"Esc clicks the cancel button", VK_ESCAPE, "cancel"}};
    // A fresh dialog for each case, so one case's close cannot affect the next.
    for (const auto& c : cases) {
        TDialog d;
        d.form->Show();
        d.Key(c.key);
        ASSERT_FALSE(d.log.empty()) << c.name;
        // Compares the last entry, since the edit's key events are logged before the click.
        EXPECT_EQ(d.log.back(), c.clicked) << c.name;
    }
}

TEST(Form, EnterAndExitMarkFocusMovesInsideTheFormOnly) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 240, 120);
    std::vector<std::string> log;
    auto edit = [&](const char* name, int top) {
        auto* e = new TEdit(&form);
        e->SetName(name);
        e->SetBounds(8, top, 100, 21);
        e->SetParent(&form);
        // The handlers keep name, a pointer to a string literal, and the log by reference.
        e->OnEnter = [&log, name](TComponent*) { log.push_back(std::string("enter ") + name); };
        e->OnExit = [&log, name](TComponent*) { log.push_back(std::string("exit ") + name); };
        return e;
    };
    TEdit* a = edit("a", 8);
    TEdit* b = edit("b", 40);
    TEdit* c = edit("c", 70);
    form.Show();
    // The log is cleared after the first focus, so only the move from a to b is seen.
    a->SetFocus();
    log.clear();
    b->SetFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "enter b"})) << "a move inside the form";
    log.clear();
    TForm other(nullptr);
    other.SetBounds(400, 100, 100, 100);
    other.Show();
    // The focus leaves for another form and then comes back to b: no enter or exit is logged,
    // since one end of each move lies outside this form.
    SetFocus(other.Handle());
    form.Show();
    b->SetFocus();
    EXPECT_EQ(log, std::vector<std::string>{}) << "the focus went away and came back";
    // Hiding focused b logs no exit, and focusing c afterwards logs only its enter.
    b->Hide();
    EXPECT_EQ(log, std::vector<std::string>{}) << "hiding the focused control";
    c->SetFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"enter c"})) << "the hidden control was left";
    log.clear();
    // Deleting the focused control logs no exit either.
    delete c;
    EXPECT_EQ(log, std::vector<std::string>{}) << "freeing the focused control";
}

TEST(Form, ShowModalReturnsTheModalResultWhileTimersAndMessageWindowsRun) {
    TForm other(nullptr);
    other.SetBounds(500, 100, 100, 100);
    other.Show();
    TDialog d;
    int ticks = 0;
    bool posted = false, received = false, otherDisabled = false;
    // Takes only WM_USER + 7 and returns false for every other message. Because it runs inside the
    // modal loop, it records whether the other form is disabled at that moment.
    TMessageWindow carrier([&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg != WM_USER + 7) return false;
        received = true;
        otherDisabled = !IsWindowEnabled(other.Handle());
        // Enter on the edit ends the dialog through its default button.
        PostMessageA(d.edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
        return true;
    });
    TTimer timer;
    timer.SetInterval(20);
    timer.OnTimer = [&](TTimer*) {
        // posted makes the message go out once; the timer keeps ticking until it is disabled after
        // ShowModal returns.
        if (++ticks == 3 && !posted) {
            posted = true;
            carrier.Post(WM_USER + 7);
        }
    };
    timer.SetEnabled(true);
    // Blocks in the form's own loop; the timer and the carrier's message must still be dispatched
    // there for the dialog to end.
    TModalResult result = d.form->ShowModal();
    timer.SetEnabled(false);
    EXPECT_EQ(result, mrOk);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(received);
    EXPECT_TRUE(otherDisabled) << "other windows are disabled while the form is modal";
    EXPECT_TRUE(IsWindowEnabled(other.Handle())) << "and enabled again afterwards";
    // Ending with a modal result also hides the form.
    EXPECT_FALSE(d.form->Visible());
}

TEST(Form, AModalFormIsOwnedByTheActiveFormAndRestoresAllWhenAHandlerThrows) {
    TForm main(nullptr);
    main.SetBounds(500, 100, 100, 100);
    main.Show();
    Screen.SetActiveForm(&main);
    TDialog d;
    HWND owner = nullptr;
    TTimer timer;
    timer.SetInterval(20);
    timer.OnTimer = [&](TTimer* sender) {
        // Disabled on the first tick so the handler runs once; the owner is read while the form is
        // still modal.
        sender->SetEnabled(false);
        owner = GetWindow(d.form->Handle(), GW_OWNER);
        d.form->SetModalResult(mrOk);
    };
    timer.SetEnabled(true);
    // Once the timer sets the modal result, closing runs this handler, which throws. ShowModal
    // passes the exception on, and the checks below expect the modal state undone by then.
    d.form->OnClose = [](TComponent*, TCloseAction&) { throw Exception("the handler failed"); };
    EXPECT_THROW(d.form->ShowModal(), Exception);
    EXPECT_EQ(owner, main.Handle()) << "owned by the active form while modal";
    EXPECT_TRUE(IsWindowEnabled(main.Handle())) << "the other windows are enabled again";
    EXPECT_FALSE(d.form->Modal());
    EXPECT_FALSE(d.form->Visible());
}

TEST(Form, AFormShownWhileAnotherIsModalOpensBehindItDisabledUntilItCloses) {
    TForm main(nullptr);
    main.SetBounds(500, 100, 100, 100);
    main.Show();
    TDialog d;
    TForm late(nullptr);
    late.SetBounds(80, 80, 300, 200);
    TButton* button = new TButton(&late);
    button->SetBounds(8, 8, 75, 25);
    button->SetParent(&late);
    HWND active = nullptr;
    bool lateEnabled = true, modalAbove = false;
    TTimer timer;
    timer.SetInterval(50);
    // Runs once inside the modal loop: shows a second form and waits, then records the active
    // window, late's enabled state and whether late lies below the dialog. Last, it presses Esc on
    // the dialog.
    timer.OnTimer = [&](TTimer* sender) {
        sender->SetEnabled(false);
        late.Show();
        // Long enough for the display to have stacked the new window.
        PumpFor(300);
        active = GetActiveWindow();
        lateEnabled = IsWindowEnabled(late.Handle());
        // GW_HWNDNEXT walks down the z-order, so finding late here means the dialog is above it.
        for (HWND w = GetWindow(d.form->Handle(), GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
            modalAbove = modalAbove || w == late.Handle();
        d.Key(VK_ESCAPE);
    };
    timer.SetEnabled(true);
    EXPECT_EQ(d.form->ShowModal(), mrCancel);
    EXPECT_EQ(active, d.form->Handle()) << "the modal form keeps the focus";
    EXPECT_TRUE(modalAbove) << "and stays in front";
    EXPECT_FALSE(lateEnabled) << "a window that shows later is disabled too";
    EXPECT_TRUE(IsWindowEnabled(late.Handle())) << "and enabled once the modal form closed";
    EXPECT_TRUE(IsWindowEnabled(main.Handle()));
}

TEST(Form, AClosedModalFormGivesTheActivationBackToTheWindowThatOpenedItAndKeysReachIt) {
    TDialog opener;
    opener.form->SetCaption("Opener");
    opener.form->Show();
    SetForegroundWindow(opener.form->Handle());
    // Waits up to 2000 ms for the system to activate the opener.
    PumpUntil([&] { return GetActiveWindow() == opener.form->Handle(); }, 2000);
    // Another window of the program, shown without the activation (a download's window),
    // with the mouse over it.
    TDialog aside;
    aside.form->SetBounds(400, 400, 300, 200);
    aside.form->ShowNoActivate();
    PumpFor(100);
    RECT bounds;
    GetWindowRect(aside.form->Handle(), &bounds);
    // The mouse rests over the inactive window, so a key typed later reaches it only if the
    // activation went there.
    MoveMouse({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
    ASSERT_EQ(GetActiveWindow(), opener.form->Handle());

    // Not a pop-up, as Add URL: the system does not hand the activation to its owner.
    TDialog modal;
    modal.form->SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
    TTimer timer;
    timer.SetInterval(50);
    timer.OnTimer = [&](TTimer* sender) {
        sender->SetEnabled(false);
        // This is the input helper's Key, a real key press sent to whichever window is active, not
        // TDialog::Key.
        Key(VK_ESCAPE);
    };
    timer.SetEnabled(true);
    EXPECT_EQ(modal.form->ShowModal(), mrCancel);
    PumpFor(200);
    EXPECT_EQ(GetActiveWindow(), opener.form->Handle());
    opener.log.clear();
    aside.log.clear();
    // A real key press, which must reach the opener's edit and none of aside's handlers.
    Key('A');
    PumpUntil([&] { return !opener.log.empty() || !aside.log.empty(); }, 2000);
    EXPECT_EQ(opener.log, (std::vector<std::string>{"edit down", "edit press"}));
    EXPECT_EQ(aside.log, std::vector<std::string>{}) << "no key goes to the other window";
}

TEST(Form, CloseQueryAndCloseActionCanKeepAModalFormOpen) {
    TDialog d;
    int asked = 0;
    // The first ask refuses (asked becomes 1) and the second accepts (2 >= 2), so the form closes
    // on the second Close.
    d.form->OnCloseQuery = [&](TComponent*, bool& canClose) { canClose = ++asked >= 2; };
    TTimer timer;
    timer.SetInterval(20);
    // Close is called every 20 ms until the form closes; the test expects mrCancel for a form
    // closed this way.
    timer.OnTimer = [&](TTimer*) { d.form->Close(); };
    timer.SetEnabled(true);
    EXPECT_EQ(d.form->ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
}

TEST(Form, CloseHidesOrFreesByTheCloseAction) {
    TForm form(nullptr);
    form.Show();
    // There is no OnClose handler, so the default action applies.
    form.Close();
    EXPECT_FALSE(form.Visible()) << "caHide by default";

    bool destroyed = false;
    auto* freed = new TForm(nullptr);
    freed->OnDestroy = [&](TComponent*) { destroyed = true; };
    freed->OnClose = [](TComponent*, TCloseAction& action) { action = TCloseAction::caFree; };
    freed->Show();
    freed->Close();
    // caFree frees the form only after the current message; PumpUntil then waits for OnDestroy.
    EXPECT_FALSE(destroyed) << "freed only after the current message";
    EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
}

TEST(Form, ReleaseFreesAfterTheCurrentMessage) {
    bool destroyed = false, aliveAfterRelease = false;
    auto* form = new TForm(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    form->OnDestroy = [&](TComponent*) { destroyed = true; };
    button->OnClick = [&](TComponent*) {
        form->Release();
        // Taken inside the click: the form has not been destroyed yet and its window still exists.
        aliveAfterRelease = !destroyed && IsWindow(form->Handle());
    };
    form->Show();
    HWND buttonWindow = button->Handle();
    PostMessageA(buttonWindow, BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
    EXPECT_TRUE(aliveAfterRelease);
    // The button's window went with the form.
    EXPECT_FALSE(IsWindow(buttonWindow));
}

TEST(Form, AReleasedFormIsFreedOnceEvenWhenItsOwnerGoesFirst) {
    int destroyed = 0;
    auto* owner = new TComponent(nullptr);
    auto* form = new TForm(owner);
    form->OnDestroy = [&](TComponent*) { ++destroyed; };
    form->Release();
    // The owner is deleted after Release and must not free the form a second time.
    delete owner;
    EXPECT_EQ(destroyed, 0) << "the owner no longer holds a released form";
    EXPECT_TRUE(PumpUntil([&] { return destroyed == 1; }));
    // Pumps a little more to show that the queued free runs only once.
    PumpFor(20);
    EXPECT_EQ(destroyed, 1);
}

TEST(Form, AHookOnTheFormsWindowProcedureSeesMessagesFirst) {
    TForm form(nullptr);
    std::vector<std::string> log;
    form.OnResize = [&](TComponent*) { log.push_back("form"); };
    TWndMethod old = form.WindowProc;
    // The hook runs before the form's own handling: WM_SIZE logs hook, then the old procedure
    // leads to OnResize, which logs form.
    form.WindowProc = [&](TMessage& message) {
        if (message.Msg == WM_SIZE) log.push_back("hook");
        if (message.Msg == WM_USER + 9) {
            message.Result = 42; // taken over, the form never sees it
            return;
        }
        old(message);
    };
    // The window exists and the log is cleared first, so only the resize from SetBounds is logged.
    form.HandleNeeded();
    log.clear();
    form.SetBounds(10, 10, 333, 222);
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "form"}));
    EXPECT_EQ(SendMessageA(form.Handle(), WM_USER + 9, 0, 0), 42);
    // Restored before returning: log is declared after form, so it is destroyed first, and the
    // hook refers to it.
    form.WindowProc = old;
}

TEST(Form, PropertiesGiveTheirWindowStyles) {
    struct TCase {
        const char* name;
        std::function<void(TForm&)> set;
        int index; // GWL_STYLE or GWL_EXSTYLE
        LONG_PTR bits;
        bool present;
    };
    // Each case gives a setter, the style word to read and whether the bit is expected set; an
    // empty setter tests the defaults.
    const TCase cases[] = {
        {"sizeable has a thick frame", [](TForm&) {}, GWL_STYLE, WS_THICKFRAME, true},
        {"single has no thick frame",
         [](TForm& f) { f.SetBorderStyle(TFormBorderStyle::bsSingle); }, GWL_STYLE, WS_THICKFRAME,
         false},
        {"none is a bare pop-up", [](TForm& f) { f.SetBorderStyle(TFormBorderStyle::bsNone); },
         GWL_STYLE, WS_CAPTION, false},
        {"tool window", [](TForm& f) { f.SetBorderStyle(TFormBorderStyle::bsToolWindow); },
         GWL_EXSTYLE, WS_EX_TOOLWINDOW, true},
        {"size-tool-window is sizeable",
         [](TForm& f) { f.SetBorderStyle(TFormBorderStyle::bsSizeToolWin); }, GWL_STYLE,
         WS_THICKFRAME, true},
        {"stay on top", [](TForm& f) { f.SetFormStyle(TFormStyle::fsStayOnTop); }, GWL_EXSTYLE,
         WS_EX_TOPMOST, true},
        {"layered alpha", [](TForm& f) { f.SetAlphaBlend(true); }, GWL_EXSTYLE, WS_EX_LAYERED,
         true},
        {"own taskbar button", [](TForm&) {}, GWL_EXSTYLE, WS_EX_APPWINDOW, true},
        {"no taskbar button of its own", [](TForm& f) { f.SetShowInTaskbar(false); }, GWL_EXSTYLE,
         WS_EX_APPWINDOW, false},
        {"no maximize box without the icon",
         [](TForm& f) { f.SetBorderIcons(biSystemMenu | biMinimize); }, GWL_STYLE, WS_MAXIMIZEBOX,
         false},
    };
    for (const auto& c : cases) {
        // A fresh form for each case, its window created only after the setter ran.
        TForm form(nullptr);
        c.set(form);
        form.HandleNeeded();
        LONG_PTR style = GetWindowLongPtrA(form.Handle(), c.index);
        EXPECT_EQ((style & c.bits) != 0, c.present) << c.name;
    }
}

TEST(Form, ScreenCenterPlacesTheFormOnItsFirstShow) {
    TForm form(nullptr);
    form.SetPosition(TPosition::poScreenCenter);
    form.SetBounds(0, 0, 300, 200);
    form.Show();
    // On a 1920-pixel-wide screen, for example, Left is (1920 - 300) / 2 = 810.
    EXPECT_EQ(form.Left(), (GetSystemMetrics(SM_CXSCREEN) - 300) / 2);
    EXPECT_EQ(form.Top(), (GetSystemMetrics(SM_CYSCREEN) - 200) / 2);
    EXPECT_EQ(Screen.ActiveForm(), &form);
}

// Windows announces no show that changes the window's state: a form shown maximised or
// minimised, or shown normal again after that, still hears OnShow, once a show.
TEST(Form, OnShowFiresOnceForEveryShowWhateverTheWindowState) {
    const struct {
        const char* Name;
        TWindowState State;
    } rows[] = {
        {"normal", TWindowState::wsNormal},
        {"maximised", TWindowState::wsMaximized},
        {"normal after maximised", TWindowState::wsNormal},
        {"minimised", TWindowState::wsMinimized},
    };
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    int shows = 0;
    form.OnShow = [&](TComponent*) { ++shows; };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        form.SetWindowState(row.State);
        // Reset after SetWindowState, so only the show itself is counted, once per row.
        shows = 0;
        form.Show();
        PumpFor(20);
        EXPECT_TRUE(IsWindowVisible(form.Handle()));
        EXPECT_EQ(IsZoomed(form.Handle()) != 0, row.State == TWindowState::wsMaximized);
        EXPECT_EQ(shows, 1);
        // Hidden again, so the next row's Show is a new show.
        form.Hide();
    }
}

TEST(Form, ConstraintsKeepTheMinimumSize) {
    TForm form(nullptr);
    form.Constraints().MinWidth = 400;
    form.Constraints().MinHeight = 200;
    form.Show();
    // Asks the window itself for 100 by 50; the constraints hold it at 400 by 200.
    MoveWindow(form.Handle(), 0, 0, 100, 50, TRUE);
    EXPECT_EQ(form.Width(), 400);
    EXPECT_EQ(form.Height(), 200);
}

} // namespace

// A form with a menu bar, a status bar and a client panel, as a program's main window.
struct TMenuForm {
    // The struct has no destructor; each test deletes form itself.
    TForm* form = new TForm(nullptr);
    TMainMenu* menu = new TMainMenu(form);
    TStatusBar* bar = new TStatusBar(form);
    TMenuForm() {
        auto* item = new TMenuItem(form);
        item->SetCaption("&File");
        menu->Items()->Add(item);
        form->SetMenu(menu);
        bar->AddPanel("Ready", 100);
        bar->SetParent(form);
        auto* panel = new TPanel(form);
        panel->SetAlign(TAlign::alClient);
        panel->SetParent(form);
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        // Shown and pumped, so the menu bar and the layout exist before a test begins.
        PumpFor(50);
    }
};

TEST(Form, AFormBeingFreedFiresNoResizeWhenItsMenuBarGoes) {
    TMenuForm scene;
    // The handler reaches a control the form owns, as the main window's status bar does.
    int resizes = 0;
    // The handler touches the status bar, which the form being freed owns; the test expects the
    // handler never to run.
    scene.form->OnResize = [&](TComponent*) {
        ++resizes;
        scene.bar->SetPanelText(0, "Ready");
    };
    delete scene.form;
    EXPECT_EQ(resizes, 0);
}

TEST(Form, AFreedMenuLeavesTheFormsBar) {
    TMenuForm scene;
    // Deleting the menu alone detaches it both from the form and from its window.
    delete scene.menu;
    EXPECT_EQ(scene.form->Menu(), nullptr);
    EXPECT_EQ(GetMenu(scene.form->Handle()), nullptr);
    // Alt+F would match the deleted menu's &File item.
    EXPECT_FALSE(scene.form->IsShortCut('F', ssAlt)) << "no freed menu is asked";
    delete scene.form;
}

namespace {

// A form of each frame, with a menu bar or without, asked for its client size before its
// window exists: a layout made then must hold once it exists.
struct ClientBeforeWindowCase {
    const char* Name;
    TFormBorderStyle Border;
    bool Menu;
};

class FormClientBeforeWindow : public ::testing::TestWithParam<ClientBeforeWindowCase> {};

// Reads the client size while no window exists, then compares it with the client rectangle of the
// window created afterwards.
TEST_P(FormClientBeforeWindow, IsTheClientTheWindowWillHave) {
    TForm form(nullptr);
    form.SetBorderStyle(GetParam().Border);
    form.SetBounds(50, 50, 344, 353);
    if (GetParam().Menu) {
        auto* menu = new TMainMenu(&form);
        auto* item = new TMenuItem(menu);
        item->SetCaption("File");
        menu->Items()->Add(item);
        form.SetMenu(menu);
    }
    // Makes sure the sizes below are computed without a window.
    ASSERT_FALSE(form.HandleAllocated());
    const int width = form.ClientWidth();
    const int height = form.ClientHeight();
    form.HandleNeeded();
    RECT client{};
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(width, client.right);
    EXPECT_EQ(height, client.bottom);
}

// The last argument names each instance after its case's Name.
INSTANTIATE_TEST_SUITE_P(
    Frames, FormClientBeforeWindow,
    ::testing::Values(ClientBeforeWindowCase{"Sizeable", TFormBorderStyle::bsSizeable, false},
                      ClientBeforeWindowCase{"SizeableWithMenu", TFormBorderStyle::bsSizeable, true},
                      ClientBeforeWindowCase{"Single", TFormBorderStyle::bsSingle, false},
                      ClientBeforeWindowCase{"Dialog", TFormBorderStyle::bsDialog, false},
                      ClientBeforeWindowCase{"ToolWindow", TFormBorderStyle::bsToolWindow, false},
                      ClientBeforeWindowCase{"None", TFormBorderStyle::bsNone, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
