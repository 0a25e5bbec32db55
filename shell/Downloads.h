#pragma once
// The coordinator of all downloads. It owns every download record (kept in "<base>.dat"
// files in the partial-downloads folder), runs a TDownloader for each record that is
// downloading while keeping their number under "MaxSimultaneousDownloads" by queueing the
// rest, chooses a new download's target, handles the downloaders' events (retries after a
// countdown, logins, the join, the completion window) and runs the chosen actions when the
// last download ends. A downloader and its windows live in an entry that is only freed by
// the 100 ms timer, never inside one of the downloader's own events. Portable; GUI thread
// only.
#include "engine/LocalDownloadInfo.h"
#include "shell/DownloadWindows.h"
#include "shell/PartListing.h"
#include "shell/RecordRemoval.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDownloader;
class TEngineTimer;
class TFileMirror;
class TPartDownloadSlot;

// One download with its windows.
class TDownloadForms {
  public:
    TDownloadForms(TDownloadId Id, std::unique_ptr<TDownloader> Downloader);
    TDownloadForms(const TDownloadForms&) = delete;
    TDownloadForms& operator=(const TDownloadForms&) = delete;

    const TDownloadId Id;
    // Declared before the windows, so the windows go first.
    std::unique_ptr<TDownloader> Downloader;
    std::unique_ptr<TFileInfoWindow> FileInfoForm;
    std::unique_ptr<TDownloadWindow> DownloadForm;
    std::unique_ptr<TCompleteWindow> CompleteForm;
    // May be freed by the next tick of the 100 ms timer; its events are ignored.
    bool Released = false;
    // The save-as dialog was answered (or never asked).
    bool FileInfoAnswered = true;
    // The join runs: the download can be neither paused nor deleted.
    bool Combining = false;
    // Joined (or the join failed): a late "all parts done" starts no second join.
    bool Combined = false;
};

// Whether the shut-down after the last download was chosen (the main window's menu).
extern bool ShutdownAfterDownloads;

class TDownloadSystem {
  public:
    // Loads the stored records and starts the 100 ms timer that frees released entries.
    explicit TDownloadSystem(TDownloadSystemLinks Links);
    ~TDownloadSystem();
    TDownloadSystem(const TDownloadSystem&) = delete;
    TDownloadSystem& operator=(const TDownloadSystem&) = delete;

    // Files a new record and starts it.
    void AddDownload(std::unique_ptr<TLocalDownloadinfo> Info);
    // Starts a record the coordinator already holds (a stored, paused or queued one).
    void AddDownload(TLocalDownloadinfo& Info);
    // Starts the download, or queues it when the limit is reached or records before it wait.
    bool TryToStartDownload(TDownloader* Downloader);
    void DownloadNextInQueue();
    // The places of the limit taken by the running downloads (not by those joining their
    // parts, nor by as many of those counting down to a retry as the limit), Without left out.
    int NumberOfDownloading(const TDownloader* Without = nullptr) const;
    // The running downloader of the record, or null.
    TDownloader* AssociatedDownloader(const TLocalDownloadinfo& Info) const;
    // Whether a record that is not done has this target (letter case ignored, as Windows
    // does).
    bool FileNameInUse(const std::string& strFileName) const;
    // The bytes of the record's part files on disk.
    static int64_t BytesDownloaded(const std::string& TempFileName);

    // Pauses the record's running download, then gives a record that is not done the status
    // and state ("Paused" 12, or "Scheduled" 13). Refused (false) while its parts are joined.
    bool PauseDownload(TLocalDownloadinfo& Info, const std::string& Status, uint8_t State);
    // Deletes the records, their ".dat" and part files and their rows; running ones are
    // aborted first. The downloaded targets stay. Records whose parts are being joined are
    // kept. The records and rows go at once, the files of those not running soon after;
    // should the program end first, the next start finishes their deletion.
    void DeleteItems(std::vector<TLocalDownloadinfo*> Records);
    // The files of deleted records that still wait to go are deleted now: before the
    // partial-downloads folder moves.
    void FinishDeletions() { FRemoval.Finish(); }
    // The records filed under one of the categories are filed under To instead (null: under
    // none), stored and their rows refreshed. Records store their category by name, so a
    // renamed category's records are refiled under it again.
    void RefileCategories(const std::vector<TCategory*>& From, TCategory* To);
    // Categories were made, renamed, moved or deleted: the save-as windows still waiting for
    // their answer offer them as they are now.
    void CategoriesChanged();

