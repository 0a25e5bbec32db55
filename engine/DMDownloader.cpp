/*
 * Drives one download record through part slots, each fetching a byte range of the file into its
 * own part file from a chosen mirror. The constructor creates the main mirror from the record's
 * URL, adds any mirrors from the local mirror list, sends every mirror to the ping system and
 * prepares the first slot. Each slot reports its state to SlotChange. SlotChange moves the
 * record's status and state, splits the file into parts once its size and resume support are
 * known, and routes finished, full and failed parts to handlers. Those handlers hand a connection
 * on, merge a part into its neighbour, move a part to another mirror, or fail the whole download.
 * When the part files together hold the whole file, OnAllPartsDone hands the record on for
 * joining. FInfo, FSlots, FMirrors, FResume and FSplitParts are shared by all of these.
 */
#include "engine/DMDownloader.h"

#include "engine/Constants.h"
#include "engine/GetMirrorList.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/MirrorChoice.h"
#include "engine/OptionsKeys.h"
#include "engine/PartFiles.h"
#include "engine/PartJoiner.h"
#include "engine/PartTimeOut.h"
#include "engine/Registry.h"
#include "engine/ResumePlan.h"
#include "engine/ServerStats.h"
#include "engine/SiteManager.h"
#include "engine/SplitPlan.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"

// The fourth parameter is unnamed and never read. Without an engine loop no update timer exists,
// so no progress ticks arrive.
TDownloader::TDownloader(TLocalDownloadinfo* Info, int SplitParts, bool TryLocalMirrorlist, bool,
                         bool StartAllowed, bool StartNow)
    : FInfo(Info), FResumeText(TextUnknown) {
    Guarded("constructor TDownloader.Create", [&] {
        if (TEngineLoop* loop = EngineLoop())
            FUpdateTimer = loop->CreateTimer([this] { ProgressTick(); });
        FInfo->SetStatus(StatusContactingHost);
        FInfo->State = StateNew;
        FSpeed = std::make_unique<TTransferSpeed>(SpeedSamples);
        // FWantedParts keeps the clamped request so that FileChanged can restore FSplitParts after
        // merges have lowered it.
        FSplitParts = FWantedParts = ClampSplitParts(SplitParts);

        const std::string url = FInfo->Url ? FInfo->Url->FUrl : "";
        auto* main = new TFileMirror(url);
        FMirrors.Add(main);
        FPingSystem = std::make_unique<TPingSystem>(MaxSimPingsPerDownload);
        FPingSystem->FOnPingedMirror = [this](TFileMirror* Mirror) { PingedMirror(Mirror); };
        FPingSystem->AddMirror(main);

        // Mirrors from the local list that are kept become owned by FMirrors. A mirror with the
        // record's own URL is deleted, because the main mirror already stands for it.
        if (TryLocalMirrorlist) {
            std::unique_ptr<TMirrorList> offered = GetMirrors(url);
            if (ServerStats) ServerStats->ApplyToMirrors(*offered);
            for (TFileMirror* mirror : offered->FItems) {
                // The main mirror stands for the record's own URL.
                if (mirror->FUrl.FUrl == url) {
                    delete mirror;
                    continue;
                }
                FMirrors.Add(mirror);
                FPingSystem->AddMirror(mirror);
            }
            // The list is emptied before it goes out of scope, since its items now belong to
            // FMirrors or have been deleted.
            offered->Clear();
        }

        TPartDownloadSlot* first = NewRoutedSlot();
        first->FPartFileName = PartFileName(0);
        first->SetMirror(main);

        FStartAllowed = StartAllowed;
        // When starting is neither allowed nor asked for, the slot stays prepared and no
        // connection opens.
        if (!StartAllowed && !StartNow) return;
        // A NumOfParts other than -1 means the record was split before, so CreateParts takes up
        // its part files. Otherwise only the first part runs, and it learns the size.
        if (FInfo->NumOfParts != -1) CreateParts();
        // The whole file already in its single part (its join failed) waits for StartDownload
        // to join it: a fetch would ask past its end and hold the file open under the join.
        else if (!AllPartsDone() || FInfo->LocalFileName.empty())
            StartSlot(first, main);
    });
}

