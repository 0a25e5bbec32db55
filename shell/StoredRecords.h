#pragma once
// The partial-downloads folder as the coordinator's load at start-up finds it, and the same
// read ahead on a thread of its own from the process start on, while the main window is
// being made: reading thousands of record files is most of a large list's start (the records'
// cache spares that for every file unchanged since the last start). Nothing else writes
// record or part files before that load (hand-offs wait for the coordinator), so what was
// read ahead is what the load would read. Portable; the read-ahead is made and asked on
// the GUI thread, and needs a file store that may be read from another thread meanwhile (the
// Windows one may).
#include "engine/LocalDownloadInfo.h"
#include "shell/PartListing.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

// One stored record as read from the folder.
struct TStoredRecord {
    std::string DatFile; // the full path
    // Its text; nothing when it could not be read.
    std::optional<std::string> Text;
    // Its values, read from a text that is a record's.
    std::optional<TDatFields> Fields;
    // For a stored "Done" record, when asked: whether its target file exists.
    std::optional<bool> TargetFound;
};

struct TStoredRecords {
    // In the folder listing's order.
    std::vector<TStoredRecord> Records;
    TPartListing Parts;
};

// Lists and reads the folder (with its trailing backslash) now, through the records' cache
// (which it brings up to date); with CheckTargets the targets of "Done" records are looked
// for.
TStoredRecords ReadStoredRecords(const std::string& Folder, bool CheckTargets);

class TRecordPrefetch {
  public:
    // Starts reading the folder (with its trailing backslash), as ReadStoredRecords does.
    TRecordPrefetch(std::string Folder, bool CheckTargets);
    // Waits for the reading to end.
    ~TRecordPrefetch();
    TRecordPrefetch(const TRecordPrefetch&) = delete;
    TRecordPrefetch& operator=(const TRecordPrefetch&) = delete;

    // What was read, waiting for it, when the folder is the one read (letter case ignored);
    // nothing for another folder, when the reading failed, or when it was taken already.
    std::optional<TStoredRecords> Take(const std::string& Folder);

  private:
    void Join();

    const std::string FFolder;
    const bool FCheckTargets;
    std::optional<TStoredRecords> FRead; // written by the thread until it is joined
    std::thread FThread;
};
