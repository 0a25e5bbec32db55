// The options dialog's controls: the frame, then one building function per page, in the
// order of the page tree. Texts pass the translator as they are set.
#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"
#include "shell/Configuration.h"
#include "shell/TextFit.h"

#include "gui/Buttons.h"
#include "gui/DateTimePicker.h"
#include "gui/Edit.h"
#include "gui/ListControls.h"
#include "gui/PageControl.h"
#include "gui/Panel.h"
#include "gui/Splitter.h"
#include "gui/StaticControls.h"
#include "gui/TreeView.h"

#include <algorithm>

namespace {

// Page layout: a left margin, rows of check boxes and edits, a column for edits after labels.
constexpr int Margin = 8;
// The vertical pitch between rows: the third row of a page starts at 8 + 2 * Row = 56.
constexpr int Row = 24;
// The column anchor for controls that follow a label: NumberField puts its edit at FieldLeft + 60
// = 210, and the connection combo sits at FieldLeft - 40 = 110.
constexpr int FieldLeft = 150;
// The usable width of a page. Box makes every check box end at Wide + Margin = 348, whatever its
// left edge.
constexpr int Wide = 340;
constexpr int EditHeight = 21;
// The button panel is ButtonHeight + 12 = 35 high, so the OK and Cancel buttons at Y 6 keep 6
// pixels above and below.
constexpr int ButtonHeight = 23;

// Sets the bounds, then the parent, and returns the same pointer with its own type, so a caller
// can store the result straight into a typed field.
template <class T> T* Place(T* Control, TWinControl* Parent, int X, int Y, int W, int H) {
    Control->SetBounds(X, Y, W, H);
    Control->SetParent(Parent);
    return Control;
}

// Lines: 2 for a caption that wraps.
TCheckBox* Box(TComponent* Owner, TWinControl* Parent, int X, int Y, const std::string& Text,
               int Lines = 1) {
    // The caption passes through Translate, so callers give the untranslated text. The width is
    // Wide - X + Margin, so a box at X 8 is 340 wide and one at X 24 is 324 wide; both end at 348.
    // Any Lines other than 1 gives the 30-pixel height for a wrapped caption.
    auto* box = new TCheckBox(Owner);
    box->SetCaption(Translate(Text));
    return Place(box, Parent, X, Y, Wide - X + Margin, Lines == 1 ? 17 : 30);
}

TRadioButton* Radio(TComponent* Owner, TWinControl* Parent, int X, int Y, int W,
                    const std::string& Text) {
    // Caption translated here; height fixed at 17, width chosen by the caller.
    auto* radio = new TRadioButton(Owner);
    radio->SetCaption(Translate(Text));
    return Place(radio, Parent, X, Y, W, 17);
}

TLabel* MakeLabel(TComponent* Owner, TWinControl* Parent, int X, int Y, const std::string& Text) {
    // Unlike the other helpers, this one does not translate: callers translate labels themselves,
    // and values such as "bps", the web address or an empty detail caption pass unchanged. Y + 3
    // lines the text up with a 21-pixel edit on the same row. The size is left at 0 by 0;
    // Label_Intro turns AutoSize off and sets its own bounds.
    auto* label = new TLabel(Owner);
    label->SetCaption(Text);
    return Place(label, Parent, X, Y + 3, 0, 0);
}

TEdit* Field(TComponent* Owner, TWinControl* Parent, int X, int Y, int W) {
    return Place(new TEdit(Owner), Parent, X, Y, W, EditHeight);
}

TEdit* NumberField(TComponent* Owner, TWinControl* Parent, int Y, const std::string& Text) {
    // The label is translated here because MakeLabel does not translate. The edit accepts digits
    // only and sits at x 210 with width 70.
    MakeLabel(Owner, Parent, Margin, Y, Translate(Text));
    TEdit* edit = Field(Owner, Parent, FieldLeft + 60, Y, 70);
    edit->SetNumbersOnly(true);
    return edit;
}

TButton* Push(TComponent* Owner, TWinControl* Parent, int X, int Y, int W,
              const std::string& Text) {
    // Caption translated here; every button is ButtonHeight (23) high.
    auto* button = new TButton(Owner);
    button->SetCaption(Translate(Text));
    return Place(button, Parent, X, Y, W, ButtonHeight);
}

TComboBox* Pick(TComponent* Owner, TWinControl* Parent, int X, int Y, int W) {
    auto* combo = new TComboBox(Owner);
    // Drop-down list style: the user can only pick one of the listed items and cannot type a
    // value.
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    return Place(combo, Parent, X, Y, W, 200);
}

} // namespace

