/*
 * Builds the window that offers what to do with a finished download: unzip it, unzip it and run
 * its setup, open or run it, open its folder, or close. The constructor makes the controls, shows
 * the archive buttons only for an archive that qualifies, and sizes the window from the options.
 * Layout then places the fields and the visible buttons on each resize. Closing hides the window,
 * saves its place and reports the id through the callback given at construction;
 * CreateDownloadCompleteWindow builds one from a downloader's record.
 */
#include "shell/DownloadComplete.h"

#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "gui/Bitmap.h"
#include "gui/Prompt.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "shell/DownloadCompleteRules.h"
#include "shell/Downloads.h"
#include "shell/FolderPickerCaptions.h"
#include "shell/FormPosition.h"
#include "shell/TextFit.h"
#include "shell/ZipArchive.h"
#include "shell/components/FolderDialog.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int Margin = 8;
constexpr int FieldLeft = 48;
constexpr int RowHeight = 24;
constexpr int EditHeight = 21;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;
// Wide enough for the English captions with room to spare, since a caption is cut when it
// and "..." do not fit.
constexpr int ButtonWidth = 85;
constexpr int WideButtonWidth = 120;
// The texts are 64 pixels narrower than the window, the check box 20.
constexpr int TextAllowance = 64;
constexpr int CheckBoxAllowance = 20;

// Measure holds the window's font: a longer translation is cut to the button's width.
TButton* MakeButton(TForm* Form, TPanel* Panel, TCanvas& Measure, const std::string& Caption,
                    int Width) {
    auto* button = new TButton(Form);
    button->SetCaption(MakeTextFit(Measure, Translate(Caption), Width));
    button->SetWidth(Width);
    button->SetHeight(ButtonHeight);
    button->SetParent(Panel);
    return button;
}

} // namespace

TForm_DownloadComplete::TForm_DownloadComplete(TDownloadId Id, const std::string& Url,
                                               const std::string& Path,
                                               std::function<void(TDownloadId)> Closed)
    : TForm(nullptr), FId(Id), FPath(Path), FClosed(std::move(Closed)) {
    SetName("Form_DownloadComplete");
    SetCaption(Translate("Download Complete"));
    SetKeyPreview(true);
    {
        Label_URL = new TLabel(this);
        Label_URL->SetCaption(Translate("URL:"));
        Label_URL->SetParent(this);
    }
    {
        Edit_URL = new TEdit(this);
        Edit_URL->SetReadOnly(true);
        Edit_URL->SetText(ShownUrl(Url));
        Edit_URL->SetParent(this);
    }
    {
        Label_Path = new TLabel(this);
        Label_Path->SetCaption(Translate("Path:"));
        Label_Path->SetParent(this);
    }
    {
        Edit_Path = new TEdit(this);
        Edit_Path->SetReadOnly(true);
        Edit_Path->SetText(Path);
        Edit_Path->SetParent(this);
    }
    {
        Label_Size = new TLabel(this);
        Label_Size->SetCaption(Translate("Size:"));
        Label_Size->SetParent(this);
    }
    {
        // -1 for a file that cannot be found reads "Unknown".
        Label_SizeValue = new TLabel(this);
        Label_SizeValue->SetCaption(BytesToPresentableString(FileSize(Path)));
        Label_SizeValue->SetParent(this);
    }
    {
        CheckBox_DontShow = new TCheckBox(this);
        CheckBox_DontShow->SetCaption(Translate("Do not show this dialog again"));
        CheckBox_DontShow->SetParent(this);
    }
    {
        Panel_Buttons = new TPanel(this);
        Panel_Buttons->SetBevelOuter(TBevelCut::bvNone);
        Panel_Buttons->SetParent(this);
    }
    TBitmap measure;
    // A memory bitmap's canvas set to the window's font, used only to measure captions before the
    // buttons are shown.
    measure.Canvas().Font().Assign(Font());
    Button_UnZip = MakeButton(this, Panel_Buttons, measure.Canvas(), "UnZip", ButtonWidth);
    Button_UnZip->OnClick = [this](TComponent*) { Button_UnZipClick(); };
    Button_UnZipAndInstall =
        MakeButton(this, Panel_Buttons, measure.Canvas(), "UnZip and Install", WideButtonWidth);
    Button_UnZipAndInstall->OnClick = [this](TComponent*) { Button_UnZipAndInstallClick(); };
    Button_OpenRun = MakeButton(this, Panel_Buttons, measure.Canvas(), "Open / Run", ButtonWidth);
    Button_OpenRun->OnClick = [this](TComponent*) { Button_OpenRunClick(); };
    Button_OpenFolder =
        MakeButton(this, Panel_Buttons, measure.Canvas(), "Open Folder", ButtonWidth);
    Button_OpenFolder->OnClick = [this](TComponent*) { Button_OpenFolderClick(); };
    // Enter and Esc close it: a window that comes up by itself must not run a downloaded
    // program on a key meant for another one.
    Button_Close = MakeButton(this, Panel_Buttons, measure.Canvas(), "Close", ButtonWidth);
    Button_Close->SetDefault(true);
    Button_Close->SetCancel(true);
    Button_Close->OnClick = [this](TComponent*) { Button_CloseClick(); };
    SetActiveControl(Button_Close);

    const bool zip = IsZipFileName(Path);
    const std::string setup = zip ? FindSetupFileInZip(Path) : "";
    // UnZip needs a zip name that FindSetupFileInZip can read as an archive, and UnZip and Install
    // also needs a setup file found in it.
    Button_UnZip->SetVisible(zip && setup != NotAZipFile);
    Button_UnZipAndInstall->SetVisible(zip && setup != NotAZipFile && !setup.empty());

    // Keeps the current place and takes the stored size, or 320 by 170 when none is stored.
    SetBounds(Left(), Top(), ReadInteger(OptionsSection, "DownloadCompleteFormWidth", 320),
              ReadInteger(OptionsSection, "DownloadCompleteFormHeight", 170));
    OnResize = [this](TComponent*) { Layout(); };
    // Placed once here for the stored size.
    Layout();
    OnClose = [this](TComponent*, TCloseAction& Action) {
        // The entry that owns the window frees it later, never inside this event.
        Action = TCloseAction::caHide;
        Guarded("procedure TForm_DownloadComplete.FormClose", [&] {
            SavePosition(*this);
            // Reports the id so the window's owner can drop it later.
            if (FClosed) FClosed(FId);
        });
    };
}

