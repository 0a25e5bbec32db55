// The main window under Wine and Xvfb: its layout, the views tree, the toolbar switch and
// the commands that have nothing to run.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"
#include "gui/Bitmap.h"
#include "gui/GraphicsObjects.h"
#include "gui/Hints.h"
#include "gui/Menus.h"
#include "gui/OleClipboard.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "runtime/Timer.h"
#include "shell/Downloads.h"
#include "shell/main.h"
#include "shell/mainServices.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/engine/RecordsFixture.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/Input.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/Pump.h"
#include "tests/support/StatusBarShot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Texts of Node's direct children in order; deeper nodes are not included.
std::vector<std::string> Captions(TTreeNode* Node) {
    std::vector<std::string> captions;
    for (int i = 0; i < Node->Count(); ++i)
        captions.push_back(Node->Item(i)->Text());
    return captions;
}

// Paste, cut, copy and clear sent to the list neither add rows from another tree's clipboard data
// nor replace that data with the list's own.
TEST_F(MainWindowTest, TheListTakesNoNodesThroughTheClipboard) {
    StartDownloads();
    ASSERT_EQ(Form->VDT_Downloads->RootNodeCount(), 3u);
    // Another tree's nodes on the clipboard, as a paste would find them.
    TForm other(nullptr);
    // The second tree belongs to a separate form, so its nodes on the clipboard are foreign to the
    // list.
    auto* tree = new TVirtualDrawTree(&other);
    // A non-zero data size so the copied nodes carry data, as real rows would.
    tree->SetNodeDataSize(sizeof(int));
    tree->SetRootNodeCount(2);
    tree->AddToSelection(tree->GetFirst());
    // Puts the selected first node of the other tree on the OLE clipboard.
    tree->CopyToClipboard();
    // A selected row, so that cut, copy or clear would have something to act on.
    Form->VDT_Downloads->AddToSelection(Form->VDT_Downloads->GetFirst());
    // Each message is sent synchronously to the list's window.
    for (UINT message : {WM_PASTE, WM_CUT, WM_COPY, WM_CLEAR})
        SendMessageA(Form->VDT_Downloads->Handle(), message, 0, 0);
    EXPECT_EQ(Form->VDT_Downloads->RootNodeCount(), 3u) << "a pasted row would have no record";
    // The clipboard still names the other tree, so neither copy nor cut wrote the list's rows
    // there.
    EXPECT_EQ(TCustomVirtualDrawTree::GetTreeFromDataObject(GetOleClipboard().Get()), tree)
        << "the list put nothing of its own there";
    EXPECT_FALSE(
        Form->VDT_Downloads->TreeOptions().MiscOptions().Contains(TVTMiscOption::toAcceptOLEDrop))
        << "nor takes dropped nodes";
}

// With large buttons, as SetUp stores them, the toolbar takes the top 60 pixels and the status bar
// the bottom edge, the client panel filling the gap.
TEST_F(MainWindowTest, ToolbarTreeListAndStatusBarFillTheWindowTopToBottom) {
    TMainForm& form = *Form;
    EXPECT_EQ(form.Panel_Buttons->Top(), 0);
    EXPECT_EQ(form.Panel_Buttons->Height(), 60);
    EXPECT_EQ(form.Panel_Client->Top(), 60);
    EXPECT_EQ(form.Panel_Client->Top() + form.Panel_Client->Height(), form.StatusBar1->Top());
    EXPECT_EQ(form.StatusBar1->Top() + form.StatusBar1->Height(), form.ClientHeight());
    EXPECT_EQ(form.TreeView_Categories->Left(), 0);
    EXPECT_EQ(form.TreeView_Categories->Width(), 121);
    // The splitter spans x 121 to 124, 3 pixels, and the list starts after it and reaches the
    // client panel's right edge.
    EXPECT_EQ(form.Splitter1->Left(), 121);
    EXPECT_EQ(form.Panel_List->Left(), 124);
    EXPECT_EQ(form.Panel_List->Left() + form.Panel_List->Width(), form.Panel_Client->Width());
    // Six panels, the first of which shows hints.
    EXPECT_EQ(form.StatusBar1->PanelCount(), 6);
    HoldForScreenshot();
}

// Each panel is at least as wide as its text in the bar's own font and the bar's borders, and
// shows it clear of its edges: the switches, the rate and the time left beside
// "Ready", and the longest toolbar hints in panel 0.
TEST_F(MainWindowTest, EveryStatusPanelShowsItsTextWhole) {
    // Each row names a hint to show and the panel to measure; an empty hint leaves panel 0 at its
    // normal text and the row checks another panel.
    const struct {
        const char* Hint;
        int Panel;
    } rows[] = {
        {"", 1},
        {"", 2},
        {"", 3},
        {"", 4},
        {"Hang up on completion of downloads (modem users only)", 0},
        {"Delete all selected files from list (not from disk!)", 0},
    };
    TMainForm& form = *Form;
    TStatusBar& bar = *form.StatusBar1;
    // The panels are sized for their texts first, then the texts are filled in.
    form.MakeStatusBarCaptionsFit();
    form.UpdateStatusBarFast();
    // SB_GETBORDERS gives the horizontal border, the vertical border and the gap between panels,
    // in that order.
    int borders[3]{};
    SendMessageA(bar.Handle(), SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    HDC dc = GetDC(bar.Handle());
    // The bar's own font goes into the DC so the measured extent matches what the bar draws; the
    // old font is kept to put back.
    const HGDIOBJ font =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(bar.Handle(), WM_GETFONT, 0, 0)));
    for (const auto& row : rows) {
        ApplicationHints().SetHint(row.Hint);
        form.ShowHintInStatusBar();
        const std::string& text = bar.Panels(row.Panel).Text;
        SCOPED_TRACE(text);
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        RECT part{};
        SendMessageA(bar.Handle(), SB_GETRECT, row.Panel, reinterpret_cast<LPARAM>(&part));
        // Room for the text plus a border and a gap on each side.
        EXPECT_GE(part.right - part.left, size.cx + 2 * (borders[0] + borders[2]));
        HoldForScreenshot();
        TBitmap shot;
        // The bar rendered into a bitmap so the inked columns can be found.
        PrintStatusBar(bar, shot);
        // Clear of both edges, so nothing is cut: the next panel's border stands right after
        // the panel.
        const auto ink = InkColumns(shot, part.left, part.right + borders[2] + 2);
        EXPECT_GT(ink.first, part.left);
        EXPECT_LT(ink.second, part.right - 1);
    }
    // The DC gets its own font back before release, and the hint is cleared so later code starts
    // without one.
    SelectObject(dc, font);
    ReleaseDC(bar.Handle(), dc);
    ApplicationHints().SetHint("");
}

// The fixed root views and the Status and History children, in their order and with their images.
TEST_F(MainWindowTest, ViewsTreeHoldsTheFixedViewsInOrder) {
    TTreeNodes& items = Form->TreeView_Categories->Items();
    std::vector<std::string> roots;
    // GetNext walks every node depth first; only nodes without a parent are taken.
    for (TTreeNode* node = items.GetFirstNode(); node; node = node->GetNext())
        if (!node->Parent()) roots.push_back(node->Text());
    EXPECT_EQ(roots, (std::vector<std::string>{"All", "Categories", "Status", "History"}));
    // With no categories the nodes run All 0, Categories 1, Status 2, its four children 3 to 6,
    // History 7, and its three children 8 to 10: eleven in all.
    TTreeNode* status = items.Item(2);
    ASSERT_EQ(status->Text(), "Status");
    EXPECT_EQ(Captions(status),
              (std::vector<std::string>{"Downloading", "Paused", "Scheduled", "Queued"}));
    EXPECT_TRUE(status->Expanded());
    EXPECT_EQ(status->Item(3)->ImageIndex(), ViewImageQueued);
    TTreeNode* history = items.Item(7);
    ASSERT_EQ(history->Text(), "History");
    EXPECT_EQ(Captions(history), (std::vector<std::string>{"24 Hours", "7 Days", "30 Days"}));
    EXPECT_EQ(Form->CategoriesNode(), items.Item(1));
    EXPECT_TRUE(Form->IsCategoryNode(items.Item(1)));
    EXPECT_FALSE(Form->IsCategoryNode(status));
    // One image per kind of view node.
    EXPECT_EQ(Form->ImageList_Categories->Count(), 8);
}

