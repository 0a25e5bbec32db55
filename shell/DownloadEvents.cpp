// The coordinator's handlers of the downloaders' events: the record and its row kept
// current, the windows of a download, logins, retries after a countdown, the join, and the
// actions after the last download. Events of a released entry are ignored, so an event that
// arrives twice (a pause, an error) is handled once.
#include "shell/Downloads.h"

#include "engine/Category.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/EngineLoop.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/PartFiles.h"
#include "engine/PartJoiner.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/ServerStats.h"
#include "engine/Translator.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"

namespace {

constexpr uint32_t RetryInterval = 1000;

// A failure that a new connection cannot mend is no failed connection: the status keeps
// naming it (a changed file, a server that cannot resume where the part files end, a file
// that would not take the bytes).
bool NamesItsOwnCause(const std::string& Status) {
    return Status == StatusFilesizeMismatch || Status == TextFileChanged ||
           Status == StatusResumeNotSupported || IsWriteFailureStatus(Status);
}

} // namespace

void TDownloadSystem::OnFileSizeRequestDone(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnFileSizeRequestDone(Sender: TDownloader)", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (!forms) return;
        TLocalDownloadinfo& info = *Downloader->FInfo;
        info.SaveToDatFile();
        if (forms->FileInfoForm)
            forms->FileInfoForm->SetSizeText(BytesToPresentableString(info.FileSize));
    });
}

void TDownloadSystem::OnAuthenticationRequired(TDownloader* Downloader, TPartDownloadSlot* Slot) {
    Guarded("procedure TDownloadSystem.OnAuthenticationRequired", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (forms && FLinks.Logins) FLinks.Logins->AskLogin(forms->Id, *Downloader, *Slot);
    });
}

void TDownloadSystem::OnStartDownload(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnStartDownload(Sender: TDownloader)", [&] {
        if (!LiveForms(Downloader)) return;
        Downloader->FInfo->SaveToDatFile();
        if (ReadBool(OptionsSection, "ShowDownloadWindow", true))
            ShowDownloadForm(Downloader, false);
    });
}

void TDownloadSystem::OnDownloadError(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnDownloadError(Sender: TDownloader)", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (!forms) return;
        TLocalDownloadinfo& info = *Downloader->FInfo;
        // A second report of the same failure finds its countdown running.
        if (info.Status == StatusScheduled || info.RetryTimer) return;
        const uint32_t color = GetStatusColor(info.State);
        if (forms->FileInfoForm && forms->FileInfoForm->Visible())
            forms->FileInfoForm->ShowError(Translate("Error:") + " " + Downloader->FErrorText,
                                           color);
        if (forms->DownloadForm && forms->DownloadForm->Visible()) {
            forms->DownloadForm->SetCaption(Downloader->FErrorText + ": " +
                                            ExtractFileName(info.LocalFileName));
            forms->DownloadForm->SetStatusText(info.Status, color);
            // A download that connected did not fail to connect.
            if (!NamesItsOwnCause(info.Status) && !Downloader->FConnected)
                info.SetStatus(StatusCouldntConnect);
            info.State = StateFailed;
        }
        info.SaveToDatFile();
        UpdateRow(info);

        if (ReadInteger(OptionsSection, "RetryTimes", 10) > Downloader->FRetryCount) {
            TEngineLoop* loop = EngineLoop();
            if (!loop) return;
            const TDownloadId id = forms->Id;
            info.RetryTimer = loop->CreateTimer([this, id] { OnRetryTimer(id); });
            info.RetryCountdown = ReadInteger(OptionsSection, "RetryDelay", 30);
            info.RetryTimer->Start(RetryInterval);
            UpdateRow(info);
            // Its place goes to the next queued download until the retry is due.
            DownloadNextInQueueSoon();
            return;
        }
        CloseDownloadForm(*forms);
        AllowFree(*forms);
        DownloadNextInQueueSoon();
        if (NothingToDownload()) OnAllDownloadsComplete();
    });
}

void TDownloadSystem::OnRetryTimer(TDownloadId Id) {
    Guarded("procedure TDownloadSystem.OnRetryTimer(Sender: TObject)", [&] {
        TDownloadForms* forms = FindDownloadForms(Id);
        if (!forms) return;
        TDownloader* downloader = forms->Downloader.get();
        TLocalDownloadinfo& info = *downloader->FInfo;
        --info.RetryCountdown;
        if (info.RetryCountdown <= 0) {
            Retry(*forms);
        } else if (forms->DownloadForm) {
            forms->DownloadForm->SetStatusText(info.Status + " (" + IntToStr(info.RetryCountdown) +
                                                   ")",
                                               GetStatusColor(info.State));
        }
        UpdateRow(info);
    });
}

