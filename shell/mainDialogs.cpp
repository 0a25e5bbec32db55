// The main window's commands that open windows, and the windows it hands the coordinator.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Url.h"
#include "shell/Downloads.h"
#include "shell/main.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The toolbars' Add buttons come first.
constexpr size_t AddButton = 0;

} // namespace

void TMainForm::ConnectDialogCommands() {
    DownloadDialogs = std::make_unique<TDownloadDialogs>();
    DownloadDialogs->OnEndProgram = [this] { Exit2Click(); };
    DownloadDialogs->OnShowProperties = [this](TLocalDownloadinfo& Info) { ShowProperties(&Info); };
    const TNotifyEvent addUrl = [this](TComponent*) { AddURLClick(); };
    AddURL1->OnClick = addUrl;
    AddURL2->OnClick = addUrl;
    LargeButtons[AddButton]->OnClick = addUrl;
    SmallButtons[AddButton]->OnClick = addUrl;
    const TNotifyEvent properties = [this](TComponent*) { ShowProperties(FocusedRecord()); };
    Properties1->OnClick = properties;
    Properties2->OnClick = properties;
    DownloadDialogs->OnCategoriesChanged = [this] { CategoriesChanged(); };
    About1->OnClick = [this](TComponent*) { DownloadDialogs->ShowAbout(); };
    const TNotifyEvent viewAsText = [this](TComponent*) {
        if (TLocalDownloadinfo* info = FocusedRecord())
            DownloadDialogs->ViewFile(info->LocalFileName,
                                      static_cast<uint32_t>(VDT_Downloads->Color()));
    };
    ViewAsText1->OnClick = viewAsText;
    ViewAsText2->OnClick = viewAsText;
    const TNotifyEvent addCategory = [this](TComponent*) { AddCategoryClick(); };
    AddCategory1->OnClick = addCategory;
    AddCategory2->OnClick = addCategory;
    const TNotifyEvent editCategory = [this](TComponent*) { EditCategoryClick(); };
    EditCategory1->OnClick = editCategory;
    EditCategory2->OnClick = editCategory;
}

void TMainForm::LinkDialogs(TDownloadSystemLinks& Links) {
    DownloadDialogs->CommandLineArgument = FCommandLineArgument;
    Links.Windows = DownloadDialogs.get();
    Links.Logins = DownloadDialogs.get();
}

void TMainForm::AddURLClick() {
    const std::optional<std::string> url = DownloadDialogs->AskUrl();
    // Anything but an http or ftp URL with a host is dropped without a word.
    if (!url || url->empty() || !DownloadSystem) return;
    DownloadSystem->AddDownload(
        std::make_unique<TLocalDownloadinfo>(std::make_unique<TUrl>(*url), ""));
}

void TMainForm::ShowProperties(TLocalDownloadinfo* Info) {
    if (!Info || !DownloadSystem) return;
    std::string target, description;
    bool overwrite = false;
    if (!DownloadDialogs->EditProperties(*Info, target, description, overwrite)) return;
    // The modal loop ran the downloads' events: the record may have left the list.
    const auto& listed = DownloadSystem->Downloads.FItems;
    if (std::find(listed.begin(), listed.end(), Info) == listed.end()) return;
    if (Info->State != StateDone) {
        Info->LocalFileName = target;
        Info->OverwriteTarget = overwrite;
    }
    Info->Description = description;
    Info->SaveToDatFile();
    DownloadList->UpdateRow(*Info);
}

void TMainForm::AddCategoryClick() {
    TTreeNode* selected = TreeView_Categories->Selected();
    if (!selected || !CategoryList) return;
    DownloadDialogs->NewCategory(CategoryModelOf(selected));
}

void TMainForm::EditCategoryClick() {
    TTreeNode* selected = TreeView_Categories->Selected();
    if (!selected || !CategoryList || !IsCategoryNode(selected) || selected == CategoriesNode())
        return;
    TCategory* category = CategoryOfNode(selected);
    if (!category || !DownloadDialogs->EditCategory(*category)) return;
    // Its records store it by name: they take the new one.
    if (DownloadSystem) DownloadSystem->RefileCategories({category}, category);
    // The tree was made again, where the renamed node was not found by its old caption.
    TTreeNodes& nodes = TreeView_Categories->Items();
    for (int i = 0; i < nodes.Count(); ++i) {
        TTreeNode* node = nodes.Item(i);
        if (CategoryOfNode(node) == category) {
            TreeView_Categories->SetSelected(node);
            break;
        }
    }
}

void TMainForm::CategoriesChanged() {
    // The selected node by the captions from its root down, found again in the new tree.
    std::vector<std::string> path;
    for (TTreeNode* node = TreeView_Categories->Selected(); node; node = node->Parent())
        path.insert(path.begin(), node->Text());
    PopulateTreeView();
    TTreeNode* found = nullptr;
    TTreeNodes& items = TreeView_Categories->Items();
    for (TTreeNode* node = items.GetFirstNode(); node && found == nullptr; node = node->GetNext()) {
        std::vector<std::string> nodePath;
        for (TTreeNode* n = node; n; n = n->Parent())
            nodePath.insert(nodePath.begin(), n->Text());
        if (nodePath == path) found = node;
    }
    TreeView_Categories->SetSelected(found ? found : items.GetFirstNode());
    if (DownloadSystem) DownloadSystem->CategoriesChanged();
}
