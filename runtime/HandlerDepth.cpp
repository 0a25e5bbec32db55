/*
 * A per-thread counter that THandlerScope raises while it lives and HandlerDepth reports.
 */
#include "runtime/HandlerDepth.h"

namespace {

thread_local int depth = 0;

} // namespace

THandlerScope::THandlerScope() {
    ++depth;
}

THandlerScope::~THandlerScope() {
    --depth;
}

int HandlerDepth() {
    return depth;
}
