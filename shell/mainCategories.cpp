// The views tree beside the download list: "All", "Categories" with the user categories
// nested as the category list holds them, "Status" with four states and "History" with
// three ages. Its category nodes mirror the category list's tree.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/DateTime.h"
#include "shell/main.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// "CategoriesPanelWidth" is read and never written: without it the tree starts at one width
// and a panel rebuilt later takes the other.
constexpr int StartCategoriesWidth = 115;
constexpr int DefaultCategoriesWidth = 150;
// The floor applies to any stored width as well: a saved 5 gives 20. A hidden panel bypasses it
// because LoadPanelCategories sets its width to 0 directly.
constexpr int MinCategoriesWidth = 20;

// Default is the fallback for an absent setting, and the result is then clamped from below. With
// no setting and Default 150 this gives 150; a stored 10 gives 20.
int CategoriesWidth(int Default) {
    return std::max(ReadInteger(OptionsSection, "CategoriesPanelWidth", Default),
                    MinCategoriesWidth);
}

// With a null Parent the node becomes a root, as PopulateTreeView uses it. The same image is set
// for the normal and the selected state, so the icon does not change when the node is selected.
TTreeNode* AddView(TTreeView& Tree, TTreeNode* Parent, const std::string& Caption, int Image) {
    TTreeNode* node = Tree.Items().AddChild(Parent, Caption);
    node->SetImageIndex(Image);
    node->SetSelectedIndex(Image);
    return node;
}

// Mirrors Model's children in their order. Each node's Data holds its TCategoryNode, which
// CategoryModelOf casts back. Because of that, every change to the model's tree is followed by a
// rebuild or by deleting the matching node.
void AddCategoryNodes(TTreeView& Tree, TTreeNode* Parent, const TCategoryNode& Model) {
    for (const auto& child : Model.Children) {
        TTreeNode* node = AddView(Tree, Parent, child->Caption, ViewImageFolder);
        node->SetData(child.get());
        AddCategoryNodes(Tree, node, *child);
        // The node is expanded only after its children exist, so every category subtree opens
        // fully. MoveCategoryOnto collapses the formerly collapsed nodes again afterwards.
        node->SetExpanded(true);
    }
}

// Depth-first, children in order, under the node.
TTreeNode* FindByCaption(TTreeNode* Node, const std::string& Caption) {
    for (int i = 0; i < Node->Count(); ++i) {
        TTreeNode* child = Node->Item(i);
        // The first match in depth-first order is returned. If two nodes shared a caption, the
        // earlier one would win.
        if (child->Text() == Caption) return child;
        if (TTreeNode* found = FindByCaption(child, Caption)) return found;
    }
    return nullptr;
}

} // namespace

void TMainForm::LoadCategoryImages() {
    ImageList_Categories->LoadStrip(GetModuleHandleA(nullptr), "MAIN_VIEWS", true);
}

// The roots come in a fixed order: All, Categories, Status, History. ListReady is cleared for the
// rebuild so any change event raised meanwhile returns early. It is then restored to its earlier
// value, which is not necessarily true.
void TMainForm::PopulateTreeView() {
    TTreeView& tree = *TreeView_Categories;
    // The old nodes go: no selection change or drag may refer to them.
    lastSelectedNode_ = nullptr;
    draggedCategory_ = nullptr;
    const bool ready = ListReady;
    ListReady = false;
    tree.Items().Clear();
    // All must be the first root and must have no children. CategoriesNode takes the first root's
    // GetNext, and that only reaches the Categories root while All has no children.
    AddView(tree, nullptr, ViewAll, ViewImageFolder);
    TTreeNode* categories = AddView(tree, nullptr, ViewCategories, ViewImageFolder);
    // Without a category list, the Categories root is shown with no children.
    if (CategoryList) AddCategoryNodes(tree, categories, CategoryList->Tree());
    categories->SetExpanded(true);
    TTreeNode* status = AddView(tree, nullptr, ViewStatus, ViewImageFolder);
    AddView(tree, status, StatusDownloading, ViewImageDownloading);
    AddView(tree, status, StatusPaused, ViewImagePaused);
    AddView(tree, status, StatusScheduled, ViewImageScheduled);
    AddView(tree, status, StatusQueued, ViewImageQueued);
    status->SetExpanded(true);
    TTreeNode* history = AddView(tree, nullptr, ViewHistory, ViewImageFolder);
    AddView(tree, history, View24Hours, ViewImage24Hours);
    AddView(tree, history, View7Days, ViewImage7Days);
    AddView(tree, history, View30Days, ViewImage30Days);
    history->SetExpanded(true);
    ListReady = ready;
}

