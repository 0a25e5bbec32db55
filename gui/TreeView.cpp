/*
 * Keeps a tree of node objects apart from the system tree view window and mirrors each node into
 * it as an item whose lParam points back to the node. While no window exists, text, images,
 * expanded state and the selection live in the nodes and in TTreeNodes. When a window is made,
 * Attach inserts every node, parents first; before the window goes, Detach reads its expanded
 * states and selection back. WndProc turns the tree view's notifications into OnChange, image
 * lookups, clicks and context menus, and keeps OnChange quiet while silent_ is set.
 */
#include "gui/TreeView.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A menu asked for from the keyboard (Shift+F10, the menu key: both coordinates -1) opens
// below the selected node's text rather than in the middle of the tree.
void PlaceKeyboardMenu(TTreeView& tree, TMessage& message) {
    // Each half of LParam is read as a signed short, so the keyboard's -1 compares equal.
    const bool fromKeyboard = static_cast<short>(LOWORD(message.LParam)) == -1 &&
                              static_cast<short>(HIWORD(message.LParam)) == -1;
    // Only keyboard requests on a tree with a window and a selection are moved; mouse requests
    // keep their point.
    TTreeNode* node = fromKeyboard && tree.HandleAllocated() ? tree.Selected() : nullptr;
    if (!node || !node->ItemId()) return;
    // TVM_GETITEMRECT takes the item in the rectangle it fills.
    RECT text{};
    const HTREEITEM item = node->ItemId();
    std::memcpy(&text, &item, sizeof item);
    // TRUE asks for the text's rectangle alone; for an item that is not visible the call fails and
    // the menu keeps its given place.
    if (!SendMessageA(tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)))
        return;
    // The menu's top-left corner becomes the text's bottom-left corner, in screen coordinates.
    const POINT at = tree.ClientToScreen({text.left, text.bottom});
    message.LParam = MAKELPARAM(at.x, at.y);
}

} // namespace

TTreeNode::TTreeNode(TTreeView& tree, TTreeNode* parent, HTREEITEM item)
    : tree_(tree), parent_(parent), item_(item) {}

