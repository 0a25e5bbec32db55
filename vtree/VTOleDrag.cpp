// The tree in OLE drags: its drag manager (drop target and drop source), its data objects
// and their formats, a drag over the tree (drop target node, mode, effect, the source's drag
// image), the drop, and the drag of its own rows. A tree of this process is found from a
// data object only through its reference token.
#include "gui/OleClipboard.h"
#include "gui/OleDragDrop.h"
#include "vtree/VTDataObject.h"
#include "vtree/VTTreeReference.h"
#include "vtree/VirtualDrawTree.h"

#include <algorithm>

namespace {

TVTShiftState ShiftFromKeyState(DWORD KeyState) {
    TVTShiftState shift;
    if (KeyState & MK_SHIFT) shift.Include(TVTShift::ssShift);
    if (KeyState & MK_ALT) shift.Include(TVTShift::ssAlt);
    if (KeyState & MK_CONTROL) shift.Include(TVTShift::ssCtrl);
    return shift;
}

} // namespace

// ---- The tree's OLE side ----

void TCustomVirtualDrawTree::SetOLEDropTarget(bool Registered) {
    // Through the control, which revokes the registration when its window goes and registers
    // the new window when it is re-created: OLE holds a reference per registered window.
    SetOleDropTarget(Registered ? &DragManager() : nullptr);
}

TVTDragManager& TCustomVirtualDrawTree::DragManager() {
    if (!dragManager_) dragManager_ = DoCreateDragManager();
    return *dragManager_.Get();
}

TComPtr<TVTDragManager> TCustomVirtualDrawTree::DoCreateDragManager() {
    TComPtr<TVTDragManager> manager;
    if (OnCreateDragManager) OnCreateDragManager(this, manager);
    return manager ? manager : MakeCom<TVTDragManager>(*this);
}

bool TCustomVirtualDrawTree::OLEDropActive() {
    return dragManager_ && dragManager_->DropActive();
}

uint32_t TCustomVirtualDrawTree::GetAllowedDropEffects() const {
    uint32_t effects = 0;
    if (dragOperations_.Contains(TVTDragOperation::doCopy)) effects |= DROPEFFECT_COPY;
    if (dragOperations_.Contains(TVTDragOperation::doMove)) effects |= DROPEFFECT_MOVE;
    if (dragOperations_.Contains(TVTDragOperation::doLink)) effects |= DROPEFFECT_LINK;
    return effects ? effects : DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
}

std::vector<FORMATETC> TCustomVirtualDrawTree::GetNativeClipboardFormats() {
    std::vector<FORMATETC> formats = ClipboardFormatList().EnumerateFormats(TreeClass());
    DoGetUserClipboardFormats(formats);
    return formats;
}

void TCustomVirtualDrawTree::DoGetUserClipboardFormats(std::vector<FORMATETC>& Formats) {
    if (OnGetUserClipboardFormats) OnGetUserClipboardFormats(this, Formats);
}

TComPtr<IDataObject> TCustomVirtualDrawTree::CreateDataObject(bool ClipboardUse) {
    TComPtr<IDataObject> data;
    if (OnCreateDataObject) OnCreateDataObject(this, data);
    if (!data) data = MakeCom<TVTDataObject>(*this, ClipboardUse).Get();
    return data;
}

HRESULT TCustomVirtualDrawTree::RenderOLEData(const FORMATETC& FormatEtc, STGMEDIUM& Medium,
                                              bool ForClipboard) {
    Medium = STGMEDIUM{};
    if (FormatEtc.cfFormat == TreeClipboardFormats().VirtualTree &&
        (FormatEtc.tymed & (TYMED_ISTREAM | TYMED_HGLOBAL)))
        return RenderNativeData(FormatEtc, Medium, ForClipboard);
    return DoRenderOLEData(FormatEtc, Medium, ForClipboard);
}

HRESULT TCustomVirtualDrawTree::DoRenderOLEData(const FORMATETC& FormatEtc, STGMEDIUM& Medium,
                                                bool ForClipboard) {
    HRESULT result = E_FAIL;
    if (OnRenderOLEData) OnRenderOLEData(this, FormatEtc, Medium, ForClipboard, result);
    return result;
}

