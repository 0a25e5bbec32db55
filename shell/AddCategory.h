#pragma once
// The add-category window: a category's name, extensions, folder, and whether its files skip
// the save-as window or show the completion window. OK checks the entries (a missing name
// or folder is pointed out inside its own edit; a name of blanks alone, or one another
// category has, is refused with a message; a missing folder is made when the user
// agrees) and adds the category's new extensions to the monitored ones; the caller then
// makes or updates the category. Modal. GUI thread only.
#include "gui/Buttons.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/StaticControls.h"
#include "shell/DialogButtons.h"

#include <string>

class TCategory;

class TForm_AddCategory : public TForm {
  public:
    explicit TForm_AddCategory(TComponent* AOwner);
    std::string ClassName() const override { return "TForm_AddCategory"; }

    TLabel* Label_Name;
    TEdit* Edit_Name;
    TLabel* Label_Extensions;
    TEdit* Edit_Extensions;
    TLabel* Label_Folder;
    TEdit* Edit_Folder;
    TButton* Button_Browse;
    TCheckBox* CheckBox_AutoSave;
    TCheckBox* CheckBox_ShowComplete;
    TButton* SpeedButton_OK;
    TButton* SpeedButton_Cancel;

    // Set before showing for a new category. The name is checked against the categories
    // that exist; an edited category may keep its own name.
    bool NewCategory = false;

    void ClearForm();
    // Fills the window from the category, the one being edited.
    void UpdateForm(const TCategory& Category);
    // The category takes the window's entries; the category list is stored.
    void UpdateCategory(TCategory& Category);

  private:
    void FormResize();
    void Button_BrowseClick();
    void SpeedButton_OKClick();
    // The folder checks of OK: false when the folder is missing and not made.
    bool FolderReady();
    // Whether another category has the name (letter case ignored).
    bool NameTaken(const std::string& Name) const;

    TDialogButtons FButtons;
    // The category the window was filled from; not owned.
    const TCategory* FEdited = nullptr;
};