TForm_Configuration::TForm_Configuration(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(Translate("Options"));
    SetBorderIcons(biSystemMenu);
    SetBounds(100, 100, 500, 400);
    SetKeyPreview(true);
    Constraints().MinWidth = 300;
    Constraints().MinHeight = 200;
    // BuildFrame must run first: it creates the tab sheets in Pages that every page builder takes
    // by index. Before that they are null. The builders also append to FBoolBoxes and FTextEdits
    // in this order.
    BuildFrame();
    BuildIntegrationPage();
    BuildFoldersPage();
    BuildDownloadListPage();
    BuildConnectionPage();
    BuildDialogsPage();
    BuildSchedulerPage();
    BuildAntiVirusPage();
    BuildProxyPage();
    BuildPerformancePage();
    BuildGeneralPage();
    BuildLanguagePage();
    // FormShow loads the settings each time the dialog is shown. SaveFormState runs from OnClose,
    // so the size and page are saved on every close, after OK as well as after Cancel.
    OnShow = [this](TComponent*) { FormShow(); };
    OnClose = [this](TComponent*, TCloseAction&) { SaveFormState(); };
}

TForm_Configuration::~TForm_Configuration() = default;

void TForm_Configuration::BuildFrame() {
    {
        // The OK and Cancel buttons are placed at X 0 here. Their real positions come from the
        // OnResize handler below.
        Panel_Buttons = new TPanel(this);
        Panel_Buttons->SetAlign(TAlign::alBottom);
        Panel_Buttons->SetHeight(ButtonHeight + 12);
        Panel_Buttons->SetBevelOuter(TBevelCut::bvNone);
        Panel_Buttons->SetParent(this);
    }
    {
        TreeView1 = new TTreeView(this);
        TreeView1->SetAlign(TAlign::alLeft);
        // The tree's width comes from the stored option "Options_SectionsListWidth", not from a
        // fixed number.
        TreeView1->SetWidth(ReadOptionInteger("Options_SectionsListWidth"));
        TreeView1->SetHideSelection(false);
        // The node's Index() is taken as the page number, so the tree's node i must stand for
        // Pages[i]. A null node, when nothing is selected, changes nothing.
        TreeView1->OnChange = [this](TComponent*, TTreeNode* Node) {
            if (Node) ShowPage(Node->Index());
        };
        TreeView1->SetParent(this);
    }
    {
        Splitter1 = new TSplitter(this);
        Splitter1->SetParent(this);
    }
    {
        Panel_Right = new TPanel(this);
        Panel_Right->SetAlign(TAlign::alClient);
        Panel_Right->SetBevelOuter(TBevelCut::bvNone);
        Panel_Right->SetParent(this);
    }
    {
        // A bold, left-justified strip 24 pixels high above the page control, both inside
        // Panel_Right.
        Panel_Head = new TPanel(this);
        Panel_Head->SetAlign(TAlign::alTop);
        Panel_Head->SetHeight(24);
        Panel_Head->SetAlignment(TAlignment::taLeftJustify);
        Panel_Head->Font().SetStyle(fsBold);
        Panel_Head->SetParent(Panel_Right);
    }
    {
        PageControl1 = new TPageControl(this);
        PageControl1->SetAlign(TAlign::alClient);
        // The tree chooses the page and the tabs are hidden: focused, it would show nothing.
        PageControl1->SetTabStop(false);
        PageControl1->SetParent(Panel_Right);
    }
    // Sheet i is Pages[i], the index each Build function and each FNumbers entry use. Hidden tabs
    // leave the tree as the only way to choose a page.
    for (TTabSheet*& page : Pages) {
        page = new TTabSheet(this);
        page->SetPageControl(PageControl1);
        page->SetTabVisible(false);
    }
    {
        SpeedButton_OK = Push(this, Panel_Buttons, 0, 6, 75, "OK");
        FitCaption(*SpeedButton_OK, Translate("OK"), ButtonCaptionRoom);
        // As the default button, OK is also triggered by Enter, and Cancel (SetCancel) by Escape.
        // The bool from SpeedButton_OKClick is dropped: on false the dialog just stays open.
        SpeedButton_OK->SetDefault(true);
        SpeedButton_OK->OnClick = [this](TComponent*) { SpeedButton_OKClick(); };
    }
    {
        SpeedButton_Cancel = Push(this, Panel_Buttons, 0, 6, 75, "Cancel");
        FitCaption(*SpeedButton_Cancel, Translate("Cancel"), ButtonCaptionRoom);
        SpeedButton_Cancel->SetCancel(true);
        SpeedButton_Cancel->OnClick = [this](TComponent*) { SpeedButton_CancelClick(); };
    }
    // The buttons keep to the bottom right corner.
    Panel_Buttons->OnResize = [this](TComponent*) {
        // For a panel 500 wide: right = 492, Cancel starts at 417 and OK at 492 - 156 = 336,
        // leaving a 6-pixel gap between them.
        const int right = Panel_Buttons->Width() - Margin;
        SpeedButton_Cancel->SetLeft(right - 75);
        SpeedButton_OK->SetLeft(right - 75 - 6 - 75);
    };
}