// Runs inside Guarded under the destructor's name.
TDownloader::~TDownloader() {
    Guarded("destructor TDownloader.Destroy", [&] {
        // Pings first: a result arriving later must find nothing to change.
        FPingSystem.reset();
        FUpdateTimer.reset();
        // The slots hold mirror pointers, so they are dropped before the mirrors are freed.
        FSlots.FActive.clear();
        FSlots.FFinished.clear();
        FMirrors.DeleteAndFreeAllMirrors();
    });
}

// Every slot this class creates comes from here, so each of them reports to SlotChange and
// OnSlotUpdate.
TPartDownloadSlot* TDownloader::NewRoutedSlot() {
    TPartDownloadSlot* slot = FSlots.NewSlot();
    slot->FOnChange = [this](TPartDownloadSlot* Slot, TPartDownloaderState State) {
        SlotChange(Slot, State);
    };
    slot->FOnUpdate = [this](TPartDownloadSlot* Slot) { OnSlotUpdate(Slot); };
    return slot;
}

void TDownloader::OnSlotUpdate(TPartDownloadSlot* Slot) {
    if (OnSlotChange) OnSlotChange(this, Slot);
}

// A size the record does not know, whether 0 or negative, is passed as 0. With a null mirror, the
// own-URL test uses the slot's current mirror.
void TDownloader::StartSlot(TPartDownloadSlot* Slot, TFileMirror* Mirror) {
    Slot->FKnownSize = FInfo->FileSize > 0 ? FInfo->FileSize : 0;
    // Mirrors hold copies with validators of their own: only their size is checked.
    Slot->FOwnUrl = IsOwnUrl(Mirror ? Mirror : Slot->FMirror);
    Slot->FVersion = FInfo->Version;
    Slot->Start(Mirror);
}

bool TDownloader::IsOwnUrl(const TFileMirror* Mirror) const {
    return Mirror && FInfo->Url && Mirror->FUrl.FUrl == FInfo->Url->FUrl;
}

// The version is taken only once: from a part on the record's own URL, while the record has none,
// and only when the server's answer carried one.
void TDownloader::KeepVersion(TPartDownloadSlot* Slot) {
    TPartDownloader* part = Slot->FPartDownloader.get();
    if (!part || !Slot->FOwnUrl || FInfo->Version.Known() || !part->FAnswerVersion.Known()) return;
    FInfo->Version = Slot->FVersion = part->FVersion = part->FAnswerVersion;
    // Kept with the record, so a later start still knows which version its part files hold.
    FInfo->SaveToDatFile();
}

// A file that changes a second time in the same run fails the download. RestartDownload clears
// FStartedOver, so each retry may start over once.
void TDownloader::FileChanged(TPartDownloadSlot* Slot) {
    const std::string url = FInfo->Url ? FInfo->Url->FUrl : "";
    if (FStartedOver) {
        ReportError("procedure TDownloader.FileChanged",
                    Slot->FStatus + ": " + url + " changed again; the download stops");
        return FailDownload(Slot);
    }
    FStartedOver = true;
    // Nothing of the old version may stay: every part stops, and only the first remains.
    for (int i = FSlots.NumberOfSlots() - 1; i >= 0; --i) {
        TPartDownloadSlot* slot = FSlots.GetSlot(i);
        ReleasePartDownloader(slot->TakePartDownloader());
        if (SiteManager) SiteManager->RemoveWaiting(slot);
        if (i == 0) break;
        if (OnSlotDelete) OnSlotDelete(this, slot);
        FSlots.DeleteSlot(i);
    }
    // A part file left with old bytes would be taken up by the new split and continued at
    // its end: bytes of two versions in one part.
    if (!FInfo->ClearPartFiles()) {
        ReportError("procedure TDownloader.FileChanged",
                    Slot->FStatus + ": " + url +
                        " changed, and its part files can be neither deleted nor emptied");
        return FailDownload(Slot);
    }
    ReportError("procedure TDownloader.FileChanged",
                Slot->FStatus + ": " + url +
                    " changed on the server; the download starts over from its first byte");
    // A size of 0 and a NumOfParts of -1 make the next size answer split the file afresh, as for a
    // new record.
    FInfo->FileSize = 0;
    FInfo->NumOfParts = -1;
    FInfo->Version = {};
    FInfo->SaveToDatFile();
    FResume = ResumeUnknown;
    FResumeText = TextUnknown;
    FSplitParts = FWantedParts;
    FWholeFileEnded = false;
    FMirrors.ForgetFailures();
    TPartDownloadSlot* first = FSlots.GetSlot(0);
    // The first part's end, progress and remote size are zeroed, so it fetches the new version
    // from byte 0 on the record's own URL.
    first->SetPartDownloaderEndByte(0);
    first->FBytesDone = 0;
    first->FRemoteSize = 0;
    first->FMirrorFailed = false;
    StartSlot(first, FMirrors.GetMirror(url));
}

