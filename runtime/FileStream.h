#pragma once
// A stream over a Windows file, opened or created with one of the program's file modes and
// share modes. Owns the file handle; one thread at a time.
#include "runtime/Handle.h"
#include "runtime/Streams.h"

#include <cstdint>
#include <string>

// One open mode, or fmCreate, combined with one share mode: fmOpenRead | fmShareDenyWrite.
constexpr uint16_t fmCreate = 0xFF00; // create or replace, read and write
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000; // as exclusive
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class EFOpenError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

class TFileStream : public TStream {
  public:
    // Throws EFCreateError or EFOpenError with the system's reason.
    TFileStream(const std::string& fileName, uint16_t mode);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

    const std::string& FileName() const { return fileName_; }
    HANDLE Handle() const { return handle_.Get(); }
    // Why the last Write put not all its bytes (a full disk), in the system's words; empty
    // when it put them all or the system gave no reason.
    const std::string& WriteFailure() const { return writeFailure_; }

  private:
    std::string fileName_;
    THandle handle_;
    std::string writeFailure_;
};
