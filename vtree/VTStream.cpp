// Writing nodes to a byte stream and reading them back. A stream may come from another
// process (the clipboard, a drop) or a file, so reading trusts nothing in it: every chunk
// must lie inside its node's chunk and every node chunk inside the stream, nesting is
// bounded, and stored states go through the setters that keep the heights, counts and the
// selection in line. Child counts come from the children actually read.
#include "runtime/Streams.h"
#include "vtree/VTStreamFormat.h"
#include "vtree/VirtualTrees.h"

#include <algorithm>

namespace {

// States a stream may carry into a node; the rest describe a node's life in its own tree.
constexpr uint16_t LoadableStates =
    nsInitialized | nsDisabled | nsExpanded | nsHasChildren | nsVisible | nsSelected;
// Highest enumerator values accepted for a stored check type and check state; ReadChunk rejects
// anything above them as corrupt.
constexpr uint8_t MaxCheckType = static_cast<uint8_t>(TCheckType::ctButton);
constexpr uint8_t MaxCheckState = static_cast<uint8_t>(TCheckState::csMixedPressed);

// Writes the lowest byte first whatever the host order: a uint16_t of 0x0102 goes out as 02 then
// 01.
template <class T> void WriteLE(TStream& Stream, T Value) {
    uint8_t bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(Value >> (8 * i));
    Stream.WriteBuffer(bytes, sizeof(T));
}

// Rebuilds the value lowest byte first. A short read raises SStreamTooSmall instead of returning
// partial data.
template <class T> T ReadLE(TStream& Stream) {
    uint8_t bytes[sizeof(T)];
    if (Stream.Read(bytes, sizeof(T)) != sizeof(T))
        RaiseTreeError(SStreamTooSmall, hcTFStreamTooSmall);
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | T(bytes[i]) << (8 * i));
    return value;
}

// Raises the corrupt stream error and never returns, so callers need no code after it.
[[noreturn]] void Corrupt() {
    RaiseTreeError(SCorruptStream2, hcTFCorruptStream2);
}

// The owner's user data chunk as a stream of its own: reads end with the chunk, writes are
// refused, positions count from the chunk's first byte.
class TChunkView : public TStream {
  public:
    // Begin and End are offsets in the underlying stream; the view starts at position 0.
    TChunkView(TStream& Stream, int64_t Begin, int64_t End)
        : stream_(Stream), begin_(Begin), size_(End - Begin) {}

    // Reads at most the bytes left in the chunk, e.g. a 10-byte request at position 6 of an 8-byte
    // chunk yields 2. The underlying stream is repositioned on every call, so its own position is
    // not kept; ReadNode sets it to the chunk end afterwards.
    int64_t Read(void* Buffer, int64_t Count) override {
        int64_t n = std::min(Count, size_ - position_);
        if (n <= 0) return 0;
        stream_.SetPosition(begin_ + position_);
        n = stream_.Read(Buffer, n);
        position_ += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override {
        throw EStreamError("Can't write to a read-only resource stream");
    }
    // soEnd counts from the chunk size. Seeking beyond the end is allowed, and later reads then
    // return 0.
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                       : Origin == TSeekOrigin::soCurrent ? position_
                                                          : size_;
        if (base + Offset < 0) throw EStreamError("Seek before the start of a stream");
        position_ = base + Offset;
        return position_;
    }
    int64_t Size() override { return size_; }
    void SetSize(int64_t) override {
        throw EStreamError("Can't write to a read-only resource stream");
    }

  private:
    TStream& stream_;
    int64_t begin_;
    int64_t size_;
    int64_t position_ = 0;
};

// Counts the node chunks being read inside one another.
class TDepthGuard {
  public:
    // Refuses a node once MaxStreamDepth chunks are already open. The check comes before the
    // increment, so a refused guard leaves the count unchanged. The destructor undoes each
    // increment, also when an exception unwinds.
    explicit TDepthGuard(int32_t& Depth) : depth_(Depth) {
        if (depth_ >= MaxStreamDepth) Corrupt();
        ++depth_;
    }
    ~TDepthGuard() { --depth_; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

  private:
    int32_t& depth_;
};

} // namespace