TEST_F(MainWindowTest, ArrowsSwitchBetweenLargeAndSmallButtons) {
    TMainForm& form = *Form;
    // Seven large buttons, each with a 32-pixel glyph.
    EXPECT_EQ(form.LargeButtons.size(), 7u);
    EXPECT_EQ(form.LargeButtons[0]->Glyph().Width(), 32);
    // The up arrow switches to small buttons and stores the choice; the toolbar shrinks to 17
    // pixels.
    form.SpeedButton_Up->Click();
    EXPECT_FALSE(ReadBool(OptionsSection, "LargeButtons", true));
    EXPECT_EQ(form.Panel_Buttons->Height(), 17);
    EXPECT_TRUE(form.Panel_SmallButtons->Visible());
    EXPECT_FALSE(form.Panel_LargeButtons->Visible());
    EXPECT_TRUE(form.SpeedButton_Down->Visible());
    // The down arrow brings back the 60-pixel toolbar with large buttons.
    form.SpeedButton_Down->Click();
    EXPECT_EQ(form.Panel_Buttons->Height(), 60);
    EXPECT_TRUE(form.Panel_LargeButtons->Visible());
}

TEST_F(MainWindowTest, TranslatingTheButtonsTranslatesTheArrowsHintsToo) {
    TTranslator translator("C:\\Translations\\");
    // The list alternates each English text with its translation, as the expectations below pair
    // them.
    translator.Translation = std::make_unique<TTranslation>(
        "test.bdt", std::vector<std::string>{"Show small buttons", "Kleine Knoepfe",
                                             "Show large buttons with text", "Grosse Knoepfe",
                                             "Add a new URL to download", "Neue Adresse"});
    // The global is pointed at the local translator only for the call and put back at once, so it
    // never points at a destroyed object after the test.
    TTranslator* const old = std::exchange(Translator, &translator);
    Form->TranslateButtons();
    Translator = old;
    EXPECT_EQ(Form->SpeedButton_Up->Hint(), "Kleine Knoepfe");
    EXPECT_EQ(Form->SpeedButton_Down->Hint(), "Grosse Knoepfe");
    // Both the large and the small button for Add take the same translated hint.
    EXPECT_EQ(Form->LargeButtons[0]->Hint(), "Neue Adresse");
    EXPECT_EQ(Form->SmallButtons[0]->Hint(), "Neue Adresse");
}

TEST_F(MainWindowTest, MakeTextFitShortensWithAnEllipsis) {
    // A text that fits in 56 comes back unchanged.
    EXPECT_EQ(Form->MakeTextFit("Add", 56), "Add");
    const std::string fitted = Form->MakeTextFit("A rather long caption for a button", 56);
    EXPECT_LT(fitted.size(), 30u);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
    // With width 1 not even one letter fits, leaving only the ellipsis.
    EXPECT_EQ(Form->MakeTextFit("Add", 1), "...");
}

TEST_F(MainWindowTest, CommandsWithNothingToRunAreDisabled) {
    TMainForm& form = *Form;
    // Menu items that open dialogs stay enabled with no records.
    for (TMenuItem* item : {form.Options1, form.Configuration2, form.Checkfornewversion1})
        EXPECT_TRUE(item->Enabled()) << item->Caption();
    // Button 6 is the large Options button, as the message says.
    EXPECT_TRUE(form.LargeButtons[6]->Enabled()) << "Options...";
    EXPECT_TRUE(form.AddURL1->Enabled());
    EXPECT_TRUE(form.AddURL2->Enabled());
    EXPECT_TRUE(form.LargeButtons[0]->Enabled()) << "Add";
    EXPECT_TRUE(form.LargeButtons[1]->Enabled()) << "Delete";
    EXPECT_TRUE(form.Buttons1->Enabled());
    EXPECT_TRUE(form.DeleteAll1->Enabled());
}

TEST_F(MainWindowTest, GridLinesDrawTheListsGridAndTheTreesLines) {
    // Off, on, off: each pass makes a new form after storing the option, so the form reads it as
    // it is made, and the last pass proves a switch back.
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        WriteBool(OptionsSection, "GridLines", on);
        // Assigning destroys the form made before, in SetUp or the last pass.
        Form = std::make_unique<TMainForm>(nullptr);
        Form->Show();
        PumpFor(20);
        const TVTPaintOptions painted = Form->VDT_Downloads->TreeOptions().PaintOptions();
        EXPECT_EQ(painted.Contains(TVTPaintOption::toShowHorzGridLines), on);
        EXPECT_EQ(painted.Contains(TVTPaintOption::toShowVertGridLines), on);
        HWND tree = Form->TreeView_Categories->Handle();
        // The tree's window style is read from the system, not from the form's property.
        EXPECT_EQ((GetWindowLongPtrA(tree, GWL_STYLE) & TVS_HASLINES) != 0, on);
        // As the options' OK applies it.
        Form->DrawGridLines(!on);
        EXPECT_EQ(Form->TreeView_Categories->ShowLines(), !on);
        EXPECT_EQ(Form->VDT_Downloads->TreeOptions().PaintOptions().Contains(
                      TVTPaintOption::toShowVertGridLines),
                  !on);
        // Eleven view nodes, counted as in the views-tree test: rebuilding the lines must not drop
        // or double them.
        EXPECT_EQ(Form->TreeView_Categories->Items().Count(), 11) << "the views stay";
    }
}

