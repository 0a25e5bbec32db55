/*
 * Puts each control class on a shown form and checks it through the window messages of the common
 * controls. What a property sets must be what the window holds, and what the window holds must
 * survive the window being rebuilt. TScene gives each test a form that owns the controls created
 * on it and frees them when the scene goes out of scope. InkIn and its helpers print a window into
 * a TBitmap and count dark pixels, so tests can check that text really shows. Most steps use
 * SendMessageA, whose handlers run before the call returns, while posted input needs PumpFor.
 */
#include "gui/Bars.h"
#include "gui/Bitmap.h"
#include "gui/Buttons.h"
#include "gui/Clipboard.h"
#include "gui/DateTimePicker.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/ImageList.h"
#include "gui/ListControls.h"
#include "gui/PageControl.h"
#include "gui/Screen.h"
#include "gui/Splitter.h"
#include "gui/StringGrid.h"
#include "gui/TreeView.h"
#include "runtime/Strings.h"
#include "tests/support/Pump.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct TScene {
    TForm form{nullptr};
    TScene() {
        // A fixed 400 by 300 form gives the page, status bar and splitter checks below a known
        // amount of room.
        form.SetBounds(60, 60, 400, 300);
        form.Show();
    }
};

// The controls under test look as in the program: its manifest, linked in, takes the
// side-by-side assembly of the common controls 6.
TEST(Controls, AreThoseOfTheCommonControls6) {
    TScene scene;
    char path[MAX_PATH];
    // Asks the comctl32 module already loaded for its path; the side-by-side copy lives in a
    // folder whose name holds the assembly's name and version.
    const DWORD length = GetModuleFileNameA(GetModuleHandleA("comctl32.dll"), path, MAX_PATH);
    EXPECT_NE(LowerCase(std::string(path, length)).find("common-controls_6595b64144ccf1df_6.0."),
              std::string::npos)
        << std::string(path, length);
}

TEST(Controls, DigitsOnlyEditDropsOtherTypedCharacters) {
    TScene scene;
    auto* edit = new TEdit(&scene.form);
    edit->SetNumbersOnly(true);
    edit->SetParent(&scene.form);
    for (char c : std::string("1a2-\b3"))
        PostMessageA(edit->Handle(), WM_CHAR, static_cast<unsigned char>(c), 1);
    PumpFor(30);
    EXPECT_EQ(edit->Text(), "13") << "1, 2, a backspace that takes the 2, then 3";
}

TEST(Controls, ReCreatedWindowsKeepTheirState) {
    TScene scene;
    auto* list = new TListBox(&scene.form);
    list->SetParent(&scene.form);
    list->Items().Add("one");
    list->Items().Add("two");
    list->SetItemIndex(1);
    auto* combo = new TComboBox(&scene.form);
    combo->SetParent(&scene.form);
    combo->Items().Add("x");
    combo->SetItemIndex(0);
    auto* check = new TCheckBox(&scene.form);
    check->SetParent(&scene.form);
    check->SetChecked(true);
    auto* progress = new TProgressBar(&scene.form);
    progress->SetParent(&scene.form);
    progress->SetRange(0, 5000000); // beyond the 16-bit range of PBM_SETRANGE
    progress->SetPosition(4000000);
    auto* edit = new TEdit(&scene.form);
    edit->SetParent(&scene.form);
    edit->SetText("kept");
    HWND old = list->Handle();
    // Each control drops its window and builds a new one, keeping what it held.
    for (TWinControl* c : std::initializer_list<TWinControl*>{list, combo, check, progress, edit})
        c->RecreateWnd();
    // The handle differs, which proves a new window, yet the count, selection, tick, position and
    // text all come back.
    EXPECT_NE(list->Handle(), old);
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(list->ItemIndex(), 1);
    // The combo box index is checked after a style change as well, and that change also needs the
    // window rebuilt.
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(progress->Position(), 4000000);
    EXPECT_EQ(edit->Text(), "kept");
}

