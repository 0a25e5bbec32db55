#pragma once
// The main window: the toolbar on top, the categories tree (the views) beside the download
// list, and the status bar at the foot, with the main menu and the popup menus. It is built
// in code by its constructor; start-up, the status bar's contents, the timers and shut-down
// are added by their own files. The window owns its controls through the component owner
// list. GUI thread only.
#include "engine/PartJoiner.h"
#include "gui/Bars.h"
#include "gui/Buttons.h"
#include "gui/Form.h"
#include "gui/ImageList.h"
#include "gui/Menus.h"
#include "gui/Panel.h"
#include "gui/Splitter.h"
#include "gui/TreeView.h"
#include "runtime/Timer.h"
#include "shell/DownloadDialogs.h"
#include "shell/DownloadList.h"
#include "vtree/VTHeaderPopupMenu.h"
#include "vtree/VirtualDrawTree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDownloadSystem;
class TDropURLTarget;
class TInstanceManager;
class TRecordPrefetch;
class TTrayIcon;
class TVersionChecker;

// The toolbar's buttons, large and small, in this order.
enum TButtonIndex { btAdd, btDelete, btPause, btResume, btScheduler, btHangUp, btOptions };

// The captions of the views tree's fixed nodes are the translated view texts; these are
// their image indexes in ImageList_Categories.
enum TViewImage : int {
    ViewImageFolder = 0,
    ViewImageDownloading = 1,
    ViewImagePaused = 2,
    ViewImageScheduled = 3,
    ViewImageQueued = 4,
    ViewImage24Hours = 5,
    ViewImage7Days = 6,
    ViewImage30Days = 7,
};

class TMainForm : public TForm {
  public:
    explicit TMainForm(TComponent* AOwner);
    ~TMainForm() override;
    std::string ClassName() const override { return "TForm_Main"; }

    // ---- Menus (mainMenus.cpp) ----
    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* Options1;
    TMenuItem* Checkfornewversion1;
    TMenuItem* ViewServerStatistics1;
    TMenuItem* DeleteStatistics1;
    TMenuItem* Exit1;
    TMenuItem* Categories1;
    TMenuItem* AddCategory1;
    TMenuItem* EditCategory1;
    TMenuItem* DeleteCategory1;
    TMenuItem* Downloads1;
    TMenuItem* AddURL1;
    TMenuItem* Pause1;
    TMenuItem* Resume1;
    TMenuItem* ScheduleDownload1;
    TMenuItem* Delete1;
    TMenuItem* Redownload1;
    TMenuItem* DeleteAll1;
    TMenuItem* PauseAll1;
    TMenuItem* ResumeAll1;
    TMenuItem* ClearAllDoneandErrenous1;
    TMenuItem* Extract1;
    TMenuItem* ExtractandInstall1;
    TMenuItem* ViewAsText1;
    TMenuItem* Properties1;
    TMenuItem* View1;
    TMenuItem* Buttons1;
    TMenuItem* Categories2;
    TMenuItem* Columns1;
    TMenuItem* DownloadBasket1;
    TMenuItem* Help1;
    TMenuItem* Help2;
    TMenuItem* BugReports1;
    TMenuItem* Suggestions1;
    TMenuItem* TellAFriend1;
    // The two donation items, drawn as the pictures of ImageList_Donate (mainHelpMenu.cpp).
    TMenuItem* Donate1;
    TMenuItem* Donate2;
    TImageList* ImageList_Donate;
    static constexpr int DonationPictureWidth = 88;
    TMenuItem* About1;

    // The list's popup: the Downloads items that act on the selected rows.
    TPopupMenu* PopupMenu_List;
    TMenuItem* Pause2;
    TMenuItem* Resume2;
    TMenuItem* ScheduleDownload2;
    TMenuItem* Delete2;
    TMenuItem* Redownload2;
    TMenuItem* Extract2;
    TMenuItem* ExtractandInstall2;
    TMenuItem* ViewAsText2;
    TMenuItem* Properties2;

    TPopupMenu* PopupMenu_Categories;
    TMenuItem* AddCategory2;
    TMenuItem* EditCategory2;
    TMenuItem* DeleteCategory2;

    // The tray icon's menu; the tray icon shows it once it exists.
    TPopupMenu* PopupMenu_TrayIcon;
    TMenuItem* MainWindow1;
    TMenuItem* AddURL2;
    TMenuItem* Configuration2;
    TMenuItem* BrowserIntegration1;
    TMenuItem* ShutdownAfterDownloading1;
    TMenuItem* DownloadBasket2;
    TMenuItem* Exit2;
    // The pictures of the tray progress icons' menus: pause, schedule, abort.
    TImageList* ImageList_Popup;

