/*
 * Builds and runs the save-as window for one new download. The constructor lays out the controls,
 * guesses a category from the URL's file name, proposes a target path and fills the category
 * combo. Picking a category that has a save folder moves the path into that folder and keeps the
 * file name. Start and Schedule first run the path checks, then look the download up again by id
 * through DownloadSystem, write the answers into its record and tell the coordinator. Every button
 * sets FButtonUsed before closing, so FormClose aborts the download only when the window is closed
 * without one.
 */
#include "shell/DownloadFileInfo.h"

#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "engine/Url.h"
#include "runtime/FileNames.h"
#include "shell/Downloads.h"
#include "shell/TargetDialog.h"
#include "shell/UrlHistory.h"

namespace {

constexpr int ClientW = 440;
constexpr int ClientH = 196;
constexpr int Margin = 8;
constexpr int LabelWidth = 76;
// FieldLeft is 8 + 76 + 4 = 88, so FieldWidth is 440 - 88 - 8 = 344 pixels.
constexpr int FieldLeft = Margin + LabelWidth + 4;
constexpr int FieldWidth = ClientW - FieldLeft - Margin;
constexpr int RowHeight = 30;
constexpr int EditHeight = 21;
constexpr int ButtonHeight = 25;
constexpr int SideButtonWidth = 75;
constexpr int ButtonWidth = 80;
constexpr int IgnoreWidth = 170;
constexpr int ButtonGap = 6;
// Two steps of the combo's indent per level of the category tree.
constexpr int IndentPerLevel = 2;

// Each row is 30 pixels below the one before; for example, row 2 starts at 8 + 2 * 30 = 68.
int RowTop(int Row) {
    return Margin + Row * RowHeight;
}

// Walks the tree depth first, so each category comes right after its parent. Top-level children
// get an indent of 2 and their children 4. Each item carries its category object, or null without
// a CategoryList; FillCategories and SelectedCategory read that object back.
void AddCategoryItems(TComboBoxEx& Combo, const TCategoryNode& Node, int Level) {
    for (const auto& child : Node.Children) {
        Combo.AddItem(child->Caption, Level * IndentPerLevel, -1,
                      CategoryList ? CategoryList->CategoryOf(*child) : nullptr);
        AddCategoryItems(Combo, *child, Level + 1);
    }
}

// Used when the guessed category has no save folder.
std::string DefaultDownloadDirectory() {
    return ReadString(OptionsSection, "DefaultDownloadDirectory", "C:\\Download");
}

} // namespace

TForm_DownloadFileInfo::TForm_DownloadFileInfo(TComponent* AOwner, TDownloadId Id,
                                               TDownloader& Downloader)
    : TForm(AOwner), FId(Id), FFiles(CreateWindowsTargetFileSystem()) {
    SetName("Form_DownloadFileInfo");
    SetCaption(Translate("Save As..."));
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(TPosition::poScreenCenter);
    SetKeyPreview(true);
    // The client size counts only once the window with its frame exists.
    HandleNeeded();
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    BuildControls();
    // Routes every close, including the close box, through FormClose.
    OnClose = [this](TComponent*, TCloseAction& Action) { FormClose(Action); };

    // The record is read directly only here; later handlers reach it by id through LiveRecord.
    TLocalDownloadinfo& info = *Downloader.FInfo;
    // FUrl keeps the full URL, password included, for the Change and Ignore buttons; only the edit
    // hides the login.
    FUrl = info.Url ? info.Url->FUrl : "";
    // A login inside the URL is not shown.
    Edit_URL->SetText(UrlWithoutPassword(FUrl));
    const std::string name = info.Url ? SafeFileNameFromUrl(*info.Url) : "";
    // The guessed category is stored in the record itself, not only shown in the combo.
    info.Category = CategoryList ? CategoryList->GetByFileName(name) : nullptr;
    const std::string folder = info.Category && !info.Category->SaveFolder.empty()
                                   ? info.Category->SaveFolder
                                   : DefaultDownloadDirectory();
    // Without a URL the path is the folder, a backslash and TextUnknown.
    Edit_SaveAs->SetText(info.Url ? ProposedTargetPath(*info.Url, folder)
                                  : IncludeTrailingBackslash(folder) + TextUnknown);
    FillCategories(info.Category);
    // Reapplies the selected category's folder to the path; an empty SaveFolder leaves the path
    // alone.
    if (info.Category) CategoryChanged();
    Edit_Description->SetText("");
    // Stays until SetSizeText or ShowError replaces it.
    Label_Size->SetCaption(StatusGettingFileInfo);
}

