#pragma once
// Disks that fill up. TFullStream: a stream in memory that takes the first Room bytes
// written and no more, as a file on a full disk does (WriteFile puts what fits and says how
// much). FullDiskFile: a file under Wine that opens and takes no byte at all.
#include "runtime/Streams.h"

#include <algorithm>
#include <cstdint>

class TFullStream : public TMemoryStream {
  public:
    explicit TFullStream(int64_t Room) : room_(Room) {}
    int64_t Write(const void* Buffer, int64_t Count) override {
        const int64_t taken = std::clamp<int64_t>(room_ - Position(), 0, Count);
        return taken > 0 ? TMemoryStream::Write(Buffer, taken) : 0;
    }

  private:
    int64_t room_;
};

// The host's /dev/full through Wine's drive Z: (the host's root): writes fail with
// ERROR_DISK_FULL. The "." keeps a part downloader from appending its start byte.
inline const char* const FullDiskFile = "Z:\\dev\\.\\full";
