// The main menu and the three popup menus (list, categories tree, tray icon). Captions are
// the English ones; TranslateMenus replaces them once a translation is loaded.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "shell/Downloads.h"
#include "shell/main.h"

namespace {

// A new item at the end of Parent; "-" makes a separator.
TMenuItem* AddItem(TComponent* Owner, TMenuItem* Parent, const std::string& Caption,
                   TShortCut Key = 0) {
    // Owner frees the item and Parent places it last; a Key of 0 leaves the item without a
    // shortcut.
    auto* item = new TMenuItem(Owner);
    item->SetCaption(Caption);
    item->SetShortCut(Key);
    Parent->Add(item);
    return item;
}

// Modifier sets for ShortCut. Ctrl+S (Schedule) and Ctrl+Alt+S (server statistics) are separate
// keys.
constexpr TShiftState Ctrl = ssCtrl;
constexpr TShiftState CtrlAlt = ssCtrl | ssAlt;

} // namespace

// BuildList hands PopupMenu_List to the list, and LoadListConfiguration fills Columns1, so this
// must run before them. The list's key and double-click handlers click Delete1, ViewAsText1 and
// Extract1, which are created here.
void TMainForm::BuildMenus() {
    MainMenu1 = new TMainMenu(this);
    TMenuItem* bar = MainMenu1->Items();
    {
        File1 = AddItem(this, bar, "&File");
        Options1 = AddItem(this, File1, "&Options...");
        Checkfornewversion1 = AddItem(this, File1, "&Check for New Version");
        AddItem(this, File1, "-");
        ViewServerStatistics1 =
            AddItem(this, File1, "&View Server Statistics", ShortCut('S', CtrlAlt));
        DeleteStatistics1 = AddItem(this, File1, "&Clear Statistics");
        AddItem(this, File1, "-");
        Exit1 = AddItem(this, File1, "E&xit");
    }
    {
        Categories1 = AddItem(this, bar, "&Categories");
        AddCategory1 = AddItem(this, Categories1, "&Add Category...");
        EditCategory1 = AddItem(this, Categories1, "&Edit Category...");
        DeleteCategory1 = AddItem(this, Categories1, "&Delete Category");
    }
    {
        Downloads1 = AddItem(this, bar, "&Downloads");
        AddURL1 = AddItem(this, Downloads1, "&Add URL...", ShortCut('A', CtrlAlt));
        AddItem(this, Downloads1, "-");
        Pause1 = AddItem(this, Downloads1, "&Pause", ShortCut('P', Ctrl));
        Resume1 = AddItem(this, Downloads1, "&Resume", ShortCut('R', Ctrl));
        ScheduleDownload1 = AddItem(this, Downloads1, "&Schedule", ShortCut('S', Ctrl));
        // The list's OnKeyDown also clicks this item on the Delete key, but only while it is
        // enabled.
        Delete1 = AddItem(this, Downloads1, "&Delete", ShortCut('D', Ctrl));
        Redownload1 = AddItem(this, Downloads1, "Re-Download", ShortCut('O', Ctrl));
        AddItem(this, Downloads1, "-");
        DeleteAll1 = AddItem(this, Downloads1, "D&elete All", ShortCut('D', CtrlAlt));
        PauseAll1 = AddItem(this, Downloads1, "P&ause All", ShortCut('P', CtrlAlt));
        ResumeAll1 = AddItem(this, Downloads1, "Res&ume All", ShortCut('R', CtrlAlt));
        ClearAllDoneandErrenous1 =
            AddItem(this, Downloads1, "&Clear All Done and Erroneous", ShortCut('C', CtrlAlt));
        AddItem(this, Downloads1, "-");
        Extract1 = AddItem(this, Downloads1, "&Extract...");
        ExtractandInstall1 = AddItem(this, Downloads1, "Extract and &Install...");
        // F3 is handled twice: here as the item's shortcut, and by the list's OnKeyDown while the
        // item is enabled.
        ViewAsText1 = AddItem(this, Downloads1, "&View As Text...", ShortCut(VK_F3, 0));
        AddItem(this, Downloads1, "-");
        Properties1 = AddItem(this, Downloads1, "Pr&operties...");
    }
    {
        View1 = AddItem(this, bar, "&View");
        Buttons1 = AddItem(this, View1, "&Buttons");
        // These checks are only starting states: the items begin checked.
        Buttons1->SetChecked(true);
        Categories2 = AddItem(this, View1, "&Categories");
        Categories2->SetChecked(true);
        // Left empty here; BuildColumnsMenu adds one item per column.
        Columns1 = AddItem(this, View1, "&Columns");
        DownloadBasket1 = AddItem(this, View1, "&Download Basket");
    }
    {
        Help1 = AddItem(this, bar, "&Help");
        Help2 = AddItem(this, Help1, "&Help...");
        AddItem(this, Help1, "-");
        BugReports1 = AddItem(this, Help1, "Bug Reports");
        Suggestions1 = AddItem(this, Help1, "Suggestions");
        TellAFriend1 = AddItem(this, Help1, "&Tell a Friend");
        AddItem(this, Help1, "-");
        // The donation items are inserted between the two separators, above About.
        AddDonationItems(Help1);
        AddItem(this, Help1, "-");
        About1 = AddItem(this, Help1, "&About...");
    }
    SetMenu(MainMenu1);
    BuildListPopup();
    BuildCategoriesPopup();
    BuildTrayPopup();
}