void TForm_Configuration::BuildIntegrationPage() {
    TTabSheet* page = Pages[0];
    CheckBox_Launch = Box(this, page, Margin, 8,
                          Translate("Launch") + " " + ProductName + " " + Translate("on startup"));
    CheckBox_MonitorClipboard = Box(this, page, Margin, 8 + Row, "Monitor URLs in clipboard");
    Label_Extensions = MakeLabel(this, page, Margin, 8 + 2 * Row,
                                 Translate("Let") + " " + ProductName + " " +
                                     Translate("handle the following extensions:"));
    {
        Memo_Extensions = new TMemo(this);
        Memo_Extensions->SetScrollBars(TScrollStyle::ssVertical);
        // The memo's text is not in FBoolBoxes or FTextEdits, so it is loaded and written apart
        // from those lists.
        Place(Memo_Extensions, page, Margin, 8 + 3 * Row, Wide - 90, 60);
    }
    Button_DefaultExtensions = Push(this, page, Wide - 76, 8 + 3 * Row, 84, "Set To Default");
    Button_DefaultExtensions->OnClick = [this](TComponent*) {
        // Only replaces the memo's text. Nothing is stored until OK writes every key.
        Memo_Extensions->SetText(BuiltInExtensions);
    };
    // The memo spans 80 to 140, so the browser rows start at 8 + 72 + 68 = 148, 8 pixels below it.
    const int browsers = 8 + 3 * Row + 68;
    CheckBox_BrowserIntegration = Box(this, page, Margin, browsers, "Enable Browser Integration");
    CheckBox_BrowserIntegration->OnClick = [this](TComponent*) { BrowserIntegrationClick(); };
    // The three browser boxes are indented 16 pixels under "Enable Browser Integration", whose
    // handler BrowserIntegrationClick keeps the page consistent.
    CheckBox_IE = Box(this, page, Margin + 16, browsers + Row, "Integrate with Internet Explorer");
    CheckBox_Netscape =
        Box(this, page, Margin + 16, browsers + 2 * Row, "Integrate with Netscape / Mozilla");
    CheckBox_Opera = Box(this, page, Margin + 16, browsers + 3 * Row, "Integrate with Opera");
    // Each pair ties a check box to the key that the loading and writing loops use for it. A box
    // missing here is neither loaded nor stored by them.
    FBoolBoxes.insert(FBoolBoxes.end(), {{CheckBox_Launch, "LaunchOnStartup"},
                                         {CheckBox_MonitorClipboard, "MonitorClipboard"},
                                         {CheckBox_BrowserIntegration, "EnableBrowserIntegration"},
                                         {CheckBox_IE, "IntegrateWithInternetExplorer"},
                                         {CheckBox_Netscape, "IntegrateWithNetscape"},
                                         {CheckBox_Opera, "IntegrateWithOpera"}});
}

