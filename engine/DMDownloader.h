#pragma once
// One running download. The coordinator creates a TDownloader for a record and listens to
// its 13 events; the controller owns the part slots (and through them the part
// downloaders), the mirrors of the file ranked by ping, the ping system, the speed meter
// and the 100 ms progress timer. It first asks for the whole file with one part, splits the
// rest once the size and range support are known, moves failed parts to other mirrors,
// and on a later start rebuilds its parts from the part files on disk. It is never freed
// inside one of its own events. Portable; GUI thread only.
#include "engine/EngineLoop.h"
#include "engine/FileMirror.h"
#include "engine/MirrorPing.h"
#include "engine/PartDownloadSlots.h"
#include "engine/TransferSpeed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TLocalDownloadinfo;
class TDownloader;

using TDownloaderEvent = std::function<void(TDownloader* Downloader)>;
using TDownloaderSlotEvent = std::function<void(TDownloader* Downloader, TPartDownloadSlot* Slot)>;
using TDownloaderMirrorEvent =
    std::function<void(TDownloader* Downloader, TFileMirror* FileMirror, int Index)>;
using THostSpeedEvent = std::function<void(const std::string& Host, int64_t Speed)>;

// Pings of one download run at once at most.
constexpr int MaxSimPingsPerDownload = 8;
// Samples of the speed meter.
constexpr int32_t SpeedSamples = 200;
// The progress tick, in ms.
constexpr uint32_t ProgressInterval = 100;

class TDownloader {
  public:
    // Info is not owned and must outlive the controller. SearchMirrors is accepted and
    // ignored. With StartAllowed or StartNow the first request (or the parts rebuilt from
    // the part files) starts at once; without StartAllowed the download pauses itself as
    // soon as the size and the range support are known.
    TDownloader(TLocalDownloadinfo* Info, int SplitParts, bool TryLocalMirrorlist,
                bool SearchMirrors, bool StartAllowed, bool StartNow);
    // Part files stay on disk.
    ~TDownloader();
    TDownloader(const TDownloader&) = delete;
    TDownloader& operator=(const TDownloader&) = delete;

    void Abort();
    void Pause();
    // Starts the progress tick, or ends at once when every part is already on disk.
    void StartDownload();
    // The retry path after a failure: every part not done starts again on its mirror.
    void RestartDownload();
    // Splits the file, or rebuilds the parts from the part files.
    void CreateParts();
    // The mirror for a new or moved part; null when every mirror failed.
    TFileMirror* ChooseMirror();
    // The first slot whose part downloader waits idle for a mirror.
    TPartDownloadSlot* GetNextIdleSlot();
    bool AllPartsDone();
    int64_t TransferCount();
    std::string TransferRate() const;
    std::string TimeLeft();
    // Neither failed nor counting down to its retry: only then do its rate and time left
    // mean anything.
    bool Running() const;
    // Called once a second with the tick count: parts silent too long fail with "Timeout".
    void CheckSlotsForTimeOut(uint32_t CurrentTick);

    // Handlers of the slots' changes.
    void SlotChange(TPartDownloadSlot* Slot, TPartDownloaderState State);
    // A slot's update tick, reported as a change of the slot.
    void OnSlotUpdate(TPartDownloadSlot* Slot);
    void TryToChangeSlotMirror(TPartDownloadSlot* Slot);

    TDownloaderEvent OnFileSizeRequestDone;
    TDownloaderSlotEvent OnAuthenticationRequired;
    TDownloaderEvent OnStartDownload;
    TDownloaderEvent OnDownloadError;
    TDownloaderEvent OnUpdate;
    TDownloaderEvent OnAllPartsDone;
    TDownloaderMirrorEvent OnPingedMirror;
    THostSpeedEvent OnMirrorSpeed;
    TDownloaderEvent OnAbort;
    TDownloaderEvent OnPause;
    TDownloaderEvent OnResume;
    TDownloaderSlotEvent OnSlotChange;
    TDownloaderSlotEvent OnSlotDelete;

    TPartDownloadSlots FSlots;
    TLocalDownloadinfo* FInfo; // not owned
    uint8_t FResume = ResumeUnknown;
    std::string FResumeText;
    TMirrorList FMirrors; // owns its mirrors
    int64_t FTransferCount = 0;
    bool FAborted = false;
    bool FPaused = false;
    bool FStartAllowed = false;
    std::unique_ptr<TTransferSpeed> FSpeed;
    std::string FErrorText;
    int FSplitParts = 0;
    std::unique_ptr<TPingSystem> FPingSystem;
    int FRetryCount = 0;
    std::unique_ptr<TEngineTimer> FUpdateTimer;
    // The single whole-file part of a file of unknown length (-1), or of an empty file (size
    // 0), ended normally in this run: only then is such a download done.
    bool FWholeFileEnded = false;
    // A part connected since the download was created or last restarted: a failure then is
    // no failure to connect.
    bool FConnected = false;
    // The number of parts asked for at creation, which a start from byte 0 splits into again.
    int FWantedParts = 0;
    // The download started over from byte 0 since its creation or its last retry.
    bool FStartedOver = false;

  private:
    TPartDownloadSlot* NewRoutedSlot();
    // Every part already on disk: the join starts at once. False when a part is missing.
    bool JoinIfAllPartsDone();
    // Starts the slot on Mirror (its own when null), with what its answers must match.
    void StartSlot(TPartDownloadSlot* Slot, TFileMirror* Mirror);
    bool IsOwnUrl(const TFileMirror* Mirror) const;
    // Keeps the validators of the first answer from the download's own URL.
    void KeepVersion(TPartDownloadSlot* Slot);
    // The own URL serves another version of the file: starts over from byte 0 with the part
    // files deleted, once per run; else the download fails with the part's status.
    void FileChanged(TPartDownloadSlot* Slot);
    // A 401 to a request without a login made the host's record with the URL's login: the
    // part asks again with it at once. False when there is none to try.
    bool TryUrlLogin(TPartDownloadSlot* Slot);
    std::string PartFileName(int64_t Start) const;
    int64_t PartFileSize(int64_t Start) const;
    // A join of this download was cut off after its first part went (its whole copy stands
    // on the target's volume, or the joined file took its name): the parts are done, and the
    // join only has to end.
    bool EarlierJoinEnded() const;
    void ResumeParts(const std::vector<int64_t>& Starts);
    void SplitParts();
    void StartFirstPartIfWaiting();
    void SaveNumberOfParts();
    void FinishIfAllPartsDone();
    // The whole file of unknown length arrived: the record keeps its length as its size.
    void KeepWholeFileLength();
    void FailDownload(TPartDownloadSlot* Slot);
    // Moves a failed part to another mirror, or lets it wait idle; false when the
    // download failed.
    bool MoveSlot(TPartDownloadSlot* Slot);
    // Lets a failed part wait idle; the download fails once every part waits (false then).
    bool WaitIdle(TPartDownloadSlot* Slot);
    void PingedMirror(TFileMirror* Mirror);
    void ProgressTick();
    void SizeKnown(TPartDownloadSlot* Slot);
    void ResumeKnown(TPartDownloadSlot* Slot);
    void PartComplete(TPartDownloadSlot* Slot);
    void PartFull(TPartDownloadSlot* Slot);
    void PartFailed(TPartDownloadSlot* Slot);
};