void TForm_DownloadComplete::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // A window of its own on the taskbar, not owned by the main window.
    params.WndParent = GetDesktopWindow();
    params.ExStyle |= WS_EX_APPWINDOW;
}

void TForm_DownloadComplete::Layout() {
    // The buttons in one row at the bottom right; the window is never narrower than the row.
    std::vector<TButton*> row;
    int rowWidth = 0;
    for (TButton* button :
         {Button_UnZip, Button_UnZipAndInstall, Button_OpenRun, Button_OpenFolder, Button_Close})
        if (button->Visible()) {
            row.push_back(button);
            // Each visible button adds its width and one gap. With all five shown, 4 × 85 + 120 +
            // 5 × 6 = 490.
            rowWidth += button->Width() + ButtonGap;
        }
    const int frame = Width() - ClientWidth();
    // The frame's size is added so the client area itself fits the row. The minimum height allows
    // four rows of 24, the buttons and both margins.
    Constraints().MinWidth = rowWidth + 2 * Margin + frame;
    Constraints().MinHeight = 4 * RowHeight + ButtonHeight + 2 * Margin + Height() - ClientHeight();
    if (Width() < Constraints().MinWidth) SetWidth(Constraints().MinWidth);

    // The fields take the window's width less 64 and the check box less 28; the clamps keep both
    // widths from going negative.
    const int textWidth = std::max(0, Width() - TextAllowance);
    TLabel* const labels[] = {Label_URL, Label_Path, Label_Size};
    TEdit* const fields[] = {Edit_URL, Edit_Path};
    for (int row = 0; row < 3; ++row)
        labels[row]->SetBounds(Margin, Margin + row * RowHeight + 3, 0, 0);
    for (int row = 0; row < 2; ++row)
        fields[row]->SetBounds(FieldLeft, Margin + row * RowHeight, textWidth, EditHeight);
    Label_SizeValue->SetBounds(FieldLeft, Margin + 2 * RowHeight + 3, 0, 0);
    CheckBox_DontShow->SetBounds(Margin, Margin + 3 * RowHeight,
                                 std::max(0, Width() - CheckBoxAllowance - Margin), 17);

    int x = 0;
    for (TButton* button : row) {
        button->SetBounds(x, 0, button->Width(), ButtonHeight);
        x += button->Width() + ButtonGap;
    }
    // The panel's width drops the trailing gap, so 490 gives 484; it is anchored one margin from
    // the client area's right and bottom edges.
    const int panelWidth = std::max(0, rowWidth - ButtonGap);
    Panel_Buttons->SetBounds(ClientWidth() - panelWidth - Margin,
                             ClientHeight() - ButtonHeight - Margin, panelWidth, ButtonHeight);
}

