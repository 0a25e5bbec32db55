#pragma once
// What the download coordinator reaches of the windows around it: the download list's rows,
// the three windows of one download (the save-as dialog, the progress window and the
// completion window), the login dialogs, and the actions after the last download. Each is a
// narrow interface, so the coordinator stays a plain class that tests drive with recording
// stand-ins. Windows that call back name their download by its id, never by a pointer that
// may be freed meanwhile. Portable; GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TDownloader;
class TLocalDownloadinfo;
class TPartDownloadSlot;
class TPartsCombiner;
class TRecordPrefetch;

// Stays unique for the life of the process.
using TDownloadId = uint64_t;

// The main window's download list.
class TDownloadRows {
  public:
    virtual ~TDownloadRows() = default;
    // Refreshes, adds or removes the record's row, after any change of the record.
    virtual void UpdateRow(TLocalDownloadinfo& Info) = 0;
    virtual void RemoveRow(TLocalDownloadinfo& Info) = 0;
};

// The save-as dialog of a new download. Its Start button calls the coordinator's
// FileInfoStart with the download's id once the target is set.
class TFileInfoWindow {
  public:
    virtual ~TFileInfoWindow() = default;
    // Shows it, not modally.
    virtual void Show() = 0;
    // In front of every other window, another program's too: a URL handed over by a browser
    // must not open its window behind the browser.
    virtual void BringToFront() = 0;
    virtual bool Visible() const = 0;
    virtual void SetSizeText(const std::string& Text) = 0;
    // The size label shows the error in the colour; the Start button is disabled.
    virtual void ShowError(const std::string& Text, uint32_t Color) = 0;
    // Categories were made, renamed, moved or deleted: the window offers them as they are
    // now, and a deleted one no more.
    virtual void CategoriesChanged() = 0;
};

// The progress window of one download.
class TDownloadWindow {
  public:
    virtual ~TDownloadWindow() = default;
    // Places it on the screen (the first time), refreshes it, shows it and brings it to the
    // front; without Activate it leaves the activation and the focus where they are.
    virtual void Show(bool Activate) = 0;
    virtual void Hide() = 0;
    virtual void Close() = 0;
    virtual bool Visible() const = 0;
    virtual void Refresh() = 0;
    virtual void SetCaption(const std::string& Text) = 0;
    virtual void SetStatusText(const std::string& Text, uint32_t Color) = 0;
    virtual void RefreshSlot(TPartDownloadSlot& Slot) = 0;
    virtual void RemoveSlot(TPartDownloadSlot& Slot) = 0;
};

// The completion window of a finished download. Closing it calls the coordinator's
// CompleteWindowClosed with the download's id.
class TCompleteWindow {
  public:
    virtual ~TCompleteWindow() = default;
    // Places it on the screen and shows it in front, leaving the activation and the focus
    // where they are: it comes up by itself while the user types elsewhere.
    virtual void Show() = 0;
};

// Makes the windows of one download; each lives in the download's entry and is freed with it.
class TDownloadWindowFactory {
  public:
    virtual ~TDownloadWindowFactory() = default;
    virtual std::unique_ptr<TFileInfoWindow> CreateFileInfoWindow(TDownloadId Id,
                                                                  TDownloader& Downloader) = 0;
    virtual std::unique_ptr<TDownloadWindow> CreateDownloadWindow(TDownloadId Id,
                                                                  TDownloader& Downloader) = 0;
    virtual std::unique_ptr<TCompleteWindow> CreateCompleteWindow(TDownloadId Id,
                                                                  TDownloader& Downloader) = 0;
};

// The login dialogs. A confirmed dialog stores the login and calls the coordinator's
// SlotAuthenticated, a cancelled one AbortSlotAuthenticated, each with the id and the slot.
class TLoginWindows {
  public:
    virtual ~TLoginWindows() = default;
    virtual void AskLogin(TDownloadId Id, TDownloader& Downloader, TPartDownloadSlot& Slot) = 0;
    // The download is going away: its open login dialogs close unanswered.
    virtual void CloseLogins(TDownloadId Id) = 0;
};

// Everything the coordinator is given at its creation; none of it is owned, all of it
// outlives the coordinator.
struct TDownloadSystemLinks {
    TDownloadRows* Rows = nullptr;
    TDownloadWindowFactory* Windows = nullptr;
    TLoginWindows* Logins = nullptr;
    TPartsCombiner* Combiner = nullptr;
    // The modem watcher's hang-up, bounded in time.
    std::function<void()> HangUp;
    // Closes the main window (to the tray, or the end of the program).
    std::function<void()> CloseMainWindow;
    // A message box.
    std::function<void(const std::string& Text)> ShowMessage;
    // The stored records read ahead since the process started, or null.
    TRecordPrefetch* Prefetch = nullptr;
};
