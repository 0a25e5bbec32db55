// The tree window's keyboard messages.
#include "vtree/VirtualDrawTree.h"

bool TCustomVirtualDrawTree::TreeKeyMessage(TMessage&) {
    return false;
}
