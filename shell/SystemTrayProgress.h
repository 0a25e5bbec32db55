#pragma once
// One icon in the notification area per running download, beside the program's own: a small
// gauge in the colour of the download's status with its percentage and file name as the
// tip, a menu (show or hide its window, pause, schedule, abort) and, while the left button is
// held on it, an info window with the download's bars, rate and time left. Redrawn every
// 500 ms; an icon goes at the first tick after its download stopped running.
//
// Items know their download only by its id and look it up in the coordinator each time, so
// a download freed meanwhile is never touched; an item whose menu is open is kept until the
// menu has closed, also when the icons are switched off meanwhile. GUI thread only.
#include "runtime/WinApi.h"
#include "shell/DownloadWindows.h"

#include <memory>
#include <string>
#include <vector>

class TDownloadSystem;
class TDownloader;
class TEngineTimer;
class TImageList;
class TPopupMenu;
class TTrayIcon;
class TTrayInfoForm;

class TTrayIconListItem {
  public:
    // Pictures (not owned, may be null) holds the menu's pause, schedule and abort pictures.
    TTrayIconListItem(TDownloadSystem& System, TDownloadId Id, const std::string& FileName,
                      TImageList* Pictures = nullptr);
    ~TTrayIconListItem();
    TTrayIconListItem(const TTrayIconListItem&) = delete;
    TTrayIconListItem& operator=(const TTrayIconListItem&) = delete;

    const TDownloadId Id;
    TTrayIcon& Icon() { return *FIcon; }
    TPopupMenu& Menu() { return *FMenu; }
    // The running download of the item, or null once it stopped or went.
    TDownloader* Downloader() const;
    // The picture and the tip from the download.
    void Redraw(TDownloader& Downloader);
    // The menu is up: the item must stay.
    bool Busy() const { return FMenuShowing; }
    // For an item whose menu is up when its list goes: the item holds itself until the menu
    // has closed and is freed after that; it no longer acts on its download.
    static void FreeAfterMenu(std::unique_ptr<TTrayIconListItem> Item);
    // The info window while the left button is held on the icon; null otherwise.
    TTrayInfoForm* InfoForm() const { return FInfoForm; }
    void ShowInfoForm(POINT PressPoint);
    // Hides the info window; it is freed after the message being handled.
    void HideInfoForm();
    // The menu's commands (tags 0 to 3), acting on the download only while it runs.
    void ShowHideDownloadWindow();
    void PauseDownload();
    void ScheduleDownload();
    void AbortDownload();

  private:
    void BuildMenu();
    void PopupMenuAt(int X, int Y);

    TDownloadSystem& FSystem;
    TImageList* FPictures;
    std::unique_ptr<TTrayIcon> FIcon;
    std::unique_ptr<TPopupMenu> FMenu;
    TTrayInfoForm* FInfoForm = nullptr; // freed through its Release
    bool FMenuShowing = false;
    std::unique_ptr<TTrayIconListItem> FSelf; // set by FreeAfterMenu
};

class TSystemTrayProgress {
  public:
    static constexpr uint32_t IntervalMs = 500;

    // Pictures as for TTrayIconListItem.
    explicit TSystemTrayProgress(TDownloadSystem& System, TImageList* Pictures = nullptr);
    ~TSystemTrayProgress();
    TSystemTrayProgress(const TSystemTrayProgress&) = delete;
    TSystemTrayProgress& operator=(const TSystemTrayProgress&) = delete;

    // Adds an item for each running download without one, removes the items whose download
    // stopped, redraws the rest.
    void OnUpdateTimer();
    const std::vector<std::unique_ptr<TTrayIconListItem>>& Items() const { return FItems; }

  private:
    TDownloadSystem& FSystem;
    TImageList* FPictures;
    std::vector<std::unique_ptr<TTrayIconListItem>> FItems;
    std::unique_ptr<TEngineTimer> FTimer;
};