TCustomVirtualDrawTree* TCustomVirtualDrawTree::GetTreeFromDataObject(IDataObject* DataObject) {
    if (!DataObject) return nullptr;
    FORMATETC format = MakeFormatEtc(TreeClipboardFormats().Reference);
    TStgMedium medium;
    if (FAILED(DataObject->GetData(&format, medium.Receive())) ||
        medium.Get().tymed != TYMED_HGLOBAL || !medium.Get().hGlobal)
        return nullptr;
    HGLOBAL block = medium.Get().hGlobal;
    const void* bytes = GlobalLock(block);
    // The block may come from another program: only its own size is read.
    TBaseVirtualTree* tree =
        TreeFromReference(bytes, bytes ? GlobalSize(block) : 0, GetCurrentProcessId());
    if (bytes) GlobalUnlock(block);
    return dynamic_cast<TCustomVirtualDrawTree*>(tree);
}

void TCustomVirtualDrawTree::FlushClipboard() {
    if (!clipboardData_) return;
    ClearOleClipboard(clipboardData_);
    // Off the clipboard, though another holder may keep the object alive.
    ClipboardDataReleased(clipboardData_);
}

void TCustomVirtualDrawTree::ClipboardDataReleased(IDataObject* DataObject) {
    if (DataObject != clipboardData_) return;
    clipboardData_ = nullptr;
    if (!Has(tsCutPending | tsCopyPending)) return;
    for (PVirtualNode node : GetSortedCutCopySet(false))
        ClearNodeStates(node, nsCutOrCopy);
    Reset(tsCutPending | tsCopyPending);
    Invalidate();
}

void TCustomVirtualDrawTree::ReleaseOLE() {
    FlushClipboard();
    if (dragManager_) {
        SetOleDropTarget(nullptr);
        dragManager_->ForgetOwner();
        dragManager_.Reset();
    }
    treeDragImage_.StopDrag();
    UnregisterLiveTree(referenceToken_);
}

// ---- A drag over the tree ----

TVTDragImage* TCustomVirtualDrawTree::SourceDragImage(TCustomVirtualDrawTree* Source) {
    // The system's drop image service draws the drag image over this tree itself, but only
    // one the source handed to the system; Wine's service takes none.
    if (!Source ||
        (DragManager().HasDropImageService() && Source->treeDragImage_.SystemDragImage()))
        return nullptr;
    return &Source->treeDragImage_;
}

void TCustomVirtualDrawTree::OLEDragEnter(DWORD KeyState, POINT Screen, DWORD& Effect) {
    TCustomVirtualDrawTree* source = DragManager().SourceTree();
    uint32_t effect = Effect;
    DragEnter(source, ShiftFromKeyState(KeyState), ScreenToClient(Screen), effect);
    Effect = effect;
    if (TVTDragImage* image = SourceDragImage(source)) {
        image->ShowImage();
        image->DragTo(Screen, false);
    }
}

void TCustomVirtualDrawTree::OLEDragOver(TCustomVirtualDrawTree* Source, DWORD KeyState,
                                         POINT Screen, DWORD& Effect) {
    const POINT p = ScreenToClient(Screen);
    DoAutoScroll(p.x, p.y, false, GetTickCount());
    const PVirtualNode oldTarget = DropTargetNode();
    const TVTDropMode oldMode = lastDropMode_;
    uint32_t effect = Effect;
    DragOver(Source, ShiftFromKeyState(KeyState), TDragState::dsDragMove, p, effect);
    Effect = effect;
    if (Has(tsScrolling)) Effect |= DROPEFFECT_SCROLL;
    TVTDragImage* image = SourceDragImage(Source);
    if (!image) return;
    // The rows under the image repaint into its saved background, so it keeps no stale
    // pixels and does not flicker.
    if (image->IsVisible() && (oldTarget != DropTargetNode() || oldMode != lastDropMode_))
        UpdateWindowAndDragImage(*Source, ClientRect(), false, true);
    image->DragTo(Screen, false);
}

