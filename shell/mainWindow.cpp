// The main window's frame: its size and the placing of the toolbar, the categories tree, the
// splitter, the place of the download list and the status bar.
#include "gui/Hints.h"
#include "runtime/Application.h"
#include "shell/Downloads.h"
#include "shell/VersionCheck.h"
#include "shell/main.h"

TMainForm* Form_Main = nullptr;

namespace {

constexpr int DesignWidth = 623;
constexpr int DesignHeight = 432;
constexpr int MinWidth = 400;
constexpr int MinHeight = 200;
constexpr int CategoriesDesignWidth = 121;
constexpr int SplitterWidth = 3;

// Status bar panels: the hint, hang-up, scheduler, total rate, longest time left, and a
// last empty panel; the first takes what the others leave.
struct TPanelDesign {
    const char* Text;
    int Width;
    TAlignment Alignment;
};
constexpr TPanelDesign StatusPanels[] = {
    {"Ready", 200, TAlignment::taLeftJustify},
    {"Hang Up Disabled", 140, TAlignment::taCenter},
    {"Scheduler Disabled", 140, TAlignment::taCenter},
    {"", 80, TAlignment::taRightJustify},
    {"", 80, TAlignment::taRightJustify},
    {"", 50, TAlignment::taLeftJustify},
};

} // namespace

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_Main");
    SetCaption("Brio Downloader 1.4");
    SetBounds(0, 0, DesignWidth, DesignHeight);
    SetPosition(TPosition::poDefault);
    SetKeyPreview(true);
    Constraints().MinWidth = MinWidth;
    Constraints().MinHeight = MinHeight;
    BuildMenus();
    BuildToolbar();
    BuildStatusBar();
    BuildClient();
    BuildList();
    ConnectCommands();
    ConnectStatusBarRefresh();
    DisableUnwiredCommands();
}

TMainForm::~TMainForm() {
    // The application's hints outlive the window and its status bar.
    ApplicationHints().OnHint = nullptr;
    // A window freed before its shut-down ran leaves the application's hook too.
    if (FHookId) Application().UnhookMainWindow(FHookId);
    // The coordinator stores the records it has not stored yet and stops the joins; the
    // combiner then waits for them, so the process ends with no target half-written.
    if (DownloadSystem == FDownloadSystem.get()) DownloadSystem = nullptr;
    FDownloadSystem.reset();
    FCombiner.reset();
    // The rows go before the nodes that hold them.
    DownloadList.reset();
    if (VersionChecker == FVersionChecker.get()) VersionChecker = nullptr;
    if (Form_Main == this) Form_Main = nullptr;
}

void TMainForm::BuildStatusBar() {
    StatusBar1 = new TStatusBar(this);
    for (const TPanelDesign& design : StatusPanels) {
        const int index = StatusBar1->AddPanel(design.Text, design.Width);
        StatusBar1->SetPanelAlignment(index, design.Alignment);
    }
    StatusBar1->SetPanelBevel(0, TStatusPanelBevel::pbNone);
    StatusBar1->SetParent(this);
}

void TMainForm::BuildClient() {
    {
        Panel_Client = new TPanel(this);
        Panel_Client->SetBevelOuter(TBevelCut::bvNone);
        Panel_Client->SetAlign(TAlign::alClient);
        Panel_Client->SetParent(this);
    }
    {
        ImageList_Categories = new TImageList(this);
        LoadCategoryImages();
    }
    {
        TreeView_Categories = new TTreeView(this);
        TreeView_Categories->SetAlign(TAlign::alLeft);
        TreeView_Categories->SetWidth(CategoriesDesignWidth);
        TreeView_Categories->SetImages(ImageList_Categories);
        TreeView_Categories->SetPopupMenu(PopupMenu_Categories);
        TreeView_Categories->OnChange = [this](TComponent*, TTreeNode* Node) {
            TreeView_CategoriesChange(Node);
        };
        // A left press on a category may start dragging it (a right press selects the node
        // in the tree view itself).
        TreeView_Categories->OnMouseDown = [this](TComponent*, TMouseButton Button, TShiftState,
                                                  int X, int Y) {
            if (Button != TMouseButton::mbLeft) return;
            TTreeNode* node = TreeView_Categories->GetNodeAt(X, Y);
            draggedCategory_ =
                node && node != CategoriesNode() && IsCategoryNode(node) ? node : nullptr;
        };
        // The tree's own press loop returns once the mouse moved away with the button held:
        // the moves that follow drag the category.
        TreeView_Categories->OnMouseMove = [this](TComponent*, TShiftState Shift, int, int) {
            if ((Shift & ssLeft) && draggedCategory_ && !TreeView_Categories->Dragging())
                TreeView_Categories->BeginDrag(true);
        };
        TreeView_Categories->OnEndDrag = [this](TComponent*, TComponent*, int, int) {
            draggedCategory_ = nullptr;
        };
        TreeView_Categories->OnDragOver = [this](TComponent*, TComponent* Source, int X, int Y,
                                                 TDragState, bool& Accept) {
            TTreeNode* target = TreeView_Categories->GetNodeAt(X, Y);
            Accept = Source == VDT_Downloads ? AcceptsRowsOn(target)
                                             : Source == TreeView_Categories &&
                                                   AcceptsCategoryOn(draggedCategory_, target);
        };
        TreeView_Categories->OnDragDrop = [this](TComponent*, TComponent* Source, int X, int Y) {
            TTreeNode* target = TreeView_Categories->GetNodeAt(X, Y);
            if (Source == VDT_Downloads)
                DropRowsOn(target);
            else if (Source == TreeView_Categories)
                MoveCategoryOnto(draggedCategory_, target);
        };
        TreeView_Categories->OnKeyDown = [this](TComponent*, WORD& Key, TShiftState) {
            if (Key == VK_DELETE && DeleteCategory1->Enabled()) DeleteCategory1->Click();
        };
        TreeView_Categories->SetParent(Panel_Client);
    }
    {
        Splitter1 = new TSplitter(this);
        Splitter1->SetWidth(SplitterWidth);
        Splitter1->SetLeft(CategoriesDesignWidth);
        Splitter1->SetParent(Panel_Client);
    }
    {
        Panel_List = new TPanel(this);
        Panel_List->SetBevelOuter(TBevelCut::bvNone);
        Panel_List->SetAlign(TAlign::alClient);
        Panel_List->SetParent(Panel_Client);
    }
    PopulateTreeView();
}
