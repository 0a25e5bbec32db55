// The string tree's hint texts and the text info of its cells.
#include "vtree/VTHintWindow.h"
#include "vtree/VTStringTree.h"

// No node means the drawing tree's own hint is used; otherwise the hint is the cell's text, as for
// the tooltip.
std::wstring TCustomVirtualStringTree::DoGetNodeTooltip(PVirtualNode Node, TColumnIndex Column) {
    return Text(Node, Column);
}

std::wstring TCustomVirtualStringTree::DoGetNodeHint(PVirtualNode Node, TColumnIndex Column) {
    return Node ? Text(Node, Column) : TCustomVirtualDrawTree::DoGetNodeHint(Node, Column);
}

void TCustomVirtualStringTree::DoGetNodeHintSize(PVirtualNode Node, TColumnIndex Column, RECT& R) {
    // R's current width bounds the measured text, and the measured rectangle then replaces R
    // whole.
    R = MeasureHintText(DoGetNodeHint(Node, Column), R.right - R.left, TextMargin());
}

void TCustomVirtualStringTree::GetTextInfo(PVirtualNode Node, TColumnIndex Column, TFont& CellFont,
                                           TVTRect& R, std::wstring& Text) {
    TCanvas& canvas = Canvas();
    // The canvas font is prepared for this cell before it is copied, so CellFont is the font the
    // cell is drawn with.
    PrepareCellFont(canvas, Node, Column);
    CellFont.Assign(canvas.Font());
    R = GetDisplayRect(Node, Column, true);
    Text = this->Text(Node, Column);
}