    // The save-as dialog's Start: its target is set in the record.
    void FileInfoStart(TDownloadId Id);
    // The save-as dialog's Schedule: the download stops and its record, with the target
    // set, waits listed as "Scheduled".
    void FileInfoSchedule(TDownloadId Id);
    // The save-as dialog was closed without a start: the download is aborted.
    void FileInfoAbort(TDownloadId Id);
    // The login dialog of a slot was confirmed (the login is stored) or cancelled.
    void SlotAuthenticated(TDownloadId Id, TPartDownloadSlot* Slot);
    void AbortSlotAuthenticated(TDownloadId Id, TPartDownloadSlot* Slot);
    void CompleteWindowClosed(TDownloadId Id);
    // The record's download counting down to a retry retries now, or waits for its turn in
    // the queue when no place is free.
    void RetryNow(TLocalDownloadinfo& Info);
    // Activate: the user asked for the window; the windows a download opens by itself show
    // without taking the focus from the window the user types in.
    void ShowDownloadForm(TDownloader* Downloader, bool Activate = true);
    void HideDownloadForm(TDownloader* Downloader);
    // The main window's 1 s timer: parts silent for too long fail.
    void CheckTimeOuts();
    // The 100 ms timer: frees the released entries.
    void FreeReleasedForms();

    // The folder of the records and part files, with its trailing backslash.
    static std::string PartialDownloadsFolder();
    // The part files as the load listed them, once, for the list's first filling: nothing
    // once taken, or once a download started or records were deleted since.
    std::optional<TPartListing> TakeLoadListing() { return std::exchange(FLoadListing, {}); }

    // Every record, in queue order.
    TLDIList Downloads;
    // The running downloaders (counted against the limit); not owned.
    std::vector<TDownloader*> Downloaders;
    // One entry per downloader that exists.
    std::vector<std::unique_ptr<TDownloadForms>> DownloadForms;

    TDownloadForms* GetDownloadForms(const TDownloader* Downloader) const;
    TDownloadForms* FindDownloadForms(TDownloadId Id) const;

    // While it lives, the limit of simultaneous downloads is the one read when it began: a
    // command on thousands of records reads the setting once, not once for each.
    class TOneLimit {
      public:
        explicit TOneLimit(TDownloadSystem& System);
        ~TOneLimit();
        TOneLimit(const TOneLimit&) = delete;
        TOneLimit& operator=(const TOneLimit&) = delete;

      private:
        TDownloadSystem& FSystem;
        const std::optional<int> FEarlier;
    };

  private:
    int MaxSimultaneousDownloads() const;
    void UpdateGridInfo();
    void ChooseTarget(TLocalDownloadinfo& Info);
    void ConnectEvents(TDownloader& Downloader);
    // Appends the record to the list when it is not in it yet.
    void List(TLocalDownloadinfo& Info);
    // The record waits for its turn: "Queued", state 14, saved and its row refreshed.
    void Enqueue(TLocalDownloadinfo& Info);
    // Whether a record before it in the queue order waits for its turn (any, for a record
    // not listed yet): a start then waits behind it, also while a place is free.
    bool QueuedBefore(const TLocalDownloadinfo& Info) const;
    // Whether a running download takes one of the places of the limit.
    static bool CountsAgainstLimit(const TDownloader& Downloader);
    // Whether a running download counts down to its retry.
    static bool CountsDown(const TDownloader& Downloader);
    // The queue goes on from a timer, one download a tick, the loop painting and taking input
    // in between.
    void DownloadNextInQueueSoon();
    void StartNextQueued();
    // No download runs and none waits for its turn.
    bool NothingToDownload() const;
    // Stores the record whose status was Before: soon when that status and its own are both
    // ones the load reads as "Paused", else at once.
    void SaveRecord(TLocalDownloadinfo& Info, const std::string& Before);
    // Stores a few of the records waiting for it, for a slice of the loop's time.
    void SaveSome();
    void SaveAll();