void TForm_Configuration::BuildFoldersPage() {
    TTabSheet* page = Pages[1];
    CheckBox_DateFolders = Box(this, page, Margin, 8,
                               "Create date folders and automatically add downloads without save "
                               "dialog",
                               2);
    FBoolBoxes.push_back({CheckBox_DateFolders, "DateFolders"});
    CheckBox_DateFolders->OnClick = [this](TComponent*) { DateFoldersClick(); };
    // The three date combos alternate with two divider combos. x runs 24 (date), 98 (divider), 142
    // (date), 216 (divider), 260 (date). At i = 2 no divider follows, since only two exist.
    int x = Margin + 16;
    for (size_t i = 0; i < ComboBox_Date.size(); ++i) {
        // Y 16 + Row = 40 puts the combos just below the two-line date check box, which spans 8 to
        // 38.
        ComboBox_Date[i] = Pick(this, page, x, 16 + Row, 70);
        x += 74;
        if (i < ComboBox_Divider.size()) {
            ComboBox_Divider[i] = Pick(this, page, x, 16 + Row, 40);
            x += 44;
        }
    }
    MakeLabel(this, page, Margin, 8 + 3 * Row, Translate("Default download folder:"));
    Edit_DefaultFolder = Field(this, page, Margin, 8 + 4 * Row, Wide - 34);
    Button_DefaultFolder = Push(this, page, Wide - 20, 8 + 4 * Row - 1, 28, "...");
    Button_DefaultFolder->OnClick = [this](TComponent*) { FolderClick(Edit_DefaultFolder); };
    MakeLabel(this, page, Margin, 8 + 5 * Row, Translate("Partial downloads folder:"));
    Edit_PartialFolder = Field(this, page, Margin, 8 + 6 * Row, Wide - 34);
    Button_PartialFolder = Push(this, page, Wide - 20, 8 + 6 * Row - 1, 28, "...");
    Button_PartialFolder->OnClick = [this](TComponent*) { FolderClick(Edit_PartialFolder); };
    // Only the default folder goes into FTextEdits. The partial folder is left out, so its value
    // is handled by the partial-folder rule at OK time.
    FTextEdits.push_back({Edit_DefaultFolder, "DefaultDownloadDirectory"});
}

void TForm_Configuration::BuildDownloadListPage() {
    TTabSheet* page = Pages[2];
    const char* const parts[] = {"Background", "Downloading", "Paused/Scheduled",
                                 "Done",       "Error",       "Other"};
    // The combos start after the widest label, so a longer translation never runs under them.
    int column = FieldLeft - 40;
    const auto label = [&](int Y, const std::string& Text) {
        const TLabel* made = MakeLabel(this, page, Margin, Y, Text);
        column = std::max(column, made->Left() + made->Width() + 8);
    };
    label(8, Translate("Colour theme:"));
    for (size_t i = 0; i < ColorBoxes.size(); ++i)
        label(8 + static_cast<int>(i + 1) * Row + 4, Translate(parts[i]));
    ComboBox_Theme = Pick(this, page, column, 8, 100);
    // Added in this order, the themes get indexes 0, 1 and 2. FResetTheme and ThemeChange deal in
    // these indexes.
    for (const char* theme : {"Standard", "Brio", "Custom"})
        ComboBox_Theme->Items().Add(Translate(theme));
    ComboBox_Theme->OnSelect = [this](TComponent*) { ThemeChange(); };
    // 108 = the theme combo's width of 100 plus an 8-pixel gap.
    Button_Reset = Push(this, page, column + 108, 7, 70, "Reset");
    Button_Reset->OnClick = [this](TComponent*) { ResetClick(); };
    for (size_t i = 0; i < ColorBoxes.size(); ++i) {
        auto* box = new TColorBox(this);
        ColorBoxes[i] = Place(box, page, column, 8 + static_cast<int>(i + 1) * Row + 4, 140, 200);
        box->OnSelect = [this](TComponent*) { ColorChange(); };
    }
    // 8 + 168 + 8 = 184, below the last colour row at 156.
    const int boxes = 8 + 7 * Row + 8;
    CheckBox_ProgressBars = Box(this, page, Margin, boxes, "Show progress bars in status column");
    CheckBox_GridLines = Box(this, page, Margin, boxes + Row, "Show grid lines");
    CheckBox_RemoveSuccessful =
        Box(this, page, Margin, boxes + 2 * Row, "Remove successful downloads from list");
    CheckBox_RemoveUnexisting = Box(this, page, Margin, boxes + 3 * Row,
                                    "Remove files, at startup, from list that are no longer "
                                    "stored on your computer",
                                    2);
    FBoolBoxes.insert(FBoolBoxes.end(),
                      {{CheckBox_ProgressBars, "DrawProgressBars"},
                       {CheckBox_GridLines, "GridLines"},
                       {CheckBox_RemoveSuccessful, "RemoveSuccessfulDownloadFromList"},
                       {CheckBox_RemoveUnexisting, "RemoveUnexistingFilesFromList"}});
}