// Returns true when a stored login for the mirror's URL was sent by restarting the slot, so the
// user need not be asked. Returns false once a login has already gone out or the user has already
// given credentials.
bool TDownloader::TryUrlLogin(TPartDownloadSlot* Slot) {
    const TPartDownloader* part = Slot->FPartDownloader.get();
    if (!SiteManager || !Slot->FMirror || !part || part->FLoginSent || Slot->FCredentialsGiven)
        return false;
    if (SiteManager->GetUser(Slot->FMirror->FUrl, Slot->FMessage).empty()) return false;
    SiteManager->RemoveWaiting(Slot);
    StartSlot(Slot, nullptr);
    return true;
}

// Appends the part's start byte to the temporary name. For example, start 1048576 gives
// "<temp>.1048576", and the first part is always ".0".
std::string TDownloader::PartFileName(int64_t Start) const {
    return FInfo->TempFileName + "." + std::to_string(Start);
}

// Returns -1 without a part file system. Otherwise it returns the file system's size, which
// callers treat as absent when below 0.
int64_t TDownloader::PartFileSize(int64_t Start) const {
    TPartFileSystem* files = PartFiles();
    return files ? files->Size(PartFileName(Start)) : -1;
}

// Asks whether an earlier join had already moved on to its copy or joined file, judged by those
// files' sizes against the first part and the record's size.
bool TDownloader::EarlierJoinEnded() const {
    TPartFileSystem* files = PartFiles();
    if (!files) return false;
    const int64_t first = PartFileSize(0);
    const auto movedOnTo = [&](const std::string& Name) {
        return !Name.empty() &&
               TPartJoiner::EarlierJoinEnded(Name, first, files->Size(Name), FInfo->FileSize);
    };
    return movedOnTo(FInfo->JoinCopyFileName) || movedOnTo(FInfo->JoinedFileName);
}

// The flags set by Abort and Pause keep PartComplete from reporting a speed, and FPaused stops a
// later size answer from splitting.
void TDownloader::Abort() {
    Guarded("procedure TDownloader.Abort", [&] {
        FAborted = true;
        FSlots.AbortAll();
        if (OnAbort) OnAbort(this);
    });
}

void TDownloader::Pause() {
    Guarded("procedure TDownloader.Pause", [&] {
        FPaused = true;
        FSlots.PauseAll();
        if (OnPause) OnPause(this);
    });
}

// Joins at once if the parts are already complete. Otherwise it restores the main mirror if it was
// dropped and starts the update timer; it starts no slot itself.
void TDownloader::StartDownload() {
    Guarded("procedure TDownloader.StartDownload", [&] {
        if (JoinIfAllPartsDone()) return;
        const std::string url = FInfo->Url ? FInfo->Url->FUrl : "";
        if (!FMirrors.GetMirror(url)) FMirrors.Add(new TFileMirror(url));
        if (FUpdateTimer) FUpdateTimer->Start(ProgressInterval);
        if (OnStartDownload) OnStartDownload(this);
    });
}

// Without a local file name nothing can be joined, so this returns false even when every part is
// done.
bool TDownloader::JoinIfAllPartsDone() {
    if (!AllPartsDone() || FInfo->LocalFileName.empty()) return false;
    // Found whole on disk, its part was never fetched: what its files hold is what it has.
    if (FSlots.NumberOfSlots() == 1)
        FSlots.GetSlot(0)->FBytesDone =
            PartChainLength([this](int64_t Start) { return PartFileSize(Start); });
    FInfo->State = StateDone;
    if (OnAllPartsDone) OnAllPartsDone(this);
    return true;
}

