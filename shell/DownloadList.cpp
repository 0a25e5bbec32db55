/*
 * Keeps a virtual tree of download rows in step with the coordinator's download records. Each node
 * is inserted with a pointer to its record as its data. When the tree first initialises a node,
 * that pointer is read back and an rNode is built in place over the node data and filled with
 * display texts. FRows maps each record to its node so that UpdateRow and RemoveRow can find it;
 * FreeNode drops that entry and destroys the rNode. FView decides which records get rows, ShowView
 * and PopulateGrid rebuild the tree for a view, and a TBatch lends one part-file listing to all
 * rows filled during it.
 */
#include "shell/DownloadList.h"

#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/FormatSettings.h"
#include "runtime/Strings.h"
#include "shell/Downloads.h"
#include "shell/PartListing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Needs only operator<; for example, 3 and 5 give -1, and equal values give 0.
template <class T> int ThreeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A rate text as the speed meter writes it; "N/A", blank or unreadable count as 0.
double RateValue(const std::string& Text) {
    // With '.' as the decimal separator, " 12,5 " becomes "12.5" and reads as 12.5. When the
    // separator is ',' no replacement is needed.
    std::string text = Trim(Text);
    const char separator = FormatSettings().DecimalSeparator;
    if (separator != ',') std::replace(text.begin(), text.end(), ',', separator);
    return StrToFloatDef(text, 0.0);
}

} // namespace

// Case-insensitive suffix test, so "SETUP.EXE" ends with ".exe". A name shorter than the ending
// returns false before substr runs.
bool FileNameEndsWith(const std::string& FileName, std::string_view Ending) {
    return FileName.size() >= Ending.size() &&
           SameText(std::string_view(FileName).substr(FileName.size() - Ending.size()), Ending);
}

TDownloadView StatusView(const std::string& Caption) {
    // The downloading caption becomes the Downloading kind, which InView judges by state and
    // downloader rather than by status text.
    if (Caption == StatusDownloading) return {TViewKind::Downloading, Caption};
    return {TViewKind::Status, Caption};
}

TDownloadView HistoryView(const std::string& Caption, TDateTime Now) {
    // Counts in days of TDateTime: View7Days gives a Since of Now - 7. An unknown caption leaves
    // 0, so Since is Now.
    double days = 0;
    if (Caption == View24Hours)
        days = 1;
    else if (Caption == View7Days)
        days = 7;
    else if (Caption == View30Days)
        days = 30;
    return {TViewKind::DoneSince, Caption, Now - days};
}

TDownloadList::TDownloadList(TBaseVirtualTree& Tree, TRowIcons* Icons)
    : FTree(Tree), FIcons(Icons) {
    // The node data must hold an rNode, which later replaces the record pointer stored at
    // insertion.
    FTree.SetNodeDataSize(static_cast<int32_t>(sizeof(rNode)));
    FTree.OnInitNode = [this](TBaseVirtualTree*, PVirtualNode, PVirtualNode Node,
                              TVirtualNodeInitStates&) { InitNode(Node); };
    FTree.OnFreeNode = [this](TBaseVirtualTree*, PVirtualNode Node) { FreeNode(Node); };
    FTree.OnCompareNodes = [this](TBaseVirtualTree*, PVirtualNode Node1, PVirtualNode Node2,
                                  TColumnIndex Column, int& Result) {
        const PrNode row1 = Row(Node1), row2 = Row(Node2);
        // Row may initialise nodes as a side effect; the root node or a null node compares as
        // equal.
        Result = row1 && row2 ? CompareDownloadItems(*row1, *row2, Column) : 0;
    };
}

TDownloadList::~TDownloadList() {
    // The rows' texts are ours: they go before the tree's nodes do.
    FTree.Clear();
    // The handlers capture this, so they are removed before the list goes.
    FTree.OnInitNode = nullptr;
    FTree.OnFreeNode = nullptr;
    FTree.OnCompareNodes = nullptr;
}

TLocalDownloadinfo* TDownloadList::BoundRecord(const TBaseVirtualTree& Tree, PVirtualNode Node) {
    TLocalDownloadinfo* record = nullptr;
    // Copies the first pointer-sized bytes of the node data, where InsertNode stored the record
    // pointer. memcpy reads them without going through an rNode that may not have been constructed
    // yet.
    if (void* data = Tree.GetNodeData(Node)) std::memcpy(&record, data, sizeof(record));
    return record;
}

void TDownloadList::InitNode(PVirtualNode Node) {
    TLocalDownloadinfo* record = BoundRecord(FTree, Node);
    // The pointer is read first because the rNode is built over the same bytes.
    auto* row = new (FTree.GetNodeData(Node)) rNode;
    row->LDI = record;
    if (record) Guarded("procedure TDownloadSystem.InitNode", [&] { SetNodeData(*row, *record); });
}

