/*
 * Holds send bytes in fixed blocks, each with a write mark and a read mark. Write appends behind
 * wrCount_, while Peek and Remove take from rdCount_, and both marks return to zero once they
 * meet. PutDataInSendBuffer spreads each send over the last block and new blocks.
 * TSendQueue::SendWith drains the front block through the caller's send function and drops blocks
 * as they empty, keeping the last one.
 */
#include "transport/WSockBuf.h"

#include <algorithm>
#include <cstring>

namespace {
// An Ethernet frame: the size given to a block asked for with no size.
constexpr int DefaultBlockSize = 1514;
} // namespace

TBuffer::TBuffer(int size) {
    SetBufSize(size);
}

void TBuffer::SetBufSize(int size) {
    if (size < 1) size = DefaultBlockSize;
    if (size == bufSize_) return;
    auto block = std::make_unique<char[]>(static_cast<size_t>(size));
    // Shrinking keeps the front: with 100 written, 40 read and a new size of 50, 50 bytes are
    // copied and the marks become 50 and 40.
    if (wrCount_ != rdCount_) std::memcpy(block.get(), buf_.get(), std::min(wrCount_, size));
    buf_ = std::move(block);
    bufSize_ = size;
    wrCount_ = std::min(wrCount_, size);
    rdCount_ = std::min(rdCount_, wrCount_);
}

int TBuffer::Write(const void* data, int len) {
    // A full block, or a len of zero or less, takes nothing.
    const int count = std::min(bufSize_ - wrCount_, len);
    if (count <= 0) return 0;
    std::memcpy(buf_.get() + wrCount_, data, static_cast<size_t>(count));
    wrCount_ += count;
    return count;
}

const char* TBuffer::Peek(int& len) const {
    len = wrCount_ - rdCount_;
    return len > 0 ? buf_.get() + rdCount_ : nullptr;
}

int TBuffer::Remove(int len) {
    const int count = std::max(0, std::min(len, wrCount_ - rdCount_));
    rdCount_ += count;
    // An emptied block starts again at its beginning, so the last block is reused.
    if (rdCount_ == wrCount_) rdCount_ = wrCount_ = 0;
    return count;
}

void PutDataInSendBuffer(TBufferList& list, int blockSize, const void* data, int len) {
    if (len <= 0) return;
    auto* bytes = static_cast<const char*>(data);
    // Each new block holds at least one byte, since a size below 1 becomes DefaultBlockSize, so
    // the loop ends.
    if (list.empty()) list.push_back(std::make_unique<TBuffer>(blockSize));
    int written = list.back()->Write(bytes, len);
    while (written < len) {
        list.push_back(std::make_unique<TBuffer>(blockSize));
        written += list.back()->Write(bytes + written, len - written);
    }
}

TSendQueue::TOutcome TSendQueue::SendWith(const TSendFunction& send) {
    // The line count restarts with each call, so the limit is per round.
    linesSent_ = 0;
    while (!blocks_.empty()) {
        TBuffer& block = *blocks_.front();
        int len = 0;
        const char* data = block.Peek(len);
        if (len > 0) {
            if (lineLimitOn_) {
                if (linesSent_ >= LineLimit) return TOutcome::LineLimited;
                // The offer stops after the first LF: "ab\ncd" offers 3 bytes.
                if (const void* lf = std::memchr(data, '\n', static_cast<size_t>(len)))
                    len = static_cast<int>(static_cast<const char*>(lf) - data) + 1;
            }
            const int sent = send(data, len);
            // Returns before Remove, since the block may no longer exist.
            if (sent == OwnerGone) return TOutcome::OwnerGone;
            if (sent < 0) return TOutcome::Failed;
            block.Remove(sent);
            if (sent < len) return TOutcome::Blocked;
            // An offer that ends at the block's end without an LF is not counted as a line.
            if (lineLimitOn_ && data[len - 1] == '\n') ++linesSent_;
            continue;
        }
        // The last block is kept empty for reuse.
        if (blocks_.size() == 1) break;
        blocks_.erase(blocks_.begin());
    }
    return TOutcome::AllSent;
}
