/*
 * Builds system menus from TMenuItem trees and maps them back to items. Each item takes a command
 * number from a process-wide table when constructed and gives it back when freed; that table turns
 * a chosen command (MenuCommand) or an item's data pointer (ItemOf) back into the item.
 * TMenu::Handle builds the system menu lazily: a structural change frees it (a main menu shown on
 * a form is rebuilt and swapped at once), while a property change rewrites the built item in
 * place. Popup menus are tracked synchronously under a hidden owner window that sends drawing,
 * measuring and selection messages to MenuDrawItem, MenuMeasureItem and MenuSelect.
 */
#include "gui/Menus.h"

#include "gui/Form.h"
#include "gui/Hints.h"
#include "gui/ImageList.h"
#include "runtime/MessageWindow.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <map>

namespace {

std::map<UINT, TMenuItem*>& Commands() {
    // A function-local static exists from the first call, whatever order statics are initialised
    // in.
    static std::map<UINT, TMenuItem*> commands;
    return commands;
}

UINT NewCommand(TMenuItem* item) {
    static UINT next = 0;
    auto& commands = Commands();
    // Menu commands travel in the low word of WM_COMMAND; 0 means no command.
    do {
        // next cycles through 1 to 65535 and skips numbers still in use: 0 becomes 1, 65534
        // becomes 65535, 65535 wraps to 1.
        next = next % 0xFFFF + 1;
    } while (commands.count(next));
    commands[next] = item;
    return next;
}

TMenuItem* ItemOf(ULONG_PTR data) {
    // Compares pointer values only and never dereferences data, so data that belongs to no live
    // item yields null.
    for (const auto& entry : Commands())
        if (reinterpret_cast<ULONG_PTR>(entry.second) == data) return entry.second;
    return nullptr;
}

// The owner of open popup menus (the tray's too): it hears their WM_MEASUREITEM and
// WM_DRAWITEM. A menu opened from outside the program brings it to the foreground, which a
// message-only window can never be: a hidden top-level window.
HWND PopupOwner() {
    // Made on the first call and kept for the life of the program.
    static const TMessageWindow window(
        "TPopupOwner", "", [](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (msg == WM_DRAWITEM) {
                result = MenuDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
                return true;
            }
            if (msg == WM_MEASUREITEM) {
                result = MenuMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
                return true;
            }
            // WM_MENUSELECT is passed on, not claimed, after the hint is updated.
            if (msg == WM_MENUSELECT) MenuSelect(wParam, lParam);
            return false;
        });
    return window.Handle();
}

std::string KeyName(WORD key) {
    // Virtual-key codes for digits and letters are their characters.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, static_cast<char>(key));
    // VK_F5 becomes "F5".
    if (key >= VK_F1 && key <= VK_F24) return "F" + IntToStr(key - VK_F1 + 1);
    static const struct {
        WORD key;
        const char* name;
    } names[] = {{VK_BACK, "BkSp"},   {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
                 {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
                 {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
                 {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}};
    for (const auto& entry : names)
        if (entry.key == key) return entry.name;
    char text[64] = "";
    // Other keys ask the system for a name from the key's scan code placed in bits 16 to 23; a
    // failure leaves the text empty.
    GetKeyNameTextA(static_cast<LONG>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16), text,
                    sizeof(text));
    return text;
}

} // namespace

TShortCut ShortCut(WORD key, TShiftState shift) {
    // The key keeps the low byte and the shift states set the top bits: Ctrl with 'A' (0x41) gives
    // 0x4041.
    TShortCut result = key & 0xFF;
    if (shift & ssShift) result |= scShift;
    if (shift & ssCtrl) result |= scCtrl;
    if (shift & ssAlt) result |= scAlt;
    return result;
}

std::string ShortCutToText(TShortCut shortCut) {
    if (shortCut == 0) return {};
    std::string text;
    // Modifiers come in a fixed order, Shift, Ctrl, Alt: 0x4041 reads "Ctrl+A".
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + KeyName(shortCut & 0xFF);
}

// Every item has its command number from birth, even before it joins a menu.
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), command_(NewCommand(this)) {}

TMenuItem::~TMenuItem() {
    Destroying();
    // Children are freed first; each child's destructor takes it out of this item, so Clear's loop
    // ends.
    Clear();
    if (parent_) parent_->Remove(this);
    // Giving the number back lets MenuCommand and ItemOf stop finding a freed item.
    Commands().erase(command_);
}

TMenu* TMenuItem::Menu() const {
    const TMenuItem* root = this;
    // Only the root item knows its menu, so an item taken out of any tree gets null.
    while (root->parent_)
        root = root->parent_;
    return root->menu_;
}

void TMenuItem::StructureChanged() {
    if (TMenu* menu = Menu()) menu->MenuChanged();
}

// The system menu item is changed where it is: rebuilding would destroy a menu the system
// may be tracking, and the main window flips items on every focus change.
void TMenuItem::Changed() {
    // With no built menu holding the item there is nothing to rewrite; the next build reads the
    // new values.
    if (!container_) return;
    std::string text;
    MENUITEMINFOA info = ItemInfo(text);
    // FALSE finds the item by its command number; info points into text, which lives until this
    // call returns.
    SetMenuItemInfoA(container_, command_, FALSE, &info);
    if (TMenu* menu = Menu()) menu->ItemChanged(this);
}

void TMenuItem::ForgetHandles() {
    container_ = nullptr;
    // Only forgets the handles; destroying the menus is left to whoever owns them.
    for (TMenuItem* child : items_)
        child->ForgetHandles();
}

void TMenuItem::SetCaption(const std::string& value) {
    // Each setter returns early on an unchanged value, so the built menu is not touched
    // needlessly.
    if (value == caption_) return;
    caption_ = value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut value) {
    if (value == shortCut_) return;
    shortCut_ = value;
    Changed();
}

void TMenuItem::SetChecked(bool value) {
    if (value == checked_) return;
    checked_ = value;
    Changed();
}

void TMenuItem::SetRadioItem(bool value) {
    if (value == radioItem_) return;
    radioItem_ = value;
    Changed();
}

void TMenuItem::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    Changed();
}