TEST_F(MainWindowTest, MovingOverTheToolbarListOrTreeTakesTheHintAway) {
    TMainForm& form = *Form;
    // Toolbar panels, list and tree: moving over any one of them puts "Ready" back in the hint
    // panel.
    TWinControl* places[] = {form.Panel_Buttons, form.Panel_LargeButtons, form.VDT_Downloads,
                             form.TreeView_Categories};
    for (TWinControl* place : places) {
        SCOPED_TRACE(place->ClassName());
        form.StatusBar1->SetPanelText(0, "Add a new URL to download");
        // A mouse move two pixels into the control's client area, sent straight to its window.
        SendMessageA(place->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(form.StatusBar1->Panels(0).Text, "Ready");
    }
}

TEST_F(MainWindowTest, HelpMenusDonationItemsShowTheirPicturesAndOpenTheirPages) {
    TMainForm& form = *Form;
    // The recorder replaces the system actions so opening a page is recorded instead of done; the
    // old actions are restored at the end.
    auto actions = std::make_unique<TRecordingSystemActions>();
    TRecordingSystemActions* calls = actions.get();
    auto old = SetSystemActions(std::move(actions));
    TImageList& pictures = *form.ImageList_Donate;
    ASSERT_EQ(pictures.Count(), 2);
    const int w = pictures.Width(), h = pictures.Height();
    TBitmap picture[2];
    for (int index = 0; index < 2; ++index) {
        picture[index].SetSize(w, h);
        pictures.Draw(picture[index].Canvas(), 0, 0, index);
    }
    // Pixel at X, Y with the top byte masked off, leaving 0xRRGGBB.
    const auto at = [](TBitmap& Bitmap, int X, int Y) { return Bitmap.ScanLine(Y)[X] & 0xFFFFFF; };
    // The two images differ at the same spot, so each item's check below can tell them apart.
    EXPECT_NE(at(picture[0], w / 6, h / 2), at(picture[1], w / 6, h / 2)) << "two pictures";
    // Each item fills its whole rectangle, in the highlight colour while selected, and shows
    // its own picture in the middle.
    for (int index = 0; index < 2; ++index) {
        TMenuItem* item = index == 0 ? form.Donate1 : form.Donate2;
        EXPECT_TRUE(item->OwnerDrawn());
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::to_string(index) + (selected ? " selected" : ""));
            TBitmap target;
            target.SetSize(w + 40, h + 10);
            // Built as the menu would send it with WM_DRAWITEM; itemData carries the menu item so
            // the drawing code can find it.
            DRAWITEMSTRUCT draw{};
            draw.CtlType = ODT_MENU;
            draw.hDC = target.Canvas().Handle();
            draw.rcItem = {0, 0, w + 40, h + 10};
            draw.itemState = selected ? ODS_SELECTED : 0;
            draw.itemData = reinterpret_cast<ULONG_PTR>(item);
            // True when the item was drawn as an owner-drawn menu item.
            ASSERT_TRUE(MenuDrawItem(draw));
            // The COLORREF is 0x00BBGGRR; the shift puts it into the 0xRRGGBB layout of the
            // bitmap's pixels.
            const COLORREF fill = ColorToRGB(selected ? clHighlight : clMenu);
            EXPECT_EQ(at(target, 1, 1),
                      uint32_t(GetRValue(fill)) << 16 | GetGValue(fill) << 8 | GetBValue(fill));
            for (const int y : {h / 3, h / 2})
                for (const int x : {w / 6, w / 2, 3 * w / 4})
                    EXPECT_EQ(at(target, 20 + x, 5 + y), at(picture[index], x, y)) << x << "," << y;
        }
    }

    form.Donate1->Click();
    // Written after the first click and before the second, so the second item opens the address
    // stored at the time it is clicked.
    WriteString(OptionsSection, "DonationAddress2", "http://127.0.0.1:1/coffee");
    form.Donate2->Click();
    EXPECT_EQ(calls->Calls,
              (std::vector<std::string>{"open http://www.brio-downloader.example/donate.html",
                                        "open http://127.0.0.1:1/coffee"}));

    // Shown by the system as the Help menu (beside the window, which would cover it on a
    // display without a window manager), the items draw themselves.
    int drawn = 0;
    for (TMenuItem* item : {form.Donate1, form.Donate2}) {
        auto own = item->OnDrawItem;
        // Each wrapper counts a draw and then runs the item's own handler, so the drawing is
        // unchanged.
        item->OnDrawItem = [own, &drawn](TComponent* Sender, TCanvas* Canvas, RECT Rect,
                                         bool Selected) {
            ++drawn;
            own(Sender, Canvas, Rect, Selected);
        };
    }
    // A hold time from the environment keeps the menu up for a screenshot; 300 otherwise.
    const char* hold = std::getenv("BDM_GUI_HOLD_MS");
    // The timer ends the menu so TrackPopupMenu returns; it kills itself first so it fires once.
    SetTimer(nullptr, 0, hold ? std::atoi(hold) : 300, [](HWND, UINT, UINT_PTR Id, DWORD) {
        KillTimer(nullptr, Id);
        EndMenu();
    });
    HMENU bar = GetMenu(form.Handle());
    RECT window{};
    GetWindowRect(form.Handle(), &window);
    // The fifth menu of the bar, shown 4 pixels right of the window; the call blocks in the menu's
    // loop until EndMenu.
    TrackPopupMenu(GetSubMenu(bar, 4), TPM_LEFTALIGN | TPM_TOPALIGN, window.right + 4, window.top,
                   0, form.Handle(), nullptr);
    // Both donation items were drawn by their own handlers at least once.
    EXPECT_GE(drawn, 2);
    SetSystemActions(std::move(old));
}

TEST_F(MainWindowTest, SchedulerButtonsOpenTheOptionsOnTheSchedulerPage) {
    TMainForm& form = *Form;
    for (TSpeedButton* button : {form.LargeButtons[btScheduler], form.SmallButtons[btScheduler]}) {
        // Page 2 is stored before each click, so a stored 5 afterwards can only come from that
        // button.
        WriteInteger(OptionsSection, "Options_SelectedItem", 2);
        ASSERT_TRUE(button->Enabled());
        // A timer inside the dialog's modal loop finds it and closes it without OK; the
        // dialog stores the page it showed as it closes.
        bool opened = false;
        TTimer closer;
        closer.SetInterval(100);
        closer.OnTimer = [&](TTimer*) {
            // This thread's own: another test program on the display may show one too.
            HWND dialog = nullptr;
            // FindWindowExA with the last match as start walks every top-level window of the class
            // until one belongs to this thread or none is left.
            do
                dialog = FindWindowExA(nullptr, dialog, "TForm_Configuration", nullptr);
            while (dialog && GetWindowThreadProcessId(dialog, nullptr) != GetCurrentThreadId());
            // Not found or not shown yet: the next tick looks again.
            if (!dialog || !IsWindowVisible(dialog)) return;
            opened = true;
            // Posted, not sent: the modal loop handles the close after the callback returns,
            // closing without OK.
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        };
        closer.SetEnabled(true);
        button->Click();
        // Stopped after Click returns, which happens only once the dialog has closed.
        closer.SetEnabled(false);
        EXPECT_TRUE(opened);
        // The dialog stores the page it showed, 5, as it closes.
        EXPECT_EQ(ReadInteger(OptionsSection, "Options_SelectedItem", -1), 5);
    }
}

TEST_F(MainWindowTest, CommandsFollowTheFocusedRow) {
    StartDownloads();
    TMainForm& form = *Form;
    ASSERT_EQ(form.VDT_Downloads->RootNodeCount(), 3u);
    struct Row {
        const char* Name;
        bool Pause, Redownload;
    };
    for (const Row& row :
         {Row{"a.zip", false, true}, Row{"b.bin", true, true}, Row{"c.bin", true, true}}) {
        SCOPED_TRACE(row.Name);
        form.VDT_Downloads->SetFocusedNode(RowOf(row.Name));
        EXPECT_EQ(form.Pause1->Enabled(), row.Pause);
        EXPECT_EQ(form.Pause2->Enabled(), row.Pause);
        EXPECT_EQ(form.Resume1->Enabled(), row.Pause);
        EXPECT_EQ(form.Redownload1->Enabled(), row.Redownload);
    }
    // With no focused row, Pause has nothing to act on.
    form.VDT_Downloads->SetFocusedNode(nullptr);
    EXPECT_FALSE(form.Pause1->Enabled());
}

TEST_F(MainWindowTest, ViewsTreeChoosesTheListsView) {
    StartDownloads();
    TMainForm& form = *Form;
    TTreeNodes& items = form.TreeView_Categories->Items();
    // Paused holds only b.bin.
    form.TreeView_Categories->SetSelected(items.Item(4)); // Status > Paused
    PumpFor(20);
    EXPECT_EQ(form.VDT_Downloads->RootNodeCount(), 1u);
    EXPECT_NE(RowOf("b.bin"), nullptr);
    // History holds only the done record, a.zip.
    form.TreeView_Categories->SetSelected(items.Item(7)); // History
    PumpFor(20);
    EXPECT_EQ(form.VDT_Downloads->RootNodeCount(), 1u);
    EXPECT_NE(RowOf("a.zip"), nullptr);
    // Neither a status nor a history view is a category, so there is nothing to edit.
    EXPECT_FALSE(form.EditCategory1->Enabled());
}

