#pragma once
// The block a receive reads into, lent for the one call. A thread's connections share one
// block that stays: each with a block of its own, freed as the connection ends, left the
// heap holding the pages of every such block, since what the program keeps (records, rows)
// takes its place between them. A receive nested in another (a handler that runs a loop)
// gets a block of its own. Portable.
#include <cstddef>
#include <memory>

class TReceiveBlock {
  public:
    explicit TReceiveBlock(size_t Size);
    ~TReceiveBlock();
    TReceiveBlock(const TReceiveBlock&) = delete;
    TReceiveBlock& operator=(const TReceiveBlock&) = delete;

    char* Data() const { return data_; }

  private:
    std::unique_ptr<char[]> own_;
    char* data_ = nullptr;
    bool shared_ = false;
};
