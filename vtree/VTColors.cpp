/*
 * Starts the fourteen colours at system defaults listed in Index order. A change is stored first
 * and drawn only once the window exists: the tree line colour also rebuilds the expand-button
 * bitmaps, and the border colour also repaints the non-client frame.
 */
#include "vtree/VTColors.h"

#include "vtree/VirtualDrawTree.h"

TVTColors::TVTColors(TCustomVirtualDrawTree& Owner)
    : owner_(Owner), colors_{clBtnShadow, clHighlight, clHighlight, clHighlight,  clBtnFace,
                             clBtnShadow, clBtnFace,   clBtnFace,   clWindowText, clHighlight,
                             clBtnFace,   clHighlight, clHighlight, clHighlight} {}

void TVTColors::SetColor(int Index, TColor Value) {
    // at() throws std::out_of_range for an index outside 0 to 13 before anything changes, and an
    // equal value returns without any redraw.
    if (colors_.at(Index) == Value) return;
    colors_[Index] = Value;
    if (!owner_.HandleAllocated()) return;
    // The expand buttons are framed in the tree line colour.
    if (Index == TreeLineColorIndex) owner_.PrepareBitmaps(true, false);
    owner_.Invalidate();
    if (Index == BorderColorIndex)
        RedrawWindow(owner_.Handle(), nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

void TVTColors::Assign(const TVTColors& Source) {
    colors_ = Source.colors_;
    // Copies the values without comparing them, so the repaint is unconditional outside an update.
    if (owner_.UpdateCount() == 0) owner_.Invalidate();
}