    // ---- Toolbar (mainToolbar.cpp) ----
    TImageList* ImageList_LargeButtons;
    TImageList* ImageList_SmallButtons;
    TPanel* Panel_Buttons;
    TPanel* Panel_Arrows;
    TSpeedButton* SpeedButton_Up;
    TSpeedButton* SpeedButton_Down;
    TPanel* Panel_LargeButtons;
    TPanel* Panel_SmallButtons;
    // By TButtonIndex.
    std::vector<TSpeedButton*> LargeButtons;
    std::vector<TSpeedButton*> SmallButtons;

    // ---- Categories tree and download list (mainWindow.cpp, mainCategories.cpp) ----
    TImageList* ImageList_Categories;
    TPanel* Panel_Client;
    TTreeView* TreeView_Categories;
    TSplitter* Splitter1;
    // Where the download list lives.
    TPanel* Panel_List;
    TStatusBar* StatusBar1;

    // ---- The download list (mainList.cpp) ----
    // The rows and views of the list; the coordinator's row interface.
    std::unique_ptr<TDownloadList> DownloadList;
    TVirtualDrawTree* VDT_Downloads;
    // The shell's small file-type icons (shared) and the icons programs carry in themselves,
    // shown in the rows' first cells.
    TImageList* SystemImageList;
    TImageList* ExeIconImageList;
    // Set while the columns load; set when View > Columns must be built again.
    bool ListConfigurationLoading = false;
    bool RebuildColumnsMenu = false;
    // Columns, widths, visibility and sort order from the settings, and back.
    void LoadListConfiguration();
    void SaveVDTConfiguration();
    void BuildColumnsMenu();
    void DrawGridLines(bool On);
    // The shell's system image list for the rows' icons.
    void GetImages();
    void VDT_DownloadsDrawNode(const TVTPaintInfo& PaintInfo);
    int32_t VDT_DownloadsGetNodeWidth(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column);
    // The header (mainListHeader.cpp): a click sorts by the column or turns the order round,
    // a double click fits the column; the sort column is painted light grey.
    void ConnectListHeader();
    // Lists the columns to show or hide on a right click on the header.
    TVTHeaderPopupMenu* VTHeaderPopupMenu1;
    void VDT_DownloadsHeaderClick(TColumnIndex Column);
    void FitListColumn(TColumnIndex Column);
    void MarkSortColumn(TColumnIndex Previous);
    // The widest visible column takes the room the others leave; the column giving that role
    // up gets back the width it had when it took it (AutoSizeOwnWidth), so that no sequence of
    // resizes leaves a column squeezed.
    void MakeWidestColumnAutoSize();
    TColumnIndex WidestListColumn() const;
    void TakeAutoSizeRole(TColumnIndex Column);
    int32_t AutoSizeOwnWidth = 0;
    // The width a column needs for its title (and the sort glyph on the sort column).
    int32_t ListTitleWidth(TCanvas& Canvas, TColumnIndex Column, TColumnIndex SortColumn);
    // False until start-up has made the coordinator and selected the first view.
    bool ListReady = false;
    // The focused row's record, or null.
    TLocalDownloadinfo* FocusedRecord();
    // Enables the commands for one download by the focused row.
    void VDT_DownloadsFocusChanged();
    // Double click or Enter on a row: its download window, a retry now, the finished file
    // opened, or the download started.
    void VDT_DownloadsDblClick();
    // The colour theme: the rows' status colours, the list's and the tree's background and
    // the tree's text colour.
    void LoadColorSettingsFromRegistry();