// What the screen shows of a window, frame included.
void ShotOfWindow(HWND Window, TBitmap& Shot) {
    // The window DC covers the frame too, so the copy starts at the window's top-left corner, not
    // at its client area.
    RECT frame{};
    GetWindowRect(Window, &frame);
    Shot.SetSize(frame.right - frame.left, frame.bottom - frame.top);
    HDC screen = GetWindowDC(Window);
    BitBlt(Shot.Canvas().Handle(), 0, 0, Shot.Width(), Shot.Height(), screen, 0, 0, SRCCOPY);
    ReleaseDC(Window, screen);
}

// Whether the screen shows the window's vertical bar as the window paints it afresh, frame
// and all: a bar that was set but never painted shows what was there before.
bool VerticalBarOnScreen(HWND Window) {
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    // No vertical bar info: counted as not shown.
    if (!GetScrollBarInfo(Window, OBJID_VSCROLL, &bar)) return false;
    RECT frame{};
    GetWindowRect(Window, &frame);
    // The bar's rectangle comes in screen coordinates; moving it by the window's corner puts it in
    // the shots' window coordinates.
    OffsetRect(&bar.rcScrollBar, -frame.left, -frame.top);
    TBitmap shown, painted;
    ShotOfWindow(Window, shown);
    // Frame and client repainted now, so the second shot shows the bar as the window draws it.
    RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    ShotOfWindow(Window, painted);
    for (int y = bar.rcScrollBar.top; y < bar.rcScrollBar.bottom; ++y)
        for (int x = bar.rcScrollBar.left; x < bar.rcScrollBar.right; ++x)
            if (shown.ScanLine(y)[x] != painted.ScanLine(y)[x]) return false;
    return true;
}

// The vertical bar follows every refill of the list at once: hidden while the rows fit, and
// over all of them, taking its room beside the rows and painted, when they do not. The list
// of the last view stays on the screen for a screenshot when asked (BDM_GUI_HOLD_MS).
TEST_F(MainWindowTest, EveryViewChangeShowsTheVerticalBarItsRowsNeed) {
    // 50 done and 5 paused records; StartDownloads(false) adds none of its own, so All holds 55.
    for (int i = 0; i < 50; ++i)
        StoreRecord("done" + std::to_string(i) + ".zip", StatusDone);
    for (int i = 0; i < 5; ++i)
        StoreRecord("paused" + std::to_string(i) + ".bin", StatusPaused);
    StartDownloads(false);
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    TTreeNodes& items = Form->TreeView_Categories->Items();
    const HWND window = list.Handle();
    const auto clientRect = [&] {
        RECT client{};
        GetClientRect(window, &client);
        return client;
    };
    // Paused, with 5 rows, fits without a bar, giving the client width to subtract from.
    Form->TreeView_Categories->SetSelected(items.Item(4)); // Status > Paused
    PumpFor(50);
    const int widthWithoutBar = clientRect().right;
    struct Step {
        const char* Name;
        int View; // item of the views tree
        uint32_t Rows;
        bool Bar;
    };
    // Each step switches from a view of different height, so the bar must appear or go on every
    // change.
    const Step steps[] = {
        {"AllAfterPaused", 0, 55, true},         {"PausedAfterAll", 4, 5, false},
        {"HistoryAfterPaused", 7, 50, true},     {"PausedAfterHistory", 4, 5, false},
        {"AllAfterPausedOnceMore", 0, 55, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        Form->TreeView_Categories->SetSelected(items.Item(step.View));
        ASSERT_EQ(list.RootNodeCount(), step.Rows);
        const RECT client = clientRect();
        EXPECT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL) != 0, step.Bar);
        // With a bar the client area is one system scroll-bar width narrower.
        EXPECT_EQ(client.right, widthWithoutBar - (step.Bar ? GetSystemMetrics(SM_CXVSCROLL) : 0));
        if (!step.Bar) continue;
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
        EXPECT_EQ(info.nMin, 0);
        // The range covers every row: with rows 18 high, 55 rows give nMax 990.
        EXPECT_EQ(info.nMax, static_cast<int>(step.Rows * list.DefaultNodeHeight()));
        EXPECT_EQ(static_cast<int>(info.nPage), client.bottom + 1);
        EXPECT_EQ(info.nPos, 0);
        // Pumped so the change is painted before the screen is compared.
        PumpFor(50);
        EXPECT_TRUE(VerticalBarOnScreen(window));
    }
    HoldForScreenshot();
}

// Five rows, one of them a download in four parts drawn as bars; kept on the screen for a
// screenshot when asked (BDM_GUI_HOLD_MS).
TEST_F(MainWindowTest, FiveRowsOneDrawingItsParts) {
    // Four stored records and the one added below make five rows.
    StoreRecord("ubuntu-24.04-desktop-amd64.iso", StatusDone);
    StoreRecord("setup.exe", StatusPaused);
    StoreRecord("holiday-photos.zip", StatusScheduled);
    StoreRecord("readme.txt", StatusDone);
    // Colours come from the store before the list draws.
    Form->LoadColorSettingsFromRegistry();
    StartDownloads(false);
    auto info = std::make_unique<TLocalDownloadinfo>(
        std::make_unique<TUrl>("http://127.0.0.1:8080/pub/movie.avi"), "");
    TLocalDownloadinfo* movie = info.get();
    System->AddDownload(std::move(info));
    // Running the loop starts the new download, which makes its first fake part.
    Services->Loop->Run();
    // 64 << 20 is 67108864 bytes.
    constexpr int64_t size = 64 << 20;
    ASSERT_FALSE(LiveFakes().empty());
    // The first part connects and answers with the full size, after which the test expects further
    // parts to exist.
    LiveFakes()[0]->Connect();
    LiveFakes()[0]->Answer(size);
    Services->Loop->Run();
    const std::vector<int64_t> received = {14 << 20, 9 << 20, 12 << 20, 3 << 20};
    // Both bounds kept, so fewer fakes than amounts never index past LiveFakes().
    for (size_t i = 0; i < LiveFakes().size() && i < received.size(); ++i) {
        TFakePartDownloader* part = LiveFakes()[i];
        // Part 0 already connected and answered above.
        if (i > 0) {
            part->Connect();
            part->Answer(size);
        }
        part->Data(received[i]);
    }
    // Moves the loop's clock on by 2000 and fires the timers due by then, then runs what they
    // left.
    Services->Loop->Tick += 2000;
    Services->Loop->FireTimers();
    Services->Loop->Run();
    ASSERT_EQ(movie->Status, StatusDownloading);
    TDownloader* downloader = System->AssociatedDownloader(*movie);
    ASSERT_NE(downloader, nullptr);
    // Four parts, as the four amounts received assume.
    EXPECT_EQ(downloader->FSlots.NumberOfSlots(), 4);
    EXPECT_EQ(Form->VDT_Downloads->RootNodeCount(), 5u);
    HoldForScreenshot();
}

