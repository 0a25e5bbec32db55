/*
 * Runs the slots that each carry one part downloader of a download. A slot copies its settings
 * into the part downloader and starts it on its mirror's part URL. It turns the part's state
 * changes into a status text, speed and mirror error and passes them on through FOnChange, while a
 * timer raises FOnUpdate as the part runs. TPartDownloadSlots keeps the active slots and moves a
 * deleted slot into FFinished, where it stays alive, instead of freeing it. A part downloader
 * leaves a slot through TakePartDownloader or GivePartDownloader and is handed to ReleaseLater
 * instead of being destroyed at once.
 */
#include "engine/PartDownloadSlots.h"

#include "engine/Constants.h"
#include "engine/EngineLoop.h"
#include "engine/PartFiles.h"
#include "runtime/Exception.h"

#include <algorithm>
#include <cmath>

void ReleasePartDownloader(std::unique_ptr<TPartDownloader> Part) {
    // A slot with no part downloader hands over null, which is ignored.
    if (!Part) return;
    Part->Detach();
    ReleaseLater(std::move(Part));
}

TPartDownloadSlot::TPartDownloadSlot() : FStatus(StatusIdle) {
    // Without an engine loop the slot has no timer, and StopTimer then does nothing.
    if (TEngineLoop* loop = EngineLoop()) FTimer = loop->CreateTimer([this] { OnTimer(); });
}

TPartDownloadSlot::~TPartDownloadSlot() {
    if (FPartDownloader) FPartDownloader->Detach();
}

// Runs before every start, so a part handed in by GivePartDownloader takes this slot's
// credentials, size, URL and version. The closure captures this slot, which stays valid until
// TakePartDownloader clears it.
void TPartDownloadSlot::Connect(TPartDownloader& Part) {
    Part.FCredentialsGiven = FCredentialsGiven;
    Part.FKnownSize = FKnownSize;
    Part.FOwnUrl = FOwnUrl;
    Part.FVersion = FVersion;
    Part.FState = pdsConnecting;
    Part.FOnChange = [this](TPartDownloader* Sender, TPartDownloaderState State) {
        OnPartdownloaderChange(Sender, State);
    };
    FStatus = StatusContactingHost;
}

void TPartDownloadSlot::Start(TFileMirror* Mirror) {
    Guarded("procedure TPartDownloadSlot.Start", [&] {
        // Null keeps the previous mirror, so Start(nullptr) restarts on the same one; with no
        // mirror ever set nothing happens.
        if (Mirror) FMirror = Mirror;
        if (!FMirror) return;
        const TUrl url = PartUrlOf(FMirror->FUrl);
        // A reused part keeps its file but takes the slot's current byte range. A new part may
        // choose its own file name, which the slot then remembers.
        if (FPartDownloader) {
            FPartDownloader->FFileName = FPartFileName;
            FPartDownloader->FStartB = FStartByte;
            FPartDownloader->FEndB = FEndByte;
        } else {
            FPartDownloader = CreatePartDownloader(url.FUrl, FPartFileName, FStartByte, FEndByte);
            FPartFileName = FPartDownloader->FFileName;
        }
        FPartDownloader->SetUrl(url);
        Connect(*FPartDownloader);
        TPartDownloader* part = FPartDownloader.get();
        part->Get();
        // Get may have ended in a report that took the part downloader away.
        if (FPartDownloader.get() != part) return;
        // FStartBytes is what the file already held, so the average speed counts only the bytes of
        // this run.
        FBytesDone = FStartBytes = part->FBytesInFile;
        FAverageSpeed = 0;
        FStartTime = Now();
    });
}

void TPartDownloadSlot::SetPartDownloaderStartByte(int64_t Value) {
    // Once a part exists its start byte stays fixed, while the end byte below can still move, e.g.
    // when the remote size becomes known.
    if (!FPartDownloader) FStartByte = Value;
}

void TPartDownloadSlot::SetPartDownloaderEndByte(int64_t Value) {
    FEndByte = Value;
    if (FPartDownloader) FPartDownloader->FEndB = Value;
}

