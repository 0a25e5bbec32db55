#pragma once
// Byte streams with 64-bit positions and sizes: the abstract TStream and TMemoryStream.
// Portable; the stream over a Windows file is TFileStream in runtime/FileStream.h.
// A stream belongs to one thread at a time.
#include "runtime/Exception.h"

#include <cstdint>
#include <string>
#include <vector>

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
  public:
    virtual ~TStream() = default;

    // Read and Write move up to count bytes and return how many moved (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position; a position past the end is allowed (a write there grows
    // the stream).
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    // Exactly count bytes or EReadError / EWriteError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source's position; a count of 0 copies the whole source from
    // its start. Returns the bytes copied; a short source raises EReadError.
    int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream in memory that grows as it is written.
class TMemoryStream : public TStream {
  public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    const char* Memory() const { return data_.data(); }
    char* Memory() { return data_.data(); }
    // The whole content as text (the stream holds 8-bit texts as often as binary data).
    std::string DataString() const { return std::string(data_.begin(), data_.end()); }
    void Clear();

    // Replaces the content with the whole of source; the position goes to 0.
    void LoadFromStream(TStream& source);
    // Writes the whole content at target's position.
    void SaveToStream(TStream& target) const;

  private:
    std::vector<char> data_;
    int64_t position_ = 0;
};