TForm_DownloadFileInfo::~TForm_DownloadFileInfo() = default;

void TForm_DownloadFileInfo::BuildControls() {
    // Each control is owned by the form. The label sits 3 pixels lower than its row so its text
    // lines up with the edit beside it.
    const auto label = [this](TLabel*& Label, const char* Text, int Row) {
        Label = new TLabel(this);
        Label->SetCaption(Translate(Text));
        Label->SetBounds(Margin, RowTop(Row) + 3, LabelWidth, 13);
        Label->SetParent(this);
    };
    const auto button = [this](TButton*& Button, const char* Text, int Left, int Top, int Width,
                               std::function<void()> Click) {
        Button = new TButton(this);
        Button->SetCaption(Translate(Text));
        Button->SetBounds(Left, Top, Width, ButtonHeight);
        Button->OnClick = [click = std::move(Click)](TComponent*) { click(); };
        Button->SetParent(this);
    };
    // sideLeft is 440 - 8 - 75 = 357, and narrowWidth is 357 - 6 - 88 = 263, which leaves room for
    // the side buttons.
    const int sideLeft = ClientW - Margin - SideButtonWidth;
    const int narrowWidth = sideLeft - ButtonGap - FieldLeft;
    label(Label_URL, "URL:", 0);
    {
        Edit_URL = new TEdit(this);
        Edit_URL->SetReadOnly(true);
        Edit_URL->SetBounds(FieldLeft, RowTop(0), FieldWidth, EditHeight);
        Edit_URL->SetParent(this);
    }
    label(Label_SaveAs, "Save As:", 1);
    {
        Edit_SaveAs = new TEdit(this);
        Edit_SaveAs->SetBounds(FieldLeft, RowTop(1), narrowWidth, EditHeight);
        Edit_SaveAs->SetParent(this);
    }
    // The 25-pixel button starts 2 pixels above the 21-pixel edit, so the two are centred on each
    // other.
    button(Button_Change, "Change...", sideLeft, RowTop(1) - 2, SideButtonWidth,
           [this] { Button_ChangeClick(); });
    label(Label_Category, "Category:", 2);
    {
        ComboBox_Category = new TComboBoxEx(this);
        ComboBox_Category->SetBounds(FieldLeft, RowTop(2), narrowWidth, 200);
        ComboBox_Category->SetDropDownCount(12);
        ComboBox_Category->OnChange = [this](TComponent*) { CategoryChanged(); };
        ComboBox_Category->SetParent(this);
    }
    button(Button_NewCategory, "New...", sideLeft, RowTop(2) - 2, SideButtonWidth,
           [this] { Button_NewCategoryClick(); });
    label(Label_Description, "Description:", 3);
    {
        Edit_Description = new TEdit(this);
        Edit_Description->SetBounds(FieldLeft, RowTop(3), FieldWidth, EditHeight);
        Edit_Description->SetParent(this);
    }
    label(Label_SizeTitle, "Size:", 4);
    {
        Label_Size = new TLabel(this);
        Label_Size->SetBounds(FieldLeft, RowTop(4) + 3, FieldWidth, 13);
        Label_Size->SetParent(this);
    }
    // top is 196 - 8 - 25 = 163. Start sits at x 8, Schedule at 94 and Abort at 180, ending at
    // 260. Ignore starts at 440 - 8 - 170 = 262.
    const int top = ClientH - Margin - ButtonHeight;
    int left = Margin;
    button(Button_Start, "Start", left, top, ButtonWidth, [this] { Button_StartClick(); });
    // Enter triggers Start, and Escape triggers Abort through SetCancel.
    Button_Start->SetDefault(true);
    left += ButtonWidth + ButtonGap;
    button(Button_Schedule, "Schedule", left, top, ButtonWidth, [this] { Button_ScheduleClick(); });
    left += ButtonWidth + ButtonGap;
    button(Button_Abort, "Abort", left, top, ButtonWidth, [this] { Button_AbortClick(); });
    Button_Abort->SetCancel(true);
    button(Button_Ignore, "Ignore this link in the future", ClientW - Margin - IgnoreWidth, top,
           IgnoreWidth, [this] { Button_IgnoreClick(); });
    // The button stays disabled until SetNewCategory supplies a callback.
    Button_NewCategory->SetEnabled(false);
    SetActiveControl(Button_Start);
}

