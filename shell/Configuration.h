#pragma once
// The modal options dialog: a tree of eleven pages on the left, the chosen page on the
// right, OK and Cancel below. It loads every "Options" key when shown; OK checks every page
// first (numbers, the partial-downloads folder and its move) and only then writes all keys
// together, so a refusal leaves the settings as they were; Cancel writes nothing but the
// dialog's own size and page. A language chosen is only previewed (its details shown) until
// OK stores it; the main window applies the settings after OK. GUI thread only.
#include "engine/Translator.h"
#include "gui/Form.h"
#include "shell/OptionsRules.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TButton;
class TCheckBox;
class TColorBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TListBox;
class TLocalDownloadinfo;
class TMemo;
class TPageControl;
class TPanel;
class TRadioButton;
class TSplitter;
class TTabSheet;
class TTreeView;

class TForm_Configuration : public TForm {
  public:
    explicit TForm_Configuration(TComponent* AOwner);
    ~TForm_Configuration() override;
    std::string ClassName() const override { return "TForm_Configuration"; }

    static constexpr int PageCount = 11;

    // The frame.
    TTreeView* TreeView1;
    TSplitter* Splitter1;
    TPanel* Panel_Right;
    TPanel* Panel_Head;
    TPanel* Panel_Buttons;
    TButton* SpeedButton_OK;
    TButton* SpeedButton_Cancel;
    TPageControl* PageControl1;
    std::array<TTabSheet*, PageCount> Pages{};

    // 0 Integration.
    TCheckBox* CheckBox_Launch;
    TCheckBox* CheckBox_MonitorClipboard;
    TLabel* Label_Extensions;
    TMemo* Memo_Extensions;
    TButton* Button_DefaultExtensions;
    TCheckBox* CheckBox_BrowserIntegration;
    TCheckBox* CheckBox_IE;
    TCheckBox* CheckBox_Netscape;
    TCheckBox* CheckBox_Opera;
    // 1 Folders.
    TCheckBox* CheckBox_DateFolders;
    std::array<TComboBox*, 3> ComboBox_Date{};
    std::array<TComboBox*, 2> ComboBox_Divider{};
    TEdit* Edit_DefaultFolder;
    TButton* Button_DefaultFolder;
    TEdit* Edit_PartialFolder;
    TButton* Button_PartialFolder;
    // 2 Download List.
    TComboBox* ComboBox_Theme;
    TButton* Button_Reset;
    std::array<TColorBox*, 6> ColorBoxes{};
    TCheckBox* CheckBox_ProgressBars;
    TCheckBox* CheckBox_GridLines;
    TCheckBox* CheckBox_RemoveSuccessful;
    TCheckBox* CheckBox_RemoveUnexisting;
    // 3 Connection.
    TComboBox* ComboBox_ConnectionType;
    TEdit* Edit_Bps;
    TRadioButton* RadioButton_AlwaysConnected;
    TRadioButton* RadioButton_DialUp;
    TListBox* ListBox_Entries;
    TCheckBox* CheckBox_AutoDownload;
    TCheckBox* CheckBox_Disconnect;
    // 4 Dialogs.
    TCheckBox* CheckBox_SaveDialog;
    TCheckBox* CheckBox_DownloadWindow;
    TCheckBox* CheckBox_CompleteDialog;
    TCheckBox* CheckBox_TrayIcons;
    // 5 Scheduler.
    TCheckBox* CheckBox_UseSchedule;
    TPanel* Panel_Schedule;
    TComboBox* ComboBox_StartTime;
    TComboBox* ComboBox_EndTime;
    std::array<TCheckBox*, 7> CheckBox_Days{}; // Sun .. Sat
    TDateTimePicker* DateTimePicker_Start;
    TRadioButton* RadioButton_NoEnd;
    TRadioButton* RadioButton_EndBy;
    TDateTimePicker* DateTimePicker_End;
    // 6 Anti-Virus.
    TCheckBox* CheckBox_VirusCheck;
    TEdit* Edit_AntivirusPath;
    TButton* Button_AntivirusPath;
    TEdit* Edit_AntivirusParameters;
    // 7 Proxy/Firewall.
    TCheckBox* CheckBox_HTTPProxy;
    TEdit* Edit_HTTPAddress;
    TEdit* Edit_HTTPPort;
    TEdit* Edit_HTTPUser;
    TEdit* Edit_HTTPPass;
    TButton* Button_FindHTTP;
    TCheckBox* CheckBox_FTPProxy;
    TEdit* Edit_FTPAddress;
    TEdit* Edit_FTPPort;
    TButton* Button_FindFTP;
    TCheckBox* CheckBox_PassiveMode;
    // 8 Performance.
    TCheckBox* CheckBox_LocalMirrors;
    // Two further places to look for mirrors; nothing searches them yet, so they stay
    // unusable and nothing stores them.
    TCheckBox* CheckBox_SearchMirrors1;
    TCheckBox* CheckBox_SearchMirrors2;
    TEdit* Edit_MaxDownloads;
    TEdit* Edit_SplitParts;
    TEdit* Edit_SplitSize;
    TEdit* Edit_TimeOut;
    TEdit* Edit_RetryDelay;
    TEdit* Edit_RetryTimes;
    // 9 General.
    TCheckBox* CheckBox_AutoClose;
    TCheckBox* CheckBox_MinimizeToTray;
    TCheckBox* CheckBox_DisabledIcon;
    TCheckBox* CheckBox_StartMinimized;
    TCheckBox* CheckBox_CheckUpdates;
    // 10 Language.
    TComboBox* ComboBox_Language;
    TLabel* Label_Date;
    TLabel* Label_Author;
    TLabel* Label_Email;
    TLabel* Label_Comment;
    TLabel* Label_Intro;
    TLabel* Label_WebSite;

