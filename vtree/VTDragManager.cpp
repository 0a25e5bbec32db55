/*
 * Acts as a tree's OLE drop target and as the drop source of its drags. DragEnter stores the
 * incoming data object, marks the drop active and records the source tree's reference token.
 * DragOver and Drop reach the owner's OLEDragOver and OLEDragDrop only while the owner is set and
 * a drop is active; Drop and DragLeave then clear that state. A working system drop-target helper
 * hears each step first. After ForgetOwner, DragEnter, DragOver and Drop answer DROPEFFECT_NONE.
 */
#include "vtree/VTDragManager.h"

#include "gui/OleDragDrop.h"

#include "vtree/VTDataObject.h"
#include "vtree/VTTreeReference.h"
#include "vtree/VirtualDrawTree.h"

TVTDragManager::TVTDragManager(TCustomVirtualDrawTree& Owner) : owner_(&Owner) {
    TComPtr<IDropTargetHelper> helper;
    // Show(FALSE) serves as a probe: a helper that fails it is dropped.
    if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDropTargetHelper,
                                   reinterpret_cast<void**>(helper.Receive()))) &&
        SUCCEEDED(helper->Show(FALSE)))
        // Some systems make the helper but answer every call with E_NOTIMPL: only one that
        // answers draws images.
        dropHelper_ = helper;
}

TVTDragManager::~TVTDragManager() = default;

void TVTDragManager::ForgetOwner() {
    owner_ = nullptr;
    dataObject_.Reset();
    dropActive_ = false;
    sourceToken_ = 0;
}

TComPtr<IDataObject> TVTDragManager::CurrentDataObject() {
    // Outside a drag no object is stored, so the owner makes a new one with ClipboardUse false.
    if (dataObject_ || !owner_) return dataObject_;
    return owner_->CreateDataObject(false);
}

TCustomVirtualDrawTree* TVTDragManager::SourceTree() const {
    return dynamic_cast<TCustomVirtualDrawTree*>(FindLiveTree(sourceToken_));
}

HRESULT TVTDragManager::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    return ComGuarded("function TVTDragManager.DragEnter", [&]() -> HRESULT {
        if (!effect) return E_INVALIDARG;
        if (!owner_) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        dataObject_ = data;
        dropActive_ = true;
        POINT p{point.x, point.y};
        if (dropHelper_) dropHelper_->DragEnter(owner_->Handle(), data, &p, *effect);
        TCustomVirtualDrawTree* source = TCustomVirtualDrawTree::GetTreeFromDataObject(data);
        // Token 0 finds no tree, so SourceTree answers null for data from no live tree of this
        // process.
        sourceToken_ = source ? source->ReferenceToken() : 0;
        owner_->OLEDragEnter(keyState, p, *effect);
        return S_OK;
    });
}

HRESULT TVTDragManager::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    return ComGuarded("function TVTDragManager.DragOver", [&]() -> HRESULT {
        if (!effect) return E_INVALIDARG;
        POINT p{point.x, point.y};
        if (dropHelper_) dropHelper_->DragOver(&p, *effect);
        // Only a DragEnter that found an owner sets dropActive_; without it the drag is refused.
        if (owner_ && dropActive_)
            owner_->OLEDragOver(SourceTree(), keyState, p, *effect);
        else
            *effect = DROPEFFECT_NONE;
        return S_OK;
    });
}

HRESULT TVTDragManager::DragLeave() {
    return ComGuarded("function TVTDragManager.DragLeave", [&]() -> HRESULT {
        if (dropHelper_) dropHelper_->DragLeave();
        if (owner_) owner_->OLEDragLeave(SourceTree());
        // Cleared so that SourceTree names no tree once the drag is over.
        sourceToken_ = 0;
        dropActive_ = false;
        dataObject_.Reset();
        return S_OK;
    });
}

HRESULT TVTDragManager::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    return ComGuarded("function TVTDragManager.Drop", [&]() -> HRESULT {
        if (!effect) return E_INVALIDARG;
        POINT p{point.x, point.y};
        if (dropHelper_) dropHelper_->Drop(data, &p, *effect);
        HRESULT result = S_OK;
        if (owner_ && dropActive_)
            result = owner_->OLEDragDrop(SourceTree(), data, keyState, p, *effect);
        else
            *effect = DROPEFFECT_NONE;
        // The state is reset whatever the owner answered, and the owner's result is passed back to
        // OLE.
        sourceToken_ = 0;
        dropActive_ = false;
        dataObject_.Reset();
        return result;
    });
}

HRESULT TVTDragManager::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    return StandardQueryContinueDrag(escapePressed, keyState);
}

HRESULT TVTDragManager::GiveFeedback(DWORD) {
    // OLE shows its standard drag cursors.
    return DRAGDROP_S_USEDEFAULTCURSORS;
}