void TDownloadSystem::RetryNow(TLocalDownloadinfo& Info) {
    Guarded("procedure TDownloadSystem.RetryNow", [&] {
        TDownloadForms* forms = LiveForms(AssociatedDownloader(Info));
        if (forms && Info.RetryTimer) Retry(*forms);
    });
}

void TDownloadSystem::Retry(TDownloadForms& Forms) {
    TDownloader* downloader = Forms.Downloader.get();
    TLocalDownloadinfo& info = *downloader->FInfo;
    // It lent its place while it counted down: it takes a free one again, or waits for its
    // turn as any start does.
    const bool waits =
        Forms.FileInfoAnswered &&
        (NumberOfDownloading(downloader) >= MaxSimultaneousDownloads() || QueuedBefore(info));
    // The timer may go inside its own tick.
    info.RetryTimer.reset();
    if (waits) {
        // The queue starts it with a new downloader, which counts this retry as made.
        info.QueuedRetryCount = downloader->FRetryCount + 1;
        CloseDownloadForm(Forms);
        AllowFree(Forms);
        Enqueue(info);
        return;
    }
    downloader->RestartDownload();
    if (Forms.DownloadForm)
        Forms.DownloadForm->SetStatusText(StatusContactingHost, GetStatusColor(info.State));
}

void TDownloadSystem::OnUpdate(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnUpdate(Sender: TDownloader)", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (!forms) return;
        if (forms->DownloadForm && forms->DownloadForm->Visible()) forms->DownloadForm->Refresh();
        UpdateRow(*Downloader->FInfo);
    });
}

void TDownloadSystem::OnAllPartsDone(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnAllPartsDone(Sender: TDownloader)", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (!forms || forms->Combining || forms->Combined) return;
        TLocalDownloadinfo& info = *Downloader->FInfo;
        if (Downloader->FUpdateTimer) Downloader->FUpdateTimer->Stop();
        CloseDownloadForm(*forms);
        // Without a target the save-as dialog is still open; its Start ends the download
        // again and the parts are joined then.
        if (!info.LocalFileName.empty() && FLinks.Combiner) {
            info.SetStatus(StatusCombiningFiles);
            info.State = StateDone;
            forms->Combining = true;
            const TDownloadId id = forms->Id;
            TCombineEvents events;
            events.OnFilesCombined = [this, id](TDownloader*, bool Combined) {
                OnFilesCombined(id, Combined);
            };
            events.OnUpdateRow = [this](TLocalDownloadinfo& Info) { UpdateRow(Info); };
            events.OnMessage = FLinks.ShowMessage;
            FLinks.Combiner->Combine(Downloader, info, std::move(events));
        }
        info.SaveToDatFile();
        UpdateRow(info);
        DownloadNextInQueueSoon();
    });
}

void TDownloadSystem::OnFilesCombined(TDownloadId Id, bool Combined) {
    Guarded("procedure TDownloadSystem.OnFilesCombined(Sender: TObject)", [&] {
        TDownloadForms* forms = FindDownloadForms(Id);
        if (!forms || !forms->Combining) return;
        forms->Combining = false;
        forms->Combined = true;
        TDownloader* downloader = forms->Downloader.get();
        TLocalDownloadinfo& info = *downloader->FInfo;
        RemoveFromDownloaders(downloader);
        if (!Combined) {
            // The join kept every part and set the error: the record stays to be joined again.
            info.SaveToDatFile();
            UpdateRow(info);
            AllowFree(*forms);
        } else {
            if (info.FileSize == -1)
                if (TPartFileSystem* files = PartFiles())
                    info.FileSize = files->Size(info.LocalFileName);
            info.SetStatus(StatusDone);
            info.State = StateDone;
            UpdateRow(info);
            const bool show = info.Category ? info.Category->ShowCompleteDialog
                                            : ReadBool(OptionsSection, "ShowCompletedDialog", true);
            if (info.LocalFileName.empty() || forms->CompleteForm || !FLinks.Windows || !show) {
                AllowFree(*forms);
            } else {
                // The completion window may stay open for long: the finished download's hidden
                // progress and save-as windows go now, not with it.
                ReleaseLater(std::move(forms->DownloadForm));
                ReleaseLater(std::move(forms->FileInfoForm));
                forms->CompleteForm = FLinks.Windows->CreateCompleteWindow(Id, *downloader);
                // A program without a completion window has nothing to show.
                if (forms->CompleteForm)
                    forms->CompleteForm->Show();
                else
                    AllowFree(*forms);
            }
            if (ReadBool(OptionsSection, "RemoveSuccessfulDownloadFromList", false))
                RemoveFromStringGrid(info);
            else
                info.SaveToDatFile();
        }
        if (NothingToDownload()) OnAllDownloadsComplete();
    });
}

