/*
 * Shows a grid of strings through a report-style list view. cells_ holds every cell: row 0 is the
 * header titles, grid row r is list item r - 1, column 0 its text and the rest subitems; widths_
 * holds one width per column. A change of row or column count refills the window through Rebuild,
 * while one cell updates only its item. Header titles are owner-drawn, and a row height is imposed
 * through an image list of 1-pixel-wide images.
 */
#include "gui/StringGrid.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Images this tall decide the row height under any font, so that the list view's own
// padding around them shows.
constexpr int TallerThanAnyFont = 100;
// Where a grid's fixed cell starts its text.
constexpr int TitleInset = 2;

} // namespace

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
}

TStringGrid::~TStringGrid() {
    // The list view only borrows the images (LVS_SHAREIMAGELISTS), which go first.
    if (HandleAllocated()) SendMessageA(handle_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
}

void TStringGrid::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_LISTVIEWA);
    params.Style |=
        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

// The new window is empty, so stored cells and widths are loaded only now, and the row height is
// applied once the window exists.
void TStringGrid::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessageA(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    Rebuild();
    ApplyRowHeight();
}

// Zero or less removes the image list, and rows go back to the height the font gives.
void TStringGrid::SetDefaultRowHeight(int value) {
    defaultRowHeight_ = value;
    if (value > 0) {
        ApplyRowHeight();
        return;
    }
    if (HandleAllocated()) SendMessageA(handle_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    rowSpacer_.reset();
}

// A list view's row is as tall as its small images plus a padding of its own (or as its
// font, when that is taller); the padding is measured, the images made that much shorter.
void TStringGrid::ApplyRowHeight() {
    if (!HandleAllocated() || defaultRowHeight_ <= 0) return;
    if (!rowSpacer_) rowSpacer_ = std::make_unique<TImageList>(nullptr);
    // Example: if 100-pixel images give a 104-pixel row, the padding is 4, and a DefaultRowHeight
    // of 20 sets the images to 16. The images stay at least 1 pixel tall.
    const int padding = RowHeightWithImages(TallerThanAnyFont) - TallerThanAnyFont;
    RowHeightWithImages(std::max(1, defaultRowHeight_ - padding));
}

// Installs images of the given height and returns the height the list view then gives item 0.
int TStringGrid::RowHeightWithImages(int imageHeight) {
    rowSpacer_->SetSize(1, imageHeight);
    SendMessageA(handle_, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(rowSpacer_->Handle()));
    // A row is needed to measure one: an empty grid gets one for the moment.
    const bool probe = SendMessageA(handle_, LVM_GETITEMCOUNT, 0, 0) == 0;
    if (probe) {
        LVITEMA item{};
        SendMessageA(handle_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    SendMessageA(handle_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
    if (probe) SendMessageA(handle_, LVM_DELETEITEM, 0, 0);
    return rect.bottom - rect.top;
}

// The window is refilled whenever the shape of the grid changes; a cell change only
// touches its item.
void TStringGrid::Rebuild() {
    if (!HandleAllocated()) return;
    // Inserting columns sends width notifications; the flag keeps them from reaching
    // OnColumnResized.
    settingWidths_ = true;
    SendMessageA(handle_, LVM_DELETEALLITEMS, 0, 0);
    // Deletes column 0 until the list view reports none left.
    while (SendMessageA(handle_, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (int col = 0; col < ColCount(); ++col) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = widths_[col];
        column.pszText = cells_[0][col].data();
        SendMessageA(handle_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(col),
                     reinterpret_cast<LPARAM>(&column));
        OwnTitle(col);
    }
    for (int row = 1; row < RowCount(); ++row) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = row - 1;
        item.pszText = cells_[row][0].data();
        SendMessageA(handle_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // SetCells writes the same string back into cells_ and then sets the subitem of item row -
        // 1.
        for (int col = 1; col < ColCount(); ++col)
            SetCells(col, row, cells_[row][col]);
    }
    settingWidths_ = false;
}

// Marks a header item owner-drawn, so its text is painted by DrawTitle when the header sends
// WM_DRAWITEM to the list view.
void TStringGrid::OwnTitle(int col) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(handle_, LVM_GETHEADER, 0, 0));
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    if (!SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(col),
                      reinterpret_cast<LPARAM>(&item)))
        return;
    item.fmt |= HDF_OWNERDRAW;
    SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&item));
}