void TForm_Configuration::BuildConnectionPage() {
    TTabSheet* page = Pages[3];
    MakeLabel(this, page, Margin, 8, Translate("Connection type:"));
    ComboBox_ConnectionType = Pick(this, page, FieldLeft - 40, 8, 120);
    // Items are added for 0 up to ConnectionTypeCount - 1, so an item's index equals its
    // connection type number.
    for (int i = 0; i < ConnectionTypeCount; ++i)
        ComboBox_ConnectionType->Items().Add(ConnectionTypeName(i));
    ComboBox_ConnectionType->OnSelect = [this](TComponent*) { ConnectionTypeChange(); };
    // Digits only, but this edit is not in FNumbers, so CheckNumbers does not check it.
    Edit_Bps = Field(this, page, FieldLeft + 88, 8, 80);
    Edit_Bps->SetNumbersOnly(true);
    MakeLabel(this, page, FieldLeft + 172, 8, "bps");
    RadioButton_AlwaysConnected =
        Radio(this, page, Margin, 8 + 2 * Row, Wide, "Always connected to the Internet");
    RadioButton_DialUp =
        Radio(this, page, Margin, 8 + 3 * Row, Wide, "Connect using Windows Dial-Up Networking");
    // Both radios share one handler, because a click on either one changes which of them is
    // checked.
    for (TRadioButton* radio : {RadioButton_AlwaysConnected, RadioButton_DialUp})
        radio->OnClick = [this](TComponent*) { DialUpClick(); };
    // The entries list, the radios and the bps edit are not in FBoolBoxes, so they are loaded and
    // written apart from that list.
    ListBox_Entries = Place(new TListBox(this), page, Margin + 16, 8 + 4 * Row, Wide - 16, 60);
    CheckBox_AutoDownload = Box(this, page, Margin + 16, 8 + 4 * Row + 66,
                                "Always start automatic downloading when connected");
    CheckBox_Disconnect =
        Box(this, page, Margin + 16, 8 + 5 * Row + 66, "Disconnect after download is completed");
    FBoolBoxes.insert(FBoolBoxes.end(), {{CheckBox_AutoDownload, "AlwaysDownloadWhenConnected"},
                                         {CheckBox_Disconnect, "DisconnectAfterDownload"}});
}

void TForm_Configuration::BuildDialogsPage() {
    TTabSheet* page = Pages[4];
    CheckBox_SaveDialog = Box(this, page, Margin, 8, "Save As dialog");
    CheckBox_DownloadWindow = Box(this, page, Margin, 8 + Row, "Download window");
    CheckBox_CompleteDialog = Box(this, page, Margin, 8 + 2 * Row, "Download Complete dialog");
    CheckBox_TrayIcons =
        Box(this, page, Margin, 8 + 3 * Row, "Show System Tray icons for downloads");
    FBoolBoxes.insert(FBoolBoxes.end(), {{CheckBox_SaveDialog, "ShowSaveDialog"},
                                         {CheckBox_DownloadWindow, "ShowDownloadWindow"},
                                         {CheckBox_CompleteDialog, "ShowCompletedDialog"},
                                         {CheckBox_TrayIcons, "ShowSystemTrayIcons"}});
}

