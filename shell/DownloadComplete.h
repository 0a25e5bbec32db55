#pragma once
// The completion window of a finished download: where the file went and its size, and
// buttons to open or run it, open its folder, or, for a zip archive, extract it or extract it
// and run the setup program inside. It lives in its download's entry, which frees it; closing
// it only hides it and tells the coordinator, by the download's id, that the entry may go.
// Running and opening go through the system-actions service, questions through the prompt
// service. GUI thread only.
#include "gui/Buttons.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/Panel.h"
#include "gui/StaticControls.h"
#include "shell/DownloadWindows.h"

#include <functional>
#include <memory>
#include <string>

class TForm_DownloadComplete : public TForm, public TCompleteWindow {
  public:
    // Url and Path are copied: the record may go before the window. Closed runs when the
    // window closes.
    TForm_DownloadComplete(TDownloadId Id, const std::string& Url, const std::string& Path,
                           std::function<void(TDownloadId)> Closed);
    std::string ClassName() const override { return "TForm_DownloadComplete"; }

    // Placed at its stored position and shown.
    void Show() override;

    TLabel* Label_URL;
    TEdit* Edit_URL;
    TLabel* Label_Path;
    TEdit* Edit_Path;
    TLabel* Label_Size;
    TLabel* Label_SizeValue;
    TCheckBox* CheckBox_DontShow;
    TPanel* Panel_Buttons;
    TButton* Button_UnZip;
    TButton* Button_UnZipAndInstall;
    TButton* Button_OpenRun;
    TButton* Button_OpenFolder;
    TButton* Button_Close;

    void Button_OpenRunClick();
    void Button_OpenFolderClick();
    void Button_UnZipClick();
    void Button_UnZipAndInstallClick();
    void Button_CloseClick();

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    void Layout();
    const TDownloadId FId;
    const std::string FPath;
    std::function<void(TDownloadId)> FClosed;
};

// The coordinator's completion window for the download (its URL and target from the
// download's record); closing it tells the process's coordinator.
std::unique_ptr<TCompleteWindow> CreateDownloadCompleteWindow(TDownloadId Id,
                                                              TDownloader& Downloader);