// The header has drawn the item's face and selected its font.
void TStringGrid::DrawTitle(const DRAWITEMSTRUCT& Item) {
    const int col = static_cast<int>(Item.itemID);
    if (col < 0 || col >= ColCount()) return;
    RECT text = Item.rcItem;
    text.left += TitleInset;
    // Background mode and text colour are restored so the header's DC is left as it was given.
    const int oldMode = SetBkMode(Item.hDC, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(Item.hDC, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(Item.hDC, cells_[0][col].c_str(), -1, &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SetTextColor(Item.hDC, oldColor);
    SetBkMode(Item.hDC, oldMode);
}

void TStringGrid::WndProc(TMessage& message) {
    // Header drawing is answered here and never reaches the base class.
    if (message.Msg == WM_DRAWITEM && HandleAllocated()) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
        if (item.CtlType == ODT_HEADER) {
            DrawTitle(item);
            message.Result = TRUE;
            return;
        }
    }
    TWinControl::WndProc(message);
    // Notifications are read after the base class has handled them; only a header width change is
    // used, and the width is asked from the list view rather than taken from the notification.
    if (message.Msg != WM_NOTIFY || !HandleAllocated()) return;
    const auto* header = reinterpret_cast<const NMHEADERA*>(message.LParam);
    const bool widthChanged =
        (header->hdr.code == HDN_ITEMCHANGEDA || header->hdr.code == HDN_ITEMCHANGEDW) &&
        header->pitem && (header->pitem->mask & HDI_WIDTH);
    if (!widthChanged || header->iItem < 0 || header->iItem >= ColCount()) return;
    widths_[header->iItem] = static_cast<int>(
        SendMessageA(handle_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(header->iItem), 0));
    // Only changes not made by Rebuild or SetColWidths, such as a user dragging a header divider,
    // reach OnColumnResized.
    if (!settingWidths_ && OnColumnResized) OnColumnResized(this);
}

void TStringGrid::SetColCount(int value) {
    // New columns are 64 wide, and every row gains or loses cells to match.
    widths_.resize(static_cast<size_t>(value), 64);
    for (auto& row : cells_)
        row.resize(static_cast<size_t>(value));
    Rebuild();
}

void TStringGrid::SetRowCount(int value) {
    // New rows get one empty cell per stored width.
    cells_.resize(static_cast<size_t>(value), std::vector<std::string>(widths_.size()));
    Rebuild();
}

std::string TStringGrid::Cells(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return {};
    return cells_[row][col];
}

void TStringGrid::SetCells(int col, int row, const std::string& value) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    cells_[row][col] = value;
    if (!HandleAllocated()) return;
    // Row 0 is the header, so its text goes to the column instead of an item.
    if (row == 0) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = cells_[0][col].data();
        SendMessageA(handle_, LVM_SETCOLUMNA, static_cast<WPARAM>(col),
                     reinterpret_cast<LPARAM>(&column));
        // A new text gives the header item a string format again.
        OwnTitle(col);
        return;
    }
    LVITEMA item{};
    item.iSubItem = col;
    item.pszText = cells_[row][col].data();
    SendMessageA(handle_, LVM_SETITEMTEXTA, static_cast<WPARAM>(row - 1),
                 reinterpret_cast<LPARAM>(&item));
}

void TStringGrid::SetColWidths(int col, int value) {
    widths_[col] = value;
    if (!HandleAllocated()) return;
    settingWidths_ = true;
    SendMessageA(handle_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), value);
    settingWidths_ = false;
}

// Adds 1 to the selected item's index because row 0 is the header; -1 when nothing is selected or
// there is no window.
int TStringGrid::Row() {
    if (!HandleAllocated()) return -1;
    LRESULT index = SendMessageA(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    return index < 0 ? -1 : static_cast<int>(index) + 1;
}