void TTreeNode::SendItem(const TVITEMA& item) const {
    SendMessageA(tree_.Handle(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const std::string& value) {
    // The text stays in the node so that a later window shows it; the window is updated only when
    // the node has an item.
    text_ = value;
    if (!item_) return;
    TVITEMA tvi{};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = item_;
    tvi.pszText = text_.data();
    SendItem(tvi);
}

void TTreeNode::ApplyImages() {
    // Both indexes are sent together; without an item they wait for InsertItem.
    if (!item_) return;
    TVITEMA tvi{};
    tvi.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tvi.hItem = item_;
    tvi.iImage = imageIndex_;
    tvi.iSelectedImage = selectedIndex_;
    SendItem(tvi);
}

void TTreeNode::SetImageIndex(int value) {
    imageIndex_ = value;
    ApplyImages();
}

void TTreeNode::SetSelectedIndex(int value) {
    selectedIndex_ = value;
    ApplyImages();
}

int TTreeNode::Level() const {
    // Counts ancestors: a top-level node is 0 and its child is 1.
    int level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

int TTreeNode::Index() const {
    const auto& siblings = parent_ ? parent_->children_ : tree_.Items().roots_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Tree order is depth first, with a parent before its children. Example: roots A (children B, C)
// and D. After C, which has no children and no next sibling, the walk climbs to A and returns A's
// next sibling D; after D it returns nullptr.
TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front();
    const TTreeNode* node = this;
    while (node) {
        const auto& siblings = node->parent_ ? node->parent_->children_ : tree_.Items().roots_;
        size_t index = static_cast<size_t>(node->Index());
        if (index + 1 < siblings.size()) return siblings[index + 1];
        node = node->parent_;
    }
    return nullptr;
}

int TTreeNode::AbsoluteIndex() const {
    int index = 0;
    // Walks from the first node in tree order, so the cost grows with the nodes above; in the
    // example above D has index 3.
    for (TTreeNode* n = tree_.Items().GetFirstNode(); n && n != this; n = n->GetNext())
        ++index;
    return index;
}

bool TTreeNode::Expanded() const {
    // With an item, the window's state is the answer; expanded_ holds the state only while there
    // is no window, and Detach copies it back.
    if (!item_) return expanded_;
    return SendMessageA(tree_.Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item_),
                        TVIS_EXPANDED) &
           TVIS_EXPANDED;
}

void TTreeNode::SetExpanded(bool value) {
    expanded_ = value;
    if (item_)
        SendMessageA(tree_.Handle(), TVM_EXPAND, value ? TVE_EXPAND : TVE_COLLAPSE,
                     reinterpret_cast<LPARAM>(item_));
}

bool TTreeNode::Selected() const {
    return tree_.Selected() == this;
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
    // A node starts with no item. When a window exists, the parent's item must already be in it,
    // since InsertItem places the new item under it.
    auto node = std::make_unique<TTreeNode>(tree_, parent, nullptr);
    node->text_ = text;
    node->data_ = data;
    (parent ? parent->children_ : roots_).push_back(node.get());
    TTreeNode* result = node.get();
    // nodes_ owns the node; children_ and roots_ only list it in order.
    nodes_.push_back(std::move(node));
    if (tree_.HandleAllocated()) InsertItem(*result);
    return result;
}

void TTreeNodes::InsertItem(TTreeNode& node) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = node.parent_ ? node.parent_->item_ : TVI_ROOT;
    // Appending each item with TVI_LAST keeps the window's order the same as children_.
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = node.text_.data();
    insert.item.iImage = node.imageIndex_;
    insert.item.iSelectedImage = node.selectedIndex_;
    // The item's lParam finds the node again in notifications.
    insert.item.lParam = reinterpret_cast<LPARAM>(&node);
    node.item_ = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree_.Handle(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void TTreeNodes::Attach() {
    AttachLevel(roots_);
    // The selection is restored once every item exists, then cleared, because Selected reads the
    // window from now on.
    if (selected_)
        SendMessageA(tree_.Handle(), TVM_SELECTITEM, TVGN_CARET,
                     reinterpret_cast<LPARAM>(selected_->item_));
    selected_ = nullptr;
}

// A node is expanded after its children are in: the tree view does not expand an item
// without children.
void TTreeNodes::AttachLevel(const std::vector<TTreeNode*>& level) {
    for (TTreeNode* node : level) {
        // Parents go in before their children because each insert needs the parent's item.
        InsertItem(*node);
        AttachLevel(node->children_);
        if (node->expanded_) node->SetExpanded(true);
    }
}

void TTreeNodes::Detach() {
    // Read while the window's items still exist; after this the nodes hold the selection and the
    // expanded states.
    selected_ = tree_.Selected();
    for (const auto& node : nodes_) {
        node->expanded_ = node->Expanded();
        // Without an item, the node setters only store their values until the next Attach.
        node->item_ = nullptr;
    }
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    return AddChild(sibling ? sibling->Parent() : nullptr, text);
}

void TTreeNodes::Delete(TTreeNode* node) {
    if (!node) return;
    // Children go first, from the back; each recursive call removes its node from children_, so
    // the loop ends.
    while (!node->children_.empty())
        Delete(node->children_.back());
    // OnDeletion runs while the node and its item still exist.
    if (tree_.OnDeletion) tree_.OnDeletion(&tree_, node);
    if (node == selected_) selected_ = nullptr;
    if (node->item_)
        SendMessageA(tree_.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->item_));
    auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    // Erasing the owning pointer frees the node, so it must not be used after this.
    nodes_.erase(std::find_if(nodes_.begin(), nodes_.end(),
                              [node](const auto& owned) { return owned.get() == node; }));
}

void TTreeNodes::Clear() {
    while (!roots_.empty())
        Delete(roots_.back());
}

TTreeNode* TTreeNodes::Item(int index) const {
    // Steps index times in tree order; an index past the last node gives nullptr.
    TTreeNode* node = GetFirstNode();
    while (node && index-- > 0)
        node = node->GetNext();
    return node;
}

TTreeNode* TTreeNodes::FromItem(HTREEITEM item) const {
    if (!item || !tree_.HandleAllocated()) return nullptr;
    TVITEMA tvi{};
    tvi.mask = TVIF_PARAM;
    tvi.hItem = item;
    // A handle the window does not know fails the read and gives nullptr; otherwise lParam is the
    // node that InsertItem stored.
    if (!SendMessageA(tree_.Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi)))
        return nullptr;
    return reinterpret_cast<TTreeNode*>(tvi.lParam);
}

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), items_(*this) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
    Destroying();
    // Deleting the selected node moves the selection; its handler may belong to an owner
    // that is going too.
    silent_ = true;
    items_.Clear();
}

void TTreeView::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_TREEVIEWA);
    // Native drags are off: the class library's own drag protocol moves things.
    params.Style |= TVS_HASBUTTONS | TVS_LINESATROOT | TVS_DISABLEDRAGDROP;
    if (showLines_) params.Style |= TVS_HASLINES;
    if (!hideSelection_) params.Style |= TVS_SHOWSELALWAYS;
    if (!readOnly_) params.Style |= TVS_EDITLABELS;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTreeView::ApplyColors() {
    SendMessageA(handle_, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
    SendMessageA(handle_, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font().Color())));
}

void TTreeView::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyColors();
    if (images_)
        SendMessageA(handle_, TVM_SETIMAGELIST, TVSIL_NORMAL,
                     reinterpret_cast<LPARAM>(images_->Handle()));
    // Restoring the old selection in Attach is not a change by the user, so OnChange stays quiet.
    silent_ = true;
    items_.Attach();
    silent_ = false;
}

void TTreeView::DestroyingWnd() {
    // Detach runs before the base class tears the window down, while the items can still be read;
    // silent_ then stays set until the next CreateWnd.
    items_.Detach();
    silent_ = true;
    TWinControl::DestroyingWnd();
}

