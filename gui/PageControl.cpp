/*
 * Keeps a page control's list of tab sheets, its active page and the system tab control's items in
 * step. A sheet joins or leaves through SetPageControl, which reparents it and calls InsertPage or
 * RemovePage. Each change to the pages, a caption or a tab's visibility ends in UpdateTabs, which
 * rebuilds every tab from pages_. Only the active page is visible; a tab click arrives as a
 * reflected TCN_SELCHANGE and maps back to its sheet through the item's lParam.
 */
#include "gui/PageControl.h"

#include <commctrl.h>

#include <algorithm>

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    // A sheet starts hidden; SetActivePage shows it once it becomes the active page.
    SetVisible(false);
}

TTabSheet::~TTabSheet() {
    Destroying();
    // Leaves the page control so that it keeps no pointer to this sheet.
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* value) {
    // Setting the same control again returns here; otherwise RemovePage and InsertPage would move
    // the sheet to the end of the list.
    if (value == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = value;
    SetParent(value);
    if (value) value->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool value) {
    tabVisible_ = value;
    if (pageControl_) pageControl_->UpdateTabs();
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    for (int i = 0; i < pageControl_->PageCount(); ++i)
        if (pageControl_->Pages(i) == this) return i;
    return -1;
}

void TTabSheet::SetTextCore(const std::string& value) {
    TWinControl::SetTextCore(value);
    if (pageControl_) pageControl_->UpdateTabs();
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

void TPageControl::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_TABCONTROLA);
}

void TPageControl::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateTabs();
}

void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    // With no active page, the inserted one becomes active and visible.
    if (!activePage_) SetActivePage(page);
    UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    if (activePage_ == page) activePage_ = nullptr;
    if (!(ComponentState() & csDestroying)) UpdateTabs();
}

// The tabs show the pages whose tab is visible; the selected tab is the active page's.
void TPageControl::UpdateTabs() {
    if (!HandleAllocated()) return;
    SendMessageA(handle_, TCM_DELETEALLITEMS, 0, 0);
    int index = 0, selected = -1;
    for (TTabSheet* page : pages_) {
        // Tab indexes skip hidden pages: pages A, B (tab hidden) and C give tab 0 for A and tab 1
        // for C.
        if (!page->TabVisible()) continue;
        std::string caption = page->Caption();
        TCITEMA item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = caption.data();
        item.lParam = reinterpret_cast<LPARAM>(page);
        SendMessageA(handle_, TCM_INSERTITEMA, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        if (page == activePage_) selected = index;
        ++index;
    }
    // selected stays -1 when the active page has no tab or there is no active page.
    SendMessageA(handle_, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    Realign();
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A page of another control is ignored; null hides every page.
    if (page && page->PageControl() != this) return;
    activePage_ = page;
    for (TTabSheet* p : pages_)
        p->SetVisible(p == page);
    UpdateTabs();
}

int TPageControl::ActivePageIndex() const {
    return activePage_ ? activePage_->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int value) {
    SetActivePage(value >= 0 && value < PageCount() ? pages_[value] : nullptr);
}

void TPageControl::AdjustClientRect(RECT& rect) {
    if (HandleAllocated())
        SendMessageA(handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
}

// Every page gets the whole area, since only one of them shows at a time.
void TPageControl::AlignControls(RECT& rect) {
    for (TTabSheet* page : pages_)
        page->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    TWinControl::AlignControls(rect);
}

void TPageControl::WndProc(TMessage& message) {
    if (message.Msg == CN_NOTIFY) {
        if (reinterpret_cast<NMHDR*>(message.LParam)->code == TCN_SELCHANGE) {
            int tab = static_cast<int>(SendMessageA(handle_, TCM_GETCURSEL, 0, 0));
            TCITEMA item{};
            item.mask = TCIF_PARAM;
            SendMessageA(handle_, TCM_GETITEMA, static_cast<WPARAM>(tab),
                         reinterpret_cast<LPARAM>(&item));
            SetActivePage(reinterpret_cast<TTabSheet*>(item.lParam));
            if (OnChange) OnChange(this);
        }
        return;
    }
    TWinControl::WndProc(message);
}
