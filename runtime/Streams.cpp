/*
 * Implements the generic stream helpers in terms of the virtual Read, Write and Seek, and a
 * vector-backed memory stream. Size, ReadBuffer, WriteBuffer and CopyFrom work for any subclass.
 * TMemoryStream keeps a byte vector and a position that may lie past its end.
 */
#include "runtime/Streams.h"

#include <algorithm>
#include <cstring>

int64_t TStream::Size() {
    // Size is found by seeking to the end, then the saved position is restored, so the call leaves
    // the position as it was.
    const int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0 || Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count < 0) throw EStreamError("Negative count to copy");
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr int64_t BlockSize = 65536;
    // The block is sized min(count, 64 KiB). For count 150000, the copy moves 65536, 65536 and
    // then 18928 bytes.
    std::vector<char> block(static_cast<size_t>(std::min(count, BlockSize)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min(left, BlockSize);
        // A short source throws EReadError here; blocks already written stay in this stream.
        source.ReadBuffer(block.data(), n);
        WriteBuffer(block.data(), n);
        left -= n;
    }
    return count;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t available = Size() - position_;
    // A position at or past the end gives 0, as does a non-positive count.
    if (count <= 0 || available <= 0) return 0;
    const int64_t n = std::min(count, available);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing past the end resizes the vector, which zero-fills the gap: at position 10 in a
    // 4-byte stream, 3 bytes grow it to 13, with bytes 4 to 9 zero.
    if (position_ + count > Size()) data_.resize(static_cast<size_t>(position_ + count));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = position_;
    if (origin == TSeekOrigin::soEnd) base = Size();
    // Only a negative result throws; positions past the end are allowed.
    if (base + offset < 0) throw EStreamError("Seek before the start of a stream");
    position_ = base + offset;
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Negative stream size");
    data_.resize(static_cast<size_t>(size));
    // Shrinking below the position pulls the position back to the new end.
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const int64_t size = source.Size();
    // The data is read into a temporary first, so a failing read throws before the content or
    // position changes.
    std::vector<char> data(static_cast<size_t>(size));
    source.ReadBuffer(data.data(), size);
    data_ = std::move(data);
    position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
    target.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}