// The selection is remembered by absolute index rather than by node. If categories were added or
// removed since the last build, the same index can point at a different node.
void TMainForm::LoadPanelCategories() {
    const bool show = ReadBool(OptionsSection, "ShowCategories", true);
    TTreeNode* selected = SelectedViewNode();
    // With nothing selected, index 0 brings back the first root, All.
    const int index = selected ? selected->AbsoluteIndex() : 0;
    PopulateTreeView();
    if (TTreeNode* again = TreeView_Categories->Items().Item(index))
        TreeView_Categories->SetSelected(again);
    if (show) {
        TreeView_Categories->SetVisible(true);
        TreeView_Categories->SetWidth(CategoriesWidth(DefaultCategoriesWidth));
    } else {
        TreeView_Categories->SetVisible(false);
        TreeView_Categories->SetWidth(0);
        // A hidden tree is reset to its first node, All, so the list is not left filtered by a
        // view that cannot be seen.
        TreeView_Categories->SetSelected(TreeView_Categories->Items().GetFirstNode());
    }
    // The splitter is placed at the tree's right edge, so it follows every width change, including
    // 0.
    DockSplitter();
}

void TMainForm::SetStartCategoriesWidth() {
    // A hidden panel keeps its width of 0.
    if (!TreeView_Categories->Visible()) return;
    TreeView_Categories->SetWidth(CategoriesWidth(StartCategoriesWidth));
    DockSplitter();
}

void TMainForm::DockSplitter() {
    Splitter1->SetLeft(TreeView_Categories->Left() + TreeView_Categories->Width());
}

// All has no children, so the first root's GetNext is the Categories root. The result is null only
// when the tree is empty.
TTreeNode* TMainForm::CategoriesNode() const {
    TTreeNode* first = TreeView_Categories->Items().GetFirstNode();
    return first ? first->GetNext() : nullptr;
}

// Walks up through the parents, so the Categories root and every node beneath it count. All,
// Status and History and their children do not.
bool TMainForm::IsCategoryNode(const TTreeNode* Node) const {
    const TTreeNode* categories = CategoriesNode();
    for (; Node; Node = Node->Parent())
        if (Node == categories) return true;
    return false;
}

TTreeNode* TMainForm::SelectedViewNode() {
    // The last non-null selection is kept, so a moment with no selected node still reports the
    // previous view. PopulateTreeView and DeleteCategoryFromTreeView clear this cache when its
    // node goes.
    if (TTreeNode* selected = TreeView_Categories->Selected()) lastSelectedNode_ = selected;
    return lastSelectedNode_;
}

TCategoryNode* TMainForm::CategoryModelOf(const TTreeNode* Node) const {
    // Only nodes strictly below the Categories root carry a TCategoryNode in Data. The root
    // itself, the other views and null all give null.
    return Node && Node != CategoriesNode() && IsCategoryNode(Node)
               ? static_cast<TCategoryNode*>(Node->Data())
               : nullptr;
}

TCategory* TMainForm::CategoryOfNode(const TTreeNode* Node) const {
    const TCategoryNode* model = CategoryModelOf(Node);
    return model && CategoryList ? CategoryList->CategoryOf(*model) : nullptr;
}

void TMainForm::DeleteCategoryFromTreeView(TTreeNode* Node) {
    if (!CategoryModelOf(Node)) return;
    // The cached selection is dropped if it is Node or any of its descendants, because Delete
    // removes the whole subtree.
    for (TTreeNode* n = lastSelectedNode_; n; n = n->Parent())
        if (n == Node) lastSelectedNode_ = nullptr;
    TreeView_Categories->Items().Delete(Node);
}

void TMainForm::ChangeCategoryInTreeView(const std::string& OldName, const std::string& NewName) {
    // Only the first node under Categories with caption OldName is renamed. When none matches,
    // nothing happens.
    if (TTreeNode* categories = CategoriesNode())
        if (TTreeNode* node = FindByCaption(categories, OldName)) node->SetText(NewName);
}

// Null and All give the full list, and the Categories root gives the categorized rows. Other nodes
// are classed by the caption of their top ancestor: the Status and History roots give not-done and
// done, and their children give one status or one age.
TDownloadView TMainForm::ViewOfNode(TTreeNode* Node) {
    if (!Node) return {TViewKind::All};
    if (IsCategoryNode(Node)) {
        if (Node == CategoriesNode()) return {TViewKind::Categorized};
        return {TViewKind::Category, Node->Text()};
    }
    TTreeNode* top = Node;
    while (top->Parent())
        top = top->Parent();
    if (top->Text() == ViewStatus)
        return Node == top ? TDownloadView{TViewKind::NotDone} : StatusView(Node->Text());
    if (top->Text() == ViewHistory)
        return Node == top ? TDownloadView{TViewKind::Done} : HistoryView(Node->Text(), Now());
    return {TViewKind::All};
}

