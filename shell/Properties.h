#pragma once
// The properties window of one download record: its URL (without a password), target path
// (changeable until the download is done), description, category, status and size. The
// main window fills it, shows it modally and on OK copies the path and the description
// back; a changed path must pass the same checks as in the save-as window first. While it
// is shown its status and size follow the download every 50 ms. Made once by the main
// window and kept. GUI thread only.
#include "gui/Buttons.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/StaticControls.h"
#include "runtime/Timer.h"
#include "shell/DialogButtons.h"

#include <memory>
#include <string>

class TLocalDownloadinfo;
class TTargetFileSystem;

class TForm_Properties : public TForm {
  public:
    explicit TForm_Properties(TComponent* AOwner);
    ~TForm_Properties() override;
    std::string ClassName() const override { return "TForm_Properties"; }

    TLabel* Label_URL;
    TEdit* Edit_URL;
    TLabel* Label_SaveTo;
    TEdit* Edit_SaveTo;
    TButton* Button_SaveTo;
    TLabel* Label_Description;
    TEdit* Edit_Description;
    TLabel* Label_Category;
    TEdit* Edit_Category;
    TLabel* Label_StatusTitle;
    TLabel* Label_Status;
    TLabel* Label_SizeTitle;
    TLabel* Label_Size;
    TButton* SpeedButton_OK;
    TButton* SpeedButton_Abort;

    // Fills the window from the record, which the window then follows until it closes.
    void UpdateInfo(TLocalDownloadinfo& Record);
    // The status, size and whether the path can change, from the record.
    void RefreshState();

    // The checks' file system: the real one unless a test sets another.
    void SetTargetFiles(std::unique_ptr<TTargetFileSystem> Files);
    // Whether the download may replace a file at the path shown: the record's consent, or
    // the answer to the checks of a new path.
    bool OverwriteTarget() const { return FOverwrite; }

  private:
    void BuildControls();
    void FormResize();
    void Button_SaveToClick();
    void SpeedButton_OKClick();
    // The record while the coordinator still lists it, else null.
    TLocalDownloadinfo* LiveRecord() const;

    TLocalDownloadinfo* FRecord = nullptr; // not owned; compared with the listed records
    std::string FUrl;                      // the record's URL, password included
    std::unique_ptr<TTargetFileSystem> FFiles;
    std::string FLastFolder;
    bool FOverwrite = false;
    TDialogButtons FButtons;
    TTimer FRefresh;
};