void TForm_DownloadFileInfo::SetNewCategory(TNewCategory NewCategory) {
    FNewCategory = std::move(NewCategory);
    // An empty function disables the button again.
    Button_NewCategory->SetEnabled(static_cast<bool>(FNewCategory));
}

void TForm_DownloadFileInfo::SetTargetFiles(std::unique_ptr<TTargetFileSystem> Files) {
    FFiles = std::move(Files);
}

void TForm_DownloadFileInfo::FillCategories(const TCategory* Selected) {
    // Item 0 is the empty entry meaning no category, and the tree's items start at index 1. If
    // Selected is not found, the empty entry is selected.
    ComboBox_Category->Clear();
    ComboBox_Category->AddItem("", 0);
    if (CategoryList) AddCategoryItems(*ComboBox_Category, CategoryList->Tree(), 1);
    int index = 0;
    for (int i = 1; Selected && i < ComboBox_Category->Count(); ++i)
        if (ComboBox_Category->Objects(i) == Selected) index = i;
    ComboBox_Category->SetItemIndex(index);
}

void TForm_DownloadFileInfo::CategoriesChanged() {
    FillCategories(SelectedCategory());
}

TCategory* TForm_DownloadFileInfo::SelectedCategory() {
    const int index = ComboBox_Category->ItemIndex();
    // Both index 0 (the empty entry) and -1 (nothing selected) give null.
    if (index <= 0) return nullptr;
    return static_cast<TCategory*>(ComboBox_Category->Objects(index));
}

void TForm_DownloadFileInfo::CategoryChanged() {
    const TCategory* category = SelectedCategory();
    // A category without a folder leaves the path where it is.
    if (!category || category->SaveFolder.empty()) return;
    // For example, "C:\Download\a.zip" with a category folder "D:\Music" becomes "D:\Music\a.zip".
    Edit_SaveAs->SetText(IncludeTrailingBackslash(category->SaveFolder) +
                         ExtractFileName(Edit_SaveAs->Text()));
}

void TForm_DownloadFileInfo::SetSizeText(const std::string& Text) {
    // A size the retry got after an error shows like any other.
    ShowSize(Text, Label_SizeTitle->Font().Color());
}

void TForm_DownloadFileInfo::ShowError(const std::string& Text, uint32_t Color) {
    // Start stays: the coordinator retries, and a download started now goes on with it.
    ShowSize(Text, static_cast<TColor>(Color));
}

void TForm_DownloadFileInfo::ShowSize(const std::string& Text, TColor Color) {
    Label_Size->Font().SetColor(Color);
    Label_Size->SetCaption(Text);
    // Invalidate asks for a repaint with the new colour.
    Label_Size->Invalidate();
}

bool TForm_DownloadFileInfo::SubmitedInfoCorrect() {
    // CheckTargetPath may rewrite the path and ask questions; the callback reports a path that
    // another download already uses. The path is written back even when it is rejected, and focus
    // moves to the edit when the checks ask for it. FOverwrite keeps the answer for Start and
    // Schedule.
    std::string path = Edit_SaveAs->Text();
    const TTargetCheck check =
        CheckTargetPath(path, *FFiles, TargetPrompts(), [](const std::string& Path) {
            return DownloadSystem && DownloadSystem->FileNameInUse(Path);
        });
    Edit_SaveAs->SetText(path);
    if (check.FocusPath && Edit_SaveAs->CanFocus()) Edit_SaveAs->SetFocus();
    FOverwrite = check.Overwrite;
    return check.Accepted;
}

