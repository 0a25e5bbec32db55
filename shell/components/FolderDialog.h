#pragma once
// The folder picker behind every folder-choosing button: the shell's browse-for-folder
// dialog with a "New folder" button (asks a name through the prompt service, makes the
// folder under the selection and opens the dialog again on it), a caption above the tree and
// a status line with the shortened path, captions chosen by the system's language, and the
// initial selection of Folder. Execute goes through the prompt service like every common
// dialog. Main thread; the dialog is modal.
#include "gui/Dialogs.h"
#include "runtime/StringList.h"

#include <functional>
#include <shlobj.h>
#include <string>

using TBrowseInfoFlags = unsigned;
constexpr TBrowseInfoFlags OnlyComputers = 1;
constexpr TBrowseInfoFlags OnlyPrinters = 2;
constexpr TBrowseInfoFlags OnlyDomains = 4;
constexpr TBrowseInfoFlags OnlyAncestors = 8;
constexpr TBrowseInfoFlags OnlyFileSystem = 16;
constexpr TBrowseInfoFlags ShowPath = 32;

enum class TSHFolders {
    foDesktop,
    foDesktopExpanded,
    foPrograms,
    foControlPanel,
    foPrinters,
    foPersonal,
    foFavorites,
    foStartup,
    foRecent,
    foSendto,
    foRecycleBin,
    foStartMenu,
    foDesktopFolder,
    foMyComputer,
    foNetwork,
    foNetworkNeighborhood,
    foFonts,
    foTemplates
};

class TFolderDialog : public TCommonDialog {
  public:
    // The identifier of the added button.
    static constexpr int NewFolderButtonId = 255;

    explicit TFolderDialog(TComponent* AOwner);
    ~TFolderDialog() override;
    std::string ClassName() const override { return "TFolderDialog"; }

    // In: the folder selected at first; out: the folder chosen.
    const std::string& Folder() const { return folder_; }
    void SetFolder(const std::string& value) { folder_ = value; }
    TBrowseInfoFlags Flags() const { return flags_; }
    void SetFlags(TBrowseInfoFlags value) { flags_ = value; }
    TSHFolders RootFolder() const { return rootFolder_; }
    void SetRootFolder(TSHFolders value) { rootFolder_ = value; }
    bool NewFolderVisible() const { return newFolderVisible_; }
    void SetNewFolderVisible(bool value);
    bool NewFolderEnabled() const { return newFolderEnabled_; }
    void SetNewFolderEnabled(bool value);
    // "<language id>=<text>" entries and "Default"; a change applies the caption at once.
    const TStringList& NewFolderCaptions() const { return newFolderCaptions_; }
    void SetNewFolderCaptions(const TStringList& value);
    const TStringList& LabelCaptions() const { return labelCaptions_; }
    void SetLabelCaptions(const TStringList& value);
    // The language the captions are chosen for; the system default language at first.
    const std::string& LanguageID() const { return languageId_; }
    void SetLanguageID(const std::string& value);
    // The caption of the button for the language (Title is the label's).
    const std::string& NewFolderCaption() const { return newFolderCaption_; }
    // The open dialog's window (nullptr when none) and its "New folder" button.
    HWND DialogHandle() const { return dialog_; }
    HWND NewFolderButton() const { return newFolderButton_; }
    // The shell's image index of the chosen folder.
    int ImageIndex() const { return imageIndex_; }
    // The component's version; assigning it changes nothing.
    std::string Version() const { return "3.00.00.00"; }
    void SetVersion(const std::string&) {}

    // Applies the captions for LanguageID.
    void Loaded();
    bool ExecuteNative() override;

    std::function<void(TComponent* Sender, HWND DialogHandle)> OnInitialized; // BFFM_INITIALIZED
    std::function<void(TComponent* Sender, HWND DialogHandle, PCIDLIST_ABSOLUTE ItemIDList,
                       const std::string& Folder)>
        OnSelectionChanged; // BFFM_SELCHANGED

  private:
    static int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data);
    static LRESULT CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data);
    HWND ParentHandle() const;
    void Initialize(HWND dialog);
    // Asks the dialog to select folder_; true when it reported a selection.
    bool SelectFolder();
    void SelectionRetry();
    void SelectionChanged(PIDLIST_ABSOLUTE item);
    void CreateNewFolderButton();
    void UpdateNewFolderButton();
    void NewFolderClicked();
    void ForgetSelectedItem();

    HWND dialog_ = nullptr;
    HWND newFolderButton_ = nullptr;
    std::string folder_;
    std::string selection_;
    TBrowseInfoFlags flags_ = ShowPath;
    TSHFolders rootFolder_ = TSHFolders::foDesktopExpanded;
    bool newFolderVisible_ = true;
    bool newFolderEnabled_ = true;
    std::string newFolderCaption_;
    bool newFolderCreated_ = false;
    bool validFolder_ = true;
    bool initialized_ = false;
    bool selectionReported_ = false;
    int selectionRetries_ = 0;
    int imageIndex_ = 0;
    std::string languageId_;
    TStringList newFolderCaptions_;
    TStringList labelCaptions_;
    PIDLIST_ABSOLUTE selectedItem_ = nullptr; // owned, freed with the shell's allocator
};
