// The tree's nodes on the clipboard and in drops: cut, copy and paste, the native format
// "Virtual Tree Data" (a u32 byte count and the node chunks on global memory, or the chunks
// alone on a stream), and the insertion of the nodes a data object carries.
#include "gui/Actions.h"
#include "gui/DataFormats.h"
#include "gui/OleClipboard.h"
#include "runtime/Streams.h"
#include "vtree/VirtualDrawTree.h"

#include <algorithm>

namespace {

// The chunks of a medium from another program are read only within its block, and only up
// to Limit bytes: another program decides how much it hands over.
bool ReadGlobalChunks(HGLOBAL Block, TMemoryStream& Chunks, uint64_t Limit) {
    const SIZE_T size = GlobalSize(Block);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(Block));
    if (!bytes) return false;
    bool ok = size >= 4;
    if (ok) {
        const uint32_t count = bytes[0] | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                               (uint32_t(bytes[3]) << 24);
        ok = count <= size - 4 && count <= Limit;
        if (ok) Chunks.WriteBuffer(bytes + 4, count);
    }
    GlobalUnlock(Block);
    return ok;
}

bool ReadStreamChunks(IStream* Source, TMemoryStream& Chunks, uint64_t Limit) {
    // A stream that says it is too long is refused unread; one that says less is still only
    // read up to the limit.
    STATSTG stat{};
    if (SUCCEEDED(Source->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart > Limit)
        return false;
    LARGE_INTEGER start{};
    if (FAILED(Source->Seek(start, STREAM_SEEK_SET, nullptr))) return false;
    char buffer[16384];
    for (;;) {
        ULONG got = 0;
        const HRESULT read = Source->Read(buffer, sizeof(buffer), &got);
        if (FAILED(read)) return false;
        if (got == 0) return true;
        if (uint64_t(Chunks.Size()) + got > Limit) return false;
        Chunks.WriteBuffer(buffer, got);
    }
}

// Node data from another program beyond this is refused rather than read into memory.
constexpr uint64_t MaxForeignNodeData = 32 * 1024 * 1024;

} // namespace

void TCustomVirtualDrawTree::CopyToClipboard() {
    PutNodesOnClipboard(tsCopyPending);
}

void TCustomVirtualDrawTree::CutToClipboard() {
    PutNodesOnClipboard(tsCutPending);
}

void TCustomVirtualDrawTree::PutNodesOnClipboard(uint32_t PendingState) {
    if (SelectedCount() == 0) return;
    TComPtr<IDataObject> data = CreateDataObject(true);
    if (FAILED(SetOleClipboard(data.Get()))) return;
    // Our earlier data has left the clipboard, though another holder may keep it alive: its
    // marks go now, so that the marks are the new data's alone.
    ClipboardDataReleased(clipboardData_);
    clipboardData_ = data.Get();
    for (PVirtualNode node : GetSortedSelection(false))
        SetNodeStates(node, nsCutOrCopy);
    Set(PendingState);
    Invalidate();
}

bool TCustomVirtualDrawTree::PasteFromClipboard() {
    TComPtr<IDataObject> data = GetOleClipboard();
    if (!data) RaiseTreeError(SClipboardFailed, hcTFClipboardFailed);
    TCustomVirtualDrawTree* source = GetTreeFromDataObject(data.Get());
    // Cut nodes of a tree of this process move; everything else arrives as a copy.
    const bool cut = source && source->Has(tsCutPending);
    const bool inserted = ProcessOLEData(source, data.Get(), FocusedNode(), defaultPasteMode_, cut);
    // A cut is pasted once.
    if (inserted && cut) source->FlushClipboard();
    return inserted;
}

HRESULT TCustomVirtualDrawTree::RenderNativeData(const FORMATETC& FormatEtc, STGMEDIUM& Medium,
                                                 bool ForClipboard) {
    {
        TMemoryStream chunks;
        for (PVirtualNode node :
             ForClipboard ? GetSortedCutCopySet(true) : GetSortedSelection(true))
            WriteNodeChunk(chunks, node);
        if (FormatEtc.tymed & TYMED_ISTREAM) {
            IStream* stream = nullptr;
            if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return E_OUTOFMEMORY;
            LARGE_INTEGER start{};
            if (FAILED(WriteToStream(stream, chunks.Memory(), size_t(chunks.Size()))) ||
                FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
                stream->Release();
                return E_FAIL;
            }
            Medium.tymed = TYMED_ISTREAM;
            Medium.pstm = stream;
            return S_OK;
        }
        if (chunks.Size() == 0) return E_FAIL;
        const auto count = static_cast<uint32_t>(chunks.Size());
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, count + 4);
        if (!block) return E_OUTOFMEMORY;
        auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
        if (!bytes) {
            GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(count >> (8 * i));
        memcpy(bytes + 4, chunks.Memory(), count);
        GlobalUnlock(block);
        Medium.tymed = TYMED_HGLOBAL;
        Medium.hGlobal = block;
        return S_OK;
    }
}