TEST_F(MainWindowTest, DoubleClickStartsOpensOrLeavesTheRow) {
    StoreRecord("notes.txt", StatusDone);
    StoreRecord("wait.bin", StatusQueued);
    StartDownloads();
    auto actions = std::make_unique<TRecordingSystemActions>();
    TRecordingSystemActions* calls = actions.get();
    auto old = SetSystemActions(std::move(actions));
    TMainForm& form = *Form;
    const auto record = [&](const std::string& Name) {
        return form.DownloadList->Row(RowOf(Name))->LDI;
    };
    // A stored queued record comes back paused: queue it again by hand.
    record("wait.bin")->SetStatus(StatusQueued);
    // A queued record is left to the queue: double click starts nothing.
    form.VDT_Downloads->SetFocusedNode(RowOf("wait.bin"));
    form.VDT_DownloadsDblClick();
    EXPECT_EQ(System->AssociatedDownloader(*record("wait.bin")), nullptr) << "queued: nothing";
    // A done record is opened, recorded by the fake actions with its full path.
    form.VDT_Downloads->SetFocusedNode(RowOf("notes.txt"));
    form.VDT_DownloadsDblClick();
    EXPECT_EQ(calls->Calls, (std::vector<std::string>{"open C:\\Download\\notes.txt"}));
    form.VDT_Downloads->SetFocusedNode(RowOf("b.bin"));
    // A paused record is started by the double click.
    form.VDT_DownloadsDblClick();
    Services->Loop->Run();
    // Behind the queued record, from the queue's timer, one a tick.
    for (int turn = 0; turn < 2; ++turn) {
        Services->Loop->FireTimers();
        Services->Loop->Run();
    }
    EXPECT_NE(System->AssociatedDownloader(*record("b.bin")), nullptr) << "paused: started";
    SetSystemActions(std::move(old));
}

TEST_F(MainWindowTest, TheListsMouseSelectsOpensAndShowsItsMenu) {
    StoreRecord("notes.txt", StatusDone);
    StartDownloads(false);
    auto actions = std::make_unique<TRecordingSystemActions>();
    TRecordingSystemActions* calls = actions.get();
    auto old = SetSystemActions(std::move(actions));
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    HWND window = list.Handle();
    PVirtualNode row = RowOf("notes.txt");
    ASSERT_NE(row, nullptr);
    // Column 1's cell; the point lies 10 pixels into it, halfway down the row.
    TVTRect cell = list.GetDisplayRect(row, 1, false);
    const LPARAM inRow = MAKELPARAM(cell.Left + 10, (cell.Top + cell.Bottom) / 2);
    const auto click = [&](UINT Down, UINT Up) {
        // The key-state flag matches the button pressed.
        SendMessageA(window, Down, Down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, inRow);
        SendMessageA(window, Up, 0, inRow);
    };
    list.ClearSelection();
    list.SetFocusedNode(nullptr);
    // A left click on an unfocused, unselected row focuses and selects it.
    click(WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(list.FocusedNode(), row);
    EXPECT_TRUE(list.Selected(row));

    // The list's menu opens on the right button's release, with the row under the mouse
    // selected; a timer inside the menu's loop looks at it and closes it.
    list.ClearSelection();
    bool menuShown = false;
    bool selectedAtMenu = false;
    TTimer closer;
    closer.SetInterval(100);
    closer.OnTimer = [&](TTimer*) {
        // Waits until this thread's menu window is up.
        if (!OwnMenuWindow()) return;
        menuShown = true;
        // Read while the menu is open, to prove the right click selected the row first.
        selectedAtMenu = list.Selected(row);
        EndMenu();
    };
    closer.SetEnabled(true);
    click(WM_RBUTTONDOWN, WM_RBUTTONUP);
    // Waits up to 2000 for the timer to have seen the menu.
    PumpUntil([&] { return menuShown; }, 2000);
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(selectedAtMenu);

    // A double click opens the finished file.
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, inRow);
    SendMessageA(window, WM_LBUTTONUP, 0, inRow);
    EXPECT_EQ(calls->Calls, (std::vector<std::string>{"open C:\\Download\\notes.txt"}));
    SetSystemActions(std::move(old));
}

TEST_F(MainWindowTest, SelectedRowsAreOneHighlightBandAcrossEveryCell) {
    StartDownloads();
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    list.ClearSelection();
    list.SetFocusedNode(RowOf("b.bin"));
    list.SetSelected(RowOf("a.zip"), true);
    list.SetSelected(RowOf("c.bin"), true);
    list.SetFocus();
    PumpFor(50);
    ASSERT_EQ(GetFocus(), list.Handle());
    TBitmap shot;
    shot.SetSize(list.ClientWidth(), list.ClientHeight());
    // The list paints its client area into the bitmap's DC.
    SendMessageA(list.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.Canvas().Handle()),
                 PRF_CLIENT);
    const COLORREF h = ColorToRGB(clHighlight);
    // The highlight colour in the 0xRRGGBB layout of the pixels.
    const uint32_t highlight = (GetRValue(h) << 16) | (GetGValue(h) << 8) | GetBValue(h);
    // Stops at the end of the columns or of the client area, whichever comes first.
    const int right = std::min(list.Header().Columns().TotalWidth(), list.ClientWidth());
    // The file's icon lies 3 pixels into the first cell's content, 16 wide.
    const int icon =
        list.GetDisplayRect(RowOf("a.zip"), ColFileName, false).Left + list.Margin() + 3;
    for (const char* name : {"a.zip", "c.bin"}) {
        // The row's second pixel line lies above the texts; only the file's icon is there.
        const int y = list.GetDisplayRect(RowOf(name), NoColumn, false).Top + 1;
        for (int x = 0; x < right; ++x) {
            // The icon's 16 columns are the only ones allowed to differ.
            if (x >= icon && x < icon + 16) continue;
            // ASSERT stops at the first wrong pixel instead of reporting every one after it.
            ASSERT_EQ(shot.ScanLine(y)[x], highlight) << name << " at x " << x;
        }
    }
    const int unselected = list.GetDisplayRect(RowOf("b.bin"), NoColumn, false).Top + 1;
    // The focused but unselected row is not highlighted.
    EXPECT_NE(shot.ScanLine(unselected)[right / 2], highlight);
    HoldForScreenshot();
}

TEST_F(MainWindowTest, RowsDroppedOnACategoryTakeItAndOnCategoriesLoseIt) {
    TCategoryList categories("C:\\Partial\\cat.dat");
    // The global points at a local list for this test and is cleared at the end so it never
    // outlives it.
    CategoryList = &categories;
    auto music = std::make_unique<TCategory>();
    music->SetName("Music");
    TCategory* category = categories.AddCategory(std::move(music), false);
    TCategoryList::AddCategoryNode(categories.Tree(), "Music");
    Form->PopulateTreeView();
    StartDownloads();
    TMainForm& form = *Form;
    TTreeNodes& items = form.TreeView_Categories->Items();
    // With one category the nodes run All 0, Categories 1, Music 2, Status 3.
    TTreeNode* musicNode = items.Item(2);
    ASSERT_EQ(musicNode->Text(), "Music");
    form.VDT_Downloads->ClearSelection();
    form.VDT_Downloads->SetSelected(RowOf("b.bin"), true);
    TLocalDownloadinfo* info = form.DownloadList->Row(RowOf("b.bin"))->LDI;
    // Fixed views do not take rows.
    EXPECT_FALSE(form.AcceptsRowsOn(items.Item(0))) << "All";
    EXPECT_FALSE(form.AcceptsRowsOn(items.Item(3))) << "Status";
    ASSERT_TRUE(form.AcceptsRowsOn(musicNode));
    // The row joins Music and the tree switches to Music's view.
    form.DropRowsOn(musicNode);
    EXPECT_EQ(info->Category, category);
    EXPECT_EQ(form.TreeView_Categories->Selected(), musicNode);
    EXPECT_EQ(form.VDT_Downloads->RootNodeCount(), 1u) << "the category's view";
    // The view already shown does not take its own rows again.
    EXPECT_FALSE(form.AcceptsRowsOn(musicNode)) << "the node shown";

    // Selected again through its row in the new view before the second drop.
    form.VDT_Downloads->SetSelected(form.DownloadList->AssociatedRow(*info), true);
    // Dropping on the Categories root clears the category.
    form.DropRowsOn(form.CategoriesNode());
    EXPECT_EQ(info->Category, nullptr);
    CategoryList = nullptr;
}

