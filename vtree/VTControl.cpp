// The tree window's life, its window side of the node model and the dispatch of its
// messages by concern.
#include "vtree/VirtualDrawTree.h"

#include "vtree/VTTreeReference.h"

TCustomVirtualDrawTree::TCustomVirtualDrawTree(TComponent* AOwner)
    : TCustomControl(AOwner), colors_(std::make_unique<TVTColors>(*this)) {
    SetBounds(0, 0, 200, 100);
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    for (TChangeLink* link : {&imagesLink_, &stateImagesLink_, &customCheckImagesLink_})
        link->OnChange = [this](TComponent*) { ImageListChanged(); };
    headerImagesLink_.OnChange = [this](TComponent*) { InvalidateHeader(); };
    headerFont_.OnChange = [this](TGraphicsObject*) { InvalidateHeader(); };
    referenceToken_ = RegisterLiveTree(this);
    AttachWindow(this);
}

TCustomVirtualDrawTree::~TCustomVirtualDrawTree() {
    // Nothing of OLE's may reach the tree from here on.
    ReleaseOLE();
    // The model outlives this part of the object: it must not call back into it.
    AttachWindow(nullptr);
    HookImageList(images_, imagesLink_, nullptr);
    HookImageList(stateImages_, stateImagesLink_, nullptr);
    HookImageList(customCheckImages_, customCheckImagesLink_, nullptr);
    HookImageList(headerImages_, headerImagesLink_, nullptr);
    if (dottedBrush_) DeleteObject(dottedBrush_);
}

void TCustomVirtualDrawTree::SetEnabled(bool Value) {
    TBaseVirtualTree::SetEnabled(Value);
    TControl::SetEnabled(Value);
}

int32_t TCustomVirtualDrawTree::DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column) {
    return NodeWidthOn(&Canvas(), Node, Column);
}

int32_t TCustomVirtualDrawTree::NodeWidthOn(TCanvas* Canvas, PVirtualNode Node,
                                            TColumnIndex Column) {
    int32_t width = 2 * TextMargin();
    if (OnGetNodeWidth) OnGetNodeWidth(this, Canvas, Node, Column, width);
    return width;
}

void TCustomVirtualDrawTree::SetDrawSelectionMode(TVTDrawSelectionMode Value) {
    if (StoreChanged(drawSelectionMode_, Value) && (BandSelectionPending() || BandSelecting()))
        Invalidate();
}

// ---- Window creation ----

void TCustomVirtualDrawTree::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL;
    // A class's styles are fixed when it is registered: a tree that repaints only what a
    // size change uncovers gets a class of its own.
    if (TreeOptions().MiscOptions().Contains(TVTMiscOption::toFullRepaintOnResize)) {
        Params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
    } else {
        Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
        Params.WinClassName += ".PartialRedraw";
    }
    Params.WindowClass.hbrBackground = nullptr;
    if (BorderStyle() == TVTBorderStyle::bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
    // Right-to-left reading, alignment and scroll bar; the layout itself is not mirrored,
    // since the tree places each cell's content from its right edge on its own.
    if (BiDiMode() != TVTBiDiMode::bdLeftToRight)
        Params.ExStyle |= WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;
}

void TCustomVirtualDrawTree::CreateWnd() {
    TCustomControl::CreateWnd();
    UpdateThemes();
    // Applies what the model's setters left for the window (bitmaps, cache, scroll bars).
    AttachWindow(this);
}

void TCustomVirtualDrawTree::DestroyingWnd() {
    treeTheme_.Close();
    buttonTheme_.Close();
    headerTheme_.Close();
    TCustomControl::DestroyingWnd();
}

void TCustomVirtualDrawTree::WndProc(TMessage& Message) {
    if (!TreeOLEMessage(Message)) DispatchTreeMessage(Message);
}

void TCustomVirtualDrawTree::DispatchTreeMessage(TMessage& Message) {
    // The header looks at every message first, idle or busy, so a left press under
    // dmAutomatic reaches the click handling only once the header has declined it; the other
    // concerns never start a header interaction, so what the header declines here it would
    // decline again after them.
    if (TreeHeaderMessage(Message) || TreeMouseMessage(Message) || TreeKeyMessage(Message) ||
        TreeScrollMessage(Message) || TreePaintMessage(Message) || TreeControlMessage(Message))
        return;
    TCustomControl::WndProc(Message);
}

// ---- The window side of the model ----

int32_t TCustomVirtualDrawTree::ClientWidth() const {
    RECT r{0, 0, width_, height_};
    if (handle_) GetClientRect(handle_, &r);
    return r.right;
}

int32_t TCustomVirtualDrawTree::ClientHeight() const {
    RECT r{0, 0, width_, height_};
    if (handle_) GetClientRect(handle_, &r);
    return r.bottom;
}

void TCustomVirtualDrawTree::Invalidate() {
    // Every pixel is painted by PaintTree: nothing is erased first.
    if (handle_) ::InvalidateRect(handle_, nullptr, FALSE);
}

void TCustomVirtualDrawTree::InvalidateRect(const TVTRect& R, bool Erase) {
    if (!handle_) return;
    RECT r{R.Left, R.Top, R.Right, R.Bottom};
    ::InvalidateRect(handle_, &r, Erase);
}

void TCustomVirtualDrawTree::UpdateWindow() {
    // What the owner's draw handler invalidates while a paint runs (the download list sizes
    // its auto-size column there) waits for the next WM_PAINT: painting never recurses.
    if (handle_ && !Has(tsPainting)) ::UpdateWindow(handle_);
}

void TCustomVirtualDrawTree::SetRedraw(bool On) {
    if (handle_) SendMessageA(handle_, WM_SETREDRAW, On, 0);
}

void TCustomVirtualDrawTree::RecreateWindow() {
    RecreateWnd();
}

void TCustomVirtualDrawTree::ThemeChanged() {
    if (handle_) SendMessageA(handle_, WM_THEMECHANGED, 0, 0);
}

void TCustomVirtualDrawTree::StartTimer(int Id, uint32_t Milliseconds) {
    TWinControl::StartTimer(static_cast<UINT_PTR>(Id), Milliseconds);
}

void TCustomVirtualDrawTree::StopTimer(int Id) {
    TWinControl::StopTimer(static_cast<UINT_PTR>(Id));
}

void TCustomVirtualDrawTree::FinishCancelledEdit() {
    if (CanFocus()) SetFocus();
    if (handle_) PostMessageA(handle_, WM_VTFINISHEDIT, 0, 0);
}