    // ---- The views tree (mainCategories.cpp) ----
    // Rebuilds the tree: "All", "Categories" with the user categories, "Status" with its
    // four states, "History" with its three ages.
    void PopulateTreeView();
    // Shows or hides the tree by "ShowCategories" and sizes it.
    void LoadPanelCategories();
    // The tree's width at the end of start-up, narrower than a rebuilt panel's.
    void SetStartCategoriesWidth();
    // The splitter stays right of the tree.
    void DockSplitter();
    TTreeNode* CategoriesNode() const;
    // Whether the node is "Categories" or lies below it.
    bool IsCategoryNode(const TTreeNode* Node) const;
    // The category nodes of the views tree are built from the category list's tree; each
    // holds its node of that tree as its data.
    TCategoryNode* CategoryModelOf(const TTreeNode* Node) const;
    // The category a node of the views tree shows, never a namesake's; null for the others.
    TCategory* CategoryOfNode(const TTreeNode* Node) const;
    // Deletes a category node with its children.
    void DeleteCategoryFromTreeView(TTreeNode* Node);
    void ChangeCategoryInTreeView(const std::string& OldName, const std::string& NewName);
    // The selected node, or the last one selected when none is.
    TTreeNode* SelectedViewNode();
    // The view a node of the tree stands for.
    TDownloadView ViewOfNode(TTreeNode* Node);
    // Fills the list for the selected node.
    void PopulateVDT(bool KeepSelection);
    // Rows of the list dragged over a node are accepted on "Categories" and below, except
    // on the node shown; dropped, they take that category (none on "Categories").
    bool AcceptsRowsOn(TTreeNode* Node);
    void DropRowsOn(TTreeNode* Node);
    // A category node dragged within the tree is accepted on "Categories" and below, except
    // on itself and its own descendants; dropped, it moves under the target at its
    // alphabetical place and the categories file is saved.
    bool AcceptsCategoryOn(TTreeNode* Dragged, TTreeNode* Target);
    void MoveCategoryOnto(TTreeNode* Dragged, TTreeNode* Target);
    // A new node is selected: the list shows its view (once ListReady).
    void TreeView_CategoriesChange(TTreeNode* Node);

    // ---- Commands (mainCommands.cpp) ----
    // Menu, toolbar and popup commands that need no window of their own yet.
    void TranslateMenus();
    void TranslateButtons();
    // Large (60 pixels high) or small (17) buttons by "LargeButtons".
    void SetButtonSize();
    // Shortens the text with "..." until it fits the width in pixels.
    std::string MakeTextFit(const std::string& Text, int Width);
    // Disables every menu item and button that runs nothing.
    void DisableUnwiredCommands();
    // Deletes the records (never their downloaded files), asking first when one is not done
    // and Warn is set.
    void DeleteItems(const TLDIList& Records, bool Warn);

    // ---- Options and the version check (mainOptions.cpp) ----
    // The options dialog; after OK the list, its colours and the status bar follow the
    // settings.
    void ShowOptions();
    // The toolbar's Scheduler: the options dialog opened on its scheduler page.
    void SpeedButton_ScheduleClick();
    // Starts a check for a newer release; the answer asks or shows in the status bar.
    void CheckForNewVersion();
    // The same at start-up, when the checks are on and the last is a week old.
    void CheckForNewVersionWhenDue();
    // ---- Dialogs (mainDialogs.cpp) ----
    // The windows around the downloads: those the coordinator makes for each download, the
    // login windows, the add-URL and properties windows.
    std::unique_ptr<TDownloadDialogs> DownloadDialogs;
    // Wires the commands that open windows.
    void ConnectDialogCommands();
    // Hands the coordinator the windows of its downloads.
    void LinkDialogs(TDownloadSystemLinks& Links);
    // Asks for a URL and adds it as a download.
    void AddURLClick();
    // Shows the record's properties modally; OK takes the new target (unless the download is
    // done or joining) and description, when the record is still listed.
    void ShowProperties(TLocalDownloadinfo* Info);
    // A new category under the selected category node (or under "Categories").
    void AddCategoryClick();
    // The category of the selected node, edited.
    void EditCategoryClick();
    // The views tree built again after the categories changed, the selected view kept.
    void CategoriesChanged();

    // ---- Start-up, shut-down and timers (mainStartup.cpp) ----
    // Start-up's first half (translation, system entries, the event handlers and timers)
    // ending in the second (WMMYMSG: the coordinator, the views and the list, the status
    // bar, then the window shows; the clean-up waits until the window is idle). Argument is
    // the program's first argument; texts that later starts hand over through Instance (not
    // owned, may be null) wait until the coordinator exists. The coordinator takes the
    // stored records from Prefetch (not owned, may be null) when it read their folder.
    void FormCreate(const std::string& Argument, TInstanceManager* Instance,
                    TRecordPrefetch* Prefetch = nullptr);
    void WMMYMSG();
    void FormShow();
    // Runs the coordinator's time-out check once more as the window goes.
    void FormDestroy();
    // Adds the text as a new download when it is an "http" or "ftp" URL.
    void CheckInstances(const std::string& Text);
    // The one way out: asks while downloads run, then saves and ends the loop. Reached
    // again while its question is open (the close after the last download, a session's
    // end), it does nothing: the answer decides.
    void Exit2Click();
    void FormCloseQuery(bool& CanClose);
    void DoBeforeTerminate();
    // Shows the window from the notification area, or sends it there.
    void TrayIconClick();
    void OnMinimizeApp();
    std::unique_ptr<TTimer> Timer1;                     // 250 ms once: the command-line URL
    std::unique_ptr<TTimer> Timer_UpdateStatusBar;      // 200 ms: rate and time left
    std::unique_ptr<TTimer> Timer_DestroyUnusedObjects; // 1 s: the coordinator's time-outs