void TMainForm::PopulateVDT(bool KeepSelection) {
    DownloadList->ShowView(ViewOfNode(SelectedViewNode()), KeepSelection);
    VDT_DownloadsFocusChanged();
}

void TMainForm::TreeView_CategoriesChange(TTreeNode* Node) {
    // Returns while the tree is being rebuilt, so building it does not reload the list.
    if (!ListReady) return;
    if (Node) lastSelectedNode_ = Node;
    PopulateVDT(true);
    const bool category = Node && IsCategoryNode(Node) && Node != CategoriesNode();
    // The edit and delete commands are offered only for a real category. EnableCommand still keeps
    // any unwired item disabled.
    for (TMenuItem* item : {EditCategory1, EditCategory2, DeleteCategory1, DeleteCategory2})
        EnableCommand(item, category);
}

bool TMainForm::AcceptsRowsOn(TTreeNode* Node) {
    // Rows may go onto the Categories root or onto any category, but not onto the selected node.
    // On the root, CategoryOfNode gives null, so the dropped rows lose their category.
    return Node && IsCategoryNode(Node) && Node != TreeView_Categories->Selected();
}

void TMainForm::DropRowsOn(TTreeNode* Node) {
    if (!AcceptsRowsOn(Node)) return;
    TCategory* category = CategoryOfNode(Node);
    for (TLocalDownloadinfo* info : DownloadList->GetSelectedFromList().FItems) {
        info->Category = category;
        info->SaveToDatFile();
    }
    // The target node is selected so the list moves to where the rows went.
    TreeView_Categories->SetSelected(Node);
}

bool TMainForm::AcceptsCategoryOn(TTreeNode* Dragged, TTreeNode* Target) {
    // Refuses the Categories root, anything outside Categories, and any drop onto the dragged node
    // or one of its descendants. Such a drop would make a category its own ancestor. A drop on the
    // Categories root is allowed and makes the category top-level.
    if (!Dragged || !Target || Dragged == CategoriesNode() || !IsCategoryNode(Dragged) ||
        !IsCategoryNode(Target))
        return false;
    for (TTreeNode* node = Target; node; node = node->Parent())
        if (node == Dragged) return false;
    return true;
}

void TMainForm::MoveCategoryOnto(TTreeNode* Dragged, TTreeNode* Target) {
    if (!CategoryList || !AcceptsCategoryOn(Dragged, Target)) return;
    TCategoryNode* moved = CategoryModelOf(Dragged);
    TCategoryNode* parent =
        Target == CategoriesNode() ? &CategoryList->Tree() : CategoryModelOf(Target);
    // A category node whose Data gives no model leaves everything unchanged.
    if (!moved || !parent) return;
    // The tree is built again from the list: category names are unique, so the collapsed
    // nodes and the selection are found again by their captions.
    TTreeNode* categories = CategoriesNode();
    std::set<std::string> collapsed;
    // GetNext runs depth-first from the Categories root, and the loop ends at the first node
    // outside it. Only nodes that have children and are collapsed are recorded, since the rebuild
    // expands every node.
    for (TTreeNode* node = categories; node && IsCategoryNode(node); node = node->GetNext())
        if (node->Count() > 0 && !node->Expanded()) collapsed.insert(node->Text());
    TTreeNode* selected = TreeView_Categories->Selected();
    const std::string selectedCategory =
        selected && IsCategoryNode(selected) && selected != categories ? selected->Text() : "";
    // The model is changed and saved first, then CategoriesChanged rebuilds the tree from it. The
    // old nodes and their Data are not used after this.
    TCategoryList::MoveCategoryNodeSorted(*parent, *moved);
    CategoryList->SaveToFile();
    CategoriesChanged();
    // The rebuild replaced the old Categories node, so it is fetched again.
    categories = CategoriesNode();
    for (TTreeNode* node = categories; node && IsCategoryNode(node); node = node->GetNext())
        if (collapsed.count(node->Text())) node->SetExpanded(false);
    // The moved category's caption path changed, so the path match in CategoriesChanged could not
    // find it. It is found again here by its name alone.
    if (!selectedCategory.empty())
        if (TTreeNode* again = FindByCaption(categories, selectedCategory))
            TreeView_Categories->SetSelected(again);
}