void TForm_Configuration::BuildSchedulerPage() {
    TTabSheet* page = Pages[5];
    CheckBox_UseSchedule = Box(this, page, Margin, 8, "Enable scheduled downloads");
    CheckBox_UseSchedule->OnClick = [this](TComponent*) { ScheduleClick(); };
    FBoolBoxes.push_back({CheckBox_UseSchedule, "UseSchedule"});
    {
        Panel_Schedule = new TPanel(this);
        Panel_Schedule->SetBevelOuter(TBevelCut::bvNone);
        // The schedule controls below are placed inside this panel, whose Y 0 is page Y 32. It is
        // Wide + Margin = 348 wide and 8 * Row = 192 high.
        Place(Panel_Schedule, page, 0, 8 + Row, Wide + Margin, 8 * Row);
    }
    TPanel* panel = Panel_Schedule;
    MakeLabel(this, panel, Margin, 0, Translate("Start time:"));
    ComboBox_StartTime = Pick(this, panel, FieldLeft - 60, 0, 90);
    MakeLabel(this, panel, FieldLeft + 40, 0, Translate("End time:"));
    ComboBox_EndTime = Pick(this, panel, FieldLeft + 100, 0, 90);
    const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (size_t i = 0; i < CheckBox_Days.size(); ++i) {
        CheckBox_Days[i] = new TCheckBox(this);
        CheckBox_Days[i]->SetCaption(Translate(days[i]));
        // Day i sits at 8 + i * 48, so Sat (i = 6) spans 296 to 342, inside the panel's 348 width.
        // Index order Sun to Sat follows the days array.
        Place(CheckBox_Days[i], panel, Margin + static_cast<int>(i) * 48, Row + 6, 46, 17);
    }
    MakeLabel(this, panel, Margin, 2 * Row + 10, Translate("Start date:"));
    DateTimePicker_Start =
        Place(new TDateTimePicker(this), panel, FieldLeft - 60, 2 * Row + 10, 120, EditHeight);
    RadioButton_NoEnd = Radio(this, panel, Margin, 3 * Row + 14, 120, "No end date");
    RadioButton_EndBy = Radio(this, panel, Margin, 4 * Row + 14, 80, "End by:");
    for (TRadioButton* radio : {RadioButton_NoEnd, RadioButton_EndBy})
        radio->OnClick = [this](TComponent*) { EndByClick(); };
    // At 4 * Row + 12 = 108, two pixels above the "End by:" radio at 110, so the picker is centred
    // on it.
    DateTimePicker_End =
        Place(new TDateTimePicker(this), panel, FieldLeft - 60, 4 * Row + 12, 120, EditHeight);
}

void TForm_Configuration::BuildAntiVirusPage() {
    TTabSheet* page = Pages[6];
    CheckBox_VirusCheck = Box(this, page, Margin, 8, "Virus check after download using:");
    CheckBox_VirusCheck->OnClick = [this](TComponent*) { VirusCheckClick(); };
    // Only the enabling box is in FBoolBoxes. The times, days and dates of the scheduler page are
    // not, and the path and parameters edits go into FTextEdits.
    FBoolBoxes.push_back({CheckBox_VirusCheck, "VirusChecking"});
    Edit_AntivirusPath = Field(this, page, Margin + 16, 8 + Row, Wide - 50);
    Button_AntivirusPath = Push(this, page, Wide - 20, 8 + Row - 1, 28, "...");
    Button_AntivirusPath->OnClick = [this](TComponent*) { AntivirusPathClick(); };
    MakeLabel(this, page, Margin + 16, 8 + 2 * Row + 4, Translate("Parameters:"));
    Edit_AntivirusParameters = Field(this, page, Margin + 16, 8 + 3 * Row + 4, Wide - 50);
    FTextEdits.insert(FTextEdits.end(),
                      {{Edit_AntivirusPath, "AntivirusExecutablePath"},
                       {Edit_AntivirusParameters, "AntivirusExecutableParameters"}});
}

