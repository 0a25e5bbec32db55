// The header's messages and the non-client area the header lives in.
#include "vtree/VirtualDrawTree.h"

bool TCustomVirtualDrawTree::TreeHeaderMessage(TMessage&) {
    return false;
}

void TCustomVirtualDrawTree::InvalidateHeader() {
    if (handle_)
        RedrawWindow(handle_, nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}
