/*
 * TListItems keeps a control's strings, their data pointers and the selection in memory, and
 * mirrors them into a window through the message numbers it was given (LB_* for the list box, CB_*
 * for the combo box). Each control attaches its items right after its window is created and
 * detaches them just before it is destroyed, so the items and the selection outlive a rebuilt
 * window, as when SetStyle recreates a combo box. While attached, the selection is read from the
 * window; while detached, from the stored index. The combo box turns its notifications into
 * OnSelect and OnChange and routes owner drawing through DrawItem, which TColorBox overrides to
 * paint colour swatches.
 */
#include "gui/ListControls.h"

#include <commctrl.h>

// Replays the items in order, so window index i matches items_[i]; setData by i relies on the
// window appending, as no sort style is set in either CreateParams. The saved selection is
// restored last, and -1 leaves none selected.
void TListItems::Attach(HWND window) {
    window_ = window;
    for (size_t i = 0; i < items_.size(); ++i) {
        SendMessageA(window, messages_.add, 0, reinterpret_cast<LPARAM>(items_[i].text.c_str()));
        SendMessageA(window, messages_.setData, i, reinterpret_cast<LPARAM>(items_[i].data));
    }
    SendMessageA(window, messages_.setCurSel, static_cast<WPARAM>(itemIndex_), 0);
}

// The selection is read from the window while it still exists, so a user's pick survives the
// rebuild.
void TListItems::Detach() {
    itemIndex_ = ItemIndex();
    window_ = nullptr;
}

int TListItems::IndexOf(const std::string& text) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].text == text) return static_cast<int>(i);
    return -1;
}

int TListItems::Add(const std::string& text, void* data) {
    items_.push_back({text, data});
    // After push_back the new item is last: a third item gets index 2.
    int index = Count() - 1;
    if (window_) {
        SendMessageA(window_, messages_.add, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageA(window_, messages_.setData, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(data));
    }
    return index;
}

void TListItems::Clear() {
    items_.clear();
    // The reset message empties the window and its selection, so the stored index is cleared to
    // match.
    itemIndex_ = -1;
    if (window_) SendMessageA(window_, messages_.reset, 0, 0);
}

int TListItems::ItemIndex() const {
    if (!window_) return itemIndex_;
    // While attached the window is the only source; with nothing selected the get message returns
    // -1 (LB_ERR or CB_ERR).
    return static_cast<int>(SendMessageA(window_, messages_.getCurSel, 0, 0));
}

void TListItems::SetItemIndex(int value) {
    // Stored even while attached, so a later Detach or Attach still has a value; -1 clears the
    // selection.
    itemIndex_ = value;
    if (window_) SendMessageA(window_, messages_.setCurSel, static_cast<WPARAM>(value), 0);
}

// The message numbers must follow TMessages' field order: add, reset, setData, getCurSel,
// setCurSel.
TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner),
      items_({LB_ADDSTRING, LB_RESETCONTENT, LB_SETITEMDATA, LB_GETCURSEL, LB_SETCURSEL}) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

void TListBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "LISTBOX");
    // LBS_NOTIFY makes the list box report LBN_SELCHANGE, which WndProc turns into Click;
    // LBS_NOINTEGRALHEIGHT keeps the exact height set by SetBounds.
    params.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
    TWinControl::CreateWnd();
    // Attached only after the base has made the window, so handle_ is valid.
    items_.Attach(handle_);
}

void TListBox::DestroyingWnd() {
    // Detach runs before the base destroys the window, so ItemIndex can still ask it for the
    // selection.
    items_.Detach();
    TWinControl::DestroyingWnd();
}

void TListBox::WndProc(TMessage& message) {
    // Every CN_COMMAND stops here; only LBN_SELCHANGE leads anywhere, other codes are dropped
    // rather than passed to the base.
    if (message.Msg == CN_COMMAND) {
        if (HIWORD(message.WParam) == LBN_SELCHANGE) Click();
        return;
    }
    TWinControl::WndProc(message);
}

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner),
      items_({CB_ADDSTRING, CB_RESETCONTENT, CB_SETITEMDATA, CB_GETCURSEL, CB_SETCURSEL}) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

void TComboBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "COMBOBOX");
    params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL;
    // An owner-drawn box is a pick-only list with fixed-height rows; that height is supplied by
    // the CN_MEASUREITEM case in WndProc.
    switch (style_) {
    case TComboBoxStyle::csDropDown:
        params.Style |= CBS_DROPDOWN;
        break;
    case TComboBoxStyle::csDropDownList:
        params.Style |= CBS_DROPDOWNLIST;
        break;
    case TComboBoxStyle::csOwnerDrawFixed:
        params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
        break;
    }
}

void TComboBox::CreateWnd() {
    TWinControl::CreateWnd();
    items_.Attach(handle_);
    // The new window gets the stored row count, since SetDropDownCount only reaches a window that
    // exists.
    SendMessageA(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(dropDownCount_), 0);
}