TEST(Controls, WhatTheUserDidSurvivesANewWindowOfTheForm) {
    TScene scene;
    auto* edit = new TEdit(&scene.form);
    edit->SetParent(&scene.form);
    edit->SetText("programmed");
    auto* check = new TCheckBox(&scene.form);
    check->SetParent(&scene.form);
    auto* list = new TListBox(&scene.form);
    list->SetParent(&scene.form);
    list->Items().Add("one");
    list->Items().Add("two");
    // As the user leaves them: typed over, ticked, picked.
    SetWindowTextA(edit->Handle(), "typed");
    // Each change goes straight to the window and bypasses the properties, so only what the
    // windows hold can carry it over.
    SendMessageA(check->Handle(), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(list->Handle(), LB_SETCURSEL, 1, 0);
    HWND old = scene.form.Handle();
    // A new border style makes the form build a new window, and its child windows are rebuilt with
    // it.
    scene.form.SetBorderStyle(TFormBorderStyle::bsDialog);
    EXPECT_NE(scene.form.Handle(), old);
    EXPECT_EQ(edit->Text(), "typed");
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(list->ItemIndex(), 1);
}

TEST(Controls, AnEditOfAClassWithoutANameOfItsOwnIsStillAWholeEdit) {
    TScene scene;
    // Registers the plain "TWinControl" class first: no extra bytes, the default procedure.
    auto* plain = new TWinControl(&scene.form);
    plain->SetParent(&scene.form);
    plain->HandleNeeded();
    // A local class with no window class name of its own, so it must not reuse the plain class
    // registered above.
    struct TPlainEdit : TCustomEdit {
        using TCustomEdit::TCustomEdit;
    };
    auto* edit = new TPlainEdit(&scene.form);
    edit->SetParent(&scene.form);
    edit->SetMaxLength(12);
    // The limit set through the property reads back through EM_GETLIMITTEXT, so the window behaves
    // as an edit.
    EXPECT_EQ(SendMessageA(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 12);
    WNDCLASSA system{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "EDIT", &system));
    // The class must reserve as many extra window bytes as the system EDIT class does, since the
    // edit procedure uses them; the plain class reserves none.
    EXPECT_EQ(GetClassLongPtrA(edit->Handle(), GCL_CBWNDEXTRA), system.cbWndExtra);
    EXPECT_EQ(GetClassLongPtrA(plain->Handle(), GCL_CBWNDEXTRA), 0);
}

TEST(Controls, TreeNodesKnowLevelAbsoluteIndexAndData) {
    TScene scene;
    auto* tree = new TTreeView(&scene.form);
    tree->SetParent(&scene.form);
    int data = 7;
    TTreeNode* all = tree->Items().AddChild(nullptr, "All");
    TTreeNode* categories = tree->Items().AddChild(nullptr, "Categories");
    TTreeNode* music = tree->Items().AddChildObject(categories, "Music", &data);
    TTreeNode* rock = tree->Items().AddChild(music, "Rock");
    TTreeNode* video = tree->Items().AddChild(categories, "Video");
    struct TCase {
        TTreeNode* node;
        int level, absolute;
    };
    // AbsoluteIndex counts nodes top to bottom through all levels: All 0, Categories 1, Music 2,
    // its child Rock 3, Video 4.
    for (const TCase& c : {TCase{all, 0, 0}, TCase{categories, 0, 1}, TCase{music, 1, 2},
                           TCase{rock, 2, 3}, TCase{video, 1, 4}}) {
        EXPECT_EQ(c.node->Level(), c.level) << c.node->Text();
        EXPECT_EQ(c.node->AbsoluteIndex(), c.absolute) << c.node->Text();
        EXPECT_EQ(tree->Items().Item(c.absolute), c.node) << c.node->Text();
    }
    EXPECT_EQ(music->Data(), &data);
    TTreeNode* changed = nullptr;
    tree->OnChange = [&](TComponent*, TTreeNode* node) { changed = node; };
    // Selecting a node from code fires OnChange with the new node.
    tree->SetSelected(video);
    EXPECT_EQ(changed, video);
    EXPECT_EQ(tree->Selected(), video);
    // Deleting Music takes Rock with it, which leaves three nodes and moves Video from index 4 to
    // index 2.
    tree->Items().Delete(music);
    EXPECT_EQ(tree->Items().Count(), 3);
    EXPECT_EQ(video->AbsoluteIndex(), 2);
}

TEST(Controls, PagesWithHiddenTabsAreChosenByTheProgram) {
    TScene scene;
    auto* pages = new TPageControl(&scene.form);
    pages->SetAlign(TAlign::alClient);
    pages->SetParent(&scene.form);
    TTabSheet* sheets[2];
    for (auto*& sheet : sheets) {
        sheet = new TTabSheet(&scene.form);
        sheet->SetPageControl(pages);
        // A hidden tab leaves no item in the tab control, hence the count of 0.
        sheet->SetTabVisible(false);
    }
    EXPECT_EQ(SendMessageA(pages->Handle(), TCM_GETITEMCOUNT, 0, 0), 0);
    // With no tabs to click, the program picks the page, and only the active sheet is shown.
    pages->SetActivePage(sheets[1]);
    EXPECT_TRUE(sheets[1]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    // alClient on a 400-wide form leaves more than 300 pixels for the page.
    EXPECT_GT(sheets[1]->Width(), 300) << "the page fills the control";
}

TEST(Controls, StatusBarPanelsShowTheirTexts) {
    TScene scene;
    auto* bar = new TStatusBar(&scene.form);
    bar->SetParent(&scene.form);
    bar->AddPanel("Ready", 100);
    bar->AddPanel("Hang Up Disabled", 120);
    bar->SetPanelText(1, "Hang Up Enabled");
    char text[64] = "";
    SendMessageA(bar->Handle(), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Hang Up Enabled");
    // The panels are 100 and 120 wide, so x = 150 falls in the second panel, index 1.
    EXPECT_EQ(bar->PanelAt(150), 1);
    EXPECT_EQ(bar->Top() + bar->Height(), scene.form.ClientHeight()) << "at the foot";
}

TEST(Controls, AGridHearsOfAColumnTheUserResizedButNotOfItsOwnWidths) {
    TScene scene;
    auto* grid = new TStringGrid(&scene.form);
    grid->SetColCount(3);
    grid->SetParent(&scene.form);
    int resized = 0;
    grid->OnColumnResized = [&](TComponent*) { ++resized; };
    // A width set from code does not raise OnColumnResized.
    grid->SetColWidths(2, 90);
    EXPECT_EQ(resized, 0);
    // The header changes the width as a drag of its divider ends.
    HWND header = reinterpret_cast<HWND>(SendMessageA(grid->Handle(), LVM_GETHEADER, 0, 0));
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = 40;
    // HDM_SETITEMA on the header stands in for the end of a drag; header item 1 is grid column 1,
    // and column 2 keeps its 90.
    SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(grid->ColWidths(1), 40);
    EXPECT_EQ(grid->ColWidths(2), 90);
}

// The pixels of text (darker than its grey) in a rectangle of a window, printed.
int InkIn(HWND window, const RECT& rect) {
    RECT client{};
    GetClientRect(window, &client);
    TBitmap shot;
    shot.SetSize(client.right, client.bottom);
    // WM_PRINT asks the window to paint its client area and background into the bitmap's DC
    // instead of onto the screen.
    SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(shot.Canvas().Handle()),
                 PRF_CLIENT | PRF_ERASEBKGND);
    int ink = 0;
    // The rectangle is clipped to the client area, so a cell that lies partly outside counts only
    // its pixels inside.
    for (int y = std::max<LONG>(rect.top, 0); y < std::min(rect.bottom, client.bottom); ++y)
        for (int x = std::max<LONG>(rect.left, 0); x < std::min(rect.right, client.right); ++x)
            if ((shot.ScanLine(y)[x] & 0xFF) < 0x60) ++ink;
    return ink;
}

bool ShowsText(HWND window, const RECT& rect) {
    return InkIn(window, rect) > 0;
}

// The ink of the first column's title of a grid whose first column is Width wide.
int FirstTitleInk(const std::string& Title, int Width) {
    TScene scene;
    auto* grid = new TStringGrid(&scene.form);
    grid->SetParent(&scene.form);
    grid->SetColCount(2);
    grid->SetRowCount(2);
    // Column 0 is given Width before its title is set, with a second column to its right.
    grid->SetColWidths(0, Width);
    grid->SetCells(0, 0, Title);
    grid->SetCells(1, 0, "Size");
    HWND header = reinterpret_cast<HWND>(SendMessageA(grid->Handle(), LVM_GETHEADER, 0, 0));
    RECT title{};
    // Header item 0's rectangle is where the first title is drawn.
    SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&title));
    HoldForScreenshot();
    return InkIn(header, title);
}