void TCustomVirtualDrawTree::UpdateWindowAndDragImage(TCustomVirtualDrawTree& Tree, RECT R,
                                                      bool UpdateNCArea, bool ReshowDragImage) {
    const RECT client = ClientRect();
    if (!handle_ || !IntersectRect(&R, &R, &client)) return;
    HRGN visible = CreateRectRgn(0, 0, 0, 0);
    if (HDC dc = GetDCEx(handle_, nullptr,
                         DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN)) {
        GetRandomRgn(dc, visible, SYSRGN); // screen coordinates on NT systems
        ReleaseDC(handle_, dc);
    }
    TVTDragImage& image = Tree.treeDragImage_;
    image.RecaptureBackground(*this, R, visible, UpdateNCArea, ReshowDragImage);
    DeleteObject(visible);
    // What the image covers has its pixels already: no repaint goes there.
    RECT covered = image.GetImageRect();
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&covered), 2);
    HRGN imageRegion = CreateRectRgnIndirect(&covered);
    RedrawWindow(handle_, nullptr, imageRegion, RDW_VALIDATE | RDW_NOCHILDREN);
    // Invalidating and validating in one call paints nothing under Wine: the rest is only
    // invalidated, and painted at once.
    constexpr UINT Now = RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN | RDW_UPDATENOW;
    if (UpdateNCArea) {
        // The frame in client coordinates, without the client area and the image.
        RECT frame;
        GetWindowRect(handle_, &frame);
        MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&frame), 2);
        HRGN nonClient = CreateRectRgnIndirect(&frame);
        HRGN clientRegion = CreateRectRgnIndirect(&client);
        CombineRgn(nonClient, nonClient, clientRegion, RGN_DIFF);
        CombineRgn(nonClient, nonClient, imageRegion, RGN_DIFF);
        RedrawWindow(handle_, nullptr, nonClient, Now | RDW_FRAME);
        DeleteObject(clientRegion);
        DeleteObject(nonClient);
    }
    HRGN rest = CreateRectRgnIndirect(&R);
    CombineRgn(rest, rest, imageRegion, RGN_DIFF);
    RedrawWindow(handle_, nullptr, rest, Now);
    DeleteObject(rest);
    DeleteObject(imageRegion);
}

void TCustomVirtualDrawTree::OLEDragLeave(TCustomVirtualDrawTree* Source) {
    if (TVTDragImage* image = SourceDragImage(Source)) image->HideImage();
    DragLeave();
}

HRESULT TCustomVirtualDrawTree::OLEDragDrop(TCustomVirtualDrawTree* Source, IDataObject* DataObject,
                                            DWORD KeyState, POINT Screen, DWORD& Effect) {
    StopTimer(ExpandTimer);
    StopAutoScroll();
    if (TVTDragImage* image = SourceDragImage(Source)) image->HideImage();
    const POINT p = ScreenToClient(Screen);
    const TVTShiftState shift = ShiftFromKeyState(KeyState);
    uint32_t effect = Effect;
    HRESULT result = E_FAIL;
    if (DragOver(Source, shift, TDragState::dsDragMove, p, effect) && effect != DROPEFFECT_NONE) {
        DoDragDrop(Source, DataObject, OfferedFormats(DataObject), shift, p, effect, lastDropMode_);
        result = S_OK;
    } else {
        effect = DROPEFFECT_NONE;
    }
    Effect = effect;
    InvalidateNode(DropTargetNode());
    SetDropTargetNode(nullptr);
    return result;
}

// ---- The drag of the tree's own rows ----