// FRetryCount grows with each retry and falls back to 0 once any part reports it is downloading.
void TDownloader::RestartDownload() {
    Guarded("procedure TDownloader.RestartDownload", [&] {
        ++FRetryCount;
        FStartedOver = false;
        FConnected = false;
        FInfo->SetStatus(StatusContactingHost);
        FInfo->State = StateNew;
        // The download failed because its mirrors did: a retry tries each again, and the
        // split that follows a size first known now must find them to choose from.
        FMirrors.ForgetFailures();
        // Finished parts are skipped. The others forget given credentials, so TryUrlLogin may send
        // a stored login again.
        for (int i = 0; i < FSlots.NumberOfSlots(); ++i) {
            TPartDownloadSlot* slot = FSlots.GetSlot(i);
            if (slot->FStatus == StatusDone) continue;
            slot->FCredentialsGiven = false;
            StartSlot(slot, nullptr);
        }
    });
}

// Only names the record claims as its part files in its temporary folder count. A record that was
// never split, or whose part files are gone, is split afresh.
void TDownloader::CreateParts() {
    Guarded("procedure TDownloader.CreateParts", [&] {
        if (JoinIfAllPartsDone()) return;
        TPartFileSystem* files = PartFiles();
        const std::string folder = ExtractFilePath(FInfo->TempFileName);
        std::vector<std::string> names;
        if (files)
            for (const std::string& name : files->Names(folder))
                if (FInfo->IsPartFileName(name)) names.push_back(name);
        if (!names.empty() && FInfo->NumOfParts != -1)
            ResumeParts(PartFileStarts(names, ExtractFileName(FInfo->TempFileName)));
        else
            SplitParts();
    });
}

// Files found out of range are only reported here; PlanResume decides which parts the plan keeps.
// The plan's first entry always goes to the existing first slot, and each later entry gets a new
// slot.
void TDownloader::ResumeParts(const std::vector<int64_t>& Starts) {
    for (const int64_t start : Starts)
        if (!PartStartInFile(start, FInfo->FileSize))
            ReportError("procedure TDownloader.CreateParts",
                        "Part file ignored, it starts past the end of the file: " +
                            PartFileName(start));
        else if (!PartFitsInRange(start, PartFileSize(start)))
            ReportError("procedure TDownloader.CreateParts",
                        "Part file ignored, it ends past the largest file size: " +
                            PartFileName(start));
    const std::vector<TResumePart> plan = PlanResume(
        Starts, [this](int64_t Start) { return PartFileSize(Start); }, FInfo->FileSize);
    FSplitParts = static_cast<int>(plan.size());
    TPartDownloadSlot* first = FSlots.GetSlot(0);
    first->SetPartDownloaderEndByte(plan[0].Range.End);
    first->FBytesDone = plan[0].BytesDone;
    for (size_t i = 1; i < plan.size(); ++i) {
        TPartDownloadSlot* slot = NewRoutedSlot();
        slot->SetPartDownloaderStartByte(plan[i].Range.Start);
        slot->SetPartDownloaderEndByte(plan[i].Range.End);
        slot->FPartFileName = PartFileName(plan[i].Range.Start);
        slot->FBytesDone = plan[i].BytesDone;
    }
    // Incomplete parts start on a chosen mirror. Complete parts give up their mirror and are
    // marked done.
    for (size_t i = 0; i < plan.size(); ++i) {
        TPartDownloadSlot* slot = FSlots.GetSlot(static_cast<int>(i));
        if (!slot) return;
        if (!plan[i].Complete) {
            StartSlot(slot, ChooseMirror());
            continue;
        }
        slot->SetMirror(nullptr);
        slot->FStatus = StatusDone;
        // A run that ended before cutting its file back holds bytes of the next part.
        const int64_t length = plan[i].Range.End - plan[i].Range.Start + 1;
        // For example, a range of 0..999 has length 1000, so a part file holding 1200 bytes is cut
        // to 1000. An end of 0 is never trimmed.
        if (plan[i].Range.End > 0 && plan[i].BytesDone > length) {
            if (TPartFileSystem* files = PartFiles()) files->SetSize(slot->FPartFileName, length);
            slot->FBytesDone = length;
        }
    }
}

