/*
 * Keeps the items, the selection and the image list in members so the window can be remade.
 * CreateWnd replays them into a new window, and DestroyingWnd reads the selection back first.
 * While a window exists, AddItem, Clear, SetItemIndex and SetImages also forward to it. Selection
 * changes arrive as a reflected CN_COMMAND and raise OnChange.
 */
#include "gui/ComboBoxEx.h"

#include <commctrl.h>

TComboBoxEx::TComboBoxEx(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

TComboBoxEx::~TComboBoxEx() {
    // Sets csDestroying before the base destructors run.
    Destroying();
}

void TComboBoxEx::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_COMBOBOXEXA);
    // A pick-only list. With a height of 21 and eight rows, the window is made 21 + 8 * 18 = 165
    // pixels tall.
    params.Style |= CBS_DROPDOWNLIST | WS_VSCROLL;
    // The drop-down list's height is the window's height when it is made.
    params.Height = height_ + dropDownCount_ * 18;
}

void TComboBoxEx::CreateWnd() {
    TWinControl::CreateWnd();
    // The image list goes in before the items so that their image indexes resolve.
    if (images_)
        SendMessageA(handle_, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
    // Items go back in at their own indexes, in order.
    for (size_t i = 0; i < items_.size(); ++i)
        Insert(items_[i], static_cast<int>(i));
    // itemIndex_ of -1 leaves nothing selected.
    SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TComboBoxEx::DestroyingWnd() {
    // Called for its side effect: it saves the window's selection into itemIndex_ while the window
    // still exists.
    ItemIndex();
    TWinControl::DestroyingWnd();
}

void TComboBoxEx::Insert(const TItem& item, int index) {
    COMBOBOXEXITEMA cbei{};
    cbei.mask = CBEIF_TEXT | CBEIF_INDENT | CBEIF_LPARAM;
    cbei.iItem = index;
    cbei.pszText = const_cast<char*>(item.text.c_str());
    cbei.iIndent = item.indent;
    cbei.lParam = reinterpret_cast<LPARAM>(item.data);
    if (item.image >= 0) {
        cbei.mask |= CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        cbei.iImage = cbei.iSelectedImage = item.image;
    }
    SendMessageA(handle_, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&cbei));
}

int TComboBoxEx::AddItem(const std::string& text, int indent, int imageIndex, void* data) {
    items_.push_back({text, indent, imageIndex, data});
    // The new item is last, so inserting it at that index keeps the window in step with items_.
    int index = Count() - 1;
    if (HandleAllocated()) Insert(items_.back(), index);
    return index;
}

void TComboBoxEx::Clear() {
    items_.clear();
    itemIndex_ = -1;
    if (HandleAllocated()) SendMessageA(handle_, CB_RESETCONTENT, 0, 0);
}

int TComboBoxEx::ItemIndex() {
    // While a window exists, its selection wins; with nothing selected this gives -1.
    if (HandleAllocated()) itemIndex_ = static_cast<int>(SendMessageA(handle_, CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TComboBoxEx::SetItemIndex(int value) {
    itemIndex_ = value;
    if (HandleAllocated()) SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

// The free notification moves from the old list to the new one, so freeing the list clears images_
// through Notification.
void TComboBoxEx::SetImages(TImageList* value) {
    if (images_) RemoveFreeNotification(images_);
    images_ = value;
    if (value) FreeNotification(value);
    if (HandleAllocated())
        SendMessageA(handle_, CBEM_SETIMAGELIST, 0,
                     reinterpret_cast<LPARAM>(value ? value->Handle() : nullptr));
}

void TComboBoxEx::Notification(TComponent* component, TOperation operation) {
    // Going through SetImages also takes the list off the window.
    if (operation == TOperation::opRemove && component == images_) SetImages(nullptr);
}

void TComboBoxEx::WndProc(TMessage& message) {
    if (message.Msg == CN_COMMAND) {
        // Every other command notification is consumed here and not passed to the base.
        if (HIWORD(message.WParam) == CBN_SELCHANGE && OnChange) OnChange(this);
        return;
    }
    TWinControl::WndProc(message);
}
