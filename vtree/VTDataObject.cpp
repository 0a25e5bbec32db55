/*
 * Builds the data object a tree gives to the clipboard or to a drag. The constructor offers the
 * owner's native formats and then the reference format. GetData answers the reference format
 * itself with a global memory block holding the process id and the owner's token, and passes every
 * other request to the base class. The base class's Render call reaches the owner's RenderOLEData
 * only while the token still finds a live tree. The destructor tells a still living owner that its
 * clipboard data was released.
 */
#include "vtree/VTDataObject.h"

#include "vtree/VTClipboardFormats.h"
#include "vtree/VTTreeReference.h"
#include "vtree/VirtualDrawTree.h"

TVTDataObject::TVTDataObject(TCustomVirtualDrawTree& Owner, bool ClipboardUse)
    : ownerToken_(Owner.ReferenceToken()), clipboardUse_(ClipboardUse) {
    for (const FORMATETC& format : Owner.GetNativeClipboardFormats())
        Offer(format);
    Offer(MakeFormatEtc(TreeClipboardFormats().Reference));
}

TVTDataObject::~TVTDataObject() {
    // The clipboard let go of the nodes: their cut or copy marks go.
    if (TCustomVirtualDrawTree* owner = Owner(); owner && clipboardUse_)
        owner->ClipboardDataReleased(this);
}

TCustomVirtualDrawTree* TVTDataObject::Owner() const {
    return dynamic_cast<TCustomVirtualDrawTree*>(FindLiveTree(ownerToken_));
}

HRESULT TVTDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (format && medium && format->cfFormat == TreeClipboardFormats().Reference &&
        (format->tymed & TYMED_HGLOBAL)) {
        *medium = STGMEDIUM{};
        const auto block = EncodeReference({GetCurrentProcessId(), ownerToken_});
        HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, block.size());
        if (!global) return E_OUTOFMEMORY;
        void* bytes = GlobalLock(global);
        if (!bytes) {
            // A failed lock frees the fresh block before the error goes back.
            GlobalFree(global);
            return E_OUTOFMEMORY;
        }
        memcpy(bytes, block.data(), block.size());
        GlobalUnlock(global);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = global;
        return S_OK;
    }
    return TDataObject::GetData(format, medium);
}

HRESULT TVTDataObject::Render(const FORMATETC& format, STGMEDIUM& medium) {
    TCustomVirtualDrawTree* owner = Owner();
    return owner ? owner->RenderOLEData(format, medium, clipboardUse_) : E_FAIL;
}