// The threshold comes from the "SmallestSplitSize" option, 100 when unset. With no split, or a
// plan of fewer than two ranges, only the first part runs.
void TDownloader::SplitParts() {
    const int64_t size = FInfo->FileSize;
    if (!ShouldSplit(size, ReadInteger(OptionsSection, "SmallestSplitSize", 100)))
        return StartFirstPartIfWaiting();
    TPartDownloadSlot* first = FSlots.GetSlot(0);
    // The plan takes the first part's transferred bytes into account, so that part keeps what it
    // has already fetched and only its end moves to plan[0].End.
    const std::vector<TPartRange> plan = PlanSplit(size, first->TransferCount(), FSplitParts);
    if (plan.size() < 2) return StartFirstPartIfWaiting();
    first->SetPartDownloaderEndByte(plan[0].End);
    std::vector<TPartDownloadSlot*> added;
    for (size_t k = 1; k < plan.size(); ++k) {
        TPartDownloadSlot* slot = NewRoutedSlot();
        slot->SetPartDownloaderStartByte(plan[k].Start);
        slot->SetPartDownloaderEndByte(plan[k].End);
        slot->FPartFileName = PartFileName(plan[k].Start);
        TPartFileSystem* files = PartFiles();
        if (files && files->Size(slot->FPartFileName) < 0 &&
            !files->CreateEmpty(slot->FPartFileName))
            ReportError("procedure TDownloader.CreateParts", "Couldn't open part file.");
        // One by one, so the parts set up before count in the load of each mirror.
        slot->SetMirror(ChooseMirror());
        added.push_back(slot);
    }
    // The first part starts, if it was still waiting, before the added parts.
    StartFirstPartIfWaiting();
    for (TPartDownloadSlot* slot : added)
        StartSlot(slot, slot->FMirror);
}

void TDownloader::StartFirstPartIfWaiting() {
    // Rebuilt from a record whose part files are gone, the first part has not run yet.
    TPartDownloadSlot* first = FSlots.GetSlot(0);
    if (first && !first->HasPartDownloader() && first->FStatus != StatusDone)
        StartSlot(first, first->FMirror ? first->FMirror : ChooseMirror());
}

// Picks a mirror from FMirrors, weighing how many slots already use each one. Returns null when
// none is chosen or an exception is caught.
TFileMirror* TDownloader::ChooseMirror() {
    TFileMirror* chosen = nullptr;
    Guarded("function TDownloader.ChooseMirror: TFileMirror", [&] {
        chosen = ::ChooseMirror(FMirrors, [this](const TFileMirror* Mirror) {
            return FSlots.NumberOfSlotsUsingFileMirror(Mirror);
        });
    });
    return chosen;
}

// Idle parts are those WaitIdle left without a mirror; the first one found takes the next free
// connection.
TPartDownloadSlot* TDownloader::GetNextIdleSlot() {
    for (int i = 0; i < FSlots.NumberOfSlots(); ++i) {
        TPartDownloadSlot* slot = FSlots.GetSlot(i);
        if (slot->FPartDownloader && slot->FPartDownloader->FState == pdsIdle) return slot;
    }
    return nullptr;
}

// Compares the length of the chain of part files with the record's size, or accepts an earlier
// join that already ended. Returns false if an exception is caught.
bool TDownloader::AllPartsDone() {
    bool done = false;
    Guarded("function TDownloader.AllPartsDone: boolean", [&] {
        const int64_t chain =
            PartChainLength([this](int64_t Start) { return PartFileSize(Start); });
        done = AllPartsDoneByChain(FInfo->FileSize, chain, FWholeFileEnded) || EarlierJoinEnded();
    });
    return done;
}

// Counts only the active slots and caches the sum in FTransferCount.
int64_t TDownloader::TransferCount() {
    int64_t count = 0;
    for (const auto& slot : FSlots.FActive)
        count += slot->TransferCount();
    FTransferCount = count;
    return count;
}

std::string TDownloader::TransferRate() const {
    return FSpeed ? FSpeed->FSpeedText : "N/A";
}

// A record waiting on its retry timer, or one that has failed, does not count as running.
bool TDownloader::Running() const {
    return FInfo && !FInfo->RetryTimer && FInfo->State != StateFailed;
}

