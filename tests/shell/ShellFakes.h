#pragma once
// Recording stand-ins for the windows around the download coordinator: the list's rows,
// the three windows of a download, the login dialogs, the join and the end-of-all actions.
// Everything they are asked goes into one log, in order.
#include "engine/PartJoiner.h"
#include "shell/DownloadWindows.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

class TRecordingLinks : public TDownloadRows,
                        public TDownloadWindowFactory,
                        public TLoginWindows,
                        public TPartsCombiner {
  public:
    // A join asked for and not yet ended.
    struct TCombining {
        TDownloader* Downloader;
        TLocalDownloadinfo* Info;
        TCombineEvents Events;
    };

    void UpdateRow(TLocalDownloadinfo& Info) override;
    void RemoveRow(TLocalDownloadinfo& Info) override;
    std::unique_ptr<TFileInfoWindow> CreateFileInfoWindow(TDownloadId Id,
                                                          TDownloader& Downloader) override;
    std::unique_ptr<TDownloadWindow> CreateDownloadWindow(TDownloadId Id,
                                                          TDownloader& Downloader) override;
    std::unique_ptr<TCompleteWindow> CreateCompleteWindow(TDownloadId Id,
                                                          TDownloader& Downloader) override;
    void AskLogin(TDownloadId Id, TDownloader& Downloader, TPartDownloadSlot& Slot) override;
    void CloseLogins(TDownloadId Id) override;
    void Combine(TDownloader* Downloader, TLocalDownloadinfo& Info, TCombineEvents Events) override;
    // Drops the download's join: it never ends ("stop join file.bin").
    void Stop(const TDownloader* Downloader) override;

    // The links for a coordinator: these stand-ins, the log's "hangup", "close" and
    // "message <text>", and the given combiner (these stand-ins when null).
    TDownloadSystemLinks Links(TPartsCombiner* Combiner = nullptr);
    // Ends the oldest join as the combining thread would: the error text (Failure, or one
    // naming the target) and state 10 in the record when it failed.
    void EndCombining(bool Combined, const std::string& Failure = "");

    // Lines like "row file.bin Paused", "remove file.bin", "fileinfo 3 show", "window 3
    // status Contacting host", "window 3 front" (shown activated), "complete 3 show",
    // "complete 3 freed", "login 3", "hangup".
    std::vector<std::string> Log;
    std::deque<TCombining> Combining;
    // The slots a login was asked for, oldest first, as the login windows would hold them.
    std::vector<std::pair<TDownloadId, TPartDownloadSlot*>> LoginsAsked;
    // Windows still alive, by kind and download ("fileinfo 3").
    std::vector<std::string> OpenWindows;

    // The lines that start with the text.
    std::vector<std::string> LinesStarting(const std::string& Prefix) const;
    int Count(const std::string& Line) const;
};
