/*
 * Handles the scheduler window's opening and closing: it starts every record marked Scheduled and
 * pauses every running downloader back to Scheduled, each walk running inside Guarded.
 */
#include "shell/ScheduledDownloads.h"

#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "runtime/Exception.h"
#include "shell/Downloads.h"

#include <vector>

void DoOnSchedulerTime(TDownloadSystem& System) {
    Guarded("procedure TForm_Main.DoOnSchedulerTime(Sender: TObject)", [&] {
        // Starting one may reorder or shorten the list (a queued start), so walk a copy.
        for (TLocalDownloadinfo* info : std::vector(System.Downloads.FItems))
            if (info->Status == StatusScheduled) System.AddDownload(*info);
    });
}

void DoOnSchedulerTimeOut(TDownloadSystem& System) {
    Guarded("procedure TForm_Main.DoOnSchedulerTimeOut(Sender: TObject)", [&] {
        // The loop walks a copy of Downloaders, so changes that PauseDownload makes to the list do
        // not disturb it.
        for (TDownloader* downloader : std::vector(System.Downloaders))
            System.PauseDownload(*downloader->FInfo, StatusScheduled, StateScheduled);
    });
}
