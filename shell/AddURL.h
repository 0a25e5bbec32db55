#pragma once
// The add-URL window: a small modal tool window whose combo box offers the URLs entered
// before ("LastURLs", shell/UrlHistory.h). OK records the trimmed text and closes with
// mrOk; the caller reads the text and makes the download. Made once by the main window and
// kept. GUI thread only.
#include "gui/Buttons.h"
#include "gui/Form.h"
#include "gui/ListControls.h"
#include "shell/DialogButtons.h"

#include <string>

class TForm_AddURL : public TForm {
  public:
    explicit TForm_AddURL(TComponent* AOwner);
    std::string ClassName() const override { return "TForm_AddURL"; }

    TComboBox* ComboBox_URL;
    TButton* SpeedButton_OK;
    TButton* SpeedButton_Abort;

    // The combo box's text: what was entered.
    std::string URL() { return ComboBox_URL->Text(); }
    void SetURL(const std::string& Text) { ComboBox_URL->SetText(Text); }

  private:
    void FormShow();
    void FormResize();
    void SpeedButton_OKClick();

    TDialogButtons FButtons;
    // Built once, at creation.
    std::string FRecentUrlsFile;
};