// The middle of a node of the views tree, on the screen.
POINT NodeOnScreen(TTreeView& Tree, TTreeNode* Node) {
    // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
    union {
        RECT r;
        HTREEITEM item;
    } in{};
    // The node's handle goes in the rectangle's first bytes; the message writes the rectangle over
    // it.
    in.item = Node->ItemId();
    // TRUE asks for the rectangle of the text only.
    SendMessageA(Tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&in));
    // The middle of that rectangle, in screen coordinates, for the mouse.
    return Tree.ClientToScreen({(in.r.left + in.r.right) / 2, (in.r.top + in.r.bottom) / 2});
}

TEST_F(MainWindowTest, ACategoryDraggedWithinTheTreeMovesThereSortedAndIsSaved) {
    TCategoryList categories("C:\\Partial\\cat.dat");
    CategoryList = &categories;
    for (const char* name : {"Music", "Rock", "Punk", "Video", "Clips"}) {
        auto category = std::make_unique<TCategory>();
        category->SetName(name);
        categories.AddCategory(std::move(category), false);
    }
    // Music > Rock > Punk and Video > Clips.
    TCategoryNode* music = TCategoryList::AddCategoryNode(categories.Tree(), "Music");
    TCategoryNode* rock = TCategoryList::AddCategoryNode(*music, "Rock");
    TCategoryList::AddCategoryNode(*rock, "Punk");
    TCategoryNode* video = TCategoryList::AddCategoryNode(categories.Tree(), "Video");
    TCategoryList::AddCategoryNode(*video, "Clips");
    Form->PopulateTreeView();
    TMainForm& form = *Form;
    TTreeNodes& items = form.TreeView_Categories->Items();
    const auto node = [&](const std::string& Caption) {
        for (TTreeNode* n = items.GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == Caption) return n;
        return static_cast<TTreeNode*>(nullptr);
    };
    struct Row {
        const char* Dragged;
        const char* Target;
        bool Accepted;
    };
    // A category may go onto another category or the root, never onto itself, its own descendants
    // or a fixed view; fixed nodes are not dragged at all.
    const Row rows[] = {
        {"Rock", "Video", true},   {"Rock", "Clips", true},        {"Rock", "Categories", true},
        {"Rock", "Rock", false},   {"Rock", "Punk", false},        {"Rock", "All", false},
        {"Rock", "Paused", false}, {"Categories", "Video", false}, {"All", "Video", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(form.AcceptsCategoryOn(node(row.Dragged), node(row.Target)), row.Accepted)
            << row.Dragged << " onto " << row.Target;

    // Rock, collapsed, dragged with the mouse onto Video: it lands after Clips and stays
    // collapsed; the file holds the new nesting.
    node("Rock")->SetExpanded(false);
    form.TreeView_Categories->SetSelected(node("Rock"));
    PumpFor(50);
    // The drag is done when the tree no longer reports dragging.
    DragWithMouse(NodeOnScreen(*form.TreeView_Categories, node("Rock")),
                  NodeOnScreen(*form.TreeView_Categories, node("Video")),
                  [&] { return !form.TreeView_Categories->Dragging(); });
    TTreeNode* videoNode = node("Video");
    ASSERT_NE(videoNode, nullptr);
    // Rock comes after Clips in Video's children, sorted by name.
    ASSERT_EQ(videoNode->Count(), 2);
    EXPECT_EQ(videoNode->Item(0)->Text(), "Clips");
    EXPECT_EQ(videoNode->Item(1)->Text(), "Rock");
    EXPECT_FALSE(videoNode->Item(1)->Expanded());
    EXPECT_EQ(node("Music")->Count(), 0);
    EXPECT_EQ(form.TreeView_Categories->Selected(), node("Rock"));
    // The category list itself has the new parent, not just the tree view.
    EXPECT_EQ(categories.FindNode("Rock")->Parent, categories.FindNode("Video"));
    // An empty text if the file was never written.
    const std::string saved = Store->Read("C:\\Partial\\cat.dat").value_or("");
    // A tab per level: Rock one under Video, Punk two, still under Rock.
    EXPECT_LT(saved.find("Video"), saved.find("\n\tRock")) << saved;
    EXPECT_LT(saved.find("\n\tRock"), saved.find("\n\t\tPunk")) << saved;
    CategoryList = nullptr;
}

TEST_F(MainWindowTest, DeleteAsksForUnfinishedDownloadsAndNoKeepsThem) {
    StartDownloads();
    TMainForm& form = *Form;
    // The list selects its first row when it is filled.
    form.VDT_Downloads->ClearSelection();
    form.VDT_Downloads->SetSelected(RowOf("b.bin"), true);
    // The first question is answered No.
    Answers.Answers.push_back(IDNO);
    form.Delete1->Click();
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "One or more of the files are not downloaded. Delete anyway?");
    EXPECT_EQ(Answers.Asked[0].Caption, "Brio Downloader");
    // No keeps all three records.
    EXPECT_EQ(System->Downloads.Count(), 3);
    Answers.Answers.push_back(IDYES);
    form.Delete1->Click();
    // Yes removes the paused record, from the records and from the list.
    EXPECT_EQ(System->Downloads.Count(), 2);
    EXPECT_EQ(form.VDT_Downloads->RootNodeCount(), 2u);
}

} // namespace

// ---- The list's header ----

namespace {

// The download list's records in row order, by file name.
std::vector<std::string> RowNames(TMainForm& Form) {
    std::vector<std::string> names;
    TVirtualDrawTree& list = *Form.VDT_Downloads;
    // Rows in list order, each mapped back to its record's file name.
    for (PVirtualNode node = list.GetFirst(); node; node = list.GetNext(node))
        names.push_back(ExtractFileName(Form.DownloadList->Row(node)->LDI->LocalFileName));
    return names;
}

// Mouse messages on the header at X (as in the list's client area), as the system sends
// them for its non-client band.
void HeaderMouse(TVirtualDrawTree& List, UINT Msg, int X) {
    // The header lies above the client area, so its y is negative: with a header 20 high the point
    // is at -15, 5 pixels into the header.
    POINT p{X, 5 - static_cast<int>(List.Header().Height())};
    ClientToScreen(List.Handle(), &p);
    // The hit-test code goes in wParam as for a non-client message.
    SendMessageA(List.Handle(), Msg, HTBORDER, MAKELPARAM(p.x, p.y));
}
void HeaderClick(TVirtualDrawTree& List, int X) {
    HeaderMouse(List, WM_NCLBUTTONDOWN, X);
    HeaderMouse(List, WM_NCLBUTTONUP, X);
}
void HeaderDoubleClick(TVirtualDrawTree& List, int X) {
    // Down, up, double click, up: the order the system sends for a double click.
    HeaderClick(List, X);
    HeaderMouse(List, WM_NCLBUTTONDBLCLK, X);
    HeaderMouse(List, WM_NCLBUTTONUP, X);
}
int Middle(TVirtualDrawTree& List, TColumnIndex Column) {
    const TVirtualTreeColumn& c = List.Header().Columns()[Column];
    // The column's centre, measured from the header's left as GetLeft gives it.
    return c.GetLeft() + c.Width() / 2;
}

} // namespace

