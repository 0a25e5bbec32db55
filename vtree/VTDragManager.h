#pragma once
// A tree's drag manager: the tree's OLE drop target (registered for its window under
// toAcceptOLEDrop) and the drop source of the drags the tree starts. It forwards a drag
// over the tree to the tree's OLE drag operations and finds the drag's source tree through
// the data object's reference, so only a live tree of this process counts. OLE may hold it
// after the tree is gone: the tree forgets it on destruction and it then accepts nothing.
// GUI thread; Windows only.
#include "gui/ComObject.h"

#include <shlobj.h>

#include <cstdint>

class TCustomVirtualDrawTree;

class TVTDragManager : public TComObject<IDropTarget, IDropSource> {
  public:
    explicit TVTDragManager(TCustomVirtualDrawTree& Owner);

    // The owner is being destroyed.
    void ForgetOwner();
    // The running drag's data object; outside a drag the owner's new one (OnCreateDataObject,
    // else the tree's own) for a drag.
    TComPtr<IDataObject> CurrentDataObject();
    // The tree of this process that started the drag over the owner, while it lives.
    TCustomVirtualDrawTree* SourceTree() const;
    // The system draws drag images over drop targets (a helper that was created but does
    // not draw does not count).
    bool HasDropImageService() const { return static_cast<bool>(dropHelper_); }
    bool DropActive() const { return dropActive_; }

    // IDropTarget
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point,
                                   DWORD* effect) override;
    // IDropSource: Esc, or both buttons, cancels; a released button drops.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

  private:
    ~TVTDragManager() override;

    TCustomVirtualDrawTree* owner_;
    uint64_t sourceToken_ = 0;
    bool dropActive_ = false;
    TComPtr<IDataObject> dataObject_;
    TComPtr<IDropTargetHelper> dropHelper_;
};