// Fixed little-endian widths used for every stream field.
void WriteUInt8(TStream& Stream, uint8_t Value) {
    WriteLE(Stream, Value);
}
void WriteUInt16(TStream& Stream, uint16_t Value) {
    WriteLE(Stream, Value);
}
void WriteUInt32(TStream& Stream, uint32_t Value) {
    WriteLE(Stream, Value);
}
uint8_t ReadUInt8(TStream& Stream) {
    return ReadLE<uint8_t>(Stream);
}
uint16_t ReadUInt16(TStream& Stream) {
    return ReadLE<uint16_t>(Stream);
}
uint32_t ReadUInt32(TStream& Stream) {
    return ReadLE<uint32_t>(Stream);
}

// Writes the magic units, a node count and node chunks. A non-root Node is written with its
// subtree under a count of 1, while null or the root writes every top-level node.
void TBaseVirtualTree::SaveToStream(TStream& Stream, PVirtualNode Node) {
    for (uint16_t unit : StreamMagic)
        WriteUInt16(Stream, unit);
    if (Node && Node != root_) {
        WriteUInt32(Stream, 1);
        WriteNodeChunk(Stream, Node);
        return;
    }
    WriteUInt32(Stream, root_->ChildCount);
    for (PVirtualNode child = root_->FirstChild; child; child = child->NextSibling)
        WriteNodeChunk(Stream, child);
}

// With toInitOnSave the node and its children are initialised first, so their data exists to
// write.
void TBaseVirtualTree::WriteNodeChunk(TStream& Stream, PVirtualNode Node) {
    if (options_->MiscOptions().Contains(TVTMiscOption::toInitOnSave)) {
        InitIfNeeded(Node);
        InitChildren(Node);
    }
    int64_t start = Stream.Position();
    WriteUInt32(Stream, NodeChunk);
    // Size placeholder, patched once the node is written with end - start - ChunkHeaderSize, the
    // bytes after the header. Position start + 4 is the size field after the 4-byte type.
    WriteUInt32(Stream, 0);
    WriteNode(Stream, Node);
    int64_t end = Stream.Position();
    Stream.SetPosition(start + 4);
    WriteUInt32(Stream, static_cast<uint32_t>(end - start - ChunkHeaderSize));
    Stream.SetPosition(end);
}

// The base chunk fields are written in the order ReadChunk reads them.
void TBaseVirtualTree::WriteNode(TStream& Stream, PVirtualNode Node) {
    WriteUInt32(Stream, BaseChunk);
    WriteUInt32(Stream, BaseChunkSize);
    WriteUInt32(Stream, Node->ChildCount);
    WriteUInt32(Stream, Node->NodeHeight);
    WriteUInt16(Stream, NodeStates(Node) & StoredStatesMask);
    WriteUInt8(Stream, Node->Align);
    WriteUInt8(Stream, static_cast<uint8_t>(Node->CheckState));
    WriteUInt8(Stream, static_cast<uint8_t>(Node->CheckType));
    // ReadChunk does not read this field; ReadNode moves past it to the chunk end.
    WriteUInt32(Stream, 0);
    // Children are written only for initialised nodes, inside this node's chunk and before its
    // user chunk.
    if (HasStates(Node, nsInitialized))
        for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling)
            WriteNodeChunk(Stream, child);
    int64_t start = Stream.Position();
    WriteUInt32(Stream, UserChunk);
    WriteUInt32(Stream, 0);
    DoSaveUserData(Node, Stream);
    int64_t end = Stream.Position();
    if (end == start + ChunkHeaderSize) {
        // The owner wrote nothing: no chunk at all.
        Stream.SetPosition(start);
        // The header just written lies at the stream's end, so shrinking the size removes it.
        Stream.SetSize(Stream.Size() - ChunkHeaderSize);
        return;
    }
    Stream.SetPosition(start + 4);
    WriteUInt32(Stream, static_cast<uint32_t>(end - start - ChunkHeaderSize));
    Stream.SetPosition(end);
}