// Reported through the same path as a part's own error, so the slot counts its mirror as failed
// unless ErrorState is fmeLocalWrite.
void TPartDownloadSlot::SetErrorState(TFileMirrorError ErrorState) {
    Guarded("procedure TPartDownloadSlot.SetErrorState", [&] {
        if (FMirror) FMirror->FError = ErrorState;
        if (!FPartDownloader) return;
        FPartDownloader->FErrorText = StatusCouldntLogin;
        FPartDownloader->FState = pdsError;
        FPartDownloader->FError = ErrorState;
        OnPartdownloaderChange(FPartDownloader.get(), pdsError);
    });
}

void TPartDownloadSlot::Pause() {
    Guarded("procedure TPartDownloadSlot.Pause", [&] {
        if (FPartDownloader) FPartDownloader->Pause();
    });
}

void TPartDownloadSlot::Abort() {
    Guarded("procedure TPartDownloadSlot.Abort", [&] {
        // With no part downloader only the part file is left, and it is removed here.
        if (FPartDownloader)
            FPartDownloader->Abort();
        else if (TPartFileSystem* files = PartFiles())
            files->Remove(FPartFileName);
        StopTimer();
    });
}

void TPartDownloadSlot::StopTimer() {
    if (FTimer) FTimer->Stop();
}

void TPartDownloadSlot::OnTimer() {
    Guarded("procedure TPartDownloadSlot.OnTimer", [&] {
        if (!FPartDownloader) return StopTimer();
        if (FOnUpdate) FOnUpdate(this);
        // Checked again because FOnUpdate may have taken the part.
        if (FPartDownloader && FPartDownloader->FState == pdsError) StopTimer();
    });
}

void TPartDownloadSlot::ResizePartFile() {
    Guarded("procedure TPartDownloadSlot.ResizePartFile", [&] {
        // An open-ended part (FEndB 0) is never cut. For example, bytes 100 to 199 give length
        // 100, so a 150-byte file is cut to 100.
        if (!FPartDownloader || FPartDownloader->FEndB == 0) return;
        TPartFileSystem* files = PartFiles();
        const int64_t length = FEndByte - FStartByte + 1;
        if (files && files->Size(FPartFileName) > length) files->SetSize(FPartFileName, length);
    });
}

int64_t TPartDownloadSlot::TransferCount() const {
    if (!FPartDownloader) return FBytesDone;
    const int64_t bytes = FPartDownloader->FBytesInFile;
    // Capped to the part's range: range 0..999 with 1200 bytes in the file counts 1000. An open
    // part counts all its bytes, and with no part the last kept total is used.
    return FEndByte > 0 ? std::min(bytes, FEndByte - FStartByte + 1) : bytes;
}

std::unique_ptr<TPartDownloader> TPartDownloadSlot::TakePartDownloader() {
    // The change handler is cleared first so the part no longer calls into this slot once it has
    // left.
    if (FPartDownloader) FPartDownloader->FOnChange = nullptr;
    return std::move(FPartDownloader);
}

void TPartDownloadSlot::GivePartDownloader(std::unique_ptr<TPartDownloader> Part) {
    ReleasePartDownloader(std::move(FPartDownloader));
    FPartDownloader = std::move(Part);
}

