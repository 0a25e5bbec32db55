#pragma once
// A read-only stream over a global memory block (data handed over by OLE or the clipboard).
// The block stays locked while the stream lives and is not owned: its owner frees it after
// the stream is gone. Its size is the block's (which the system may round up). Writing or
// resizing raises EStreamError.
#include "runtime/Streams.h"
#include "runtime/WinApi.h"

class TGlobalMemoryStream : public TStream {
  public:
    explicit TGlobalMemoryStream(HGLOBAL block);
    ~TGlobalMemoryStream() override;
    TGlobalMemoryStream(const TGlobalMemoryStream&) = delete;
    TGlobalMemoryStream& operator=(const TGlobalMemoryStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }
    void SetSize(int64_t size) override;

  private:
    HGLOBAL block_;
    const char* data_;
    int64_t size_;
    int64_t position_ = 0;
};
