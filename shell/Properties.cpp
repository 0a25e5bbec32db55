/*
 * Builds the properties dialog of one download record and keeps it up to date: the URL, target,
 * description, category, status and size. The target can be changed only while the download is
 * unfinished, and on OK a changed target must pass the save-as checks before the dialog closes
 * with OK. A 50 ms timer refreshes status and size while the dialog is shown. Every use of the
 * record goes through LiveRecord, so a record the coordinator no longer lists is left untouched.
 * The dialog's size is read from the options on show and written back on close.
 */
#include "shell/Properties.h"

#include "engine/Category.h"
#include "engine/Constants.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "engine/Url.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/Downloads.h"
#include "shell/TargetDialog.h"

#include <algorithm>

namespace {

constexpr int DefaultWidth = 400;
constexpr int DefaultHeight = 200;
constexpr int Margin = 8;
constexpr int LabelWidth = 70;
constexpr int FieldLeft = Margin + LabelWidth + 4;
constexpr int RowHeight = 26;
constexpr int EditHeight = 21;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;
constexpr uint32_t RefreshMs = 50;

} // namespace

TForm_Properties::TForm_Properties(TComponent* AOwner)
    : TForm(AOwner), FFiles(CreateWindowsTargetFileSystem()) {
    SetName("Form_Properties");
    SetCaption(Translate("Properties"));
    SetBorderIcons(biSystemMenu);
    SetBounds(0, 0, DefaultWidth, DefaultHeight);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    Constraints().MinWidth = 300;
    Constraints().MinHeight = DefaultHeight;
    BuildControls();
    // Off until shown; OnShow starts it and OnClose stops it.
    FRefresh.SetEnabled(false);
    FRefresh.SetInterval(RefreshMs);
    FRefresh.OnTimer = [this](TTimer*) { RefreshState(); };
    OnResize = [this](TComponent*) { FormResize(); };
    OnShow = [this](TComponent*) {
        // The size stored last is applied at show; Left and Top are left where they already are.
        SetBounds(Left(), Top(), ReadInteger(OptionsSection, "PropertiesFormWidth", DefaultWidth),
                  ReadInteger(OptionsSection, "PropertiesFormHeight", DefaultHeight));
        Edit_URL->SetFocus();
        Edit_URL->SelectAll();
        FRefresh.SetEnabled(true);
    };
    OnClose = [this](TComponent*, TCloseAction&) {
        FRefresh.SetEnabled(false);
        // The timer is stopped first, then the size is saved for the next show.
        WriteInteger(OptionsSection, "PropertiesFormWidth", Width());
        WriteInteger(OptionsSection, "PropertiesFormHeight", Height());
    };
    // Places the controls at the starting size, before any resize event has come.
    FormResize();
}

TForm_Properties::~TForm_Properties() = default;

void TForm_Properties::BuildControls() {
    // label puts a caption on the current row without moving on; edit and value fill the row and
    // advance it, so each caption shares a row with its field.
    int row = 0;
    const auto label = [&](TLabel*& Label, const char* Text) {
        Label = new TLabel(this);
        Label->SetCaption(Translate(Text));
        Label->SetBounds(Margin, Margin + row * RowHeight + 3, LabelWidth, 13);
        Label->SetParent(this);
    };
    const auto edit = [&](TEdit*& Edit, bool ReadOnly) {
        Edit = new TEdit(this);
        Edit->SetReadOnly(ReadOnly);
        if (ReadOnly) Edit->SetColor(clBtnFace);
        Edit->SetBounds(FieldLeft, Margin + row * RowHeight, 100, EditHeight);
        Edit->SetParent(this);
        ++row;
    };
    const auto value = [&](TLabel*& Label) {
        Label = new TLabel(this);
        Label->SetAutoSize(false);
        Label->SetBounds(FieldLeft, Margin + row * RowHeight + 3, 100, 13);
        Label->SetParent(this);
        ++row;
    };
    label(Label_URL, "URL:");
    edit(Edit_URL, true);
    label(Label_SaveTo, "Save To:");
    {
        Button_SaveTo = new TButton(this);
        Button_SaveTo->SetCaption(Translate("Change..."));
        // Made before its edit so that it takes the Save To row; Left 0 is temporary, FormResize
        // moves it to the right edge.
        Button_SaveTo->SetBounds(0, Margin + row * RowHeight - 2, ButtonWidth, ButtonHeight);
        Button_SaveTo->OnClick = [this](TComponent*) { Button_SaveToClick(); };
    }
    edit(Edit_SaveTo, false);
    Button_SaveTo->SetParent(this);
    label(Label_Description, "Description:");
    edit(Edit_Description, false);
    label(Label_Category, "Category:");
    edit(Edit_Category, true);
    label(Label_StatusTitle, "Status:");
    value(Label_Status);
    // The status value advanced the row; stepping back puts Size on that same row, and both Size
    // labels are then moved 16 pixels below Status.
    row -= 1;
    label(Label_SizeTitle, "Size:");
    Label_SizeTitle->SetTop(Label_StatusTitle->Top() + 16);
    value(Label_Size);
    Label_Size->SetTop(Label_Status->Top() + 16);
    FButtons = MakeDialogButtons(*this, [this] { SpeedButton_OKClick(); });
    SpeedButton_OK = FButtons.OK;
    SpeedButton_Abort = FButtons.Cancel;
}

