#pragma once
// Makes one window an OLE drop target: chooses the drop effect from the allowed drag types
// and the keys held, shows an in-process drag image over the window, and scrolls a window
// that has scroll bars while the cursor rests near its edges. Derived targets read the
// dropped data (DoGetData). OLE calls it on the main thread, through a COM object of its
// own that the component detaches when it goes, so OLE's references never free it. The
// registration follows the control's window when it is made again.
#include "gui/ComObject.h"
#include "gui/Component.h"
#include "gui/ImageList.h"
#include "gui/Messages.h"
#include "runtime/Timer.h"

#include <cstdint>
#include <functional>

class TWinControl;

// The effects a target allows; the bits are those of DROPEFFECT_COPY, _MOVE and _LINK.
using TDragTypes = uint8_t;
constexpr TDragTypes dtCopy = 1;
constexpr TDragTypes dtMove = 2;
constexpr TDragTypes dtLink = 4;

class TDropTarget : public TComponent {
  public:
    // Point: client coordinates of the target; Effect: DROPEFFECT_* bits, may be changed.
    using TDropTargetEvent =
        std::function<void(TComponent* Sender, TShiftState Shift, POINT Point, DWORD& Effect)>;

    explicit TDropTarget(TComponent* AOwner);
    ~TDropTarget() override;

    // Makes Control's window the drop target (another control first loses it); throws
    // Exception "Failed to Register <name>" when OLE refuses.
    void Register(TWinControl* Control);
    // Throws Exception "Failed to Unregister <name>" when OLE refuses.
    void Unregister();
    bool Registered() const { return target_ != nullptr; }
    TWinControl* Target() const { return target_; }

    TDragTypes Dragtypes() const { return dragTypes_; }
    void SetDragtypes(TDragTypes value) { dragTypes_ = value; }
    // Reads the data when the drag enters already, not only at the drop.
    bool GetDataOnEnter() const { return getDataOnEnter_; }
    void SetGetDataOnEnter(bool value) { getDataOnEnter_ = value; }
    bool ShowImage() const { return showImage_; }
    void SetShowImage(bool value);
    // One blank 32 x 32 image (the window colour, masked out): the cursor image joined to
    // the drag image while it is shown over the target. Owned.
    TImageList* DragImages() const { return dragImages_; }

    TDropTargetEvent OnEnter;         // IDropTarget::DragEnter of acceptable data
    TDropTargetEvent OnDragOver;      // IDropTarget::DragOver
    TDropTargetEvent OnDrop;          // IDropTarget::Drop of data that could be read
    TDropTargetEvent OnGetDropEffect; // decides the effect in place of the keys
    TNotifyEvent OnLeave;             // IDropTarget::DragLeave

    // The IDropTarget methods, as the COM object hands them on.
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect);
    HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect);
    HRESULT DragLeave();
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect);

  protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoEnter(TShiftState shift, POINT point, DWORD& effect);
    virtual void DoDragOver(TShiftState shift, POINT point, DWORD& effect);
    virtual void DoDrop(TShiftState shift, POINT point, DWORD& effect);
    virtual void DoLeave();
    // Reads the data of the drag; false when it holds nothing usable.
    virtual bool DoGetData() { return false; }
    virtual void ClearData() {}
    virtual bool HasValidFormats() { return true; }
    // The offered effect masked to Dragtypes, chosen by OnGetDropEffect or the keys (Ctrl
    // and Shift: link; Shift: move; else the first allowed of copy, move, link), with
    // DROPEFFECT_SCROLL near an edge of a scrolling window.
    virtual DWORD GetValidDropEffect(TShiftState shift, POINT point, DWORD offered);
    // The clipboard's "Preferred DropEffect", 0 when it has none.
    DWORD GetPreferredDropEffect();
    // The data of the drag in progress (nullptr outside one).
    IDataObject* DataObject() const { return dataObject_.Get(); }

  private:
    class TSink;
    POINT ClientPoint(POINTL screen) const;
    void ShowDragImage(bool show);
    void EndDrag();
    void ScrollStep();

    TComPtr<TSink> sink_;
    TImageList* dragImages_; // owned through the component owner list
    TComPtr<IDataObject> dataObject_;
    TDragTypes dragTypes_ = dtCopy | dtMove | dtLink;
    TWinControl* target_ = nullptr; // not owned; unregistered when it is freed
    bool getDataOnEnter_ = false;
    bool showImage_ = true;
    bool imageShown_ = false; // an image list drag image is over the target
    POINT lastPoint_{};
    int scrollMargin_ = 0;
    bool scrollHorizontal_ = false, scrollVertical_ = false;
    TTimer scrollTimer_;
};