void TDownloadList::FreeNode(PVirtualNode Node) {
    if (TLocalDownloadinfo* record = BoundRecord(FTree, Node)) {
        const auto bound = FRows.find(record);
        // The entry is erased only while it still points to this node, so a record whose newer row
        // replaced it in FRows keeps that row.
        if (bound != FRows.end() && bound->second == Node) FRows.erase(bound);
    }
    // Only an initialised node holds a constructed rNode to destroy.
    if (HasStates(Node, nsInitialized)) FTree.GetNodeData<rNode>(Node)->~rNode();
}

PrNode TDownloadList::Row(PVirtualNode Node) const {
    if (!Node || Node == FTree.RootNode()) return nullptr;
    // Initialises the node on first access, which runs InitNode and fills the row.
    if (!HasStates(Node, nsInitialized)) FTree.InitNode(Node);
    return FTree.GetNodeData<rNode>(Node);
}

void TDownloadList::SetNodeData(rNode& Data, TLocalDownloadinfo& LDI) {
    Data.LDI = &LDI;
    Data.FileName = ExtractFileName(LDI.LocalFileName);
    Data.TimeAdded = DateTimeToStr(LDI.Created);
    Data.Description = LDI.Description;
    const bool countdown = LDI.RetryTimer != nullptr;
    // For example, status "Error" with a countdown of 30 shows "Error (30)".
    Data.Status = countdown ? LDI.Status + " (" + IntToStr(LDI.RetryCountdown) + ")" : LDI.Status;
    // Size 0 is the size not yet known, but a finished download's size: an empty file.
    const bool sizeUnknown = LDI.FileSize == 0 && LDI.Status != StatusDone;
    Data.Total = sizeUnknown ? TextUnknown : BytesToPresentableString(LDI.FileSize);

    TDownloader* downloader = FSystem ? FSystem->AssociatedDownloader(LDI) : nullptr;
    if (LDI.Status == StatusDone) {
        Data.Completed = Data.Total;
        Data.CompletedBytes = LDI.FileSize;
    } else {
        // Completed bytes come first from a live downloader, then from the batch's part listing,
        // and last from a query of the part files.
        if (downloader)
            Data.CompletedBytes = downloader->TransferCount();
        else if (const auto onDisk =
                     FPartListing ? FPartListing->BytesOf(LDI.TempFileName) : std::nullopt)
            Data.CompletedBytes = *onDisk;
        else
            Data.CompletedBytes = TDownloadSystem::BytesDownloaded(LDI.TempFileName);
        Data.Completed = BytesToPresentableString(Data.CompletedBytes);
    }
    if (!downloader || !downloader->Running()) {
        // Nothing runs, or it failed and waits for a retry: a rate or time left would be
        // stale.
        Data.TimeLeft.clear();
        Data.kbps.clear();
    } else {
        Data.TimeLeft = downloader->TimeLeft();
        Data.kbps = downloader->TransferRate();
    }
    Data.SavePath = ExtractFilePath(LDI.LocalFileName);

    if (!FIcons) return;
    // The file icon is looked up only once per row; resetting ExeIconIndex makes the program icon
    // be looked up after it.
    if (Data.IconIndex <= 0) {
        Data.IconIndex = FIcons->FileIconIndex(LDI.LocalFileName);
        Data.ExeIconIndex = -1;
    }
    // An unfinished program's first part file begins with the program's own bytes.
    if (FileNameEndsWith(Data.FileName, ".exe") && Data.ExeIconIndex < 0)
        Data.ExeIconIndex = FIcons->ProgramIconIndex(
            LDI.Status == StatusDone ? LDI.LocalFileName : LDI.TempFileName + ".0");
}

PVirtualNode TDownloadList::AssociatedRow(const TLocalDownloadinfo& Info) const {
    const auto bound = FRows.find(&Info);
    return bound == FRows.end() ? nullptr : bound->second;
}