    // ---- Status bar (mainStatusBar.cpp) ----
    // Panel 0's width and text, the hang-up and scheduler panels.
    void UpdateStatusBar();
    // The total rate and the longest time left.
    void UpdateStatusBarFast();
    void MakeStatusBarCaptionsFit();
    // A click at client x toggles the hang-up or the scheduler switch under it.
    void StatusBarClick(int X);
    // The application's hint, or "Ready", in panel 0.
    void ShowHintInStatusBar();
    // Panel 0 shows the text, taking the rest of the window or, for a wider text, its width.
    void SetHintPanel(const std::string& Text);
    // Mouse moves over the toolbar, the list and the tree show "Ready" again.
    void ConnectStatusBarRefresh();
    // The Hang Up button: toggles the hang-up after the last download; without a dial-up
    // connection it only says so.
    void SpeedButton_HangUpClick();

    // ---- The window on the desktop (mainDesktop.cpp) ----
    // URLs dropped on the window (or on the list, which takes no drops of its own).
    TDropURLTarget* DropURLTarget1 = nullptr;
    void CreateDropTarget();
    // An http or ftp URL of a file becomes a download; anything else is ignored.
    void DropURLTarget1Drop();
    // The icon in the notification area with the tray menu; its click is TrayIconClick.
    TImageList* ImageList_Tray = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;
    void CreateTrayIcon();
    // The program's icon, or its greyed image while the browsers hand nothing over.
    void SetTrayIconImage();
    // The browser integration as the settings say, and the tray icon with it; an emptied
    // "Extensions" gets the defaults again.
    void UpdateBrowserIntegrationSettings();
    // The tray menu's Browser Integration: switches the integration on or off.
    void BrowserIntegration1Click();

  private:
    void BuildMenus();
    void AddDonationItems(TMenuItem* Help);
    void BuildListPopup();
    void BuildCategoriesPopup();
    void BuildTrayPopup();
    void BuildToolbar();
    void BuildClient();
    void BuildStatusBar();
    void LoadCategoryImages();
    void BuildList();
    void ConnectCommands();
    void ConnectCategoryCommands();
    // Enabled when On and the command runs something.
    static void EnableCommand(TMenuItem* Item, bool On);
    // Asks a Yes/No question titled with the product name; true for Yes.
    static bool Ask(const std::string& Text, bool Warning);
    void PauseSelected(const std::string& Question, const std::string& Status, uint8_t State);
    void ResumeSelected();
    void RedownloadSelected();
    void PauseAll();
    void ResumeAll();
    void DeleteCategory();

    std::unique_ptr<TRowIcons> rowIcons_;

    TTreeNode* lastSelectedNode_ = nullptr; // not owned; a node of TreeView_Categories
    TTreeNode* draggedCategory_ = nullptr;  // not owned; the category node pressed on

    // Start-up and shut-down (mainStartup.cpp).
    void Timer1Timer();
    bool HookWndProc(UINT Message, WPARAM WParam, LRESULT& Result);
    std::string FCommandLineArgument;
    TInstanceManager* FInstance = nullptr; // not owned
    TRecordPrefetch* FPrefetch = nullptr;  // not owned; null once the coordinator exists
    std::unique_ptr<TPartsCombiner> FCombiner;
    // The coordinator made at start-up (DownloadSystem while it lives); freed before the
    // combiner and the list it uses.
    std::unique_ptr<TDownloadSystem> FDownloadSystem;
    int FHookId = 0;
    bool FExiting = false;
    // Set while the exit question is open.
    bool FAskingToExit = false;
    // The version checker, made by the first check (mainOptions.cpp); its answers reach
    // this window, so it goes with it.
    std::unique_ptr<TVersionChecker> FVersionChecker;
    TVersionChecker& TheVersionChecker();
};

// Whether a running download's status cell shows its bars (the setting "DrawProgressBars").
extern bool DrawProgressBars;
// Main-window state of start-up (mainStartup.cpp).
extern std::string ReadyStatusText;   // the translated "Ready"
extern std::string DefaultExtensions; // monitored extensions written when "Extensions" is empty
extern bool FirstShow;                // true until the first show has run

// The program's main window; null before it is made.
extern TMainForm* Form_Main;