void TTreeView::SetReadOnly(bool value) {
    if (value == readOnly_) return;
    readOnly_ = value;
    RecreateWnd();
}

void TTreeView::SetHideSelection(bool value) {
    if (value == hideSelection_) return;
    hideSelection_ = value;
    RecreateWnd();
}

void TTreeView::SetShowLines(bool value) {
    if (value == showLines_) return;
    showLines_ = value;
    RecreateWnd();
}

void TTreeView::SetImages(TImageList* value) {
    // Free notification lets Notification hear when the list goes, and it then drops the list.
    if (images_) RemoveFreeNotification(images_);
    images_ = value;
    if (value) FreeNotification(value);
    if (HandleAllocated())
        SendMessageA(handle_, TVM_SETIMAGELIST, TVSIL_NORMAL,
                     reinterpret_cast<LPARAM>(value ? value->Handle() : nullptr));
}

void TTreeView::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == images_) SetImages(nullptr);
}

TTreeNode* TTreeView::Selected() {
    // Without a window the stored selection answers; with one, the caret item is mapped back
    // through its lParam.
    if (!HandleAllocated()) return items_.selected_;
    return items_.FromItem(
        reinterpret_cast<HTREEITEM>(SendMessageA(handle_, TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TTreeView::SetSelected(TTreeNode* node) {
    // Stored so that Attach selects it when a window is made.
    if (!HandleAllocated()) {
        items_.selected_ = node;
        return;
    }
    // With a window this raises TVN_SELCHANGED and so OnChange; nullptr clears the selection.
    SendMessageA(handle_, TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(node ? node->ItemId() : nullptr));
}

TTreeNode* TTreeView::DropTarget() {
    if (!HandleAllocated()) return nullptr;
    return items_.FromItem(
        reinterpret_cast<HTREEITEM>(SendMessageA(handle_, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0)));
}

void TTreeView::SetDropTarget(TTreeNode* node) {
    SendMessageA(Handle(), TVM_SELECTITEM, TVGN_DROPHILITE,
                 reinterpret_cast<LPARAM>(node ? node->ItemId() : nullptr));
}

TTreeNode* TTreeView::GetNodeAt(int X, int Y) {
    TVHITTESTINFO hit{};
    hit.pt = {X, Y};
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // TVHT_ONITEM covers the icon, the label and the state icon, so points on the indent, the
    // button or the blank space right of a row give nullptr.
    return (hit.flags & TVHT_ONITEM) ? items_.FromItem(item) : nullptr;
}

void TTreeView::WndProc(TMessage& message) {
    if (message.Msg == CN_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(message.LParam);
        // CN_NOTIFY's LParam is the tree view's NMHDR; each code is handled or ignored here, and
        // none goes on to the base class.
        switch (header->code) {
        case TVN_SELCHANGEDA:
        case TVN_SELCHANGEDW: {
            // The A structure reads both codes, since the fields used sit at the same place in the
            // W one.
            auto* info = reinterpret_cast<NMTREEVIEWA*>(message.LParam);
            if (OnChange && !silent_) OnChange(this, items_.FromItem(info->itemNew.hItem));
            break;
        }
        case TVN_GETDISPINFOA:
        case TVN_GETDISPINFOW: {
            // An image index of -1 is I_IMAGECALLBACK to the tree view: it asks here, and
            // the node's -1 means no image.
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(message.LParam);
            // The node comes from the lParam that InsertItem stored.
            auto* node = reinterpret_cast<TTreeNode*>(info->item.lParam);
            if (info->item.mask & TVIF_IMAGE) info->item.iImage = node->ImageIndex();
            if (info->item.mask & TVIF_SELECTEDIMAGE)
                info->item.iSelectedImage = node->SelectedIndex();
            break;
        }
        case NM_CLICK:
            Click();
            break;
        case NM_RCLICK: {
            // The menu acts on the node clicked: it is selected first, as in Explorer.
            POINT screen{};
            // NM_RCLICK carries no point, so the cursor's position is used.
            GetCursorPos(&screen);
            const POINT client = ScreenToClient(screen);
            if (TTreeNode* node = GetNodeAt(client.x, client.y)) SetSelected(node);
            // Sent with real screen coordinates rather than -1, so PlaceKeyboardMenu leaves the
            // point as it is.
            Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()),
                    MAKELPARAM(screen.x, screen.y));
            // Non-zero: the menu was shown here, the tree view sends no WM_CONTEXTMENU itself.
            message.Result = 1;
            break;
        }
        default:
            break;
        }
        return;
    }
    // The point is moved before the base class handles the request, so the base class works with
    // the new point.
    if (message.Msg == WM_CONTEXTMENU) PlaceKeyboardMenu(*this, message);
    TWinControl::WndProc(message);
    // The tree view paints with colours of its own; WM_CTLCOLOR* does not reach it.
    if ((message.Msg == CM_COLORCHANGED || message.Msg == CM_FONTCHANGED) && HandleAllocated())
        ApplyColors();
}
