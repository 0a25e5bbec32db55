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
    if (!dragManager_) dragManager_ = MakeCom<TVTDragManager>(*this);
    return *dragManager_.Get();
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
    if (OnGetUserClipboardFormats) OnGetUserClipboardFormats(this, formats);
    return formats;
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
    if (clipboardData_) ClearOleClipboard(clipboardData_);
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

void TCustomVirtualDrawTree::OLEDragEnter(DWORD KeyState, POINT Screen, DWORD& Effect) {
    TCustomVirtualDrawTree* source = DragManager().SourceTree();
    uint32_t effect = Effect;
    DragOver(source, ShiftFromKeyState(KeyState), TDragState::dsDragEnter, ScreenToClient(Screen),
             effect);
    Effect = effect;
    if (!source) return;
    source->treeDragImage_.ShowImage();
    source->treeDragImage_.DragTo(Screen, false);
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
    if (!Source) return;
    TVTDragImage& image = Source->treeDragImage_;
    // The rows under the image repaint while it is hidden, so it keeps no stale background.
    if (image.IsVisible() && (oldTarget != DropTargetNode() || oldMode != lastDropMode_)) {
        image.HideImage();
        UpdateWindow();
        image.ShowImage();
    }
    image.DragTo(Screen, false);
}

void TCustomVirtualDrawTree::OLEDragLeave(TCustomVirtualDrawTree* Source) {
    StopTimer(ExpandTimer);
    StopAutoScroll();
    if (Source) Source->treeDragImage_.HideImage();
    InvalidateNode(DropTargetNode());
    SetDropTargetNode(nullptr);
    UpdateWindow();
    uint32_t effect = DROPEFFECT_NONE;
    DoDragOver(nullptr, {}, TDragState::dsDragLeave, {0, 0}, lastDropMode_, effect);
}

HRESULT TCustomVirtualDrawTree::OLEDragDrop(TCustomVirtualDrawTree* Source, IDataObject* DataObject,
                                            DWORD KeyState, POINT Screen, DWORD& Effect) {
    StopTimer(ExpandTimer);
    StopAutoScroll();
    if (Source) Source->treeDragImage_.HideImage();
    const POINT p = ScreenToClient(Screen);
    const TVTShiftState shift = ShiftFromKeyState(KeyState);
    uint32_t effect = Effect;
    HRESULT result = E_FAIL;
    if (DragOver(Source, shift, TDragState::dsDragMove, p, effect) && effect != DROPEFFECT_NONE) {
        std::vector<CLIPFORMAT> formats;
        TComPtr<IEnumFORMATETC> enumerator;
        if (DataObject && SUCCEEDED(DataObject->EnumFormatEtc(DATADIR_GET, enumerator.Receive())) &&
            enumerator) {
            FORMATETC format;
            while (enumerator->Next(1, &format, nullptr) == S_OK) {
                CoTaskMemFree(format.ptd);
                formats.push_back(format.cfFormat);
            }
        }
        DoDragDrop(Source, DataObject, formats, shift, p, effect, lastDropMode_);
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

void TCustomVirtualDrawTree::PrepareTreeDragImage(POINT HotSpot) {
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
    image.PrepareDrag(picture, ClientToScreen({shown.left, shown.top}), HotSpot);
}

void TCustomVirtualDrawTree::DoDragging(POINT P) {
    if (IsEditing()) DoCancelEdit();
    SetHotNodeAndRepaint(nullptr);
    if (PVirtualNode focused = FocusedNode(); focused && !Selected(focused)) {
        AddToSelection(focused);
        InvalidateNode(focused);
    }
    // What the press changed is on the screen before the drag image saves the pixels under it.
    UpdateWindow();
    const std::vector<PVirtualNode> nodes = GetSortedSelection(false);
    // A real drag keeps the selection and starts no edit.
    Reset(tsOLEDragPending | tsClearPending | tsEditPending);
    Set(tsOLEDragging);
    dragNodesMoved_ = false;
    TComPtr<IDataObject> data = DragManager().CurrentDataObject();
    PrepareTreeDragImage(ClientToScreen(P));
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
    if (effect == DROPEFFECT_MOVE && !dragNodesMoved_ &&
        TreeOptions().AutoOptions().Contains(TVTAutoOption::toAutoDeleteMovedNodes)) {
        BeginUpdate();
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
            DeleteNode(*node);
        EndUpdate();
    }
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
