#pragma once
// The send queue of a socket: blocks of bytes accepted by Send and not yet taken by Winsock.
// Portable; the socket owns its queue and runs on one thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class TBuffer {
  public:
    explicit TBuffer(int size);
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    int BufSize() const { return bufSize_; }
    int WrCount() const { return wrCount_; }
    int RdCount() const { return rdCount_; }

    void SetBufSize(int size);
    // Copies what fits behind the written bytes; returns the count taken.
    int Write(const void* data, int len);
    // The first unsent byte and the count behind it; nullptr and 0 when empty.
    const char* Peek(int& len) const;
    // Takes up to len bytes off the front; returns the count taken.
    int Remove(int len);

  private:
    std::unique_ptr<char[]> buf_;
    int bufSize_ = 0;
    int wrCount_ = 0;
    int rdCount_ = 0;
};

using TBufferList = std::vector<std::unique_ptr<TBuffer>>;

// Appends to the last block, then to new blocks of blockSize, so the queue is a run of
// full blocks and one partly filled block.
void PutDataInSendBuffer(TBufferList& list, int blockSize, const void* data, int len);

// Full blocks, then one partly filled block that stays for reuse when it empties.
class TSendQueue {
  public:
    // What the send function returns besides a count: Winsock failed (its error is still
    // to be read), or the function's owner was freed, so the queue must touch nothing.
    static constexpr int SendFailed = -1;
    static constexpr int OwnerGone = -2;
    // LineLimited: the queue stopped at the limit of lines, with bytes still to send.
    enum class TOutcome { AllSent, Blocked, Failed, OwnerGone, LineLimited };
    // Lines one round of SendWith sends while the line limit is on.
    static constexpr int LineLimit = 24;
    using TSendFunction = std::function<int(const char* data, int len)>;

    explicit TSendQueue(int blockSize) : blockSize_(blockSize) {}
    void Append(const void* data, int len) { PutDataInSendBuffer(blocks_, blockSize_, data, len); }
    void Clear() { blocks_.clear(); }
    const TBufferList& Blocks() const { return blocks_; }

    // Offers the bytes in order until everything went, or the function took less than it
    // was offered (the rest waits for FD_WRITE), or it failed. With the line limit on, each
    // offer ends at an LF and a round stops once LineLimit lines went.
    TOutcome SendWith(const TSendFunction& send);
    bool LineLimitOn() const { return lineLimitOn_; }
    void SetLineLimit(bool on) { lineLimitOn_ = on; }
    // Lines sent by the last round with the limit on.
    int LinesSent() const { return linesSent_; }

  private:
    TBufferList blocks_;
    int blockSize_;
    bool lineLimitOn_ = false;
    int linesSent_ = 0;
};
