/*
 * Builds a demonstration window in the constructor, one control at a time. Each control is created
 * with the form as owner, given its properties and bounds, then attached with SetParent to the
 * form, the tool bar panel or one of the two tab sheets. The image list is filled first because
 * the menus, the tree and the extended combo box take images from it. BuildMenus runs before the
 * tree is made, so the popup menu exists when the tree is given it. Aligned controls share out the
 * client area in the way the tests check, and the rest sit at fixed coordinates on the general
 * page.
 */
#include "DemoForm.h"

namespace {

// A 16 x 16 glyph: a filled square on magenta, which the speed button leaves out.
void PaintGlyph(TBitmap& glyph, TColor color) {
    glyph.SetSize(16, 16);
    // The whole bitmap is filled with clFuchsia first, the same colour the image list uses as its
    // mask at AddMasked. The square from 2 to 14 is then drawn with a black outline, leaving a
    // two-pixel margin of mask colour on every side.
    glyph.Canvas().Brush().SetColor(clFuchsia);
    glyph.Canvas().FillRect({0, 0, 16, 16});
    glyph.Canvas().Brush().SetColor(color);
    glyph.Canvas().Pen().SetColor(clBlack);
    glyph.Canvas().Rectangle(2, 2, 14, 14);
}

} // namespace

