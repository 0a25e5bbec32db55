/*
 * Builds the category window in code; UpdateForm fills it from a category and UpdateCategory
 * writes it back. OK checks the name and then the folder, which it may make. It then merges the
 * extensions into the monitored list in the options and only then ends the modal loop with mrOk.
 * FEdited and NewCategory together decide whether the category's own name counts as taken, and
 * FormResize stretches the fields and shortens the titles on every resize.
 */
#include "shell/AddCategory.h"

#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "shell/CategoryChecks.h"
#include "shell/FolderPickerCaptions.h"
#include "shell/FormPosition.h"
#include "shell/TextFit.h"
#include "shell/components/FolderDialog.h"

#include <utility>

namespace {

constexpr int DesignWidth = 360;
constexpr int DesignHeight = 262;
constexpr int Margin = 8;
constexpr int EditHeight = 21;
constexpr int BrowseWidth = 25;
constexpr const char* NameTitle = "Category Name:";
constexpr const char* ExtensionsTitle = "Extensions: (Separate with space. Ex: \"mp3 wav raw\")";
constexpr const char* FolderTitle = "Default Folder:";

// Joins the words with one blank each and trims the text, which drops the blank after the last
// word: {"mp3", "wav"} gives "mp3 wav", and no words give an empty text.
std::string Joined(const std::vector<std::string>& Words) {
    std::string text;
    for (const std::string& word : Words)
        text += word + " ";
    return Trim(text);
}

} // namespace

TForm_AddCategory::TForm_AddCategory(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_AddCategory");
    SetCaption(Translate("Add Category"));
    SetBorderIcons(biSystemMenu);
    SetBounds(0, 0, DesignWidth, DesignHeight);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    Constraints().MinWidth = 200;
    Constraints().MinHeight = 225;
    // The helpers below place each control at top and move it down: 16 after a label, 29 after an
    // edit, 21 after a check box. So the name edit lands at 24 and the folder edit at 114.
    int top = Margin;
    const auto label = [&](TLabel*& Label, const char* Text) {
        Label = new TLabel(this);
        // As wide as the window: the caption is shortened to it on every resize.
        Label->SetAutoSize(false);
        Label->SetCaption(Translate(Text));
        Label->SetBounds(Margin, top, DesignWidth - 2 * Margin, 13);
        Label->SetParent(this);
        top += 16;
    };
    const auto edit = [&](TEdit*& Edit) {
        Edit = new TEdit(this);
        Edit->SetBounds(Margin, top, DesignWidth - 2 * Margin, EditHeight);
        Edit->SetParent(this);
        top += EditHeight + 8;
    };
    const auto box = [&](TCheckBox*& Box, const char* Text) {
        Box = new TCheckBox(this);
        Box->SetCaption(Translate(Text));
        Box->SetBounds(Margin, top, DesignWidth - 2 * Margin, 17);
        Box->SetParent(this);
        top += 21;
    };
    label(Label_Name, NameTitle);
    edit(Edit_Name);
    label(Label_Extensions, ExtensionsTitle);
    edit(Edit_Extensions);
    label(Label_Folder, FolderTitle);
    edit(Edit_Folder);
    {
        Button_Browse = new TButton(this);
        Button_Browse->SetCaption("...");
        // One pixel above the folder edit and two taller, so it spans the edit's height;
        // FormResize sets its left.
        Button_Browse->SetBounds(0, Edit_Folder->Top() - 1, BrowseWidth, EditHeight + 2);
        Button_Browse->OnClick = [this](TComponent*) { Button_BrowseClick(); };
        Button_Browse->SetParent(this);
    }
    box(CheckBox_AutoSave, "Auto-save these extensions without Save As dialog");
    box(CheckBox_ShowComplete, "Show Download Complete dialog");
    FButtons = MakeDialogButtons(*this, [this] { SpeedButton_OKClick(); });
    SpeedButton_OK = FButtons.OK;
    SpeedButton_Cancel = FButtons.Cancel;
    // Enter clicks OK from any field (the default button); where the dialog stays open, it
    // goes on to the next field.
    const std::pair<TEdit*, TEdit*> order[] = {
        {Edit_Name, Edit_Extensions}, {Edit_Extensions, Edit_Folder}, {Edit_Folder, nullptr}};
    for (const auto& [edit, next] : order)
        edit->OnKeyDown = [this, next](TComponent*, WORD& Key, TShiftState) {
            if (Key != VK_RETURN) return;
            Key = 0;
            SpeedButton_OK->Click();
            // ModalResult stays mrNone when OK refused the entries; focus then moves on, except
            // from the folder edit, which has no next field.
            if (ModalResult() == mrNone && next) next->SetFocus();
        };
    OnResize = [this](TComponent*) { FormResize(); };
    OnShow = [this](TComponent*) { Edit_Name->SetFocus(); };
    OnClose = [this](TComponent*, TCloseAction&) { SavePosition(*this); };
    LoadStoredPosition(*this);
    FormResize();
}

