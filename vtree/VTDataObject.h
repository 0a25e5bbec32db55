#pragma once
// The data object a tree hands to the clipboard or to an OLE drag. It names its tree only
// by the tree's reference token: once the tree is gone it renders nothing and calls no
// one. Besides what the owner renders it answers "Virtual Tree Reference" itself (the
// process id and the token, never a pointer), which is offered with the other formats so
// that it also travels through the OLE clipboard. GUI thread; Windows only.
#include "gui/DataObject.h"

#include <cstdint>

class TCustomVirtualDrawTree;

class TVTDataObject : public TDataObject {
  public:
    TVTDataObject(TCustomVirtualDrawTree& Owner, bool ClipboardUse);

    bool ClipboardUse() const { return clipboardUse_; }
    // The tree the object was made for, while it lives.
    TCustomVirtualDrawTree* Owner() const;

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;

  protected:
    ~TVTDataObject() override;
    HRESULT Render(const FORMATETC& format, STGMEDIUM& medium) override;

  private:
    uint64_t ownerToken_;
    bool clipboardUse_;
};
