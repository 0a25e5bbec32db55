// The header's event firers: each calls its event, with the header as Sender, only when it
// is assigned; descendants override them to act on the header themselves.
#include "vtree/VirtualDrawTree.h"

// Reached only through the OwnerDraw callback that PaintHeader sets up, and only when hoOwnerDraw
// is on and the tree is not being designed. Column is the button being painted, R is its rectangle
// on HeaderCanvas, and Hover and Pressed say which state to draw.
void TCustomVirtualDrawTree::DoHeaderDraw(TCanvas& HeaderCanvas, const TVirtualTreeColumn& Column,
                                          const RECT& R, bool Hover, bool Pressed,
                                          TVTDropMarkMode DropMark) {
    if (OnHeaderDraw) OnHeaderDraw(&Header(), HeaderCanvas, Column, R, Hover, Pressed, DropMark);
}

// HeaderSetCursor passes in either the default cursor or the split cursor over a divider. A
// handler may replace it, and whatever Cursor holds afterwards goes straight to SetCursor.
void TCustomVirtualDrawTree::DoGetHeaderCursor(HCURSOR& Cursor) {
    if (OnGetHeaderCursor) OnGetHeaderCursor(&Header(), Cursor);
}

void TCustomVirtualDrawTree::DoHeaderClick(TColumnIndex Column, TMouseButton Button,
                                           TShiftState Shift, int X, int Y) {
    if (OnHeaderClick) OnHeaderClick(&Header(), Column, Button, Shift, X, Y);
}

void TCustomVirtualDrawTree::DoHeaderDblClick(TColumnIndex Column, TMouseButton Button,
                                              TShiftState Shift, int X, int Y) {
    if (OnHeaderDblClick) OnHeaderDblClick(&Header(), Column, Button, Shift, X, Y);
}

// OldPosition is the column's position from before SetPosition moved it, so a handler can compare
// it with the new one.
void TCustomVirtualDrawTree::DoHeaderDragged(TColumnIndex Column, int32_t OldPosition) {
    if (OnHeaderDragged) OnHeaderDragged(&Header(), Column, OldPosition);
}

void TCustomVirtualDrawTree::DoHeaderDraggedOut(TColumnIndex Column, POINT DropPosition) {
    if (OnHeaderDraggedOut) OnHeaderDraggedOut(&Header(), Column, DropPosition);
}

// allowed starts as true, so when no handler is assigned every drag of a draggable column is
// allowed. When a handler sets it to false, HeaderMouseMove ends the press without starting the
// drag.
bool TCustomVirtualDrawTree::DoHeaderDragging(TColumnIndex Column) {
    bool allowed = true;
    if (OnHeaderDragging) OnHeaderDragging(&Header(), Column, allowed);
    return allowed;
}

void TCustomVirtualDrawTree::DoHeaderMouseDown(TColumnIndex Column, TMouseButton Button,
                                               TShiftState Shift, int X, int Y) {
    if (OnHeaderMouseDown) OnHeaderMouseDown(&Header(), Column, Button, Shift, X, Y);
}

// Fires only for moves that the mouse is not captured for. X and Y are relative to the header,
// with 0 at the top of the band.
void TCustomVirtualDrawTree::DoHeaderMouseMove(TShiftState Shift, int X, int Y) {
    if (OnHeaderMouseMove) OnHeaderMouseMove(&Header(), Shift, X, Y);
}

void TCustomVirtualDrawTree::DoHeaderMouseUp(TColumnIndex Column, TMouseButton Button,
                                             TShiftState Shift, int X, int Y) {
    if (OnHeaderMouseUp) OnHeaderMouseUp(&Header(), Column, Button, Shift, X, Y);
}
