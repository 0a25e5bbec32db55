// The tree window's paint messages: everything goes through PaintTree, nothing is erased
// separately.
#include "vtree/VirtualDrawTree.h"

bool TCustomVirtualDrawTree::TreePaintMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Reports the background as erased, so the system erases nothing; PaintTree paints the
        // whole area.
        Message.Result = 1;
        return true;
    case WM_PRINTCLIENT: {
        // The message still counts as handled when nothing is drawn.
        if ((Message.LParam & PRF_CHECKVISIBLE) && !IsWindowVisible(handle_)) return true;
        TCanvas canvas;
        canvas.SetHandle(reinterpret_cast<HDC>(Message.WParam));
        RECT client{0, 0, ClientWidth(), ClientHeight()};
        // Shifts the whole client area by the scroll offsets, as PaintWindow does, and draws it at
        // the DC's origin.
        OffsetRect(&client, -OffsetX(), -OffsetY());
        PaintTree(canvas, client, {0, 0}, PrintClientPaintOptions);
        return true;
    }
    default:
        return false;
    }
}
