#pragma once
// A part slot is one byte range of a download: its part file, its current mirror, its
// status text and at most one part downloader fetching the range. It turns the part
// downloader's raw states into a status, a byte count and an average speed, marks its
// mirror failed on error and forwards every change to the controller. TPartDownloadSlots
// owns the active slots of one download, in byte order, and the slots merged away.
// Portable; GUI thread only.
#include "engine/FileMirror.h"
#include "engine/PartDownloader.h"
#include "runtime/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEngineTimer;
class TPartDownloadSlot;
using TSlotStateEvent = std::function<void(TPartDownloadSlot* Slot, TPartDownloaderState State)>;
using TSlotEvent = std::function<void(TPartDownloadSlot* Slot)>;

class TPartDownloadSlot {
  public:
    // The interval of the update timer once it runs.
    static constexpr uint32_t UpdateIntervalMs = 100;

    TPartDownloadSlot();
    ~TPartDownloadSlot();
    TPartDownloadSlot(const TPartDownloadSlot&) = delete;
    TPartDownloadSlot& operator=(const TPartDownloadSlot&) = delete;

    // Starts (or restarts) the part on Mirror, or on the slot's own mirror when Mirror is
    // null; does nothing without any mirror.
    void Start(TFileMirror* Mirror = nullptr);
    // Only while no part downloader exists.
    void SetPartDownloaderStartByte(int64_t Value);
    // Also moves the running part downloader's end, lengthening or shortening the part.
    void SetPartDownloaderEndByte(int64_t Value);
    void SetMirror(TFileMirror* Mirror) { FMirror = Mirror; }
    // The user refused a login: the part and its mirror fail with ErrorState.
    void SetErrorState(TFileMirrorError ErrorState);
    void Pause();
    // Aborts the part downloader (which deletes the part file), or deletes the file.
    void Abort();
    // Cuts the part file to the part's length (bytes received past the end go).
    void ResizePartFile();
    // Bytes of the part received, capped at its length.
    int64_t TransferCount() const;
    // Detaches the part downloader without freeing it (a hand-over, or a free later).
    std::unique_ptr<TPartDownloader> TakePartDownloader();
    // Takes over another slot's part downloader; the current one is freed later.
    void GivePartDownloader(std::unique_ptr<TPartDownloader> Part);
    bool HasPartDownloader() const { return FPartDownloader != nullptr; }
    void StopTimer();

    int64_t FStartByte = 0;
    int64_t FEndByte = 0; // inclusive; 0 = to the end of the file
    TDateTime FStartTime = 0;
    int64_t FStartBytes = 0;
    int64_t FAverageSpeed = 0;      // bytes per second of the last completed run
    TFileMirror* FMirror = nullptr; // not owned
    std::string FPartFileName;
    std::string FStatus;
    int64_t FRemoteSize = 0;
    TSlotStateEvent FOnChange;
    // Made stopped, and nothing here starts it: the download's own progress timer brings
    // its windows up to date. While it runs, each tick raises FOnUpdate; it stops with the
    // part's end, its failure, its abort and the slot's removal.
    std::unique_ptr<TEngineTimer> FTimer;
    int64_t FBytesDone = 0;
    TSlotEvent FOnUpdate;
    std::string FMessage; // realm of a 401 answer
    std::unique_ptr<TPartDownloader> FPartDownloader;
    bool FCredentialsGiven = false;
    bool FMirrorFailed = false; // failed on a mirror at least once; never cleared
    // The download's file size when known (0 when not), checked by every answer.
    int64_t FKnownSize = 0;
    // The part runs on the download's own URL, whose answers must be of FVersion.
    bool FOwnUrl = false;
    TFileVersion FVersion;

  private:
    void OnPartdownloaderChange(TPartDownloader* Part, TPartDownloaderState State);
    void OnTimer();
    void Connect(TPartDownloader& Part);
};

class TPartDownloadSlots {
  public:
    TPartDownloadSlots() = default;
    TPartDownloadSlots(const TPartDownloadSlots&) = delete;
    TPartDownloadSlots& operator=(const TPartDownloadSlots&) = delete;

    TPartDownloadSlot* NewSlot();
    // Moves the active slot to the finished list.
    void DeleteSlot(int Index);
    // Detaches that part downloader from its slot and frees it later.
    void RemovePartDownloader(TPartDownloader* PartDownloader);
    // Null when Index is out of range.
    TPartDownloadSlot* GetSlot(int Index) const;
    int IndexOf(const TPartDownloadSlot* Slot) const;
    void AbortAll();
    void PauseAll();
    // True unless an active slot has a part downloader in another state.
    bool AllInState(TPartDownloaderState State) const;
    bool AllIdle() const { return AllInState(pdsIdle); }
    bool AllPaused() const { return AllInState(pdsPaused); }
    // A part whose request still runs: it may still write its part file, and its end cuts
    // the file back to the part's length.
    bool AnyTransferring() const;
    int NumberOfSlots() const { return static_cast<int>(FActive.size()); }
    int NumberOfSlotsUsingFileMirror(const TFileMirror* Mirror) const;

    std::vector<std::unique_ptr<TPartDownloadSlot>> FActive; // byte order
    std::vector<std::unique_ptr<TPartDownloadSlot>> FFinished;
};

// Frees a part downloader from the loop, after detaching it, so it may be the one whose
// event is running.
void ReleasePartDownloader(std::unique_ptr<TPartDownloader> Part);