// A grid's title shows as a grid's fixed cell does, even in a column just wide enough for
// it: a row number's column of 15 pixels titled "#".
TEST(Controls, AGridsTitleShowsWholeInANarrowColumn) {
    struct Case {
        const char* name;
        const char* title;
        int width;
    };
    const Case cases[] = {
        {"a row number's column", "#", 15},
        {"a title narrower than the header's own margins allow", "Size", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same title in a 200-pixel column gives the ink of the title shown whole.
        const int whole = FirstTitleInk(c.title, 200);
        ASSERT_GT(whole, 0);
        // Equal ink in the narrow column means no character was cut off or replaced.
        EXPECT_EQ(FirstTitleInk(c.title, c.width), whole);
    }
}

TEST(Controls, AGridsRowsTakeItsDefaultRowHeightAndStillShowTheirTexts) {
    struct Case {
        const char* name;
        int height;
        bool rowsFirst;
    };
    const Case cases[] = {
        {"the height of a download's parts, set on a grid with rows", 16, true},
        {"set before the grid has rows", 16, false},
        {"taller than the font needs", 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScene scene;
        auto* grid = new TStringGrid(&scene.form);
        grid->SetParent(&scene.form);
        grid->SetColCount(2);
        grid->SetColWidths(0, 15);
        grid->SetColWidths(1, 70);
        // Whether the rows exist before the default height is set is what the first two cases
        // vary.
        if (c.rowsFirst) grid->SetRowCount(3);
        grid->SetDefaultRowHeight(c.height);
        if (!c.rowsFirst) grid->SetRowCount(3);
        grid->SetCells(0, 1, "1");
        grid->SetCells(1, 1, "12 kB");
        RECT row{};
        // LVM_GETITEMRECT takes the kind of rectangle in left; list item 0 is grid row 1, because
        // row 0 is the title row.
        row.left = LVIR_BOUNDS;
        SendMessageA(grid->Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        EXPECT_EQ(row.bottom - row.top, c.height);
        for (int col = 0; col < 2; ++col) {
            RECT cell{};
            // For LVM_GETSUBITEMRECT, top selects the column and left selects the kind of
            // rectangle.
            cell.top = col;
            cell.left = LVIR_LABEL;
            SendMessageA(grid->Handle(), LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
            EXPECT_TRUE(ShowsText(grid->Handle(), cell)) << "column " << col;
        }
        HoldForScreenshot();
    }
}

TEST(Controls, ColourOfAnEditComesFromItsReflectedCtlColor) {
    TScene scene;
    auto* edit = new TEdit(&scene.form);
    edit->SetParent(&scene.form);
    edit->SetColor(clYellow);
    edit->Font().SetColor(clRed);
    HDC dc = GetDC(edit->Handle());
    // The colour message goes to the parent form, which must pass it on to the edit; the returned
    // brush and the DC's text colour show the edit's own colours.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(scene.form.Handle(), WM_CTLCOLOREDIT,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(edit->Handle())));
    LOGBRUSH lb{};
    GetObjectA(brush, sizeof(lb), &lb);
    EXPECT_EQ(lb.lbColor, ColorToRGB(clYellow));
    EXPECT_EQ(GetTextColor(dc), ColorToRGB(clRed));
    ReleaseDC(edit->Handle(), dc);
}

TEST(Controls, ImageListAddsDrawsAndNotifies) {
    TImageList images(nullptr);
    int changes = 0, linked = 0;
    images.OnChange = [&](TComponent*) { ++changes; };
    auto link = std::make_unique<TChangeLink>();
    link->OnChange = [&](TComponent*) { ++linked; };
    images.RegisterChanges(link.get());
    TBitmap picture;
    picture.SetSize(16, 16);
    picture.Canvas().Brush().SetColor(clFuchsia);
    picture.Canvas().FillRect({0, 0, 16, 16});
    picture.Canvas().Brush().SetColor(clBlue);
    picture.Canvas().FillRect({4, 4, 12, 12});
    // The first image gets index 0, and the change reaches both OnChange and every registered
    // link.
    EXPECT_EQ(images.AddMasked(&picture, clFuchsia), 0);
    EXPECT_EQ(images.Count(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(linked, 1) << "every registered link hears the change";
    // Destroying the link must take it out of the list, so Clear notifies only the image list's
    // own handler.
    link.reset();
    images.Clear();
    EXPECT_EQ(changes, 2) << "a freed link has left the list";
    // After Clear the list is empty, so the next image gets index 0 again.
    EXPECT_EQ(images.AddMasked(&picture, clFuchsia), 0);
    TBitmap target;
    target.SetSize(16, 16);
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect({0, 0, 16, 16});
    // Fuchsia was given as the mask colour, so those pixels leave the white target showing.
    images.Draw(target.Canvas(), 0, 0, 0);
    EXPECT_EQ(target.ScanLine(0)[0], 0xFFFFFFu & 0xFFFFFF) << "masked colour left out";
    // 0x0000FF is blue in the DIB layout.
    EXPECT_EQ(target.ScanLine(8)[8] & 0xFFFFFF, 0x0000FFu) << "image drawn";
    target.Canvas().FillRect({0, 0, 16, 16});
    images.Draw(target.Canvas(), 0, 0, 0, false);
    EXPECT_NE(target.ScanLine(8)[8] & 0xFFFFFF, 0x0000FFu) << "a disabled image is greyed";
    TIcon icon;
    // An icon is made from image 0 and has the image's 16-pixel width.
    images.GetIcon(0, icon);
    EXPECT_FALSE(icon.Empty());
    EXPECT_EQ(icon.Width(), 16);
}

TEST(Controls, GridCellsAndPickedDatesReachTheirWindows) {
    TScene scene;
    auto* grid = new TStringGrid(&scene.form);
    grid->SetParent(&scene.form);
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->SetCells(0, 0, "Part");
    grid->SetCells(1, 2, "Done");
    char text[32] = "";
    LVITEMA item{};
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(grid->Handle(), LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Done") << "row 2 is the second list item";
    // Three grid rows make two list items, because the title row is the header.
    EXPECT_EQ(SendMessageA(grid->Handle(), LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(grid->Cells(0, 0), "Part");

    auto* picker = new TDateTimePicker(&scene.form);
    picker->SetParent(&scene.form);
    TDateTime christmas = EncodeDate(2026, 12, 24) + EncodeTime(18, 30, 0, 0);
    picker->SetDateTime(christmas);
    // The picked value must survive a new window to within one second, 1/86400 of a day.
    picker->RecreateWnd();
    EXPECT_NEAR(picker->DateTime(), christmas, 1.0 / 86400);
}

TEST(Controls, ACustomCursorOfTheScreenTableShowsOverItsControl) {
    TScene scene;
    constexpr TCursor crCustom = 1;
    HCURSOR custom = CopyCursor(LoadCursorA(nullptr, IDC_CROSS));
    // Cursor number 1 is entered in the screen's table with the copied cross cursor.
    Screen.SetCursors(crCustom, custom);
    auto* edit = new TEdit(&scene.form);
    edit->SetCursor(crCustom);
    edit->SetParent(&scene.form);
    // The system sends WM_SETCURSOR with HTCLIENT when the mouse moves over the client area, and
    // the control answers by setting the cursor from the table.
    SendMessageA(edit->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(edit->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), custom);
    edit->SetCursor(crHandPoint);
    SendMessageA(edit->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(edit->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // A built-in number such as crHandPoint is looked up in the same table.
    EXPECT_EQ(GetCursor(), Screen.Cursors(crHandPoint));
}

TEST(Controls, ClipboardTextRoundTrips) {
    ASSERT_TRUE(Clipboard().SetAsText("http://127.0.0.1/file.zip"));
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), "http://127.0.0.1/file.zip");
}

TEST(Controls, ButtonClickSetsTheFormsModalResult) {
    TScene scene;
    auto* button = new TButton(&scene.form);
    button->SetModalResult(mrYes);
    button->SetParent(&scene.form);
    int clicks = 0;
    button->OnClick = [&](TComponent*) { ++clicks; };
    // BM_CLICK runs the click handler and passes the button's mrYes on to its form.
    SendMessageA(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene.form.ModalResult(), mrYes);
}

TEST(Controls, SplitterDragResizesTheControlBeforeIt) {
    TScene scene;
    auto* left = new TListBox(&scene.form);
    left->SetAlign(TAlign::alLeft);
    left->SetWidth(100);
    left->SetParent(&scene.form);
    auto* splitter = new TSplitter(&scene.form);
    splitter->SetParent(&scene.form);
    auto* client = new TListBox(&scene.form);
    client->SetAlign(TAlign::alClient);
    client->SetParent(&scene.form);
    int moved = 0;
    splitter->OnMoved = [&](TComponent*) { ++moved; };
    // A point one pixel into the splitter, converted to screen coordinates for SetCursorPos.
    POINT p = splitter->ClientToScreen({1, 50});
    // The real cursor moves along with the messages, so the drag comes to 40 pixels whether it
    // reads the cursor position or the message coordinates.
    SetCursorPos(p.x, p.y);
    SendMessageA(splitter->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 50));
    SetCursorPos(p.x + 40, p.y);
    SendMessageA(splitter->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(41, 50));
    SendMessageA(splitter->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(41, 50));
    // 100 + 40 = 140 for the left list and the splitter; the client list starts at 143, three
    // pixels on, which is the splitter's width.
    EXPECT_EQ(left->Width(), 140);
    EXPECT_EQ(splitter->Left(), 140);
    EXPECT_EQ(client->Left(), 143);
    EXPECT_EQ(moved, 1);
}

} // namespace
