#pragma once
// A form with every control kind of the class library, laid out with Align: a tool bar of
// speed buttons on top, a status bar at the foot, a tree on the left beside a splitter, and
// a page control with the remaining controls in the client area.
#include "gui/Bars.h"
#include "gui/Buttons.h"
#include "gui/ComboBoxEx.h"
#include "gui/DateTimePicker.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/ImageList.h"
#include "gui/ListControls.h"
#include "gui/Menus.h"
#include "gui/PageControl.h"
#include "gui/Panel.h"
#include "gui/Splitter.h"
#include "gui/StaticControls.h"
#include "gui/StringGrid.h"
#include "gui/TreeView.h"

class TDemoForm : public TForm {
  public:
    explicit TDemoForm(TComponent* AOwner);

    TMainMenu* MainMenu;
    TPopupMenu* TreePopup;
    TImageList* Images;
    TPanel* ToolBar;
    TSpeedButton* AddButton;
    TSpeedButton* PauseButton;
    TStatusBar* StatusBar;
    TTreeView* Tree;
    TSplitter* Splitter;
    TPageControl* Pages;
    TTabSheet* GeneralPage;
    TTabSheet* ListPage;
    TLabel* UrlLabel;
    TEdit* UrlEdit;
    TLabel* PasswordLabel;
    TEdit* PasswordEdit;
    TLabel* PartsLabel;
    TEdit* PartsEdit;
    TComboBox* CategoryCombo;
    TComboBoxEx* FolderCombo;
    TColorBox* ColorCombo;
    TCheckBox* StartCheck;
    TRadioButton* NowRadio;
    TRadioButton* LaterRadio;
    TDateTimePicker* StartDate;
    TProgressBar* Progress;
    TLabel* LinkLabel;
    TImage* Picture;
    TMemo* Notes;
    TButton* OkButton;
    TButton* CancelButton;
    TListBox* Mirrors;
    TStringGrid* Parts;
    TRichEdit* Log;

  private:
    void BuildMenus();
};