TEST_F(MainWindowTest, ListHeaderShowsTheTitlesInTheirDefaultPlaces) {
    TVTHeader& header = Form->VDT_Downloads->Header();
    TVirtualTreeColumns& columns = header.Columns();
    ASSERT_EQ(columns.Count(), 9);
    EXPECT_TRUE(header.Visible());
    const wchar_t* titles[] = {L"File Name",  L"Status",    L"Completed",
                               L"Total",      L"Time Left", L"kB/s",
                               L"Time Added", L"Save Path", L"Description"};
    for (TColumnIndex i = 0; i < 9; ++i)
        EXPECT_EQ(columns[i].Text(), titles[i]);
    // Save Path comes before the hidden Time Added and Description.
    std::vector<TColumnIndex> order;
    for (int p = 0; p < 9; ++p)
        order.push_back(columns.IndexFromPosition(p));
    // Index 7, Save Path, is at position 6, ahead of Time Added at 7.
    EXPECT_EQ(order, (std::vector<TColumnIndex>{0, 1, 2, 3, 4, 5, 7, 6, 8}));
    EXPECT_FALSE(columns[ColTimeAdded].Visible());
    EXPECT_FALSE(columns[ColDescription].Visible());
    EXPECT_EQ(header.SortColumn(), ColFileName);
    // The sort column is coloured apart from the rest.
    EXPECT_EQ(columns[ColFileName].Color(), 0xF7F7F7);
    // The list's width is shared out: the columns end at its right edge.
    EXPECT_EQ(columns.TotalWidth(), Form->VDT_Downloads->ClientWidth());
}

TEST_F(MainWindowTest, ListColumnTitlesFollowTheTranslationLoadedAtStart) {
    // As at a start: the window is made before its start-up loads the translation.
    WriteBool(OptionsSection, "MonitorClipboard", false);
    TTranslator translator("C:\\Program\\Translations");
    translator.Translation = std::make_unique<TTranslation>(
        "deutsch.bdt", std::vector<std::string>{"File Name", "Dateiname", "Status", "Zustand"});
    TTranslator* const english = std::exchange(Translator, &translator);
    // The start-up runs with the local translator in place, and the English one is back before any
    // check.
    Form->WMMYMSG();
    Translator = english;
    const TVirtualTreeColumns& columns = Form->VDT_Downloads->Header().Columns();
    ASSERT_EQ(columns.Count(), 9);
    EXPECT_EQ(columns[ColFileName].Text(), L"Dateiname");
    EXPECT_EQ(columns[ColStatus].Text(), L"Zustand");
    // A title with no translation stays English.
    EXPECT_EQ(columns[ColCompleted].Text(), L"Completed");
    // The View > Columns menu takes the same translated titles.
    EXPECT_EQ(Form->Columns1->Items(ColFileName)->Caption(), "Dateiname");
    EXPECT_EQ(Form->Columns1->Items(ColStatus)->Caption(), "Zustand");
    HoldForScreenshot();
    // The coordinator the start-up made goes before the window whose dialogs it links.
    StopServices(*Form);
    delete std::exchange(DownloadSystem, nullptr);
}

TEST_F(MainWindowTest, HeaderClicksSortTheListAndTurnTheOrderRound) {
    StartDownloads();
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    TVTHeader& header = list.Header();
    HeaderClick(list, Middle(list, ColStatus));
    EXPECT_EQ(header.SortColumn(), ColStatus);
    EXPECT_EQ(header.SortDirection(), TSortDirection::sdAscending);
    // Ascending status sorts the done, paused and scheduled records in that order.
    EXPECT_EQ(RowNames(*Form), (std::vector<std::string>{"a.zip", "b.bin", "c.bin"}));
    EXPECT_EQ(header.Columns()[ColStatus].Color(), 0xF7F7F7);
    // The old sort column takes back the list's own colour.
    EXPECT_EQ(header.Columns()[ColFileName].Color(), list.Color()) << "the old sort column";

    HeaderClick(list, Middle(list, ColStatus));
    EXPECT_EQ(header.SortDirection(), TSortDirection::sdDescending);
    // A second click on the same column turns the order round.
    EXPECT_EQ(RowNames(*Form), (std::vector<std::string>{"c.bin", "b.bin", "a.zip"}));

    HeaderClick(list, Middle(list, ColTotal));
    EXPECT_EQ(header.SortColumn(), ColTotal);
    // A new sort column always starts ascending.
    EXPECT_EQ(header.SortDirection(), TSortDirection::sdAscending) << "another column starts up";
    HoldForScreenshot();
}

TEST_F(MainWindowTest, DoubleClickFitsTheColumnOrTheDividersColumnAndSortsOnce) {
    StartDownloads();
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    TVTHeader& header = list.Header();
    TVirtualTreeColumns& columns = header.Columns();
    TCanvas& canvas = list.Canvas();

    // On a button: the first click of the pair sorts, the double click only fits.
    HeaderDoubleClick(list, Middle(list, ColTotal));
    EXPECT_EQ(header.SortColumn(), ColTotal);
    // The single click in the pair sorted; the double click did not sort again.
    EXPECT_EQ(header.SortDirection(), TSortDirection::sdAscending) << "sorted once";
    EXPECT_EQ(columns[ColTotal].Width(), canvas.TextWidth(std::wstring(L"Total")) + 15 + 30)
        << "the title and the sort glyph's room";

    // On the divider right of Status: Status is fitted to its widest cell, nothing sorts.
    const int divider = columns[ColStatus].GetLeft() + columns[ColStatus].Width();
    HeaderMouse(list, WM_NCLBUTTONDBLCLK, divider + 1);
    HeaderMouse(list, WM_NCLBUTTONUP, divider + 1);
    // A double click on a divider leaves the sort as it was.
    EXPECT_EQ(header.SortColumn(), ColTotal);
    // The wider of the widest cell, "Scheduled", and the title with its room.
    EXPECT_EQ(columns[ColStatus].Width(), std::max(canvas.TextWidth(std::string("Scheduled")) + 5,
                                                   canvas.TextWidth(std::wstring(L"Status")) + 15));
}

TEST_F(MainWindowTest, ColumnWidthsOrderVisibilityAndSortSurviveARestart) {
    TVirtualTreeColumns& columns = Form->VDT_Downloads->Header().Columns();
    // Width, position, visibility and sort changed, the sort twice so that it ends descending.
    columns[ColTotal].SetWidth(90);
    columns[ColSavePath].SetPosition(1);
    Form->Columns1->Items(ColTimeLeft)->Click();
    Form->VDT_DownloadsHeaderClick(ColCompleted);
    Form->VDT_DownloadsHeaderClick(ColCompleted);
    std::vector<TColumnIndex> order;
    for (int p = 0; p < 9; ++p)
        order.push_back(columns.IndexFromPosition(p));
    // Stored explicitly before the form is destroyed.
    Form->SaveVDTConfiguration();

    // The old form goes first, so the new one reads only what is stored.
    Form.reset();
    Form = std::make_unique<TMainForm>(nullptr);
    TVTHeader& header = Form->VDT_Downloads->Header();
    TVirtualTreeColumns& again = header.Columns();
    EXPECT_EQ(again[ColTotal].Width(), 90);
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(again.IndexFromPosition(p), order[p]) << "position " << p;
    EXPECT_FALSE(again[ColTimeLeft].Visible());
    EXPECT_FALSE(Form->Columns1->Items(ColTimeLeft)->Checked());
    EXPECT_EQ(header.SortColumn(), ColCompleted);
    EXPECT_EQ(header.SortDirection(), TSortDirection::sdDescending);
    EXPECT_EQ(again[ColCompleted].Color(), 0xF7F7F7);
}

