// The tree window's scroll bars and scrolling messages.
#include "vtree/VirtualDrawTree.h"

#include <algorithm>

bool TCustomVirtualDrawTree::TreeScrollMessage(TMessage&) {
    return false;
}

void TCustomVirtualDrawTree::UpdateScrollBars(bool DoRepaint) {
    if (!handle_) return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = std::max<int32_t>(RangeY(), 1) - 1;
    info.nPage = UINT(ClientHeight());
    info.nPos = -OffsetY();
    SetScrollInfo(handle_, SB_VERT, &info, DoRepaint);
    info.nMax = std::max<int32_t>(RangeX(), 1) - 1;
    info.nPage = UINT(ClientWidth());
    info.nPos = -OffsetX();
    SetScrollInfo(handle_, SB_HORZ, &info, DoRepaint);
}

void TCustomVirtualDrawTree::ScrollContent(int32_t DeltaX, int32_t DeltaY) {
    // Pixels moved under a running paint would be painted at their old place: repaint all.
    if (Has(tsPainting))
        Invalidate();
    else
        ScrollClient(DeltaX, DeltaY);
}
