/*
 * Implements TFileStream over the Win32 file calls. The constructor turns the mode word into
 * access and share flags, opens or creates the file, and throws on failure; the THandle member
 * owns the handle. Read and Write move data in chunks of at most MaxTransfer bytes and return a
 * short count instead of throwing. Write keeps the system message of a failed call in
 * writeFailure_. Seek, Size and SetSize throw EStreamError carrying the system message.
 */
#include "runtime/FileStream.h"

#include "runtime/OSError.h"

#include <algorithm>

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr int64_t MaxTransfer = 1 << 30;

DWORD DesiredAccess(uint16_t mode) {
    // Tested before the switch: fmCreate has zero in its low nibble, so the switch would take it
    // for fmOpenRead.
    if ((mode & fmCreate) == fmCreate) return GENERIC_READ | GENERIC_WRITE;
    switch (mode & 0x0F) {
    case fmOpenRead:
        return GENERIC_READ;
    case fmOpenWrite:
        return GENERIC_WRITE;
    case fmOpenReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        throw EStreamError("Invalid file open mode");
    }
}

DWORD ShareMode(uint16_t mode) {
    // fmCreate lies in the high byte, so fmCreate | fmShareDenyWrite still masks to
    // fmShareDenyWrite here.
    switch (mode & 0xF0) {
    case fmShareCompat:
    case fmShareExclusive:
        return 0;
    case fmShareDenyWrite:
        return FILE_SHARE_READ;
    case fmShareDenyRead:
        return FILE_SHARE_WRITE;
    case fmShareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
        throw EStreamError("Invalid file share mode");
    }
}

} // namespace

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
    const bool create = (mode & fmCreate) == fmCreate;
    handle_.Reset(CreateFileA(fileName.c_str(), DesiredAccess(mode), ShareMode(mode), nullptr,
                              create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
    if (!handle_) {
        const std::string reason = SysErrorMessage(GetLastError());
        if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    }
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const DWORD wanted = static_cast<DWORD>(std::min(count - done, MaxTransfer));
        DWORD got = 0;
        if (!ReadFile(handle_.Get(), static_cast<char*>(buffer) + done, wanted, &got, nullptr))
            break;
        done += got;
        // A short read, as at end of file, ends the loop with the bytes read so far.
        if (got < wanted) break;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    // Cleared first so that WriteFailure describes only this call.
    writeFailure_.clear();
    int64_t done = 0;
    while (done < count) {
        const DWORD wanted = static_cast<DWORD>(std::min(count - done, MaxTransfer));
        DWORD put = 0;
        if (!WriteFile(handle_.Get(), static_cast<const char*>(buffer) + done, wanted, &put,
                       nullptr)) {
            writeFailure_ = SysErrorMessage(GetLastError());
            break;
        }
        done += put;
        // A short write from a call that succeeded leaves writeFailure_ empty.
        if (put < wanted) break;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    DWORD method = FILE_BEGIN;
    if (origin == TSeekOrigin::soCurrent) method = FILE_CURRENT;
    if (origin == TSeekOrigin::soEnd) method = FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(handle_.Get(), distance, &position, method))
        throw EStreamError("Cannot seek in \"" + fileName_ + "\". " +
                           SysErrorMessage(GetLastError()));
    return position.QuadPart;
}

int64_t TFileStream::Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.Get(), &size))
        throw EStreamError("Cannot get the size of \"" + fileName_ + "\". " +
                           SysErrorMessage(GetLastError()));
    return size.QuadPart;
}

void TFileStream::SetSize(int64_t size) {
    const int64_t position = Position();
    Seek(size, TSeekOrigin::soBeginning);
    const bool ok = SetEndOfFile(handle_.Get()) != 0;
    // Taken before the restoring Seek, which makes another system call that could change the last
    // error.
    const DWORD error = GetLastError();
    // Restores the old position, clamped to the new size: position 500 after SetSize(100) becomes
    // 100. This runs even when SetEndOfFile failed, before the throw.
    Seek(std::min(position, size), TSeekOrigin::soBeginning);
    if (!ok)
        throw EStreamError("Cannot set the size of \"" + fileName_ + "\". " +
                           SysErrorMessage(error));
}