void TPartDownloadSlot::OnPartdownloaderChange(TPartDownloader* Part, TPartDownloaderState State) {
    Guarded("procedure TPartDownloadSlot.OnPartdownloaderChange", [&] {
        switch (State) {
        case pdsConnecting:
            FStatus = StatusContactingHost;
            break;
        case pdsConnected:
            FStatus = StatusGettingFileInfo;
            break;
        case pdsLoginRequired:
            FMessage = Part->FMessage;
            break;
        case pdsSizeKnown:
            FRemoteSize = Part->FRemoteSize;
            // An open part learns where the file ends, so it is complete only there.
            if (FEndByte == 0 && FRemoteSize > 0) SetPartDownloaderEndByte(FRemoteSize - 1);
            break;
        case pdsDownloading:
            FStatus = StatusDownloading;
            break;
        case pdsComplete: {
            FBytesDone = FEndByte > 0 ? FEndByte - FStartByte + 1 : Part->FBytesInFile;
            // Whole seconds elapsed, with 1e-6 absorbing the rounding of the day fraction. For
            // example, 1,000,000 new bytes in 4.7 s give 4 seconds and a speed of 250000; a part
            // done in under a second reports 0.
            const double seconds = std::floor((Now() - FStartTime) * SecsPerDay + 1e-6);
            // llround: lround gives a 32-bit long on Win64, too small for a fast part.
            FAverageSpeed =
                seconds >= 1 ? std::llround(static_cast<double>(FBytesDone - FStartBytes) / seconds)
                             : 0;
            FStatus = StatusDone;
            StopTimer();
            break;
        }
        case pdsError:
            StopTimer();
            // A part file that would not take the data tells nothing of the server.
            if (Part->FError != fmeLocalWrite) {
                FMirrorFailed = true;
                if (FMirror) FMirror->FError = Part->FError;
            }
            FStatus = Part->FErrorText;
            Part->FCredentialsGiven = false;
            break;
        default:
            break;
        }
        // Passes on the part's current state rather than State.
        if (FOnChange) FOnChange(this, Part->FState);
    });
}

TPartDownloadSlot* TPartDownloadSlots::NewSlot() {
    FActive.push_back(std::make_unique<TPartDownloadSlot>());
    return FActive.back().get();
}

// The slot leaves the active list stopped and with no update handler, and the indexes of later
// slots shift down by one.
void TPartDownloadSlots::DeleteSlot(int Index) {
    if (Index < 0 || Index >= NumberOfSlots()) return;
    const auto place = FActive.begin() + Index;
    (*place)->StopTimer();
    (*place)->FOnUpdate = nullptr;
    FFinished.push_back(std::move(*place));
    FActive.erase(place);
}

// Only the first slot holding the part gives it up; a part no slot holds changes nothing.
void TPartDownloadSlots::RemovePartDownloader(TPartDownloader* PartDownloader) {
    for (const auto& slot : FActive)
        if (slot->FPartDownloader.get() == PartDownloader)
            return ReleasePartDownloader(slot->TakePartDownloader());
}

TPartDownloadSlot* TPartDownloadSlots::GetSlot(int Index) const {
    if (Index < 0 || Index >= NumberOfSlots()) return nullptr;
    return FActive[static_cast<size_t>(Index)].get();
}

int TPartDownloadSlots::IndexOf(const TPartDownloadSlot* Slot) const {
    for (int i = 0; i < NumberOfSlots(); ++i)
        if (FActive[static_cast<size_t>(i)].get() == Slot) return i;
    return -1;
}

void TPartDownloadSlots::AbortAll() {
    // By index: an abort's report may change the list.
    for (int i = 0; i < NumberOfSlots(); ++i)
        GetSlot(i)->Abort();
}

void TPartDownloadSlots::PauseAll() {
    for (int i = 0; i < NumberOfSlots(); ++i)
        GetSlot(i)->Pause();
}

// A slot with no part counts as being in State, so an empty list gives true.
bool TPartDownloadSlots::AllInState(TPartDownloaderState State) const {
    return std::all_of(FActive.begin(), FActive.end(), [&](const auto& slot) {
        return !slot->FPartDownloader || slot->FPartDownloader->FState == State;
    });
}

// Resume known and part full count as transferring; any state not listed, such as complete or
// error, does not.
bool TPartDownloadSlots::AnyTransferring() const {
    return std::any_of(FActive.begin(), FActive.end(), [](const auto& slot) {
        if (!slot->FPartDownloader) return false;
        switch (slot->FPartDownloader->FState) {
        case pdsConnecting:
        case pdsConnected:
        case pdsSizeKnown:
        case pdsResumeKnown:
        case pdsDownloading:
        case pdsPartFull:
            return true;
        default:
            return false;
        }
    });
}

// Compares mirror pointers; passing null counts the slots that have no mirror.
int TPartDownloadSlots::NumberOfSlotsUsingFileMirror(const TFileMirror* Mirror) const {
    return static_cast<int>(std::count_if(
        FActive.begin(), FActive.end(), [&](const auto& slot) { return slot->FMirror == Mirror; }));
}