void TMenuItem::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    // A hidden item is never put into the built menu, so showing or hiding needs a rebuild, not an
    // in-place change.
    StructureChanged();
}

void TMenuItem::SetDefault(bool value) {
    if (value == default_) return;
    default_ = value;
    Changed();
}

void TMenuItem::SetImageIndex(int value) {
    if (value == imageIndex_) return;
    imageIndex_ = value;
    Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto found = std::find(items_.begin(), items_.end(), item);
    // -1 when absent; Remove passes that to Delete, which ignores it.
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    // Taken from its old parent first, which may be this item, so Count already excludes it before
    // clamping.
    if (item->parent_) item->parent_->Remove(item);
    // Out-of-range positions clamp: 10 among 3 items appends at 3, -1 inserts at 0.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    StructureChanged();
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    // The child is only unlinked, not freed; its handles belonged to this tree's built menu.
    items_[index]->parent_ = nullptr;
    items_[index]->ForgetHandles();
    items_.erase(items_.begin() + index);
    StructureChanged();
}

void TMenuItem::Remove(TMenuItem* item) {
    Delete(IndexOf(item));
}

void TMenuItem::Clear() {
    while (!items_.empty())
        delete items_.back();
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    auto plain = [](const std::string& text) {
        std::string result;
        for (char c : text)
            if (c != '&') result += c;
        return result;
    };
    // Only direct children are searched, '&' is removed from both sides so "&File" matches "File",
    // and the first match wins.
    for (TMenuItem* item : items_)
        if (SameText(plain(item->caption_), plain(caption))) return item;
    return nullptr;
}

void TMenuItem::Click() {
    // A disabled item ignores clicks, whether chosen from a menu or by shortcut.
    if (!enabled_) return;
    // A copy: the handler may free the item, and OnClick with it.
    const TNotifyEvent handler = OnClick;
    if (handler) handler(this);
}