    // Loads the settings into the controls (the form's OnShow).
    void FormShow();
    // Checks every page, then writes every key; closes with OK. False when something was
    // refused: the dialog stays open and nothing is written.
    bool SpeedButton_OKClick();
    void SpeedButton_CancelClick();
    // The controls' event handlers, which keep each page consistent.
    void BrowserIntegrationClick();
    void DateFoldersClick();
    void ThemeChange();
    void ColorChange();
    void ResetClick();
    void ConnectionTypeChange();
    void DialUpClick();
    void ScheduleClick();
    void EndByClick();
    void ProxyClick();
    void VirusCheckClick();
    void FindProxy(const std::string& Protocol, TCheckBox* Box, TEdit* Address, TEdit* Port);
    void LanguageChange();
    void AntivirusPathClick();
    void FolderClick(TEdit* Edit);
    // Selects a page by its index, as the tree does.
    void ShowPage(int Index);
    int SelectedPage() const;

    // Whether a download runs (the partial folder cannot move then), and the records that
    // move with the folder; the coordinator's by default.
    std::function<bool()> AnyDownloadRunning;
    std::function<std::vector<TLocalDownloadinfo*>()> Records;
    // The full path of the program, for the Run value.
    std::string ProgramFileName;

  private:
    struct TNumberEdit {
        TEdit* Edit;
        const char* Key;
        int Page;
        int Factor; // stored value = shown value x Factor
        // Zero refused too: no download would run, or none be fetched in parts.
        bool AtLeastOne;
    };
    struct TBoolBox {
        TCheckBox* Box;
        const char* Key;
    };
    struct TTextEdit {
        TEdit* Edit;
        const char* Key;
    };

    void BuildFrame();
    void BuildIntegrationPage();
    void BuildFoldersPage();
    void BuildDownloadListPage();
    void BuildConnectionPage();
    void BuildDialogsPage();
    void BuildSchedulerPage();
    void BuildAntiVirusPage();
    void BuildProxyPage();
    void BuildPerformancePage();
    void BuildGeneralPage();
    void BuildLanguagePage();


    // The number of a numeric edit, or a refusal shown on its page.
    bool CheckNumbers();
    // Leaving the edit empty says so, puts back the number it held when entered and keeps
    // the focus there.
    void KeepANumberIn(TEdit* Edit);
    // The partial-folder rule: asks, refuses while downloads run, moves. False: refused or
    // failed (reported), nothing to write.
    bool PartialFolderChange(TOptionWrites& Writes);
    void GatherWrites(TOptionWrites& Writes);
    void SaveFormState();

    std::vector<TNumberEdit> FNumbers;
    std::string FEnteredNumber; // the text of the numeric edit last entered
    std::vector<TBoolBox> FBoolBoxes;
    std::vector<TTextEdit> FTextEdits;
    // The theme that "Reset" restores (Standard or Brio), or -1.
    int FResetTheme = -1;
    bool FLoading = false;
    // The translation chosen in the combo, loaded only to show its details.
    std::unique_ptr<TTranslator> FPreview;
    // The file of the language chosen in the combo, stored with its name whether or not it
    // loads: the two always go together; empty for the built-in language.
    std::string FTranslationFile;
    // Each entry: the language name, a tab and the file name.
    std::vector<std::string> FTranslations;
};