void TBaseVirtualTree::LoadFromStream(TStream& Stream) {
    // The tree is emptied before the format is checked, so a rejected stream leaves it empty.
    Clear();
    uint16_t magic[6];
    for (uint16_t& unit : magic)
        unit = ReadUInt16(Stream);
    // Units 0, 1, 2 and 5 must match; unit 3 holds the version and unit 4 is not checked.
    if (magic[0] != StreamMagic[0] || magic[1] != StreamMagic[1] || magic[2] != StreamMagic[2] ||
        magic[5] != StreamMagic[5])
        RaiseTreeError(SWrongStreamFormat, hcTFWrongStreamFormat);
    int version = magic[3];
    if (version > StreamVersion) RaiseTreeError(SWrongStreamVersion, hcTFWrongStreamVersion);

    BeginUpdate();
    // EndUpdate runs on both paths, so the update count stays balanced when reading throws; nodes
    // read before the failure stay.
    try {
        // The current version stores a node count; older streams hold node chunks up to the end of
        // the stream.
        if (version == StreamVersion) {
            // A stream that ends after the magic holds no nodes.
            uint32_t count = Stream.Position() < Stream.Size() ? ReadUInt32(Stream) : 0;
            for (uint32_t i = 0; i < count; ++i)
                InsertNodeFromStream(Stream, root_, TVTNodeAttachMode::amAddChildLast, version);
        } else {
            while (Stream.Position() < Stream.Size())
                InsertNodeFromStream(Stream, root_, TVTNodeAttachMode::amAddChildLast, version);
        }
        DoNodeCopied(nullptr);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

PVirtualNode TBaseVirtualTree::InsertNodeFromStream(TStream& Stream, PVirtualNode Target,
                                                    TVTNodeAttachMode Mode, int Version) {
    // amNoWhere reads nothing and returns nullptr.
    if (Mode == TVTNodeAttachMode::amNoWhere) return nullptr;
    if (!Target) Target = root_;
    // The root has no siblings, so insert before and after become first and last child.
    if (Target == root_) {
        if (Mode == TVTNodeAttachMode::amInsertBefore)
            Mode = TVTNodeAttachMode::amAddChildFirst;
        else if (Mode == TVTNodeAttachMode::amInsertAfter)
            Mode = TVTNodeAttachMode::amAddChildLast;
    }
    InterruptValidation();
    PVirtualNode node = MakeNewNode();
    InternalConnectNode(node, Target, Mode);
    MarkCacheStale();
    try {
        ReadNode(Stream, Version, node);
    } catch (...) {
        // A node that fails to read is deleted before the error goes on.
        DeleteNode(node);
        throw;
    }
    // Outside an update, the caches, scroll bars and display are refreshed at once.
    if (updateCount_ == 0) {
        ValidateCache();
        UpdateScrollBars(true);
        Invalidate();
    }
    StructureChange(node, TChangeReason::crNodeAdded);
    return node;
}

void TBaseVirtualTree::ReadNode(TStream& Stream, int Version, PVirtualNode Node) {
    // Bounds nesting, so a stream of nested node chunks cannot recurse without limit.
    TDepthGuard depth(streamDepth_);
    int64_t start = Stream.Position();
    if (static_cast<int32_t>(ReadUInt32(Stream)) != NodeChunk)
        RaiseTreeError(SCorruptStream1, hcTFCorruptStream1);
    // The size is read as signed, so a field with its top bit set is negative and fails the next
    // check.
    int64_t end = start + ChunkHeaderSize + static_cast<int32_t>(ReadUInt32(Stream));
    if (end < start + ChunkHeaderSize) Corrupt();
    // A node chunk claiming more bytes than the stream holds raises SStreamTooSmall.
    if (end > Stream.Size()) RaiseTreeError(SStreamTooSmall, hcTFStreamTooSmall);

    for (int64_t position = Stream.Position(); position < end; position = Stream.Position()) {
        // Each chunk inside the node needs a full header before the node's end.
        if (end - position < ChunkHeaderSize) Corrupt();
        auto type = static_cast<int32_t>(ReadUInt32(Stream));
        auto size = static_cast<int32_t>(ReadUInt32(Stream));
        int64_t chunkEnd = position + ChunkHeaderSize + size;
        if (size < 0 || chunkEnd > end) Corrupt();
        // A known chunk that read beyond its own end is corrupt. An unknown chunk returns false
        // and is skipped by the repositioning that follows.
        if (ReadChunk(Stream, Version, Node, type, size) && Stream.Position() > chunkEnd) Corrupt();
        Stream.SetPosition(chunkEnd);
    }
    // A node can only be expanded with children to show.
    if (Node->ChildCount == 0) SetExpandedState(Node, false);
}

bool TBaseVirtualTree::ReadChunk(TStream& Stream, int Version, PVirtualNode Node, int32_t ChunkType,
                                 int32_t ChunkSize) {
    switch (ChunkType) {
    case NodeChunk: {
        // Steps back over the header just read, so the child's ReadNode reads and checks it
        // itself.
        Stream.Seek(-ChunkHeaderSize, TSeekOrigin::soCurrent);
        PVirtualNode child = MakeNewNode();
        // The child is connected before it is read, so each node read so far hangs in the tree
        // under its parent.
        InternalConnectNode(child, Node, TVTNodeAttachMode::amAddChildLast);
        ReadNode(Stream, Version, child);
        return true;
    }
    case BaseChunk: {
        if (ChunkSize != BaseChunkSize) Corrupt();
        ReadUInt32(Stream); // the child count: children are counted as they are read
        uint32_t height = ReadUInt32(Stream);
        uint16_t states = ReadUInt16(Stream);
        uint8_t align = ReadUInt8(Stream);
        uint8_t checkState = ReadUInt8(Stream);
        uint8_t checkType = ReadUInt8(Stream);
        // Heights above the uint16 range and check values above the highest enumerator are refused
        // before anything is stored.
        if (height > UINT16_MAX || checkState > MaxCheckState || checkType > MaxCheckType)
            Corrupt();
        SetNodeHeight(Node, height);
        Node->Align = align;
        Node->CheckState = static_cast<TCheckState>(checkState);
        Node->CheckType = static_cast<TCheckType>(checkType);
        // States come last, after the height and check fields are in place.
        ApplyStoredStates(Node, states);
        return true;
    }
    case UserChunk: {
        int64_t begin = Stream.Position();
        // The owner sees only the chunk's bytes, so it cannot read into the next chunk.
        TChunkView data(Stream, begin, begin + ChunkSize);
        DoLoadUserData(Node, data);
        return true;
    }
    default:
        // Unknown chunk types are left to ReadNode to skip.
        return false;
    }
}

// Moves past one node chunk without reading it, with the same header checks as ReadNode: a
// negative size or one running past the stream's end is refused.
void TBaseVirtualTree::SkipNode(TStream& Stream) {
    int64_t start = Stream.Position();
    if (static_cast<int32_t>(ReadUInt32(Stream)) != NodeChunk)
        RaiseTreeError(SCorruptStream1, hcTFCorruptStream1);
    auto size = static_cast<int32_t>(ReadUInt32(Stream));
    if (size < 0) Corrupt();
    if (start + ChunkHeaderSize + size > Stream.Size())
        RaiseTreeError(SStreamTooSmall, hcTFStreamTooSmall);
    Stream.SetPosition(start + ChunkHeaderSize + size);
}

void TBaseVirtualTree::ApplyStoredStates(PVirtualNode Node, uint16_t States) {
    // Only the states in LoadableStates survive; initialised, disabled and has-children are set
    // directly.
    States &= LoadableStates;
    SetNodeStates(Node, States & (nsInitialized | nsDisabled | nsHasChildren));
    SetVisible(Node, (States & nsVisible) != 0);
    SetExpandedState(Node, (States & nsExpanded) != 0);
    // Disabled was set above first, so a stored selection on a disabled node is dropped.
    if ((States & nsSelected) && !HasStates(Node, nsDisabled)) SetSelected(Node, true);
}
