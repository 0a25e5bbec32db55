/*
 * Lends each thread one thread_local block for receives. The block grows to the largest size
 * asked, without keeping its old contents, and never shrinks. While it is lent, a nested
 * TReceiveBlock allocates its own.
 */
#include "transport/ReceiveBlock.h"

namespace {

struct TSharedBlock {
    std::unique_ptr<char[]> Data;
    size_t Size = 0;
    bool Lent = false;
};

thread_local TSharedBlock Shared;

} // namespace

TReceiveBlock::TReceiveBlock(size_t Size) {
    if (Shared.Lent) {
        own_ = std::make_unique_for_overwrite<char[]>(Size);
        data_ = own_.get();
        return;
    }
    if (Shared.Size < Size) {
        Shared.Data = std::make_unique_for_overwrite<char[]>(Size);
        Shared.Size = Size;
    }
    Shared.Lent = true;
    shared_ = true;
    data_ = Shared.Data.get();
}

TReceiveBlock::~TReceiveBlock() {
    if (shared_) Shared.Lent = false;
}
