#pragma once
// The save-as window of a new download: the user chooses the target path, the category and
// a description while the download asks the server for the size, then starts it, schedules
// it, aborts it or ignores the link for good. Non-modal, with a taskbar button of its own.
// It names its download by id and reaches it through the coordinator (DownloadSystem) each
// time, so an answer for a download that went away meanwhile does nothing. Owned by the
// download's entry in the coordinator; it never frees itself. GUI thread only.
#include "gui/Buttons.h"
#include "gui/ComboBoxEx.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/StaticControls.h"
#include "shell/DownloadWindows.h"

#include <functional>
#include <memory>
#include <string>

class TCategory;
class TTargetFileSystem;

class TForm_DownloadFileInfo : public TForm {
  public:
    TForm_DownloadFileInfo(TComponent* AOwner, TDownloadId Id, TDownloader& Downloader);
    ~TForm_DownloadFileInfo() override;
    std::string ClassName() const override { return "TForm_DownloadFileInfo"; }

    TLabel* Label_URL;
    TEdit* Edit_URL;
    TLabel* Label_SaveAs;
    TEdit* Edit_SaveAs;
    TButton* Button_Change;
    TLabel* Label_Category;
    TComboBoxEx* ComboBox_Category;
    TButton* Button_NewCategory;
    TLabel* Label_Description;
    TEdit* Edit_Description;
    TLabel* Label_SizeTitle;
    TLabel* Label_Size;
    TButton* Button_Start;
    TButton* Button_Schedule;
    TButton* Button_Abort;
    TButton* Button_Ignore;

    // The checks of the path edit (shell/TargetChecks.h); false leaves the window open.
    // Passed, they also say whether the download may replace a file there.
    bool SubmitedInfoCorrect();
    void SetSizeText(const std::string& Text);
    // The size label shows the error in the colour; Start stays available.
    void ShowError(const std::string& Text, uint32_t Color);
    // Refills the combo from the category tree and selects the category (the empty item
    // for none).
    void FillCategories(const TCategory* Selected);
    // The combo refilled, the chosen category kept while it is in the tree; one deleted
    // meanwhile leaves no category chosen and the path where it is.
    void CategoriesChanged();

    // The checks' file system: the real one unless a test sets another.
    void SetTargetFiles(std::unique_ptr<TTargetFileSystem> Files);
    // The "New..." button's add-category window: a new category under the parent (the
    // tree's root for none), or none when cancelled. Without one the button is disabled.
    using TNewCategory = std::function<TCategory*(TCategory* Parent)>;
    void SetNewCategory(TNewCategory NewCategory);
    // Ending the program the normal way, when an ignored link was the command line's URL.
    std::function<void()> OnEndProgram;
    // The program's first command-line argument.
    std::string CommandLineArgument;

  private:
    void BuildControls();
    void CategoryChanged();
    void ShowSize(const std::string& Text, TColor Color);
    TCategory* SelectedCategory();
    void Button_ChangeClick();
    void Button_NewCategoryClick();
    void Button_StartClick();
    void Button_ScheduleClick();
    void Button_AbortClick();
    void Button_IgnoreClick();
    void FormClose(TCloseAction& Action);
    // The record of the download while its entry is live, else null.
    TLocalDownloadinfo* LiveRecord() const;
    // Marks the answer given and hides the window.
    void Finish();

    const TDownloadId FId;
    std::string FUrl; // the record's URL as given, password included
    std::unique_ptr<TTargetFileSystem> FFiles;
    std::string FLastFolder;
    TNewCategory FNewCategory;
    bool FButtonUsed = false;
    // The last checks passed over an existing file the user agreed to replace.
    bool FOverwrite = false;
};