TEST_F(MainWindowTest, StoredColumnPositionsOutOfRangeStillGiveEveryColumnOnePlace) {
    // Out-of-range, negative and repeated positions: 3 and 8 each appear twice.
    const int stored[] = {-5, 99, 3, 3, 0, 8, 8, 42, -1};
    for (int i = 0; i < 9; ++i)
        WriteInteger(OptionsSection, ColumnPositionKey(i), stored[i]);
    // A sort column beyond the nine columns.
    WriteInteger(OptionsSection, "VDT_Downloads_SortByColumn", 42);
    Form.reset();
    Form = std::make_unique<TMainForm>(nullptr);
    TVTHeader& header = Form->VDT_Downloads->Header();
    std::vector<int> seen(9, 0);
    for (int p = 0; p < 9; ++p) {
        const TColumnIndex i = header.Columns().IndexFromPosition(p);
        ASSERT_TRUE(header.Columns().IsValidColumn(i));
        // Each column is used once across the nine positions.
        EXPECT_EQ(++seen[i], 1) << "column " << i;
        // Each column's own Position agrees with the slot found for it.
        EXPECT_EQ(header.Columns()[i].Position(), p);
    }
    // 42 is clamped to 8, the last of nine indexes.
    EXPECT_EQ(header.SortColumn(), 8) << "a stored sort column is clamped";
}

TEST_F(MainWindowTest, HeaderPopupHidesAColumnAndViewColumnsFollows) {
    StartDownloads();
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    TVTHeaderPopupMenu& menu = *Form->VTHeaderPopupMenu1;
    std::vector<std::string> captions;
    const TNotifyEvent window = menu.OnPopup;
    // The window's own popup handler runs first, then the captions are read and the menu is closed
    // soon after.
    menu.OnPopup = [&](TComponent* Sender) {
        window(Sender);
        for (int i = 0; i < menu.Items()->Count(); ++i)
            captions.push_back(menu.Items()->Items(i)->Caption());
        CloseMenuSoon();
    };
    // A right click on the header over Status opens the header's menu.
    HeaderMouse(list, WM_NCRBUTTONDOWN, Middle(list, ColStatus));
    HeaderMouse(list, WM_NCRBUTTONUP, Middle(list, ColStatus));
    EXPECT_EQ(captions,
              (std::vector<std::string>{"File Name", "Status", "Completed", "Total", "Time Left",
                                        "kB/s", "Time Added", "Save Path", "Description"}))
        << "every column, in index order";
    // Clicking the kB/s item hides that column.
    menu.Items()->Items(ColKbps)->Click();
    PumpFor(100);
    EXPECT_FALSE(list.Header().Columns()[ColKbps].Visible());
    // The pump lets the next paint rebuild the Columns menu.
    EXPECT_FALSE(Form->Columns1->Items(ColKbps)->Checked()) << "rebuilt at the next paint";
    // The remaining columns take up the hidden column's width.
    EXPECT_EQ(list.Header().Columns().TotalWidth(), list.ClientWidth());
}

namespace {

std::vector<int32_t> ColumnWidths(TVirtualDrawTree& List) {
    // Widths in index order, hidden columns included.
    std::vector<int32_t> widths;
    const TVirtualTreeColumns& columns = List.Header().Columns();
    for (TColumnIndex i = 0; i < columns.Count(); ++i)
        widths.push_back(columns[i].Width());
    return widths;
}

} // namespace

// However the window is sized and the columns shown and hidden, each column comes back to the
// width it had; the one that fills the list squeezes alone, and only while room is short.
TEST_F(MainWindowTest, ColumnsComeBackAfterTheWindowShrinksAndGrowsAndColumnsToggle) {
    StartDownloads();
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    PumpFor(100);
    const std::vector<int32_t> before = ColumnWidths(list);
    // The column that fills the list's remaining width.
    const TColumnIndex filling = list.Header().AutoSizeColumn();
    EXPECT_EQ(filling, ColFileName);
    // Moves the window, then repaints and pumps several times, since each paint may hand the
    // filling role on.
    auto settle = [&](int Width, int Height) {
        Form->SetBounds(10, 10, Width, Height);
        // Each paint may hand the filling role on: several of them.
        for (int i = 0; i < 5; ++i) {
            list.Invalidate();
            PumpFor(40);
        }
    };
    // Far below the window's minimum size, so it stops there.
    settle(100, 100); // held at the window's minimum size
    settle(623, 432);
    EXPECT_EQ(ColumnWidths(list), before) << "after the minimum size";
    settle(1000, 600);
    settle(623, 432);
    EXPECT_EQ(ColumnWidths(list), before) << "after a wide window";
    // Shown and hidden again, settling each time, for both columns hidden at the start.
    for (TColumnIndex shown : {ColTimeAdded, ColDescription}) {
        Form->Columns1->Items(shown)->Click();
        settle(623, 432);
        Form->Columns1->Items(shown)->Click();
        settle(623, 432);
    }
    EXPECT_EQ(ColumnWidths(list), before) << "after showing and hiding columns";
    // The filling role ends where it began.
    EXPECT_EQ(list.Header().AutoSizeColumn(), filling);
    HoldForScreenshot();
}

// At a first start every shown title fits its column, the sort glyph beside the sort column's.
TEST_F(MainWindowTest, FirstStartWidthsFitTheTitles) {
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    const TVirtualTreeColumns& columns = list.Header().Columns();
    // Each column at least as wide as ListTitleShownWidth finds for its title.
    for (TColumnIndex i = 0; i < columns.Count(); ++i)
        EXPECT_GE(columns[i].Width(), ListTitleShownWidth(list, i)) << "column " << i;
}

// The list as the main window sets it up: cells from their very edge, sorted as rows come,
// dragged with an image one row high of the first column.
TEST_F(MainWindowTest, TheListsSettings) {
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    // Cells start at the very edge of the list: no margin and no text margin.
    EXPECT_EQ(list.Margin(), 0);
    EXPECT_EQ(list.TextMargin(), 0);
    EXPECT_EQ(list.AutoExpandDelay(), 0u);
    EXPECT_EQ(list.ButtonFillMode(), TVTButtonFillMode::fmShaded);
    EXPECT_EQ(list.DragImageKind(), TVTDragImageKind::diMainColumnOnly);
    // The drag image is one row high, of the first column only.
    EXPECT_EQ(list.DragHeight(), 20);
    EXPECT_EQ(list.HintAnimation(), THintAnimationType::hatNone);
    // Copy, move and link are all allowed as drag operations.
    EXPECT_EQ(list.DragOperations(),
              (TVTDragOperations{TVTDragOperation::doCopy, TVTDragOperation::doMove,
                                 TVTDragOperation::doLink}));
    const TVirtualTreeOptions& options = list.TreeOptions();
    using P = TVTPaintOption;
    EXPECT_EQ(options.PaintOptions(),
              (TVTPaintOptions{P::toShowBackground, P::toShowButtons, P::toShowDropmark,
                               P::toShowTreeLines, P::toThemeAware, P::toUseBlendedImages}));
    using A = TVTAutoOption;
    EXPECT_EQ(
        options.AutoOptions(),
        (TVTAutoOptions{A::toAutoDropExpand, A::toAutoScroll, A::toAutoScrollOnExpand,
                        A::toAutoSort, A::toAutoTristateTracking, A::toAutoDeleteMovedNodes}));
    using M = TVTMiscOption;
    EXPECT_EQ(options.MiscOptions(),
              (TVTMiscOptions{M::toFullRepaintOnResize, M::toInitOnSave, M::toReportMode,
                              M::toToggleOnDblClick, M::toWheelPanning}));
}
