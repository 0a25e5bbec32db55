#pragma once
// A stream in memory on a disk that fills up: it takes the first Room bytes written and no
// more, as a file on a full disk does (WriteFile puts what fits and says how much).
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
