/*
 * Reads a locked global memory block as a TStream. The constructor locks the block and takes its
 * size from GlobalSize; Read copies from the current position, Seek moves that position, and
 * writing or resizing throws.
 */
#include "runtime/GlobalMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void ReadOnly() {
    throw EStreamError("Can't write to a read-only resource stream");
}

} // namespace

TGlobalMemoryStream::TGlobalMemoryStream(HGLOBAL block)
    : block_(block), data_(static_cast<const char*>(GlobalLock(block))),
      size_(data_ ? static_cast<int64_t>(GlobalSize(block)) : 0) {}

TGlobalMemoryStream::~TGlobalMemoryStream() {
    // Unlocks only when the constructor's lock succeeded, keeping the lock count balanced.
    if (data_) GlobalUnlock(block_);
}

int64_t TGlobalMemoryStream::Read(void* buffer, int64_t count) {
    // The count is cut to the bytes left: size 10, position 8 and count 5 move 2. A negative
    // count, or a position past the end, moves nothing.
    const int64_t moved = std::clamp<int64_t>(size_ - position_, 0, std::max<int64_t>(count, 0));
    if (moved) memcpy(buffer, data_ + position_, static_cast<size_t>(moved));
    position_ += moved;
    return moved;
}

int64_t TGlobalMemoryStream::Write(const void*, int64_t) {
    ReadOnly();
}

void TGlobalMemoryStream::SetSize(int64_t) {
    ReadOnly();
}

int64_t TGlobalMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = position_;
    if (origin == TSeekOrigin::soEnd) base = size_;
    // Seeking past the end is allowed; reads from there return 0.
    if (base + offset < 0) throw EStreamError("Seek before the start of a stream");
    position_ = base + offset;
    return position_;
}
