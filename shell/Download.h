#pragma once
// The window of one running download: where it goes, its status, range support, URL, time
// left, rate, bytes done of the size, a progress bar and one line per part (number, bytes
// done, status, host), with Pause, Abort (asked first) and Properties. The coordinator makes
// it once per download, refreshes it on every progress event and adds and removes part
// lines; closing only hides it, and it is freed with the download's entry. The buttons
// find the download by its id when they are used, so a download that went away while a
// question was open is left alone. GUI thread only.
#include "gui/Bars.h"
#include "gui/Buttons.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/StaticControls.h"
#include "gui/StringGrid.h"
#include "shell/DownloadWindowTexts.h"
#include "shell/DownloadWindows.h"

#include <functional>
#include <string>
#include <vector>

class TForm_Download : public TForm {
  public:
    TForm_Download(TComponent* AOwner, TDownloadId Id, TDownloader& Downloader);
    std::string ClassName() const override { return "TForm_Download"; }

    TLabel* Label_SavingTo;
    TLabel* Label_Status1;
    TLabel* Label_Resume1;
    TLabel* Label_URL;
    TLabel* Label_TimeLeft1;
    TLabel* Label_TransferRate1;
    TLabel* Label_FileSize1;
    TLabel* Label_FileSize;
    TLabel* Label_TransferRate;
    TLabel* Label_TimeLeft;
    TLabel* Label_Resume;
    TLabel* Label_Status;
    TLabel* Label_SimultaneousDownloads;
    TProgressBar* ProgressBar_DownloadProgress;
    TEdit* Edit_URL;
    TEdit* Edit_SavePath;
    TButton* SpeedButton_Pause;
    TButton* SpeedButton_Properties;
    TButton* SpeedButton_Abort;
    TStringGrid* StringGrid_SimultaneousDownloads;

    // Refreshes everything from the download (every progress event).
    void UpdateInfo();
    void CreateNewPartDownloadSlotInfo(const TPartDownloadSlot& Slot);
    void DeletePartDownloadSlotInfo(const TPartDownloadSlot& Slot);
    void UpdatePartDownloadSlotInfo(const TPartDownloadSlot& Slot);
    void SetStatusText(const std::string& Text, uint32_t Color);

    // The properties window of the download's record; without one the button is disabled.
    void SetShowProperties(std::function<void(TLocalDownloadinfo& Info)> ShowProperties);

  private:
    void BuildControls();
    void FormResize();
    void FitLastColumn();
    void SpeedButton_PauseClick();
    void SpeedButton_AbortClick();
    void SpeedButton_PropertiesClick();
    // The download while its entry is live, else null.
    TDownloader* LiveDownloader() const;
    int RowOf(const TPartDownloadSlot& Slot) const;
    void FillRow(int Row, const TPartDownloadSlot& Slot);

    const TDownloadId FId;
    // Refreshes read it; it lives in the same entry as this window and goes after it.
    TDownloader& FDownloader;
    TRefreshThinning FThinning;
    std::string FStatusText; // the status label's text before it was fitted
    // The part of each data row (row 1 first); compared, never followed.
    std::vector<const TPartDownloadSlot*> FRowSlots;
    std::function<void(TLocalDownloadinfo& Info)> FShowProperties;
};