void TComboBox::DestroyingWnd() {
    items_.Detach();
    TWinControl::DestroyingWnd();
}

void TComboBox::SetStyle(TComboBoxStyle value) {
    if (value == style_) return;
    style_ = value;
    // The style reaches the window only through CreateParams, so the window is rebuilt; items and
    // selection cross over through Detach and Attach.
    RecreateWnd();
}

void TComboBox::SetDropDownCount(int value) {
    dropDownCount_ = value;
    if (HandleAllocated()) SendMessageA(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(value), 0);
}

bool TComboBox::DroppedDown() {
    // Without a window it answers false rather than creating one.
    return HandleAllocated() && SendMessageA(handle_, CB_GETDROPPEDSTATE, 0, 0);
}

void TComboBox::SetDroppedDown(bool value) {
    // Handle() creates the window first if there is none.
    SendMessageA(Handle(), CB_SHOWDROPDOWN, value, 0);
}

void TComboBox::DrawItem(int index, const RECT& rect, UINT state) {
    // OnDrawItem replaces the default drawing entirely.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    bool selected = state & ODS_SELECTED;
    canvas_.Brush().SetColor(selected ? clHighlight : Color());
    canvas_.Font().SetColor(selected ? clHighlightText : Font().Color());
    canvas_.FillRect(rect);
    // An index of -1 gets the background only, with no text.
    if (index >= 0) canvas_.TextRect(rect, rect.left + 2, rect.top + 1, items_.Strings(index));
}

void TComboBox::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CN_COMMAND:
        switch (HIWORD(message.WParam)) {
        // A pick from the list fires OnSelect then OnChange; typing in the edit field fires only
        // OnChange.
        case CBN_SELCHANGE:
            if (OnSelect) OnSelect(this);
            if (OnChange) OnChange(this);
            break;
        case CBN_EDITCHANGE:
            if (OnChange) OnChange(this);
            break;
        default:
            break;
        }
        return;
    case CN_MEASUREITEM:
        // Every row is measured with itemHeight_.
        reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam)->itemHeight =
            static_cast<UINT>(itemHeight_);
        message.Result = TRUE;
        return;
    case CN_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
        canvas_.Font().Assign(Font());
        // The canvas borrows the item's device context only for this call and lets go of it before
        // returning.
        canvas_.SetHandle(item->hDC);
        DrawItem(static_cast<int>(item->itemID), item->rcItem, item->itemState);
        canvas_.SetHandle(nullptr);
        message.Result = TRUE;
        return;
    }
    default:
        TWinControl::WndProc(message);
    }
}

TColorBox::TColorBox(TComponent* AOwner) : TComboBox(AOwner) {
    // Switching style here recreates the window as an owner-drawn pick-only list, which routes
    // painting to the override below.
    SetStyle(TComboBoxStyle::csOwnerDrawFixed);
}

void TColorBox::AddColor(TColor color, const std::string& name) {
    // colors_ and the items stay parallel only through this method; an item added straight through
    // Items() has no colour, draws blank and reads as clBlack.
    colors_.push_back(color);
    Items().Add(name);
}

TColor TColorBox::Selected() const {
    int index = ItemIndex();
    // clBlack when nothing is selected or the item has no colour.
    return index >= 0 && index < static_cast<int>(colors_.size()) ? colors_[index] : clBlack;
}

void TColorBox::SetSelected(TColor value) {
    // The loop does not stop at a match, so with a colour listed twice the last one is selected;
    // with none, the selection is unchanged.
    for (size_t i = 0; i < colors_.size(); ++i)
        if (colors_[i] == value) SetItemIndex(static_cast<int>(i));
}

void TColorBox::DrawItem(int index, const RECT& rect, UINT state) {
    TCanvas& canvas = Canvas();
    bool selected = state & ODS_SELECTED;
    canvas.Brush().SetColor(selected ? clHighlight : Color());
    canvas.FillRect(rect);
    // The row background is painted first, so a row without a colour is left blank but still
    // highlighted.
    if (index < 0 || index >= static_cast<int>(colors_.size())) return;
    // The swatch is square and 2 pixels in from the row's edges: a 16-pixel row gives side 12,
    // left+2 to left+14, top+2 to bottom-2.
    int side = rect.bottom - rect.top - 4;
    RECT swatch{rect.left + 2, rect.top + 2, rect.left + 2 + side, rect.bottom - 2};
    canvas.Brush().SetColor(colors_[index]);
    canvas.Pen().SetColor(clBlack);
    canvas.Rectangle(swatch);
    // A clear brush keeps the text from painting a box over the highlight.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.Font().SetColor(selected ? clHighlightText : Font().Color());
    canvas.TextOut(swatch.right + 4, rect.top + 1, Items().Strings(index));
}