void TDownloadSystem::OnPingedMirror(TDownloader*, TFileMirror* FileMirror, int) {
    Guarded("procedure TDownloadSystem.OnPingedMirror", [&] {
        if (ServerStats) ServerStats->AddPing(FileMirror->FUrl.FHost, FileMirror->FPing);
    });
}

void TDownloadSystem::OnMirrorSpeed(const std::string& Host, int64_t Speed) {
    Guarded("procedure TDownloadSystem.OnPingedMirror", [&] {
        if (ServerStats) ServerStats->AddSpeed(Host, Speed);
    });
}

void TDownloadSystem::OnAbort(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnAbort(Sender: TDownloader)",
            [&] { StopDownload(Downloader, true); });
}

void TDownloadSystem::OnPause(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnPause(Sender: TDownloader)",
            [&] { StopDownload(Downloader, false); });
}

void TDownloadSystem::StopDownload(TDownloader* Downloader, bool Aborted) {
    TDownloadForms* forms = LiveForms(Downloader);
    // The join holds the record until it ends.
    if (!forms || forms->Combining) return;
    TLocalDownloadinfo& info = *Downloader->FInfo;
    info.RetryTimer.reset();
    RemoveFromDownloaders(Downloader);
    if (Aborted) RemoveFromStringGrid(info);
    // A download that paused itself at the limit keeps its save-as dialog until the user
    // answers it.
    if (Aborted || forms->FileInfoAnswered) {
        CloseDownloadForm(*forms);
        AllowFree(*forms);
    }
    if (!Aborted) {
        if (info.Status != StatusScheduled) {
            info.SetStatus(StatusPaused);
            info.State = StateStopped;
            info.SaveToDatFile();
        }
        UpdateRow(info);
    }
    DownloadNextInQueueSoon();
}

void TDownloadSystem::OnResume(TDownloader* Downloader) {
    Guarded("procedure TDownloadSystem.OnResume(Sender: TDownloader)", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (!forms) return;
        if (forms->DownloadForm) forms->DownloadForm->Refresh();
        UpdateRow(*Downloader->FInfo);
    });
}

void TDownloadSystem::OnSlotChange(TDownloader* Downloader, TPartDownloadSlot* Slot) {
    Guarded("procedure TDownloadSystem.OnSlotChange", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (forms && forms->DownloadForm) forms->DownloadForm->RefreshSlot(*Slot);
    });
}

void TDownloadSystem::OnSlotDelete(TDownloader* Downloader, TPartDownloadSlot* Slot) {
    Guarded("procedure TDownloadSystem.OnSlotDelete(Slot: TPartDownloadSlot)", [&] {
        TDownloadForms* forms = LiveForms(Downloader);
        if (forms && forms->DownloadForm && forms->DownloadForm->Visible())
            forms->DownloadForm->RemoveSlot(*Slot);
    });
}

void TDownloadSystem::OnAllDownloadsComplete() {
    Guarded("procedure TDownloadSystem.OnAllDownloadsComplete", [&] {
        if (ReadBool(OptionsSection, "ConnectUsingDialUp", false) &&
            ReadBool(OptionsSection, "DisconnectAfterDownload", false) && FLinks.HangUp)
            FLinks.HangUp();
        if (ShutdownAfterDownloads)
            TWinReboot::WinExit(TWinReboot::ShutdownAndPowerOff);
        else if (ReadBool(OptionsSection, "AutoCloseAfterDownloads", false) &&
                 FLinks.CloseMainWindow)
            FLinks.CloseMainWindow();
    });
}
