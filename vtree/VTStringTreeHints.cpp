// The string tree's hint texts.
#include "vtree/VTStringTree.h"

std::wstring TCustomVirtualStringTree::DoGetNodeTooltip(PVirtualNode Node, TColumnIndex Column) {
    return Text(Node, Column);
}