void TForm_Configuration::BuildProxyPage() {
    TTabSheet* page = Pages[7];
    CheckBox_HTTPProxy = Box(this, page, Margin, 8, "Use HTTP Proxy");
    const int http = 8 + Row;
    // Each line puts a translated label at x 24 and an edit at x 98 on the same row, and returns
    // the edit.
    const auto line = [&](int Y, const char* Text, int W) {
        MakeLabel(this, page, Margin + 16, Y, Translate(Text));
        return Field(this, page, Margin + 90, Y, W);
    };
    Edit_HTTPAddress = line(http, "Address:", 150);
    Edit_HTTPPort = line(http + Row, "Port:", 60);
    Edit_HTTPUser = line(http + 2 * Row, "User:", 150);
    Edit_HTTPPass = line(http + 3 * Row, "Password:", 150);
    Edit_HTTPPass->SetPasswordChar('*');
    // The Find buttons sit at x 258 on their protocol's address row. HTTP rows are at 32, 56, 80
    // and 104, and the FTP block starts at ftp = 32 + 96 + 8 = 136.
    Button_FindHTTP = Push(this, page, Margin + 250, http, 60, "Find");
    const int ftp = http + 4 * Row + 8;
    CheckBox_FTPProxy = Box(this, page, Margin, ftp, "Use FTP Proxy");
    Edit_FTPAddress = line(ftp + Row, "Address:", 150);
    Edit_FTPPort = line(ftp + 2 * Row, "Port:", 60);
    Button_FindFTP = Push(this, page, Margin + 250, ftp + Row, 60, "Find");
    CheckBox_PassiveMode = Box(this, page, Margin, ftp + 3 * Row + 4,
                               "Passive mode (sometimes required behind firewalls)");
    for (TCheckBox* box : {CheckBox_HTTPProxy, CheckBox_FTPProxy})
        box->OnClick = [this](TComponent*) { ProxyClick(); };
    // FindProxy gets the protocol name with that protocol's check box and edits, so one method
    // serves both blocks.
    Button_FindHTTP->OnClick = [this](TComponent*) {
        FindProxy("http", CheckBox_HTTPProxy, Edit_HTTPAddress, Edit_HTTPPort);
    };
    Button_FindFTP->OnClick = [this](TComponent*) {
        FindProxy("ftp", CheckBox_FTPProxy, Edit_FTPAddress, Edit_FTPPort);
    };
    FBoolBoxes.insert(FBoolBoxes.end(), {{CheckBox_HTTPProxy, "UseHTTPProxy"},
                                         {CheckBox_FTPProxy, "UseFTPProxy"},
                                         {CheckBox_PassiveMode, "PassiveMode"}});
    // The ports are plain text edits stored through FTextEdits, not digit-only numbers checked by
    // CheckNumbers.
    FTextEdits.insert(FTextEdits.end(), {{Edit_HTTPAddress, "HTTPProxyAddress"},
                                         {Edit_HTTPPort, "HTTPProxyPort"},
                                         {Edit_HTTPUser, "HTTPProxyUser"},
                                         {Edit_HTTPPass, "HTTPProxyPass"},
                                         {Edit_FTPAddress, "FTPProxyAddress"},
                                         {Edit_FTPPort, "FTPProxyPort"}});
}

void TForm_Configuration::BuildPerformancePage() {
    TTabSheet* page = Pages[8];
    CheckBox_LocalMirrors =
        Box(this, page, Margin, 8, "Search for mirrors in local mirror list (recommended)");
    FBoolBoxes.push_back({CheckBox_LocalMirrors, "TryLocalMirrorlist"});
    CheckBox_SearchMirrors1 =
        Box(this, page, Margin, 8 + Row, "Search for mirrors on FTP search engines");
    CheckBox_SearchMirrors2 = Box(this, page, Margin, 8 + 2 * Row, "Search for mirrors on the web");
    // Disabled at build time. They are not added to FBoolBoxes.
    for (TCheckBox* box : {CheckBox_SearchMirrors1, CheckBox_SearchMirrors2})
        box->SetEnabled(false);
    // 8 + 72 + 8 = 88, below the three mirror rows.
    const int y = 8 + 3 * Row + 8;
    Edit_MaxDownloads = NumberField(this, page, y, "Simultaneous downloads:");
    Edit_SplitParts = NumberField(this, page, y + Row, "Parts per download:");
    Edit_SplitSize = NumberField(this, page, y + 2 * Row, "Smallest split size (kilobyte):");
    Edit_TimeOut = NumberField(this, page, y + 3 * Row, "Timeout (seconds):");
    Edit_RetryDelay = NumberField(this, page, y + 4 * Row, "Retry delay (seconds):");
    Edit_RetryTimes = NumberField(this, page, y + 5 * Row, "Retry times:");
    // Assigned, not appended: this page alone fills FNumbers, and 8 is the page shown with a
    // refusal. The timeout's Factor of 1000 turns 30 shown seconds into 30000 stored. Only the
    // simultaneous downloads and the split parts refuse zero.
    FNumbers = {{Edit_MaxDownloads, "MaxSimultaneousDownloads", 8, 1, true},
                {Edit_SplitParts, "SplitParts", 8, 1, true},
                {Edit_SplitSize, "SmallestSplitSize", 8, 1, false},
                {Edit_TimeOut, "TimeOutTime", 8, 1000, false},
                {Edit_RetryDelay, "RetryDelay", 8, 1, false},
                {Edit_RetryTimes, "RetryTimes", 8, 1, false}};
    // Runs after FNumbers is set, for each of its edits, so each one keeps a number when left
    // empty.
    for (const TNumberEdit& number : FNumbers)
        KeepANumberIn(number.Edit);
}

