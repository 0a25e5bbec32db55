#pragma once
// The link between a tree and its in-place editor: the tree asks the editor through it to
// prepare, begin, end or cancel an edit. The editor's placement and message handling
// belong to the windowed side.
#include "vtree/VTNode.h"
#include "vtree/VTTypes.h"

class TBaseVirtualTree;

class IVTEditLink {
  public:
    virtual ~IVTEditLink() = default;
    virtual bool PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) = 0;
    virtual bool BeginEdit() = 0;
    // Whether the edit could be ended (or cancelled); a refusal keeps it running.
    virtual bool EndEdit() = 0;
    virtual bool CancelEdit() = 0;
    // The editor's rectangle in the tree's client coordinates.
    virtual TVTRect GetBounds() { return {}; }
    virtual void SetBounds(const TVTRect&) {}
    // A window message for the editor (message number and parameters as the window gets
    // them); an editor without a window ignores it.
    virtual void ProcessMessage(uint32_t, uintptr_t, intptr_t) {}
};