    void OnFileSizeRequestDone(TDownloader* Downloader);
    void OnAuthenticationRequired(TDownloader* Downloader, TPartDownloadSlot* Slot);
    void OnStartDownload(TDownloader* Downloader);
    void OnDownloadError(TDownloader* Downloader);
    void OnUpdate(TDownloader* Downloader);
    void OnAllPartsDone(TDownloader* Downloader);
    void OnPingedMirror(TDownloader* Downloader, TFileMirror* FileMirror, int Index);
    void OnMirrorSpeed(const std::string& Host, int64_t Speed);
    void OnAbort(TDownloader* Downloader);
    void OnPause(TDownloader* Downloader);
    void OnResume(TDownloader* Downloader);
    void OnSlotChange(TDownloader* Downloader, TPartDownloadSlot* Slot);
    void OnSlotDelete(TDownloader* Downloader, TPartDownloadSlot* Slot);
    void OnRetryTimer(TDownloadId Id);
    // The retry of the entry's download is due.
    void Retry(TDownloadForms& Forms);
    void OnFilesCombined(TDownloadId Id, bool Combined);
    void OnAllDownloadsComplete();
    void StopDownload(TDownloader* Downloader, bool Aborted);

    // The entry of a downloader whose events still count: none once it is released.
    TDownloadForms* LiveForms(const TDownloader* Downloader) const;
    // The live entry whose downloader still works on the record (not yet joined), or null.
    TDownloadForms* WorkingForms(const TLocalDownloadinfo& Info) const;
    TLocalDownloadinfo* Own(std::unique_ptr<TLocalDownloadinfo> Info);
    void FreeRecord(TLocalDownloadinfo* Info);
    void AllowFree(TDownloadForms& Forms);
    void RemoveFromDownloaders(const TDownloader* Downloader);
    void CloseDownloadForm(TDownloadForms& Forms);
    void UpdateRow(TLocalDownloadinfo& Info);
    // A record the coordinator deletes itself (its download aborted, or done and not to be
    // kept) goes with its files at once.
    void RemoveFromStringGrid(TLocalDownloadinfo& Info);
    // Files: soon, from the removal's timer, or now.
    void DeleteRecords(std::vector<TLocalDownloadinfo*> Records, bool FilesSoon);
    bool IsCombining(const TLocalDownloadinfo& Info) const;
    // Whether any record, finished or not, has this target (letter case ignored): a new
    // download's unique name avoids them all.
    bool RecordUsesFile(const std::string& FileName) const;

    TDownloadSystemLinks FLinks;
    std::unique_ptr<TEngineTimer> FFreeTimer;
    // Records whose file still tells a status the load reads the same as their own.
    std::vector<TLocalDownloadinfo*> FUnsaved;
    std::unique_ptr<TEngineTimer> FSaveTimer;
    std::unique_ptr<TEngineTimer> FQueueTimer;
    TRecordRemoval FRemoval;
    TDownloadId FNextId = 1;
    // Every record the coordinator holds, listed or not; a deleted record whose downloader
    // still exists waits in FDeleted until that downloader is freed.
    std::vector<std::unique_ptr<TLocalDownloadinfo>> FRecords;
    std::vector<std::unique_ptr<TLocalDownloadinfo>> FDeleted;
    std::optional<TPartListing> FLoadListing;
    std::optional<int> FLimit;
};

// The coordinator of the process, made by the main window; null before.
extern TDownloadSystem* DownloadSystem;