TDemoForm::TDemoForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Brio Downloader - controls");
    SetBounds(20, 20, 640, 460);
    // With key preview on, the form's own key handlers run before the focused control's, as
    // FormTest shows for the same property.
    SetKeyPreview(true);
    // The window refuses sizes below 400 by 300.
    Constraints().MinWidth = 400;
    Constraints().MinHeight = 300;
    {
        Images = new TImageList(this);
        // Images are added in this order, so index 0 is the green square, 1 the red and 2 the
        // blue. The tree, the menus and the extended combo box refer to them by these indices.
        for (TColor color : {clGreen, clRed, clBlue}) {
            TBitmap image;
            PaintGlyph(image, color);
            Images->AddMasked(&image, clFuchsia);
        }
    }
    // Runs after the image list is full, since both menus are given Images, and before the tree,
    // which is given the TreePopup made there.
    BuildMenus();
    {
        ToolBar = new TPanel(this);
        // The test expects this top-aligned panel to span the whole client width.
        ToolBar->SetAlign(TAlign::alTop);
        ToolBar->SetHeight(30);
        ToolBar->SetBevelOuter(TBevelCut::bvNone);
        ToolBar->SetParent(this);
    }
    {
        AddButton = new TSpeedButton(this);
        AddButton->SetCaption("Add URL");
        PaintGlyph(AddButton->Glyph(), clGreen);
        // Coordinates are relative to the tool bar: each button sits 3 pixels down in the 30-pixel
        // panel. The second button starts at 86, two pixels after the first ends at 4 + 80 = 84.
        AddButton->SetBounds(4, 3, 80, 24);
        AddButton->SetParent(ToolBar);
    }
    {
        PauseButton = new TSpeedButton(this);
        PauseButton->SetCaption("Pause");
        PaintGlyph(PauseButton->Glyph(), clRed);
        PauseButton->SetBounds(86, 3, 70, 24);
        PauseButton->SetParent(ToolBar);
    }
    {
        // No Align is set here, yet the test expects the bar's bottom edge to meet the bottom of
        // the client area.
        StatusBar = new TStatusBar(this);
        // Three panels, 200, 120 and 100 pixels wide.
        StatusBar->AddPanel("Ready", 200);
        StatusBar->AddPanel("Hang Up Disabled", 120);
        StatusBar->AddPanel("0.00 kB/s", 100);
        StatusBar->SetParent(this);
    }
    {
        Tree = new TTreeView(this);
        Tree->SetAlign(TAlign::alLeft);
        Tree->SetWidth(121);
        Tree->SetImages(Images);
        // TreePopup must already exist; BuildMenus above made it.
        Tree->SetPopupMenu(TreePopup);
        Tree->SetParent(this);
        // Two root nodes, with the three categories hanging under the second.
        TTreeNode* all = Tree->Items().AddChild(nullptr, "All Downloads");
        TTreeNode* categories = Tree->Items().AddChild(nullptr, "Categories");
        for (const char* name : {"Music", "Programs", "Video"}) {
            TTreeNode* node = Tree->Items().AddChild(categories, name);
            // Each category uses the blue image, index 2, whether selected or not.
            node->SetImageIndex(2);
            node->SetSelectedIndex(2);
        }
        all->SetImageIndex(0);
        all->SetSelectedIndex(0);
        categories->SetImageIndex(1);
        categories->SetSelectedIndex(1);
        // Expanded, so the categories show without a click.
        categories->SetExpanded(true);
    }
    {
        Splitter = new TSplitter(this);
        // Parented after the tree and before the page control, with no Align of its own; the test
        // expects it to start where the tree ends.
        Splitter->SetParent(this);
    }
    {
        Pages = new TPageControl(this);
        // Client-aligned, it takes what the tool bar, status bar, tree and splitter leave. The
        // test checks that its right edge meets the client's.
        Pages->SetAlign(TAlign::alClient);
        Pages->SetParent(this);
    }
    {
        GeneralPage = new TTabSheet(this);
        GeneralPage->SetCaption("General");
        // The test expects General, the first sheet joined to the page control, to be the page
        // shown at start.
        GeneralPage->SetPageControl(Pages);
    }
    {
        ListPage = new TTabSheet(this);
        ListPage->SetCaption("Parts");
        ListPage->SetPageControl(Pages);
    }
    // The general page: labelled fields in two columns.
    constexpr int labelX = 8, fieldX = 90, rightX = 250, row = 26;
    {
        // Labels sit at 11 + k * row and fields at 8 + k * row, so each caption is 3 pixels below
        // the top of its 21-pixel field. On the Password row, for example, the label is at 37 and
        // the edit at 34.
        UrlLabel = new TLabel(this);
        UrlLabel->SetCaption("URL:");
        UrlLabel->SetBounds(labelX, 11, 0, 0);
        UrlLabel->SetParent(GeneralPage);
    }
    {
        UrlEdit = new TEdit(this);
        UrlEdit->SetText("http://127.0.0.1/file.zip");
        UrlEdit->SetBounds(fieldX, 8, 380, 21);
        UrlEdit->SetParent(GeneralPage);
    }
    {
        PasswordLabel = new TLabel(this);
        PasswordLabel->SetCaption("Password:");
        PasswordLabel->SetBounds(labelX, 11 + row, 0, 0);
        PasswordLabel->SetParent(GeneralPage);
    }
    {
        PasswordEdit = new TEdit(this);
        // Shows '*' in place of each typed character.
        PasswordEdit->SetPasswordChar('*');
        PasswordEdit->SetText("secret");
        PasswordEdit->SetBounds(fieldX, 8 + row, 140, 21);
        PasswordEdit->SetParent(GeneralPage);
    }
    {
        PartsLabel = new TLabel(this);
        PartsLabel->SetCaption("Parts:");
        PartsLabel->SetBounds(rightX, 11 + row, 0, 0);
        PartsLabel->SetParent(GeneralPage);
    }
    {
        PartsEdit = new TEdit(this);
        // Only digits can be typed.
        PartsEdit->SetNumbersOnly(true);
        PartsEdit->SetText("4");
        // The edit starts 50 pixels right of its label, at 300, and ends at 360.
        PartsEdit->SetBounds(rightX + 50, 8 + row, 60, 21);
        PartsEdit->SetParent(GeneralPage);
    }
    {
        CategoryCombo = new TComboBox(this);
        // A drop-down list style, so one of the three names is picked rather than typed.
        CategoryCombo->SetStyle(TComboBoxStyle::csDropDownList);
        for (const char* name : {"Music", "Programs", "Video"})
            CategoryCombo->Items().Add(name);
        // Indices count from 0, so 1 selects Programs.
        CategoryCombo->SetItemIndex(1);
        CategoryCombo->SetBounds(fieldX, 8 + 2 * row, 140, 21);
        CategoryCombo->SetParent(GeneralPage);
    }
    {
        FolderCombo = new TComboBoxEx(this);
        FolderCombo->SetImages(Images);
        // The last number of each entry matches the image index the tree gives the same item: 1
        // for Categories, 2 for a category. Item index 2 selects Programs.
        FolderCombo->AddItem("Categories", 0, 1);
        FolderCombo->AddItem("Music", 1, 2);
        FolderCombo->AddItem("Programs", 1, 2);
        FolderCombo->SetItemIndex(2);
        FolderCombo->SetBounds(rightX, 8 + 2 * row, 160, 21);
        FolderCombo->SetParent(GeneralPage);
    }
    {
        ColorCombo = new TColorBox(this);
        // Each colour carries the name of a download state; green, Done, starts selected.
        ColorCombo->AddColor(clBlue, "Downloading");
        ColorCombo->AddColor(clGreen, "Done");
        ColorCombo->AddColor(clRed, "Error");
        ColorCombo->SetSelected(clGreen);
        ColorCombo->SetBounds(fieldX, 8 + 3 * row, 140, 21);
        ColorCombo->SetParent(GeneralPage);
    }
    {
        StartCheck = new TCheckBox(this);
        StartCheck->SetCaption("Start at once");
        StartCheck->SetChecked(true);
        // Check boxes and radio buttons are 17 pixels high and placed at 10 + k * row, which
        // centres them on a 21-pixel field row: 8 + (21 - 17) / 2 = 10.
        StartCheck->SetBounds(rightX, 10 + 3 * row, 120, 17);
        StartCheck->SetParent(GeneralPage);
    }
    {
        NowRadio = new TRadioButton(this);
        NowRadio->SetCaption("Now");
        NowRadio->SetChecked(true);
        NowRadio->SetBounds(fieldX, 10 + 4 * row, 60, 17);
        NowRadio->SetParent(GeneralPage);
    }
    {
        // Both radio buttons have the general page as parent. Now starts checked, and Later, 60
        // pixels to its right, starts unchecked.
        LaterRadio = new TRadioButton(this);
        LaterRadio->SetCaption("Later");
        LaterRadio->SetBounds(fieldX + 60, 10 + 4 * row, 60, 17);
        LaterRadio->SetParent(GeneralPage);
    }
    {
        StartDate = new TDateTimePicker(this);
        StartDate->SetDateTime(EncodeDate(2026, 12, 24));
        StartDate->SetBounds(rightX, 8 + 4 * row, 120, 21);
        StartDate->SetParent(GeneralPage);
    }
    {
        Progress = new TProgressBar(this);
        // With this range, the position 620000 fills 62 percent of the bar.
        Progress->SetRange(0, 1000000);
        Progress->SetPosition(620000);
        Progress->SetBounds(fieldX, 8 + 5 * row, 380, 16);
        Progress->SetParent(GeneralPage);
    }
    {
        LinkLabel = new TLabel(this);
        LinkLabel->SetCaption("www.example.test");
        LinkLabel->Font().SetColor(clBlue);
        LinkLabel->Font().SetStyle(fsUnderline);
        // Dressed as a link: blue, underlined, with a hand cursor and an empty click handler.
        LinkLabel->SetCursor(crHandPoint);
        LinkLabel->SetTransparent(true);
        LinkLabel->OnClick = [](TComponent*) {};
        LinkLabel->SetBounds(fieldX, 8 + 6 * row, 0, 0);
        LinkLabel->SetParent(GeneralPage);
    }
    {
        Picture = new TImage(this);
        // The system's shared information icon is copied, and the image is given the copy's
        // handle.
        Picture->Icon().SetHandle(CopyIcon(LoadIconA(nullptr, IDI_INFORMATION)));
        Picture->SetCenter(true);
        Picture->SetBounds(labelX, 8 + 7 * row, 40, 40);
        Picture->SetParent(GeneralPage);
    }
    {
        Notes = new TMemo(this);
        // Vertical scroll bar only; the text is two lines split by a CR LF pair.
        Notes->SetScrollBars(TScrollStyle::ssVertical);
        Notes->SetText("Description\r\nof the download");
        // The picture and the memo share the row at 8 + 7 * 26 = 190. The memo's 60 pixels end at
        // 250, above the buttons.
        Notes->SetBounds(fieldX, 8 + 7 * row, 380, 60);
        Notes->SetParent(GeneralPage);
    }
    {
        OkButton = new TButton(this);
        OkButton->SetCaption("OK");
        // Enter presses OK and Esc presses Cancel, each ending a modal show with its modal result,
        // as FormTest checks for the same settings.
        OkButton->SetDefault(true);
        OkButton->SetModalResult(mrOk);
        // The buttons sit at 80 + 8 * 26 = 288. Cancel runs from 395 to 470, lining up with the
        // right edge of the URL edit at 90 + 380.
        OkButton->SetBounds(fieldX + 220, 80 + 8 * row, 75, 25);
        OkButton->SetParent(GeneralPage);
    }
    {
        CancelButton = new TButton(this);
        CancelButton->SetCaption("Cancel");
        CancelButton->SetCancel(true);
        CancelButton->SetModalResult(mrCancel);
        CancelButton->SetBounds(fieldX + 305, 80 + 8 * row, 75, 25);
        CancelButton->SetParent(GeneralPage);
    }
    // The parts page: a grid on top, below it a list on the left and a log beside it.
    {
        Mirrors = new TListBox(this);
        // This list is parented before the grid, yet the test expects the grid on top across the
        // whole page with the list under it: top alignment goes first whatever the order of
        // creation.
        Mirrors->SetAlign(TAlign::alLeft);
        Mirrors->SetWidth(120);
        for (const char* host : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
            Mirrors->Items().Add(host);
        Mirrors->SetItemIndex(0);
        Mirrors->SetParent(ListPage);
    }
    {
        Parts = new TStringGrid(this);
        Parts->SetAlign(TAlign::alTop);
        Parts->SetHeight(120);
        // Three columns by three rows: row 0 holds the titles, and rows 1 and 2 hold one part
        // each. SetCells takes the column before the row.
        Parts->SetColCount(3);
        Parts->SetRowCount(3);
        const char* titles[] = {"Part", "Status", "Bytes"};
        for (int col = 0; col < 3; ++col)
            Parts->SetCells(col, 0, titles[col]);
        Parts->SetCells(0, 1, "1");
        Parts->SetCells(1, 1, "Downloading");
        Parts->SetCells(2, 1, "1 048 576");
        Parts->SetCells(0, 2, "2");
        Parts->SetCells(1, 2, "Done");
        Parts->SetCells(2, 2, "524 288");
        Parts->SetParent(ListPage);
    }
    {
        Log = new TRichEdit(this);
        // Client-aligned, it fills the space right of the list and below the grid.
        Log->SetAlign(TAlign::alClient);
        Log->SetParent(ListPage);
        // The lines are added once the control has a parent, each in its own colour, with red for
        // the error.
        Log->AddLine("Contacting host", clBlack);
        Log->AddLine("Couldn't connect to host", clRed);
    }
    SetActiveControl(UrlEdit);
    DoCreate();
}