bool TCustomVirtualDrawTree::ProcessOLEData(TCustomVirtualDrawTree* Source, IDataObject* DataObject,
                                            PVirtualNode TargetNode, TVTNodeAttachMode Mode,
                                            bool Optimized) {
    FORMATETC format =
        MakeFormatEtc(TreeClipboardFormats().VirtualTree, TYMED_ISTREAM | TYMED_HGLOBAL);
    if (!DataObject || DataObject->QueryGetData(&format) != S_OK) return false;
    if (!TargetNode) TargetNode = RootNode();
    if (TargetNode == RootNode()) {
        if (Mode == TVTNodeAttachMode::amInsertBefore) Mode = TVTNodeAttachMode::amAddChildFirst;
        if (Mode == TVTNodeAttachMode::amInsertAfter) Mode = TVTNodeAttachMode::amAddChildLast;
    }
    BeginUpdate();
    bool result = false;
    try {
        result = Optimized && Source ? MoveNodesFrom(*Source, TargetNode, Mode)
                                     : CopyNodesFrom(DataObject, TargetNode, Mode,
                                                     Source ? UINT64_MAX : MaxForeignNodeData);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return result;
}

bool TCustomVirtualDrawTree::MoveNodesFrom(TCustomVirtualDrawTree& Source, PVirtualNode TargetNode,
                                           TVTNodeAttachMode Mode) {
    std::vector<PVirtualNode> nodes = Source.Has(tsOLEDragging) ? Source.GetSortedSelection(true)
                                                                : Source.GetSortedCutCopySet(true);
    Source.dragNodesMoved_ = true;
    // One by one to the same place: these modes would reverse the order.
    if (Mode != TVTNodeAttachMode::amInsertBefore && Mode != TVTNodeAttachMode::amAddChildLast)
        std::reverse(nodes.begin(), nodes.end());
    for (PVirtualNode node : nodes)
        if (node != TargetNode && !HasAsParent(TargetNode, node))
            Source.MoveTo(node, TargetNode, Mode, false);
    return true;
}

bool TCustomVirtualDrawTree::CopyNodesFrom(IDataObject* DataObject, PVirtualNode TargetNode,
                                           TVTNodeAttachMode Mode, uint64_t Limit) {
    TMemoryStream chunks;
    TStgMedium medium;
    // Global memory first: the system's clipboard hands out a stream over the same block,
    // count included, to whoever asks for one.
    FORMATETC format = MakeFormatEtc(TreeClipboardFormats().VirtualTree, TYMED_HGLOBAL);
    bool read = false;
    if (SUCCEEDED(DataObject->GetData(&format, medium.Receive()))) {
        read = medium.Get().tymed == TYMED_HGLOBAL && medium.Get().hGlobal &&
               ReadGlobalChunks(medium.Get().hGlobal, chunks, Limit);
    } else {
        format.tymed = TYMED_ISTREAM;
        read = SUCCEEDED(DataObject->GetData(&format, medium.Receive())) &&
               medium.Get().tymed == TYMED_ISTREAM && medium.Get().pstm &&
               ReadStreamChunks(medium.Get().pstm, chunks, Limit);
    }
    if (!read) return false;
    chunks.SetPosition(0);
    InsertChunks(chunks, TargetNode, Mode, false);
    return true;
}

// ---- The standard edit actions ----

namespace {

// An edit action meant for this tree: not one bound to another control.
TEditAction* EditActionFor(TBasicAction& Action, TWinControl* Tree) {
    auto* edit = dynamic_cast<TEditAction*>(&Action);
    return edit && (!edit->Control() || edit->Control() == Tree) ? edit : nullptr;
}

} // namespace

bool TCustomVirtualDrawTree::ExecuteAction(TBasicAction& Action) {
    if (TCustomControl::ExecuteAction(Action)) return true;
    TEditAction* edit = EditActionFor(Action, this);
    if (!edit) return false;
    // The clipboard commands go through the window, so a tree that refuses the messages
    // refuses the actions too.
    if (dynamic_cast<TEditCut*>(edit))
        Perform(WM_CUT, 0, 0);
    else if (dynamic_cast<TEditCopy*>(edit))
        Perform(WM_COPY, 0, 0);
    else if (dynamic_cast<TEditPaste*>(edit))
        Perform(WM_PASTE, 0, 0);
    else if (dynamic_cast<TEditDelete*>(edit))
        DeleteSelectedNodes();
    else if (dynamic_cast<TEditSelectAll*>(edit))
        SelectAll(false);
    else
        return false;
    return true;
}

bool TCustomVirtualDrawTree::UpdateAction(TBasicAction& Action) {
    if (TCustomControl::UpdateAction(Action)) return true;
    TEditAction* edit = EditActionFor(Action, this);
    if (!edit) return false;
    if (dynamic_cast<TEditCut*>(edit) || dynamic_cast<TEditCopy*>(edit) ||
        dynamic_cast<TEditDelete*>(edit))
        edit->SetEnabled(SelectedCount() > 0);
    else if (dynamic_cast<TEditPaste*>(edit))
        edit->SetEnabled(IsClipboardFormatAvailable(TreeClipboardFormats().VirtualTree));
    else if (dynamic_cast<TEditSelectAll*>(edit))
        edit->SetEnabled(TotalCount() > 0 && TreeOptions().SelectionOptions().Contains(
                                                  TVTSelectionOption::toMultiSelect));
    else
        return false;
    return true;
}