void TForm_Configuration::BuildGeneralPage() {
    TTabSheet* page = Pages[9];
    CheckBox_AutoClose = Box(this, page, Margin, 8, "Auto close program when downloads finish");
    CheckBox_MinimizeToTray =
        Box(this, page, Margin, 8 + Row, "Minimize main window to tray when closing");
    CheckBox_DisabledIcon = Box(this, page, Margin, 8 + 2 * Row,
                                "Show disabled icon in tray when not using browser integration", 2);
    // The two-line box above spans 56 to 86, so the rows after it start at 22 + 3 * Row = 94
    // rather than 80.
    CheckBox_StartMinimized = Box(this, page, Margin, 22 + 3 * Row, "Start program minimized");
    CheckBox_CheckUpdates =
        Box(this, page, Margin, 22 + 4 * Row, "Check for program updates on startup");
    FBoolBoxes.insert(FBoolBoxes.end(), {{CheckBox_AutoClose, "AutoCloseAfterDownloads"},
                                         {CheckBox_MinimizeToTray, "MinimizeToTray"},
                                         {CheckBox_DisabledIcon, "ShowDisabledIcon"},
                                         {CheckBox_StartMinimized, "StartMinimized"},
                                         {CheckBox_CheckUpdates, "CheckForUpdates"}});
}

void TForm_Configuration::BuildLanguagePage() {
    TTabSheet* page = Pages[10];
    MakeLabel(this, page, Margin, 8, Translate("Language:"));
    ComboBox_Language = Pick(this, page, FieldLeft - 60, 8, 180);
    ComboBox_Language->OnSelect = [this](TComponent*) { LanguageChange(); };
    // Makes a translated name label and an empty value label at x 90 on the same row, and returns
    // the value label for the language details to fill.
    const auto detail = [&](int Y, const char* Text) {
        MakeLabel(this, page, Margin, Y, Translate(Text));
        return MakeLabel(this, page, FieldLeft - 60, Y, "");
    };
    Label_Date = detail(8 + Row + 8, "Date:");
    Label_Author = detail(8 + 2 * Row + 8, "Author:");
    Label_Email = detail(8 + 3 * Row + 8, "E-mail:");
    Label_Comment = detail(8 + 4 * Row + 8, "Comment:");
    Label_Email->Font().SetColor(clBlue);
    Label_Email->OnClick = [this](TComponent*) {
        // An empty caption opens nothing. Otherwise the address is opened with "mailto:" in front.
        if (!Label_Email->Caption().empty()) Callbrowser("mailto:" + Label_Email->Caption());
    };
    Label_Intro = MakeLabel(this, page, Margin, 8 + 6 * Row, "");
    // AutoSize is turned off before the bounds are set, so the text wraps inside a fixed box 340
    // wide and 72 high.
    Label_Intro->SetAutoSize(false);
    Label_Intro->SetWordWrap(true);
    Label_Intro->SetBounds(Margin, 8 + 6 * Row, Wide, 3 * Row);
    // The address comes from the Options section, or from the default when the key is absent. It
    // is shown as is, untranslated.
    const std::string site = ReadString(OptionsSection, HomePageAddressKey, DefaultHomePageAddress);
    Label_WebSite = MakeLabel(this, page, Margin, 8 + 9 * Row + 8, site);
    Label_WebSite->Font().SetColor(clBlue);
    // site is captured by value because the local is gone once this function returns. The link
    // keeps the address read when the dialog was built.
    Label_WebSite->OnClick = [site](TComponent*) { Callbrowser(site); };
}