void TForm_DownloadComplete::Show() {
    Guarded("procedure TForm_DownloadComplete.Show", [&] {
        // A "Height" of 2 marks a window that never stored its place: it opens centred.
        if (ReadInteger(PositionSection(Name()), "Height", 2) != 2) {
            // The width is this file's own: an archive's extra buttons widen the window, and
            // a plain file's window would keep that width half empty.
            const int width = Width();
            LoadPosition(*this, Left(), Top(), Height(), width);
            SetWidth(width);
            MakeSureFormIsOnScreen(*this);
        } else {
            SetPosition(TPosition::poScreenCenter);
        }
        // Shown without activation, so the focus stays in whichever window has it.
        ShowNoActivate();
    });
}

void TForm_DownloadComplete::Button_OpenRunClick() {
    Guarded("procedure TForm_DownloadComplete.Button_OpenRunClick", [&] {
        OpenOrRunFile(FPath);
        // Closes once the file has been handed over to be opened or run.
        Close();
    });
}

void TForm_DownloadComplete::Button_OpenFolderClick() {
    Guarded("procedure TForm_DownloadComplete.Button_OpenFolderClick", [&] {
        OpenOrRunFile(ExtractFilePath(FPath));
        Close();
    });
}

void TForm_DownloadComplete::Button_UnZipClick() {
    Guarded("procedure TForm_DownloadComplete.Button_UnZipClick", [&] {
        TFolderDialog picker(this);
        SetFolderDialogCaptions(picker);
        // The folder picker starts at the downloaded file's folder, and cancelling leaves this
        // window open.
        picker.SetFolder(ExtractFileDir(FPath));
        if (!picker.Execute()) return;
        const std::string folder = IncludeTrailingBackslash(picker.Folder());
        const TExtraction result = ExtractAllFromZipFile(FPath, folder);
        // Files that could not be extracted are reported, yet a readable archive still opens the
        // chosen folder and closes the window.
        if (!result.Complete())
            Prompt().MessageBox(ExtractionProblems(result, FPath), ProductName,
                                MB_OK | MB_ICONEXCLAMATION);
        // Nothing to show when the archive could not be read: the window stays for another try.
        if (!result.Opened) return;
        OpenOrRunFile(folder);
        Close();
    });
}

void TForm_DownloadComplete::Button_UnZipAndInstallClick() {
    Guarded("procedure TForm_DownloadComplete.Button_UnZipAndInstallClick", [&] {
        const std::string setup = FindSetupFileInZip(FPath);
        // The setup file is looked up again at the click rather than kept from the constructor;
        // when none is found, or the file is no archive, the click only warns.
        if (setup.empty() || setup == NotAZipFile) {
            Prompt().MessageBox(Translate("Setup.exe or Install.exe not found"), ProductName,
                                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        TExtraction result;
        const bool ran = ExtractAllAndRun(FPath, setup, result);
        if (!result.Complete())
            Prompt().MessageBox(ExtractionProblems(result, FPath), ProductName,
                                MB_OK | MB_ICONEXCLAMATION);
        // The window closes only when the setup ran; otherwise it stays open for another try.
        if (ran) Close();
    });
}

void TForm_DownloadComplete::Button_CloseClick() {
    Guarded("procedure TForm_DownloadComplete.Button_CloseClick", [&] {
        // A ticked box turns the completed dialog off in the options before the window closes.
        if (CheckBox_DontShow->Checked()) WriteBool(OptionsSection, "ShowCompletedDialog", false);
        Close();
    });
}

std::unique_ptr<TCompleteWindow> CreateDownloadCompleteWindow(TDownloadId Id,
                                                              TDownloader& Downloader) {
    const TLocalDownloadinfo& info = *Downloader.FInfo;
    return std::make_unique<TForm_DownloadComplete>(
        Id, info.Url ? info.Url->FUrl : "", info.LocalFileName, [](TDownloadId Closed) {
            // DownloadSystem is checked when the window closes, since it may no longer exist by
            // then.
            if (DownloadSystem) DownloadSystem->CompleteWindowClosed(Closed);
        });
}