// The remaining bytes are the record's size minus what all active parts have transferred. Returns
// "N/A" while the size is unknown.
std::string TDownloader::TimeLeft() {
    if (FInfo->FileSize <= 0 || !FSpeed) return "N/A";
    return FSpeed->TimeLeft(FInfo->FileSize - TransferCount());
}

void TDownloader::ProgressTick() {
    Guarded("procedure TDownloader.UpdateTimerTimer", [&] {
        if (FSpeed) FSpeed->Update(TransferCount());
        if (OnUpdate) OnUpdate(this);
    });
}

// A mirror no longer in the list is ignored. Otherwise it is reinserted at its sorted place, and
// that new index is reported.
void TDownloader::PingedMirror(TFileMirror* Mirror) {
    Guarded("procedure TDownloader.OnPingedMirror", [&] {
        if (!FMirrors.Remove(Mirror)) return;
        FMirrors.InsertSorted(Mirror);
        if (OnPingedMirror) OnPingedMirror(this, Mirror, FMirrors.IndexOf(Mirror));
    });
}

// Stores the current slot count, so a later start takes up these parts instead of splitting again.
void TDownloader::SaveNumberOfParts() {
    FInfo->NumOfParts = FSlots.NumberOfSlots();
    FInfo->SaveToDatFile();
}

void TDownloader::FinishIfAllPartsDone() {
    // A part running past its end would be cut back under the join.
    if (FSlots.AnyTransferring() || !AllPartsDone()) return;
    // This runs before the local-name check, so even a record that cannot join yet keeps its
    // length.
    KeepWholeFileLength();
    if (FInfo->LocalFileName.empty()) return;
    FInfo->State = StateDone;
    if (OnAllPartsDone) OnAllPartsDone(this);
}

void TDownloader::KeepWholeFileLength() {
    // Only this run saw the file of no announced length end normally; a later start (after
    // a failed join) knows it whole by its length alone, and asking a server that gave no
    // length for the bytes past its end could only fail.
    if (FInfo->FileSize > 0 || !FWholeFileEnded) return;
    const int64_t length = PartChainLength([this](int64_t Start) { return PartFileSize(Start); });
    if (length <= 0) return;
    FInfo->FileSize = length;
    FInfo->SaveToDatFile();
}

// The failing slot's status becomes both the record's status and the download's error text.
void TDownloader::FailDownload(TPartDownloadSlot* Slot) {
    FErrorText = Slot->FStatus;
    FInfo->SetStatus(FErrorText);
    FInfo->State = StateFailed;
    if (OnDownloadError) OnDownloadError(this);
}