void TCustomVirtualDrawTree::PrepareTreeDragImage(POINT HotSpot, IDataObject* DataObject) {
    if (!CanShowDragImage()) return;
    const RECT client = ClientRect();
    RECT rows{client.left, client.bottom, client.right, client.top};
    for (PVirtualNode node : GetSortedSelection(false)) {
        if (!FullyVisible(node)) continue;
        const TVTRect r = GetDisplayRect(node, NoColumn, false, true);
        rows.top = std::min<LONG>(rows.top, r.Top);
        rows.bottom = std::max<LONG>(rows.bottom, r.Bottom);
    }
    POINT mouse = HotSpot;
    ::ScreenToClient(handle_, &mouse);
    const RECT around{mouse.x - DragWidth() / 2, mouse.y - DragHeight() / 2,
                      mouse.x + (DragWidth() + 1) / 2, mouse.y + (DragHeight() + 1) / 2};
    RECT visible, shown;
    if (!IntersectRect(&visible, &rows, &client) || !IntersectRect(&shown, &visible, &around))
        return;
    TBitmap picture;
    picture.SetSize(shown.right - shown.left, shown.bottom - shown.top);
    picture.Canvas().Brush().SetColor(Color());
    picture.Canvas().FillRect({0, 0, picture.Width(), picture.Height()});
    TVTInternalPaintOptions options{TVTInternalPaintOption::poDrawSelection,
                                    TVTInternalPaintOption::poSelectedOnly};
    if (DragImageKind() == TVTDragImageKind::diMainColumnOnly)
        options.Include(TVTInternalPaintOption::poMainOnly);
    RECT window = shown;
    OffsetRect(&window, -OffsetX(), -OffsetY());
    PaintTree(picture.Canvas(), window, {0, 0}, options);
    TVTDragImage& image = treeDragImage_;
    image.SetWindow(handle_);
    image.Opacity = 200;
    image.FadeEdges = true;
    image.ImageBias = 0;
    image.ResultBias = 0;
    image.KeyColor = Color();
    image.PrepareDrag(picture, ClientToScreen({shown.left, shown.top}), HotSpot, DataObject);
}

void TCustomVirtualDrawTree::DoDragging(POINT P) {
    if (IsEditing()) DoCancelEdit();
    SetHotNodeAndRepaint(nullptr);
    // The dragged rows are what the user sees selected; taking the focused row in is no
    // selection change of the user's.
    if (PVirtualNode focused = FocusedNode(); focused && !Selected(focused)) {
        SelectWithoutChange(focused);
        InvalidateNode(focused);
    }
    // What the press changed is on the screen before the drag image saves the pixels under it.
    UpdateWindow();
    dragSelection_ = GetSortedSelection(false);
    // A real drag keeps the selection and starts no edit.
    Reset(tsOLEDragPending | tsClearPending | tsEditPending);
    Set(tsOLEDragging);
    dragNodesMoved_ = false;
    TComPtr<IDataObject> data = DragManager().CurrentDataObject();
    PrepareTreeDragImage(ClientToScreen(P), data.Get());
    lastDropMode_ = TVTDropMode::dmOnNode;
    // The drag manager outlives the loop even when the tree's owner frees the tree in it.
    TComPtr<TVTDragManager> manager = dragManager_;
    DWORD effect = DROPEFFECT_NONE;
    DoOleDrag(data.Get(), manager.Get(), GetAllowedDropEffects(), effect);
    treeDragImage_.StopDrag();
    Reset(tsOLEDragging);
    // The button went up inside the system's drag loop: the press ends here.
    ReleaseButton(pressButton_, CursorClientPos(), {});
    Reset(tsLeftButtonDown | tsMiddleButtonDown | tsRightButtonDown);
    // A move inside this process has taken the nodes already (moved or freed): deleting them
    // again would free them twice.
    // The owner may have deleted dragged rows inside the loop: only those still here remain.
    std::vector<PVirtualNode> nodes = std::move(dragSelection_);
    dragSelection_.clear();
    if (effect == DROPEFFECT_MOVE && !dragNodesMoved_ &&
        TreeOptions().AutoOptions().Contains(TVTAutoOption::toAutoDeleteMovedNodes)) {
        BeginUpdate();
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
            DeleteNode(*node);
        EndUpdate();
    }
}

void TCustomVirtualDrawTree::DoFreeNode(PVirtualNode Node) {
    if (!dragSelection_.empty()) std::erase(dragSelection_, Node);
    TBaseVirtualTree::DoFreeNode(Node);
}

// ---- Messages ----

bool TCustomVirtualDrawTree::TreeOLEMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CUT:
        CutToClipboard();
        return true;
    case WM_COPY:
        CopyToClipboard();
        return true;
    case WM_PASTE:
        PasteFromClipboard();
        return true;
    }
    if (Message.Msg != WM_PAINT) return false;
    // A drag image of this process over the tree keeps the screen under it: it is taken
    // away for the paint and put back over the new pixels.
    TCustomVirtualDrawTree* source = OLEDropActive() ? DragManager().SourceTree() : nullptr;
    if (!source || !source->treeDragImage_.IsVisible()) return false;
    source->treeDragImage_.HideImage();
    DispatchTreeMessage(Message);
    source->treeDragImage_.ShowImage();
    return true;
}
