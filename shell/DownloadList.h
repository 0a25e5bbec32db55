#pragma once
// The download list's rows and views over the tree control used as a flat list. Each row is
// a top-level node whose data is an rNode: the record it shows and the texts of its nine
// columns. A node is bound to its record when it is inserted (the record goes into the
// node's data at once); the rest of the rNode is made when the node is initialised and
// destroyed when the node is freed. The view chosen in the views tree decides which records
// have rows, by one rule for filling the list and for every later change of a record.
// Portable; GUI thread only.
#include "engine/LocalDownloadInfo.h"
#include "runtime/DateTime.h"
#include "shell/DownloadWindows.h"
#include "shell/PartListing.h"
#include "vtree/VirtualTrees.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class TDownloadSystem;

// Whether the name ends in the text, letter case ignored (".exe", ".zip").
bool FileNameEndsWith(const std::string& FileName, std::string_view Ending);

// The row record of a node. LDI comes first: insertion stores the record there.
struct rNode {
    TLocalDownloadinfo* LDI = nullptr; // not owned
    std::string FileName;
    std::string Status;
    std::string Completed;
    std::string Total;
    std::string TimeLeft;
    std::string kbps;
    std::string TimeAdded;
    std::string SavePath;
    std::string Description;
    int32_t IconIndex = 0;
    int32_t ExeIconIndex = -1;
    // The bytes that Completed shows, for sorting.
    int64_t CompletedBytes = 0;
};
using PrNode = rNode*;

// Column indexes of the list.
enum TDownloadColumn : int {
    ColFileName,
    ColStatus,
    ColCompleted,
    ColTotal,
    ColTimeLeft,
    ColKbps,
    ColTimeAdded,
    ColSavePath,
    ColDescription,
};

// Where the icons of rows come from: the shell's file-type icons and a program's own icon.
class TRowIcons {
  public:
    virtual ~TRowIcons() = default;
    // The system image list's index for the file type of the name; the file need not exist.
    virtual int32_t FileIconIndex(const std::string& FileName) = 0;
    // Adds the first icon of the file to the program icons' list and returns its index, or
    // -1 when the file holds none.
    virtual int32_t ProgramIconIndex(const std::string& FileName) = 0;
};

// A view of the views tree.
enum class TViewKind {
    All,         // every record
    Categorized, // records with a category
    Category,    // records of the category named and of the categories below it
    NotDone,     // records not "Done"
    Downloading, // records whose download runs (whatever its status text)
    Status,      // records whose status is the text named
    Done,        // "Done" records
    DoneSince,   // "Done" records active at or after Since
};
struct TDownloadView {
    TDownloadView() = default;
    TDownloadView(TViewKind Kind, std::string Name = {}, TDateTime Since = 0)
        : Kind(Kind), Name(std::move(Name)), Since(Since) {}
    TViewKind Kind = TViewKind::All;
    std::string Name;
    TDateTime Since = 0;
};

// The view of a status node's caption: "Downloading" is the running downloads.
TDownloadView StatusView(const std::string& Caption);
// The view of a history node's caption ("24 Hours", "7 Days", "30 Days"; now for others).
TDownloadView HistoryView(const std::string& Caption, TDateTime Now);

class TDownloadList : public TDownloadRows {
  public:
    // Takes over the tree's node data size and its init, free and compare events. Icons may
    // be null (rows get no icons).
    TDownloadList(TBaseVirtualTree& Tree, TRowIcons* Icons);
    ~TDownloadList() override;
    TDownloadList(const TDownloadList&) = delete;
    TDownloadList& operator=(const TDownloadList&) = delete;

    // The coordinator whose records the rows show; rows need one to be filled.
    void SetSystem(TDownloadSystem* System) { FSystem = System; }

    // The coordinator's row interface.
    void UpdateRow(TLocalDownloadinfo& Info) override;
    void RemoveRow(TLocalDownloadinfo& Info) override;

    void SetNodeData(rNode& Data, TLocalDownloadinfo& LDI);
    // Inserts the record's row after the rows it does not sort before.
    void AddRow(TLocalDownloadinfo& LDI);
    PVirtualNode AssociatedRow(const TLocalDownloadinfo& Info) const;
    // The row record of a node, initialising the node first when it never was.
    PrNode Row(PVirtualNode Node) const;
    // Whether the view shows the record (it must be one of the coordinator's records).
    bool IsInCurrentView(const TLocalDownloadinfo& Info) const;
    // The view's rule alone.
    bool InView(const TDownloadView& View, const TLocalDownloadinfo& Info) const;
    // Rows for exactly the records of the list, in the header's sort order.
    void PopulateGrid(const TLDIList& LDIList);

    // While it lives, the rows filled for records without a running download count their
    // part files in this one listing of their folder, not in a listing each, and the list
    // is repainted once at its end, not row by row: a command on thousands of records
    // refreshes thousands of rows.
    class TBatch {
      public:
        TBatch(TDownloadList& List, TPartListing Listing);
        ~TBatch();
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;

      private:
        TDownloadList& FList;
        const TPartListing FListing;
        const TPartListing* const FEarlier;
    };

    const TDownloadView& View() const { return FView; }
    // Chooses the view and fills the list with its records, in the coordinator's order
    // before sorting. With KeepSelection the selected and focused records keep their rows'
    // selection and focus, and the scroll position stays when the row count did.
    void ShowView(const TDownloadView& View, bool KeepSelection = false);
    void ShowAll() { ShowView({TViewKind::All}); }
    void ShowCategory(const std::string& strCategory) {
        ShowView({TViewKind::Category, strCategory});
    }
    void ShowAllCategory() { ShowView({TViewKind::Categorized}); }
    void ShowStatus(const std::string& Status) { ShowView(StatusView(Status)); }
    void ShowAllStatus() { ShowView({TViewKind::NotDone}); }
    void ShowHistory(const std::string& History) { ShowView(HistoryView(History, Now())); }

    // The records of the selected rows, in the tree's order of selected nodes.
    TLDIList GetSelectedFromList();
    // The records of every row, top to bottom.
    TLDIList GetShownRecords() const;

    // The sort order of two rows by a column: negative, zero or positive.
    static int CompareDownloadItems(const rNode& Row1, const rNode& Row2, TColumnIndex Column);

  private:
    void InitNode(PVirtualNode Node);
    void FreeNode(PVirtualNode Node);
    static TLocalDownloadinfo* BoundRecord(const TBaseVirtualTree& Tree, PVirtualNode Node);

    TBaseVirtualTree& FTree;
    TRowIcons* FIcons;                  // not owned
    TDownloadSystem* FSystem = nullptr; // not owned
    // The partial-downloads folder while a fill has its listing at hand.
    const TPartListing* FPartListing = nullptr;
    TDownloadView FView;
    std::unordered_map<const TLocalDownloadinfo*, PVirtualNode> FRows;
};