// Each state change of a part arrives here. After the switch OnSlotChange fires, except when a
// branch returns through Pause.
void TDownloader::SlotChange(TPartDownloadSlot* Slot, TPartDownloaderState State) {
    Guarded("procedure TDownloader.SlotChange", [&] {
        switch (State) {
        case pdsConnecting:
            // Connecting and connected only set the status while the record is not yet
            // downloading, so one part reconnecting does not overwrite the status the others hold.
            if (FInfo->State != StateDownloading) {
                FInfo->SetStatus(StatusContactingHost);
                FInfo->State = StateNew;
            }
            break;
        case pdsConnected:
            FConnected = true;
            if (FInfo->State != StateDownloading) {
                FInfo->SetStatus(StatusGettingFileInfo);
                FInfo->State = StateNew;
            }
            break;
        case pdsLoginRequired:
            if (OnAuthenticationRequired) {
                if (SiteManager && Slot->FMirror)
                    SiteManager->AddWaiting(Slot->FMirror->FUrl, Slot->FMessage, Slot);
                // The user is asked only when the host refused the login it was given.
                if (!TryUrlLogin(Slot)) OnAuthenticationRequired(this, Slot);
            }
            break;
        case pdsSizeKnown: {
            // The size is taken only from a record that did not know it. Only the first slot's
            // answer can lead on to a split.
            const bool sizeWasUnknown = FInfo->FileSize == 0;
            if (sizeWasUnknown) FInfo->FileSize = Slot->FRemoteSize;
            // A record that knew its size but was never split (its size request ran before it
            // waited in the queue) splits now too; one split before resumes its own parts, and
            // one that paused as its range support came in stays paused.
            if (Slot != FSlots.GetSlot(0) ||
                (!sizeWasUnknown && (FInfo->NumOfParts != -1 || FPaused)))
                break;
            if (OnFileSizeRequestDone) OnFileSizeRequestDone(this);
            // Once resume support is known, a download that may not start yet pauses instead of
            // splitting.
            if (FResume != ResumeUnknown && !FStartAllowed) return Pause();
            // An empty file has nothing to split: its size stays 0 in the record, and a
            // rebuild from its part file would start its running request once more.
            if (FResume == ResumeYes && FInfo->FileSize != 0 &&
                FSlots.NumberOfSlots() < FSplitParts) {
                CreateParts();
                SaveNumberOfParts();
            }
            break;
        }
        case pdsResumeKnown:
            KeepVersion(Slot);
            // Only the first resume answer counts; later parts' answers are ignored here.
            if (FResume == ResumeUnknown && Slot->FPartDownloader) {
                FResume = Slot->FPartDownloader->FResume;
                FResumeText = Slot->FPartDownloader->FResumeText;
                if (OnResume) OnResume(this);
                if (FInfo->FileSize != 0 && !FStartAllowed) return Pause();
                if (FResume == ResumeYes && FSlots.NumberOfSlots() < FSplitParts &&
                    Slot->FRemoteSize > 0) {
                    CreateParts();
                    SaveNumberOfParts();
                }
            }
            break;
        case pdsDownloading:
            FRetryCount = 0;
            if (FInfo->State != StateDownloading) {
                FInfo->SetStatus(StatusDownloading);
                FInfo->State = StateDownloading;
            }
            break;
        case pdsComplete:
            PartComplete(Slot);
            break;
        case pdsPartFull:
            PartFull(Slot);
            break;
        case pdsError:
            PartFailed(Slot);
            break;
        case pdsPaused:
            if (FSlots.AllPaused() && OnPause) OnPause(this);
            break;
        default:
            break;
        }
        if (OnSlotChange) OnSlotChange(this, Slot);
    });
}

// FileSize of 0 or less means no length was announced, so the single part that ended normally
// holds the whole file.
void TDownloader::PartComplete(TPartDownloadSlot* Slot) {
    if (!FAborted && !FPaused && Slot->FAverageSpeed > 0 && Slot->FMirror && OnMirrorSpeed)
        OnMirrorSpeed(Slot->FMirror->FUrl.FHost, Slot->FAverageSpeed);
    Slot->ResizePartFile();
    if (FInfo->FileSize <= 0) FWholeFileEnded = true;
    // Otherwise the finished part's connection is dropped, and the download checks whether it can
    // finish.
    if (TPartDownloadSlot* idle = GetNextIdleSlot()) {
        // The finished part's connection serves the part that found no mirror.
        idle->GivePartDownloader(Slot->TakePartDownloader());
        StartSlot(idle, Slot->FMirror);
        return;
    }
    FSlots.RemovePartDownloader(Slot->FPartDownloader.get());
    FinishIfAllPartsDone();
}

// The part has reached its end byte. If CanAbsorbNextPart allows it, judging by whether the next
// part is done, downloading and how much it has transferred, the next part's range is merged into
// this one. Its connection, login wait, part file and slot are dropped, and the split count falls
// by one.
void TDownloader::PartFull(TPartDownloadSlot* Slot) {
    const int index = FSlots.IndexOf(Slot);
    TPartDownloadSlot* next = index < 0 ? nullptr : FSlots.GetSlot(index + 1);
    if (next && CanAbsorbNextPart({next->FStatus == StatusDone, next->FStatus == StatusDownloading,
                                   next->TransferCount()})) {
        ReleasePartDownloader(next->TakePartDownloader());
        // A part waiting for a login is no part any more: no login may be handed to it.
        if (SiteManager) SiteManager->RemoveWaiting(next);
        if (TPartFileSystem* files = PartFiles()) files->Remove(next->FPartFileName);
        Slot->SetPartDownloaderEndByte(next->FEndByte);
        if (OnSlotDelete) OnSlotDelete(this, next);
        FSlots.DeleteSlot(index + 1);
        --FSplitParts;
        SaveNumberOfParts();
    }
    // Either way, this part carries on downloading.
    if (Slot->FPartDownloader) Slot->FPartDownloader->FState = pdsDownloading;
}