void TForm_Properties::FormResize() {
    const int width = ClientWidth();
    // With a client width of 400, FieldLeft is 8 + 70 + 4 = 82, the fields are 310 wide, and the
    // Save To edit is 310 - 75 - 6 = 229.
    const int fieldWidth = width - FieldLeft - Margin;
    for (TEdit* edit : {Edit_URL, Edit_Description, Edit_Category})
        edit->SetBounds(FieldLeft, edit->Top(), fieldWidth, EditHeight);
    Edit_SaveTo->SetBounds(FieldLeft, Edit_SaveTo->Top(), fieldWidth - ButtonWidth - ButtonGap,
                           EditHeight);
    Button_SaveTo->SetLeft(width - Margin - ButtonWidth);
    FButtons.Place(*this);
    // The status and size values end one gap before the OK button; the width is 0 when the button
    // sits left of the fields.
    const int labelWidth = std::max(0, SpeedButton_OK->Left() - ButtonGap - FieldLeft);
    for (TLabel* label : {Label_Status, Label_Size})
        label->SetBounds(FieldLeft, label->Top(), labelWidth, label->Height());
}

void TForm_Properties::SetTargetFiles(std::unique_ptr<TTargetFileSystem> Files) {
    FFiles = std::move(Files);
}

void TForm_Properties::UpdateInfo(TLocalDownloadinfo& Record) {
    // Only the pointer is kept; each later use goes through LiveRecord.
    FRecord = &Record;
    FUrl = Record.Url ? Record.Url->FUrl : "";
    SetCaption(Translate("Properties") + " - " + ExtractFileName(Record.LocalFileName));
    // A login inside the URL is not shown.
    Edit_URL->SetText(UrlWithoutPassword(FUrl));
    Edit_SaveTo->SetText(Record.LocalFileName);
    // The record's choice stands unless OK accepts a new target.
    FOverwrite = Record.OverwriteTarget;
    Edit_Description->SetText(Record.Description);
    Edit_Category->SetText(Record.Category ? Record.Category->Name : "");
    RefreshState();
}

TLocalDownloadinfo* TForm_Properties::LiveRecord() const {
    if (!DownloadSystem || !FRecord) return nullptr;
    const auto& listed = DownloadSystem->Downloads.FItems;
    // The record counts as live only while the coordinator's list holds this very pointer.
    return std::find(listed.begin(), listed.end(), FRecord) != listed.end() ? FRecord : nullptr;
}

void TForm_Properties::RefreshState() {
    const TLocalDownloadinfo* record = LiveRecord();
    if (!record) return;
    // Caption and colour are set only when one of them changed, so a 50 ms tick with nothing new
    // repaints nothing.
    if (Label_Status->Caption() != record->Status ||
        Label_Status->Font().Color() != static_cast<TColor>(GetStatusColor(record->State))) {
        Label_Status->Font().SetColor(static_cast<TColor>(GetStatusColor(record->State)));
        Label_Status->SetCaption(record->Status);
        Label_Status->Invalidate();
    }
    const bool done = record->Status == StatusDone;
    const std::string size =
        done ? BytesToPresentableString(record->FileSize)
             : BytesToPresentableString(TDownloadSystem::BytesDownloaded(record->TempFileName)) +
                   " " + Translate("of") + " " + BytesToPresentableString(record->FileSize);
    if (Label_Size->Caption() != size) Label_Size->SetCaption(size);
    // The target can be edited only while the download is unfinished; the state is switched only
    // when it differs, together with the edit's colour and the Change button.
    if (Edit_SaveTo->ReadOnly() != done) {
        Edit_SaveTo->SetReadOnly(done);
        Edit_SaveTo->SetColor(done ? clBtnFace : clWindow);
        Button_SaveTo->SetEnabled(!done);
    }
}

void TForm_Properties::Button_SaveToClick() {
    const std::string chosen = ChooseTargetFile(this, TUrl(FUrl), Edit_SaveTo->Text(), FLastFolder);
    // An empty choice leaves the edit as it was.
    if (!chosen.empty()) Edit_SaveTo->SetText(chosen);
}

void TForm_Properties::SpeedButton_OKClick() {
    TLocalDownloadinfo* record = LiveRecord();
    // Trimmed, so blanks around the path neither count as a new target nor are stored.
    std::string path = Trim(Edit_SaveTo->Text());
    // A new target must pass the save-as window's checks; the record's own is not checked
    // against itself.
    if (record && !Edit_SaveTo->ReadOnly() && !SameText(path, record->LocalFileName)) {
        // The check sees the dialog's file system and refuses a path that another download already
        // uses.
        const TTargetCheck check =
            CheckTargetPath(path, *FFiles, TargetPrompts(), [](const std::string& Path) {
                return DownloadSystem && DownloadSystem->FileNameInUse(Path);
            });
        if (!check.Accepted) {
            // Focus moves back to the edit only when the check asks for it and the edit can take
            // it.
            if (check.FocusPath && Edit_SaveTo->CanFocus()) Edit_SaveTo->SetFocus();
            return;
        }
        FOverwrite = check.Overwrite;
    }
    // Written back trimmed, including when the record is gone and nothing was checked.
    Edit_SaveTo->SetText(path);
    SetModalResult(mrOk);
}