void TDownloadList::AddRow(TLocalDownloadinfo& LDI) {
    Guarded("procedure TDownloadSystem.AddRow(LDI: TLocalDownloadInfo)", [&] {
        // added exists only for comparing; the tree's own row is filled when the node initialises.
        rNode added;
        SetNodeData(added, LDI);
        const TVTHeader& header = FTree.Header();
        const TColumnIndex column = header.SortColumn();
        const bool ascending = header.SortDirection() == TSortDirection::sdAscending;
        PVirtualNode before = nullptr;
        // Finds the first sibling the new row belongs before. For example, ascending by name, "b"
        // among "a" and "c" goes before "c". Descending uses order > 0, and with no sort column or
        // no such sibling the row is appended.
        if (column > NoColumn)
            for (PVirtualNode node = FTree.GetFirst(); node; node = FTree.GetNextSibling(node)) {
                const PrNode row = Row(node);
                if (!row) continue;
                const int order = CompareDownloadItems(added, *row, column);
                if (ascending ? order < 0 : order > 0) {
                    before = node;
                    break;
                }
            }
        PVirtualNode node =
            before ? FTree.InsertNode(before, TVTNodeAttachMode::amInsertBefore, &LDI)
                   : FTree.InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast, &LDI);
        FRows[&LDI] = node;
    });
}

bool TDownloadList::InView(const TDownloadView& View, const TLocalDownloadinfo& Info) const {
    switch (View.Kind) {
    case TViewKind::All:
        return true;
    case TViewKind::Categorized:
        // A record counts as categorised when any category is set.
        return Info.Category != nullptr;
    case TViewKind::Category: {
        if (!Info.Category || !CategoryList) return false;
        // Matches records whose category is in the list GetSubCategories returns for the category
        // with the view's name.
        const auto below = CategoryList->GetSubCategories(CategoryList->GetByName(View.Name));
        return std::find(below.begin(), below.end(), Info.Category) != below.end();
    }
    case TViewKind::NotDone:
        return Info.Status != StatusDone;
    case TViewKind::Downloading:
        // A download that is contacting its host, counting down to a retry or joining its
        // parts runs as much as one receiving bytes; one paused or queued by the limit does
        // not, even before its downloader has gone.
        return FSystem && FSystem->AssociatedDownloader(Info) && Info.State != StateStopped &&
               Info.State != StateScheduled && Info.State != StateQueuedByLimit;
    case TViewKind::Status:
        return Info.Status == View.Name;
    case TViewKind::Done:
        return Info.Status == StatusDone;
    case TViewKind::DoneSince:
        // Only finished downloads whose last activity is at or after the view's Since value.
        return Info.Status == StatusDone && Info.LastActivity >= View.Since;
    }
    return false;
}

bool TDownloadList::IsInCurrentView(const TLocalDownloadinfo& Info) const {
    if (!FSystem) return false;
    const auto& records = FSystem->Downloads.FItems;
    // The record must still be among the coordinator's downloads as well as match the view.
    return std::find(records.begin(), records.end(), &Info) != records.end() && InView(FView, Info);
}

void TDownloadList::UpdateRow(TLocalDownloadinfo& Info) {
    Guarded("function TDownloadSystem.UpdateRow(ldi: TLocalDownloadInfo): Boolean", [&] {
        // No row and shown adds one, and no row and hidden does nothing. A row that is hidden is
        // deleted, and a row that is shown is refilled and repainted.
        PVirtualNode node = AssociatedRow(Info);
        const bool shown = IsInCurrentView(Info);
        if (!node) {
            if (shown) AddRow(Info);
            return;
        }
        if (!shown) {
            // DeleteNode runs FreeNode, which drops the FRows entry.
            FTree.DeleteNode(node);
            return;
        }
        // A row never initialised is filled when it is.
        if (HasStates(node, nsInitialized)) SetNodeData(*Row(node), Info);
        FTree.RepaintNode(node);
    });
}

void TDownloadList::RemoveRow(TLocalDownloadinfo& Info) {
    if (PVirtualNode node = AssociatedRow(Info)) FTree.DeleteNode(node);
}

TDownloadList::TBatch::TBatch(TDownloadList& List, TPartListing Listing)
    : FList(List), FListing(std::move(Listing)), FEarlier(List.FPartListing) {
    FList.FPartListing = &FListing;
    FList.FTree.BeginUpdate();
}

TDownloadList::TBatch::~TBatch() {
    FList.FTree.EndUpdate();
    FList.FPartListing = FEarlier;
}