void TDownloader::PartFailed(TPartDownloadSlot* Slot) {
    TPartDownloader* part = Slot->FPartDownloader.get();
    if (part && part->FError == fmeFileChanged) return FileChanged(Slot);
    // A "resume not supported" answer from the first part's host replaces FResume, and OnResume
    // fires only when the answer is a definite no.
    TPartDownloadSlot* first = FSlots.GetSlot(0);
    if (part && FResume == ResumeYes && part->FError == fmeResumeNotSupported && first &&
        first->FMirror && part->FUrl->FHost == first->FMirror->FUrl.FHost) {
        FResume = part->FResume;
        FResumeText = part->FResumeText;
        if (FResume == ResumeNo && OnResume) OnResume(this);
    }
    // While the size is unknown, only the single part exists, so its failure fails the whole
    // download.
    if (FInfo->FileSize == 0)
        FailDownload(Slot);
    else if (part && part->FError == fmeLocalWrite)
        // Another mirror would write into the same file: the part waits for the retry, or
        // for the connection of a part that ends meanwhile.
        WaitIdle(Slot);
    else
        TryToChangeSlotMirror(Slot);
}

// A failure that was not blamed on the mirror fails the whole download.
void TDownloader::TryToChangeSlotMirror(TPartDownloadSlot* Slot) {
    Guarded("procedure TDownloader.TryToChangeSlotMirror", [&] {
        TFileMirror* failed = Slot->FMirror;
        if (!Slot->FMirrorFailed) return FailDownload(Slot);
        if (!MoveSlot(Slot)) return;
        // Other parts on the failed mirror that are not done, downloading or fetching file info
        // are moved as well. The loop stops at the first part that cannot be moved.
        for (int i = 0; i < FSlots.NumberOfSlots(); ++i) {
            TPartDownloadSlot* other = FSlots.GetSlot(i);
            if (other == Slot || other->FMirror != failed) continue;
            if (other->FStatus == StatusDone || other->FStatus == StatusDownloading ||
                other->FStatus == StatusGettingFileInfo)
                continue;
            if (!MoveSlot(other)) return;
        }
    });
}

// Takes the part's connection away and restarts it on a chosen mirror. With no mirror left, the
// part waits idle instead.
bool TDownloader::MoveSlot(TPartDownloadSlot* Slot) {
    if (TFileMirror* mirror = ChooseMirror()) {
        ReleasePartDownloader(Slot->TakePartDownloader());
        StartSlot(Slot, mirror);
        return true;
    }
    return WaitIdle(Slot);
}

// Returns true while some other part is still active. When every part is idle the download fails
// and this returns false.
bool TDownloader::WaitIdle(TPartDownloadSlot* Slot) {
    if (Slot->FPartDownloader) Slot->FPartDownloader->FState = pdsIdle;
    if (!FSlots.AllIdle()) return true;
    FailDownload(Slot);
    return false;
}

void TDownloader::CheckSlotsForTimeOut(uint32_t CurrentTick) {
    Guarded("procedure TDownloader.CheckSlotsForTimeOut", [&] {
        // The settings and the slot count are read once per check. The limit depends on the part's
        // state and on that count.
        const TTimeOutSettings settings = ReadTimeOutSettings();
        const int slots = FSlots.NumberOfSlots();
        // By index: a time-out's report may move parts and change the list.
        for (int i = 0; i < FSlots.NumberOfSlots(); ++i) {
            TPartDownloadSlot* slot = FSlots.GetSlot(i);
            TPartDownloader* part = slot->FPartDownloader.get();
            if (!part) continue;
            const uint32_t limit = TimeOutLimit(part->FState, slots, settings);
            if (!PartTimedOut(CurrentTick, part->FLastTick, limit)) continue;
            // The timed-out part is marked as a lost connection with the time-out text, then
            // stopped.
            part->FState = pdsError;
            part->FError = fmeLostConnection;
            part->FErrorText = StatusTimeout;
            part->Stop();
        }
    });
}
