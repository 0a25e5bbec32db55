/*
 * Makes one TWinControl an OLE drop target. TSink is the COM object registered with the window: it
 * passes each IDropTarget call through ComGuarded to the owning TDropTarget, and once detached it
 * refuses every drag. DragEnter clears old data, stores the data object, checks formats and can
 * read the data early. DragOver and Drop recompute the effect with GetValidDropEffect, whose
 * scroll bit switches the scroll timer. Drop reads the data if it was not read at entry, then
 * calls DoDrop and clears the data. The drag image uses the image-list drag functions and is
 * hidden around each scroll step.
 */
#include "shell/components/DropTarget.h"

#include "gui/Bitmap.h"
#include "gui/DataFormats.h"
#include "gui/WinControl.h"
#include "runtime/Exception.h"

#include <commctrl.h>
#include <cstdlib>

// The COM face of the component. OLE may hold it after the component went: it then
// refuses every drag.
class TDropTarget::TSink : public TComObject<IDropTarget> {
  public:
    // A raw back pointer: the component holds the sink through sink_ and OLE holds its own
    // references, so the sink can outlive its owner.
    explicit TSink(TDropTarget* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                        DWORD* effect) override {
        return Call("TDropTarget.DragEnter", effect,
                    [&] { return owner_->DragEnter(data, keys, point, effect); });
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override {
        return Call("TDropTarget.DragOver", effect,
                    [&] { return owner_->DragOver(keys, point, effect); });
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        return Call("TDropTarget.DragLeave", nullptr, [&] { return owner_->DragLeave(); });
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override {
        return Call("TDropTarget.Drop", effect,
                    [&] { return owner_->Drop(data, keys, point, effect); });
    }

  private:
    // With no owner the effect is set to none and S_OK returned, so OLE shows a refused drop
    // rather than an error; a failed HRESULT from the body also clears the effect, and DragLeave
    // passes no effect at all.
    template <class Body> HRESULT Call(const char* signature, DWORD* effect, Body&& body) {
        if (effect && !owner_) *effect = DROPEFFECT_NONE;
        if (!owner_) return S_OK;
        const HRESULT result = ComGuarded(signature, std::forward<Body>(body));
        if (FAILED(result) && effect) *effect = DROPEFFECT_NONE;
        return result;
    }

    TDropTarget* owner_; // cleared when the component goes
};

namespace {

// The key state OLE reports (MK_*) as a shift state.
TShiftState KeysShiftState(DWORD keys) {
    // MK_ALT is added here on top of what MouseShiftState gives.
    TShiftState shift = MouseShiftState(keys);
    if (keys & MK_ALT) shift |= ssAlt;
    return shift;
}

// The high bit, apart from the copy, move and link bits, so Drop can mask it off.
constexpr DWORD DropEffectScroll = 0x80000000u; // DROPEFFECT_SCROLL
constexpr int BlankImageSize = 32;

} // namespace

// The blank image is filled with clWindow and added masked by clWindow, so the cursor image joined
// to the drag image draws nothing.
TDropTarget::TDropTarget(TComponent* AOwner)
    : TComponent(AOwner), sink_(MakeCom<TSink>(this)), dragImages_(new TImageList(this)) {
    {
        TBitmap blank;
        blank.SetSize(BlankImageSize, BlankImageSize);
        blank.Canvas().Brush().SetColor(clWindow);
        blank.Canvas().FillRect({0, 0, BlankImageSize, BlankImageSize});
        dragImages_->SetSize(BlankImageSize, BlankImageSize);
        dragImages_->AddMasked(&blank, clWindow);
    }
    // Starts off; DragOver turns it on only while the effect carries the scroll bit, then
    // ScrollStep runs every 100 ms.
    scrollTimer_.SetEnabled(false);
    scrollTimer_.SetInterval(100);
    scrollTimer_.OnTimer = [this](TTimer*) { ScrollStep(); };
}

// The window is unregistered before the sink is detached; after that a late OLE call finds no
// owner and refuses the drag.
TDropTarget::~TDropTarget() {
    Destroying();
    if (target_) target_->SetOleDropTarget(nullptr);
    sink_->Detach();
}

void TDropTarget::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Forgets a control that is being freed, so no later call uses its handle.
    if (operation == TOperation::opRemove && component == target_) target_ = nullptr;
}

void TDropTarget::Register(TWinControl* Control) {
    // Registering the same control again skips Unregister and registers it anew; a different
    // control first unregisters the old one, which can throw.
    if (Control != target_ && target_) Unregister();
    if (FAILED(Control->SetOleDropTarget(sink_.Get())))
        throw Exception("Failed to Register " + Control->Name());
    // Set only after OLE accepted it, so a refusal leaves no target.
    target_ = Control;
    FreeNotification(Control);
}

void TDropTarget::Unregister() {
    TWinControl* control = target_;
    if (!control) return;
    // Cleared before the OLE call, so the component counts as unregistered even when the call
    // throws.
    target_ = nullptr;
    RemoveFreeNotification(control);
    if (FAILED(control->SetOleDropTarget(nullptr)))
        throw Exception("Failed to Unregister " + control->Name());
}

void TDropTarget::SetShowImage(bool value) {
    showImage_ = value;
    // Only toggles an image already entered; turning it on shows nothing until the next DragEnter.
    if (imageShown_) ImageList_DragShowNolock(value);
}

POINT TDropTarget::ClientPoint(POINTL screen) const {
    POINT p{screen.x, screen.y};
    // With no target the screen point is returned unchanged.
    if (target_) ScreenToClient(target_->Handle(), &p);
    return p;
}

// A drag image of this process (an image-list drag) is shown over the target window.
void TDropTarget::ShowDragImage(bool show) {
    if (!target_) return;
    if (!show) {
        if (imageShown_) ImageList_DragLeave(target_->Handle());
        imageShown_ = false;
        return;
    }
    POINT position{}, hotSpot{};
    // Nothing is shown when ShowImage is off or no image-list drag of this process is in progress.
    if (!showImage_ || !ImageList_GetDragImage(&position, &hotSpot)) return;
    ImageList_SetDragCursorImage(dragImages_->Handle(), 0, hotSpot.x, hotSpot.y);
    POINT p = lastPoint_;
    // ImageList_DragEnter takes coordinates relative to the window's upper-left corner: a screen
    // point (300, 200) with window left 250 and top 150 gives (50, 50).
    MapWindowPoints(target_->Handle(), nullptr, &p, 1);
    RECT window{};
    GetWindowRect(target_->Handle(), &window);
    imageShown_ = ImageList_DragEnter(target_->Handle(), p.x - window.left, p.y - window.top);
}

HRESULT TDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
    // Clears the previous drag's data, since DragLeave does not.
    ClearData();
    dataObject_ = data;
    lastPoint_ = ClientPoint(point);
    ShowDragImage(true);
    // With the data object reset, later DragOver and Drop calls refuse at once.
    if (!HasValidFormats()) {
        dataObject_.Reset();
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // abs because a font height can be negative; a Height of -13 gives a 13-pixel scroll margin.
    scrollMargin_ = target_ ? std::abs(target_->Font().Height()) : 0;
    // The scroll-bar styles are read once per drag.
    const LONG_PTR style = target_ ? GetWindowLongPtrA(target_->Handle(), GWL_STYLE) : 0;
    scrollHorizontal_ = (style & WS_HSCROLL) != 0;
    scrollVertical_ = (style & WS_VSCROLL) != 0;
    // Data that cannot be read is refused at once, so the cursor says so.
    if (getDataOnEnter_ && !DoGetData()) {
        dataObject_.Reset();
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const TShiftState shift = KeysShiftState(keys);
    *effect = GetValidDropEffect(shift, lastPoint_, *effect);
    DoEnter(shift, lastPoint_, *effect);
    return S_OK;
}

HRESULT TDropTarget::DragOver(DWORD keys, POINTL point, DWORD* effect) {
    if (!dataObject_) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const TShiftState shift = KeysShiftState(keys);
    const POINT p = ClientPoint(point);
    *effect = GetValidDropEffect(shift, p, *effect);
    DoDragOver(shift, p, *effect);
    // The scroll bit both runs the timer and stops the image from following the cursor.
    const bool scrolling = (*effect & DropEffectScroll) != 0;
    scrollTimer_.SetEnabled(scrolling);
    if ((p.x != lastPoint_.x || p.y != lastPoint_.y) && imageShown_ && !scrolling) {
        POINT screen{point.x, point.y};
        RECT window{};
        GetWindowRect(target_->Handle(), &window);
        // point is still in screen coordinates here and is made relative to the window rectangle,
        // as in ShowDragImage.
        ImageList_DragMove(screen.x - window.left, screen.y - window.top);
    }
    // Updated even while scrolling, because ScrollStep reads it to pick the edges.
    lastPoint_ = p;
    return S_OK;
}

HRESULT TDropTarget::DragLeave() {
    EndDrag();
    DoLeave();
    return S_OK;
}

// The data argument is ignored: the object stored at DragEnter is used.
HRESULT TDropTarget::Drop(IDataObject*, DWORD keys, POINTL point, DWORD* effect) {
    if (!dataObject_) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    scrollTimer_.SetEnabled(false);
    ShowDragImage(false);
    const TShiftState shift = KeysShiftState(keys);
    const POINT p = ClientPoint(point);
    *effect = GetValidDropEffect(shift, p, *effect) & ~DropEffectScroll;
    // Data not read at entry is read now; unreadable data or no effect gives none, and OnDrop is
    // not called.
    if ((!getDataOnEnter_ && !DoGetData()) || *effect == DROPEFFECT_NONE)
        *effect = DROPEFFECT_NONE;
    else
        DoDrop(shift, p, *effect);
    // The data is cleared right after DoDrop, so handlers see it only within OnDrop.
    ClearData();
    dataObject_.Reset();
    return S_OK;
}

void TDropTarget::EndDrag() {
    scrollTimer_.SetEnabled(false);
    ShowDragImage(false);
    dataObject_.Reset();
}

void TDropTarget::DoEnter(TShiftState shift, POINT point, DWORD& effect) {
    if (OnEnter) OnEnter(this, shift, point, effect);
}

void TDropTarget::DoDragOver(TShiftState shift, POINT point, DWORD& effect) {
    if (OnDragOver) OnDragOver(this, shift, point, effect);
}

void TDropTarget::DoDrop(TShiftState shift, POINT point, DWORD& effect) {
    if (OnDrop) OnDrop(this, shift, point, effect);
}

void TDropTarget::DoLeave() {
    if (OnLeave) OnLeave(this);
}

DWORD TDropTarget::GetValidDropEffect(TShiftState shift, POINT point, DWORD offered) {
    // The TDragTypes bits equal the DROPEFFECT bits, so the mask applies directly: offered copy,
    // move and link with dtLink allowed leaves link alone.
    DWORD effect = offered & dragTypes_;
    if (OnGetDropEffect) {
        OnGetDropEffect(this, shift, point, effect);
    } else {
        // With Ctrl and Shift held but link not allowed, the choice falls through to copy; with
        // Shift alone, copy and move offered gives move.
        const bool ctrl = shift & ssCtrl, shiftKey = shift & ssShift;
        if (ctrl && shiftKey && (effect & DROPEFFECT_LINK))
            effect = DROPEFFECT_LINK;
        else if (shiftKey && !ctrl && (effect & DROPEFFECT_MOVE))
            effect = DROPEFFECT_MOVE;
        else if (effect & DROPEFFECT_COPY)
            effect = DROPEFFECT_COPY;
        else if (effect & DROPEFFECT_MOVE)
            effect = DROPEFFECT_MOVE;
        else if (effect & DROPEFFECT_LINK)
            effect = DROPEFFECT_LINK;
        else
            effect = DROPEFFECT_NONE;
    }
    // The scroll bit is added after the handler or the keys chose, whichever decided.
    if (target_ && (scrollHorizontal_ || scrollVertical_)) {
        RECT client{};
        GetClientRect(target_->Handle(), &client);
        const int m = scrollMargin_;
        // With a margin of 13 and a client width of 200, x below 13 or at least 187 is near an
        // edge.
        const bool nearX = point.x < m || point.x >= client.right - m;
        const bool nearY = point.y < m || point.y >= client.bottom - m;
        if ((scrollHorizontal_ && nearX) || (scrollVertical_ && nearY)) effect |= DropEffectScroll;
    }
    return effect;
}

// 0 when the format cannot be registered, the clipboard will not open, or the data is missing or
// smaller than a DWORD.
DWORD TDropTarget::GetPreferredDropEffect() {
    const CLIPFORMAT format = RegisteredClipboardFormat("Preferred DropEffect");
    DWORD effect = 0;
    if (!format || !OpenClipboard(nullptr)) return 0;
    if (HANDLE data = GetClipboardData(format)) {
        if (GlobalSize(data) >= sizeof(DWORD)) {
            if (const void* bytes = GlobalLock(data)) {
                effect = *static_cast<const DWORD*>(bytes);
                GlobalUnlock(data);
            }
        }
    }
    // Reached on every path once the clipboard was opened.
    CloseClipboard();
    return effect;
}

// One line-scroll message per edge that the last point is near, so a corner scrolls both ways in
// one step.
void TDropTarget::ScrollStep() {
    if (!target_) return;
    const HWND window = target_->Handle();
    RECT client{};
    GetClientRect(window, &client);
    const int m = scrollMargin_;
    // The drag image is hidden while the window scrolls and repaints under it, then shown again.
    if (imageShown_) ImageList_DragShowNolock(FALSE);
    if (scrollVertical_ && lastPoint_.y < m) SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0);
    if (scrollVertical_ && lastPoint_.y >= client.bottom - m)
        SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
    if (scrollHorizontal_ && lastPoint_.x < m) SendMessageA(window, WM_HSCROLL, SB_LINELEFT, 0);
    if (scrollHorizontal_ && lastPoint_.x >= client.right - m)
        SendMessageA(window, WM_HSCROLL, SB_LINERIGHT, 0);
    if (imageShown_) ImageList_DragShowNolock(TRUE);
}
