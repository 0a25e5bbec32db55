#pragma once
// The files of deleted records, deleted from the loop's timer a slice at a time after the
// records and their rows are gone: deleting a thousand records' files in one go held the
// window for a minute. A record's file goes before its part files, so a crash midway leaves
// whole records that were not deleted yet, or part files without a record that the start-up's
// clean-up takes; never a broken record. What still waits is deleted when the removal goes.
// Portable; GUI thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TEngineTimer;
class TLocalDownloadinfo;

class TRecordRemoval {
  public:
    // Deletes from the engine loop's timer; at once without a loop.
    TRecordRemoval();
    ~TRecordRemoval();
    TRecordRemoval(const TRecordRemoval&) = delete;
    TRecordRemoval& operator=(const TRecordRemoval&) = delete;

    // The record's file and its part files go soon, or now when not Soon. Names: its folder's
    // file names, as listed already; nothing to list the folder now.
    void Add(const TLocalDownloadinfo& Info, std::optional<std::vector<std::string>> Names,
             bool Soon);
    // Deletes every file still waiting, now.
    void Finish();
    bool Waiting() const { return !FDoomed.empty(); }

  private:
    struct TDoomed {
        std::string DatFile;
        std::vector<std::string> PartFiles; // full paths
    };
    static void Remove(const TDoomed& Doomed);
    void RemoveSome();

    std::vector<TDoomed> FDoomed;
    std::unique_ptr<TEngineTimer> FTimer;
};