MENUITEMINFOA TMenuItem::ItemInfo(std::string& text) const {
    text = caption_;
    // A tab separates the shortcut from the caption: "Open\tCtrl+O".
    if (shortCut_) text += "\t" + ShortCutToText(shortCut_);
    TMenu* root = Menu();
    const bool ownerDraw = OwnerDrawn();
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_STRING | MIIM_BITMAP;
    info.fType = IsLine() ? MFT_SEPARATOR : MFT_STRING;
    // A separator carries no string.
    if (IsLine()) info.fMask &= ~MIIM_STRING;
    if (ownerDraw && !IsLine()) info.fType |= MFT_OWNERDRAW;
    if (radioItem_) info.fType |= MFT_RADIOCHECK;
    if (checked_) info.fState |= MFS_CHECKED;
    if (!enabled_) info.fState |= MFS_GRAYED;
    if (default_) info.fState |= MFS_DEFAULT;
    // The item's own address, which ItemOf and MenuSelect map back to it.
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    info.dwTypeData = text.data();
    // A drawn menu shows images itself; a system-drawn one asks for them as a callback
    // bitmap (WM_MEASUREITEM / WM_DRAWITEM for the image area only).
    if (!ownerDraw && !IsLine() && imageIndex_ >= 0 && root && root->Images())
        info.hbmpItem = HBMMENU_CALLBACK;
    return info;
}

void TMenuItem::AppendTo(HMENU menu) {
    // A hidden item is skipped along with all of its children.
    if (!visible_) return;
    std::string text;
    MENUITEMINFOA info = ItemInfo(text);
    info.fMask |= MIIM_ID;
    info.wID = command_;
    if (!items_.empty()) {
        info.fMask |= MIIM_SUBMENU;
        // The submenu is filled recursively before the item is inserted, and is freed with its
        // parent menu.
        info.hSubMenu = CreatePopupMenu();
        for (TMenuItem* child : items_)
            child->AppendTo(info.hSubMenu);
    }
    // TRUE with the current count inserts by position at the end, keeping the tree's order.
    InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &info);
    container_ = menu;
}

bool TMenuItem::OwnerDrawn() const {
    // Separators are always left to the system.
    if (IsLine()) return false;
    TMenu* root = Menu();
    return OnDrawItem || (root && root->OwnerDraw());
}

void TMenuItem::MeasureItem(TCanvas& canvas, int& width, int& height) {
    if (IsLine()) {
        // A separator measures 10 by 8 before OnMeasureItem adjusts it.
        width = 10;
        height = 8;
    } else {
        SIZE text = canvas.TextExtent(caption_ + "    " + ShortCutToText(shortCut_));
        TImageList* images = Menu() ? Menu()->Images() : nullptr;
        // Text 80 by 15 with a 16 by 16 image list gives width 80+16+16 = 112 and height max(21,
        // 20) = 21.
        width = text.cx + (images ? images->Width() : 16) + 16;
        height = std::max<int>(text.cy + 6, images ? images->Height() + 4 : 0);
    }
    // OnMeasureItem runs last and may change the measured size.
    if (OnMeasureItem) OnMeasureItem(this, &canvas, width, height);
}

