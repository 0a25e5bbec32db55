// The tree window's mouse messages.
#include "vtree/VirtualDrawTree.h"

bool TCustomVirtualDrawTree::TreeMouseMessage(TMessage&) {
    return false;
}