// This popup repeats commands of the Downloads menu with the suffix 2, but without shortcuts.
// VDT_DownloadsFocusChanged enables most of these items together with their main-menu twins.
void TMainForm::BuildListPopup() {
    PopupMenu_List = new TPopupMenu(this);
    TMenuItem* root = PopupMenu_List->Items();
    Pause2 = AddItem(this, root, "&Pause");
    Resume2 = AddItem(this, root, "&Resume");
    ScheduleDownload2 = AddItem(this, root, "&Schedule");
    Delete2 = AddItem(this, root, "&Delete");
    Redownload2 = AddItem(this, root, "Re-Download");
    AddItem(this, root, "-");
    Extract2 = AddItem(this, root, "&Extract...");
    ExtractandInstall2 = AddItem(this, root, "Extract and &Install...");
    ViewAsText2 = AddItem(this, root, "&View as text...");
    AddItem(this, root, "-");
    Properties2 = AddItem(this, root, "Pr&operties...");
}

void TMainForm::BuildCategoriesPopup() {
    PopupMenu_Categories = new TPopupMenu(this);
    TMenuItem* root = PopupMenu_Categories->Items();
    AddCategory2 = AddItem(this, root, "&Add Category...");
    EditCategory2 = AddItem(this, root, "&Edit Category...");
    DeleteCategory2 = AddItem(this, root, "&Delete Category");
}

// The check marks set here hold only until the first popup, because OnPopup refreshes them from
// settings and state each time.
void TMainForm::BuildTrayPopup() {
    PopupMenu_TrayIcon = new TPopupMenu(this);
    TMenuItem* root = PopupMenu_TrayIcon->Items();
    MainWindow1 = AddItem(this, root, "&Main Window");
    // The default item is drawn in bold.
    MainWindow1->SetDefault(true);
    AddURL2 = AddItem(this, root, "&Add URL...");
    Configuration2 = AddItem(this, root, "&Options...");
    AddItem(this, root, "-");
    BrowserIntegration1 = AddItem(this, root, "&Browser Integration");
    BrowserIntegration1->SetChecked(true);
    ShutdownAfterDownloading1 = AddItem(this, root, "Shutdown After Downloading");
    DownloadBasket2 = AddItem(this, root, "&Download Basket");
    AddItem(this, root, "-");
    Exit2 = AddItem(this, root, "E&xit");
    ImageList_Popup = new TImageList(this);
    // The strip is loaded from the program's own module resources.
    ImageList_Popup->LoadStrip(GetModuleHandleA(nullptr), "MAIN_POPUP", true);
    PopupMenu_TrayIcon->OnPopup = [this](TComponent*) {
        // If the key is missing, the item shows as checked.
        BrowserIntegration1->SetChecked(ReadBool(OptionsSection, "EnableBrowserIntegration", true));
        ShutdownAfterDownloading1->SetChecked(ShutdownAfterDownloads);
        // The tray item mirrors the check mark of the View menu's Download Basket item.
        DownloadBasket2->SetChecked(DownloadBasket1->Checked());
    };
}