TLocalDownloadinfo* TForm_DownloadFileInfo::LiveRecord() const {
    // The download is looked up by id on each call: null when there is no coordinator or no live
    // entry.
    TDownloadForms* forms = DownloadSystem ? DownloadSystem->FindDownloadForms(FId) : nullptr;
    return forms ? forms->Downloader->FInfo : nullptr;
}

// Used when the download ended meanwhile: the window closes without telling the coordinator.
void TForm_DownloadFileInfo::Finish() {
    FButtonUsed = true;
    Close();
}

void TForm_DownloadFileInfo::Button_ChangeClick() {
    TLocalDownloadinfo* info = LiveRecord();
    // Prefers the live record's current URL; otherwise it uses the one read at construction.
    const TUrl url(info && info->Url ? info->Url->FUrl : FUrl);
    const std::string chosen = ChooseTargetFile(this, url, Edit_SaveAs->Text(), FLastFolder);
    // An empty result means the dialog was cancelled, and the path stays as it was.
    if (!chosen.empty()) Edit_SaveAs->SetText(chosen);
}

void TForm_DownloadFileInfo::Button_NewCategoryClick() {
    if (!FNewCategory) return;
    // The new category goes under the one now selected. Refilling selects it, and CategoryChanged
    // moves the path into its folder.
    TCategory* category = FNewCategory(SelectedCategory());
    if (!category) return;
    FillCategories(category);
    CategoryChanged();
}

void TForm_DownloadFileInfo::Button_StartClick() {
    if (!SubmitedInfoCorrect()) return;
    // The questions ran a message loop: the download may have ended meanwhile, and the
    // category chosen may have been deleted (the combo was refilled then).
    TLocalDownloadinfo* info = LiveRecord();
    if (!info) return Finish();
    info->LocalFileName = Edit_SaveAs->Text();
    info->OverwriteTarget = FOverwrite;
    // With nothing selected (-1) the record keeps its category; the empty entry (index 0) clears
    // it.
    if (ComboBox_Category->ItemIndex() >= 0) info->Category = SelectedCategory();
    info->Description = Edit_Description->Text();
    FButtonUsed = true;
    // The coordinator is told only after the record fields are written.
    DownloadSystem->FileInfoStart(FId);
    Close();
}

void TForm_DownloadFileInfo::Button_ScheduleClick() {
    if (!SubmitedInfoCorrect()) return;
    TLocalDownloadinfo* info = LiveRecord();
    // The category is not written here; the record keeps the one it already has.
    if (!info) return Finish();
    info->LocalFileName = Edit_SaveAs->Text();
    info->OverwriteTarget = FOverwrite;
    info->Description = Edit_Description->Text();
    FButtonUsed = true;
    DownloadSystem->FileInfoSchedule(FId);
    Close();
}

void TForm_DownloadFileInfo::Button_AbortClick() {
    // Set before Close so FormClose does not abort a second time.
    FButtonUsed = true;
    if (DownloadSystem) DownloadSystem->FileInfoAbort(FId);
    Close();
}

void TForm_DownloadFileInfo::Button_IgnoreClick() {
    RecordIgnoredLink(FUrl);
    // Compares the full URL, password included, with the first command-line argument. It is
    // checked before Button_AbortClick, and OnEndProgram runs after the abort.
    const bool commandLineUrl = !FUrl.empty() && CommandLineArgument == FUrl;
    Button_AbortClick();
    // Started only for this link: the program ends the normal way.
    if (commandLineUrl && OnEndProgram) OnEndProgram();
}

void TForm_DownloadFileInfo::FormClose(TCloseAction& Action) {
    // caHide only hides the window; its owner entry frees it.
    Action = TCloseAction::caHide;
    // Closed without an answer (the close box, Alt+F4): the download goes.
    if (FButtonUsed) return;
    FButtonUsed = true;
    if (DownloadSystem) DownloadSystem->FileInfoAbort(FId);
}