void TDownloadList::PopulateGrid(const TLDIList& LDIList) {
    Guarded("procedure TDownloadSystem.PopulateGrid(LDIList: TLDIList)", [&] {
        FTree.BeginUpdate();
        // Clear frees the nodes, and FreeNode erases their entries; FRows is then emptied of
        // anything left.
        FTree.Clear();
        FRows.clear();
        for (TLocalDownloadinfo* record : LDIList.FItems)
            FRows[record] = FTree.InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast, record);
        if (!LDIList.FItems.empty()) {
            // The rows are filled now, from one listing of the part files rather than one
            // listing per row: at start-up the load's own.
            const std::string folder = ExtractFilePath(LDIList.FItems.front()->TempFileName);
            std::optional<TPartListing> listing =
                FSystem ? FSystem->TakeLoadListing() : std::nullopt;
            // The load's listing is used only if it covers that folder; otherwise a new listing is
            // made.
            if (!listing || !listing->Lists(folder)) listing.emplace(folder);
            const TBatch one(*this, std::move(*listing));
            // Walks without initialising, then Row forces each node's initialisation while the
            // batch's listing is active.
            for (PVirtualNode node = FTree.GetFirstNoInit(); node; node = FTree.GetNextNoInit(node))
                Row(node);
        }
        FTree.EndUpdate();
        const TVTHeader& header = FTree.Header();
        // The tree is sorted after the update ends, by the header's current column.
        if (header.SortColumn() > NoColumn)
            FTree.SortTree(header.SortColumn(), header.SortDirection());
    });
}

void TDownloadList::ShowView(const TDownloadView& View, bool KeepSelection) {
    // Scroll offset, focus and selection are captured before PopulateGrid rebuilds the nodes.
    // Records outlive the rebuild, so they are matched back to rows by record pointer.
    const int32_t offsetY = FTree.OffsetY();
    const uint32_t count = FTree.RootNodeCount();
    const PrNode focused = Row(FTree.FocusedNode());
    TLocalDownloadinfo* focusedRecord = focused ? focused->LDI : nullptr;
    const TLDIList selected = KeepSelection ? GetSelectedFromList() : TLDIList();

    FView = View;
    TLDIList shown;
    if (FSystem)
        for (TLocalDownloadinfo* record : FSystem->Downloads.FItems)
            if (InView(FView, *record)) shown.Add(record);
    PopulateGrid(shown);
    if (!KeepSelection) return;

    // With no earlier selection, the first row is focused and selected.
    if (selected.Count() == 0) {
        if (PVirtualNode first = FTree.GetFirst()) {
            FTree.SetFocusedNode(first);
            FTree.SetSelected(first, true);
        }
    } else {
        for (TLocalDownloadinfo* record : selected.FItems)
            if (PVirtualNode node = AssociatedRow(*record)) FTree.SetSelected(node, true);
    }
    if (focusedRecord)
        if (PVirtualNode node = AssociatedRow(*focusedRecord)) {
            FTree.SetFocusedNode(node);
            FTree.ScrollIntoView(node, false);
        }
    // The old scroll offset is restored only when the row count is unchanged.
    if (FTree.RootNodeCount() == count) FTree.SetOffsetY(offsetY);
}

TLDIList TDownloadList::GetSelectedFromList() {
    TLDIList list;
    // Row may initialise selected nodes it visits.
    for (PVirtualNode node = FTree.GetFirstSelected(); node; node = FTree.GetNextSelected(node))
        if (const PrNode row = Row(node)) list.Add(row->LDI);
    return list;
}

TLDIList TDownloadList::GetShownRecords() const {
    TLDIList list;
    // Reads each bound record without initialising the node.
    for (PVirtualNode node = FTree.GetFirstNoInit(); node; node = FTree.GetNextNoInit(node))
        if (TLocalDownloadinfo* record = BoundRecord(FTree, node)) list.Add(record);
    return list;
}

int TDownloadList::CompareDownloadItems(const rNode& Row1, const rNode& Row2, TColumnIndex Column) {
    // Total and time added compare the record's raw values rather than the display text, and count
    // as equal without a record. Time left compares in seconds and rate compares by RateValue. Any
    // other column compares file names.
    switch (Column) {
    case ColStatus:
        return CompareText(Row1.Status, Row2.Status);
    case ColCompleted:
        return ThreeWay(Row1.CompletedBytes, Row2.CompletedBytes);
    case ColTotal:
        return Row1.LDI && Row2.LDI ? ThreeWay(Row1.LDI->FileSize, Row2.LDI->FileSize) : 0;
    case ColTimeLeft:
        return ThreeWay(TimeStringToSeconds(Row1.TimeLeft), TimeStringToSeconds(Row2.TimeLeft));
    case ColKbps:
        return ThreeWay(RateValue(Row1.kbps), RateValue(Row2.kbps));
    case ColTimeAdded:
        return Row1.LDI && Row2.LDI ? ThreeWay(Row1.LDI->Created, Row2.LDI->Created) : 0;
    case ColSavePath:
        return CompareText(Row1.SavePath, Row2.SavePath);
    case ColDescription:
        return CompareText(Row1.Description, Row2.Description);
    default:
        return CompareText(Row1.FileName, Row2.FileName);
    }
}
