#pragma once
// The files of deleted records, deleted from the loop's timer a slice at a time after the
// records and their rows are gone: deleting a thousand records' files in one go held the
// window for a minute. Before that, the records waiting are noted in one file beside them,
// written at once: the next start's load drops every record a note names and finishes its
// deletion (Noted), so a crash at any point brings none back. A record's file goes before its
// part files: part files left without a record go with the start-up's clean-up. What still
// waits is deleted when the removal goes. Portable; GUI thread only.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TEngineTimer;

class TRecordRemoval {
  public:
    // A record's files: its record file and its part files (full paths).
    struct TRecordFiles {
        std::string DatFile;
        std::vector<std::string> PartFiles;
    };
    // Those of the record of the base name (the full path), found among its folder's file
    // names as listed already; nothing to list the folder now.
    static TRecordFiles FilesOf(const std::string& TempFileName,
                                std::optional<std::vector<std::string>> Names);

    // Deletes from the engine loop's timer; at once without a loop.
    TRecordRemoval();
    ~TRecordRemoval();
    TRecordRemoval(const TRecordRemoval&) = delete;
    TRecordRemoval& operator=(const TRecordRemoval&) = delete;

    // The records' files go soon, noted first, or now when not Soon.
    void Add(std::vector<TRecordFiles> Records, bool Soon);
    // The record files (full paths, in lower case) whose deletion a note in the folder (with
    // its trailing backslash) left unfinished. The note stays until they are added again and
    // gone.
    std::set<std::string> Noted(const std::string& Folder);
    // Deletes every file still waiting, now.
    void Finish();
    bool Waiting() const { return !FDoomed.empty(); }

  private:
    static void Remove(const TRecordFiles& Doomed);
    void RemoveSome();
    // Each folder's note names what waits there, or is gone when nothing does. False when
    // one could not be written.
    bool WriteNotes();

    std::vector<TRecordFiles> FDoomed;
    // Where a note was written or found, by the folder in lower case.
    std::map<std::string, std::string> FNoteFolders;
    std::unique_ptr<TEngineTimer> FTimer;
};