void TForm_AddCategory::FormResize() {
    const int width = ClientWidth();
    for (TControl* control :
         std::initializer_list<TControl*>{Label_Name, Edit_Name, Label_Extensions, Edit_Extensions,
                                          Label_Folder, CheckBox_AutoSave, CheckBox_ShowComplete})
        control->SetBounds(Margin, control->Top(), width - 2 * Margin, control->Height());
    // The folder edit leaves room for the browse button: at a client width of 344 it runs from 8
    // to 307, and the button starts at 344 - 8 - 25 = 311.
    Edit_Folder->SetBounds(Margin, Edit_Folder->Top(), width - 3 * Margin - BrowseWidth + 4,
                           EditHeight);
    Button_Browse->SetLeft(width - Margin - BrowseWidth);
    FButtons.Place(*this);
    // Each title is shortened from its full translated text every time, so a window made wider
    // gets the longer caption back.
    const std::pair<TLabel*, const char*> titles[] = {
        {Label_Name, NameTitle}, {Label_Extensions, ExtensionsTitle}, {Label_Folder, FolderTitle}};
    for (const auto& [label, title] : titles)
        FitCaption(*label, Translate(title), 0);
}

void TForm_AddCategory::ClearForm() {
    Edit_Name->SetText("");
    Edit_Extensions->SetText("");
    Edit_Folder->SetText("");
    CheckBox_AutoSave->SetChecked(false);
}

void TForm_AddCategory::UpdateForm(const TCategory& Category) {
    ClearForm();
    // Remembered so that NameTaken lets this category keep its own name.
    FEdited = &Category;
    Edit_Name->SetText(Category.Name);
    Edit_Extensions->SetText(Joined(Category.Extensions));
    CheckBox_AutoSave->SetChecked(Category.AutoSave);
    CheckBox_ShowComplete->SetChecked(Category.ShowCompleteDialog);
    // The folder is shown without its closing backslash: "C:\Music\" shows as "C:\Music".
    Edit_Folder->SetText(ExcludeTrailingBackslash(Category.SaveFolder));
}

void TForm_AddCategory::UpdateCategory(TCategory& Category) {
    // The name is stored trimmed, as OK checked it; the extensions and folder go as typed.
    Category.SetName(Trim(Edit_Name->Text()));
    Category.SetExtensions(Edit_Extensions->Text());
    Category.SetSaveFolder(Edit_Folder->Text());
    Category.SetAutoSave(CheckBox_AutoSave->Checked());
    Category.SetShowCompleteDialog(CheckBox_ShowComplete->Checked());
    if (CategoryList) CategoryList->SaveToFile();
}

void TForm_AddCategory::Button_BrowseClick() {
    TFolderDialog dialog(this);
    SetFolderDialogCaptions(dialog);
    // The dialog opens at the typed folder; a cancelled dialog leaves the edit as it was.
    dialog.SetFolder(Edit_Folder->Text());
    if (Prompt().Execute(dialog)) Edit_Folder->SetText(dialog.Folder());
}

bool TForm_AddCategory::FolderReady() {
    std::string folder = Edit_Folder->Text();
    // A folder that exists as typed is taken without a prompt or any change to the edit.
    if (DirectoryExists(folder)) return true;
    // Otherwise the typed text goes to FullCategoryFolder with the default download directory. The
    // folder it returns is the one asked about, made and put into the edit.
    folder = FullCategoryFolder(
        folder, ReadString(OptionsSection, "DefaultDownloadDirectory", "C:\\Download"));
    if (Prompt().MessageBox(Translate("The directory") + " " + folder + " " +
                                Translate("doesn't exist. Do you want to create it?"),
                            ProductName, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES)
        return false;
    // On failure the hint replaces the folder in the edit and the window stays open.
    if (!ForceDirectories(folder)) {
        Edit_Folder->SetText(Translate("The directory couldn't be created."));
        return false;
    }
    Edit_Folder->SetText(folder);
    return true;
}

bool TForm_AddCategory::NameTaken(const std::string& Name) const {
    // Records and views find a category by its name: two of one name would pass for one.
    if (!CategoryList) return false;
    // Editing "Music" and typing "music" passes, since the edited category's own name is not
    // counted; a new category gets no such exception.
    if (!NewCategory && FEdited && SameText(Name, FEdited->Name)) return false;
    return CategoryList->GetByName(Name) != nullptr;
}

void TForm_AddCategory::SpeedButton_OKClick() {
    bool verdict = true;
    const std::string name = Trim(Edit_Name->Text());
    // The hints go into the edits themselves, so every missing entry shows at once.
    if (Edit_Name->Text().empty()) {
        Edit_Name->SetText(Translate("Please type a category name."));
        verdict = false;
    } else if (name.empty()) {
        // Stored trimmed, it would be a node without a caption, which "cat.dat" cannot hold.
        Prompt().MessageBox(Translate("A category name cannot be made of blanks only."),
                            ProductName, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        verdict = false;
    } else if (NameTaken(name)) {
        Prompt().MessageBox(Translate("A category named") + " " + name + " " +
                                Translate("already exists."),
                            ProductName, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        verdict = false;
    }
    // The folder is checked even when the name failed, so both hints can show at once.
    // FolderReady, which may prompt and make a folder, runs only when the name passed.
    if (Edit_Folder->Text().empty()) {
        Edit_Folder->SetText(Translate("Please choose a directory."));
        verdict = false;
    } else if (verdict && !FolderReady()) {
        verdict = false;
    }
    if (!verdict) return;
    // Before closing, the category's extensions are merged into the monitored list stored under
    // the options, which starts from BuiltInExtensions when none is stored.
    WriteString(OptionsSection, "Extensions",
                MergeExtensions(ReadString(OptionsSection, "Extensions", BuiltInExtensions),
                                Edit_Extensions->Text()));
    SetModalResult(mrOk);
}