void TMenuItem::DrawItem(TCanvas& canvas, const RECT& rect, bool selected) {
    if (OnDrawItem) {
        OnDrawItem(this, &canvas, rect, selected);
        return;
    }
    canvas.Brush().SetColor(selected ? clHighlight : clMenu);
    canvas.Font().SetColor(!enabled_ ? clGrayText : selected ? clHighlightText : clMenuText);
    canvas.FillRect(rect);
    if (IsLine()) {
        // A separator is an etched line across the middle of the row.
        RECT line{rect.left, (rect.top + rect.bottom) / 2, rect.right, rect.bottom};
        DrawEdge(canvas.Handle(), &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    TImageList* images = Menu() ? Menu()->Images() : nullptr;
    int imageWidth = images ? images->Width() : 16;
    // The image sits 2 pixels from the left, centred vertically, and greyed when the item is
    // disabled.
    if (images && imageIndex_ >= 0)
        images->Draw(canvas, rect.left + 2, (rect.top + rect.bottom - images->Height()) / 2,
                     imageIndex_, enabled_);
    RECT text = rect;
    // The text area starts after the image column (16 without a list) and 8 pixels more, and ends
    // 8 before the right edge.
    text.left += imageWidth + 8;
    text.right -= 8;
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    HDC dc = canvas.Handle();
    DrawTextA(dc, caption_.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    std::string shortcut = ShortCutToText(shortCut_);
    // The shortcut shares the text area, right-aligned.
    DrawTextA(dc, shortcut.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    // Links the root item back to this menu, which TMenuItem::Menu relies on.
    items_.menu_ = this;
}

TMenu::~TMenu() {
    Destroying();
    // Each child freed here raises MenuChanged, which does nothing under csDestroying; FreeHandle
    // then frees the built menu once.
    items_.Clear();
    FreeHandle();
}

void TMenu::SetImages(TImageList* value) {
    // Only the current list is watched, so Notification clears images_ when that list is freed.
    if (images_) RemoveFreeNotification(images_);
    images_ = value;
    if (value) FreeNotification(value);
    // Whether items ask for callback bitmaps depends on having a list, so the menu is rebuilt.
    MenuChanged();
}

void TMenu::SetOwnerDraw(bool value) {
    ownerDraw_ = value;
    MenuChanged();
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

HMENU TMenu::Handle() {
    if (!handle_) {
        // Built lazily on the first request after FreeHandle.
        handle_ = IsPopup() ? CreatePopupMenu() : CreateMenu();
        for (int i = 0; i < items_.Count(); ++i)
            items_.Items(i)->AppendTo(handle_);
    }
    return handle_;
}

void TMenu::FreeHandle() {
    // Items forget the built menus before DestroyMenu, which also frees the submenus.
    items_.ForgetHandles();
    if (handle_) DestroyMenu(handle_);
    handle_ = nullptr;
}

// A popup needs nothing beyond the in-place change.
void TMenu::ItemChanged(TMenuItem*) {}

void TMenu::MenuChanged() {
    // Only frees the built menu; the next Handle() builds it afresh.
    if (!(ComponentState() & csDestroying)) FreeHandle();
}

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
    TShortCut wanted = ::ShortCut(key, shift);
    // Depth-first; a hidden or disabled item is skipped with its whole subtree.
    std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* parent) -> TMenuItem* {
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Items(i);
            if (!item->Visible() || !item->Enabled()) continue;
            if (item->ShortCut() == wanted) return item;
            if (TMenuItem* found = find(item)) return found;
        }
        return nullptr;
    };
    // A shortcut with no key byte, such as a bare modifier, matches nothing.
    TMenuItem* item = wanted & 0xFF ? find(&items_) : nullptr;
    if (item) item->Click();
    return item != nullptr;
}

// The bar of a form is rebuilt at once; the old menu goes only after the new one is set,
// since the window refers to it until then.
void TMainMenu::MenuChanged() {
    if (ComponentState() & csDestroying) return;
    HMENU old = handle_;
    items_.ForgetHandles();
    handle_ = nullptr;
    // Only a form showing this menu gets a new bar now; otherwise the menu is built on its next
    // Handle() call.
    if (ShownOnForm()) {
        ::SetMenu(form_->Handle(), Handle());
        DrawMenuBar(form_->Handle());
    }
    if (old) DestroyMenu(old);
}

bool TMainMenu::ShownOnForm() const {
    return form_ && form_->HandleAllocated() && form_->Menu() == this;
}

void TMainMenu::ItemChanged(TMenuItem* item) {
    // Only top-level items sit on the bar, and the bar must be redrawn to show their change.
    if (item->Parent() == &items_ && ShownOnForm()) DrawMenuBar(form_->Handle());
}

// A menu the system tracks must stay; it is built anew for the next popup anyway.
void TPopupMenu::MenuChanged() {
    // While tracking, the open menu is kept as it is.
    if (!tracking_) TMenu::MenuChanged();
}

void TPopupMenu::Popup(int X, int Y) {
    // Stored before OnPopup so that handler can read the point.
    popupPoint_ = {X, Y};
    if (OnPopup) OnPopup(this);
    // Rebuilt after OnPopup so the menu shows what the handler changed.
    FreeHandle();
    HWND owner = PopupOwner();
    // A menu closes on a click elsewhere only while its thread has the foreground. Opened
    // from one of this thread's windows it leaves the active window and the focus alone, so
    // the control that opened it keeps the keyboard once it closes unused; opened from
    // elsewhere (the tray) it brings its hidden owner to the front.
    if (GetWindowThreadProcessId(GetForegroundWindow(), nullptr) != GetCurrentThreadId())
        SetForegroundWindow(owner);
    HMENU menu = Handle();
    tracking_ = true;
    UINT command = static_cast<UINT>(TrackPopupMenuEx(
        menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, X, Y, owner, nullptr));
    tracking_ = false;
    // Lets the menu loop end before the command runs (a menu opened from the tray otherwise
    // stays up).
    PostMessageA(owner, WM_NULL, 0, 0);
    // Run through the command table, so an item freed while the menu was open is not reached.
    if (command) MenuCommand(static_cast<WORD>(command));
}

bool MenuCommand(WORD command) {
    auto found = Commands().find(command);
    // An unknown command, including one already given back by a freed item, gives false.
    if (found == Commands().end()) return false;
    found->second->Click();
    return true;
}

void MenuSelect(WPARAM wParam, LPARAM lParam) {
    const UINT flags = HIWORD(wParam);
    auto* menu = reinterpret_cast<HMENU>(lParam);
    TMenuItem* item = nullptr;
    // A null menu with flags 0xFFFF means the menu closed, which clears the hint.
    if (menu && flags != 0xFFFF) {
        // An item that opens a submenu is named by its position, any other by its command.
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        if (GetMenuItemInfoA(menu, LOWORD(wParam), (flags & MF_POPUP) != 0, &info))
            item = ItemOf(info.dwItemData);
    }
    ApplicationHints().SetHint(item ? GetLongHint(item->Hint()) : std::string());
}

LRESULT MenuDrawItem(const DRAWITEMSTRUCT& item) {
    TMenuItem* menuItem = ItemOf(item.itemData);
    if (!menuItem) return FALSE;
    TCanvas canvas;
    canvas.SetHandle(item.hDC);
    TMenu* menu = menuItem->Menu();
    // A system-drawn item asked only for its image: it is drawn at the left of the given area and
    // centred vertically.
    if (menu && !menuItem->OwnerDrawn()) {
        if (TImageList* images = menu->Images())
            images->Draw(canvas, item.rcItem.left,
                         (item.rcItem.top + item.rcItem.bottom - images->Height()) / 2,
                         menuItem->ImageIndex(), menuItem->Enabled());
    } else {
        // An owner-drawn item, or one with no menu, gets the full item drawing.
        menuItem->DrawItem(canvas, item.rcItem, (item.itemState & ODS_SELECTED) != 0);
    }
    // The device context belongs to the system, so the canvas lets go of it before returning.
    canvas.SetHandle(nullptr);
    return TRUE;
}

LRESULT MenuMeasureItem(MEASUREITEMSTRUCT& item) {
    TMenuItem* menuItem = ItemOf(item.itemData);
    if (!menuItem) return FALSE;
    TMenu* menu = menuItem->Menu();
    if (menu && !menuItem->OwnerDrawn()) {
        TImageList* images = menu->Images();
        // The image area is the list's image size, or 0 by 0 without a list.
        item.itemWidth = images ? static_cast<UINT>(images->Width()) : 0;
        item.itemHeight = images ? static_cast<UINT>(images->Height()) : 0;
        return TRUE;
    }
    TCanvas canvas;
    // Measured on the screen's device context, which is released once the canvas lets go of it.
    HDC dc = GetDC(nullptr);
    canvas.SetHandle(dc);
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // Only the system menu font's face name is taken.
    canvas.Font().SetName(metrics.lfMenuFont.lfFaceName);
    int width = 0, height = 0;
    menuItem->MeasureItem(canvas, width, height);
    canvas.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    item.itemWidth = static_cast<UINT>(width);
    item.itemHeight = static_cast<UINT>(height);
    return TRUE;
}