void TDemoForm::BuildMenus() {
    // Four top-level items; the '&' in each caption marks its accelerator letter.
    MainMenu = new TMainMenu(this);
    MainMenu->SetImages(Images);
    const char* captions[] = {"&File", "&Downloads", "&View", "&Help"};
    for (const char* caption : captions) {
        auto* top = new TMenuItem(this);
        top->SetCaption(caption);
        MainMenu->Items()->Add(top);
    }
    auto* add = new TMenuItem(this);
    add->SetCaption("&Add URL...");
    // Ctrl+N.
    add->SetShortCut(ShortCut('N', ssCtrl));
    // Items(0) is File, the first item the loop above added.
    MainMenu->Items()->Items(0)->Add(add);
    auto* exit = new TMenuItem(this);
    exit->SetCaption("E&xit");
    MainMenu->Items()->Items(0)->Add(exit);
    // Makes the main menu the form's menu bar.
    SetMenu(MainMenu);

    TreePopup = new TPopupMenu(this);
    TreePopup->SetImages(Images);
    for (const char* caption : {"Add Category", "-", "Properties"}) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        TreePopup->Items()->Add(item);
    }
    // Only Add Category, the first item, gets an image: index 0, the green square.
    TreePopup->Items()->Items(0)->SetImageIndex(0);
}
