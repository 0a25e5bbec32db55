// The options dialog's behaviour: loading the settings into the pages, the handlers that
// keep the pages consistent, and OK, which checks everything before it writes anything.
#include "shell/Configuration.h"

#include "gui/Bitmap.h"
#include "gui/Buttons.h"
#include "gui/DateTimePicker.h"
#include "gui/Edit.h"
#include "gui/ListControls.h"
#include "gui/PageControl.h"
#include "gui/Panel.h"
#include "gui/Splitter.h"
#include "gui/StaticControls.h"
#include "gui/TreeView.h"

#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "gui/Dialogs.h"
#include "gui/Prompt.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/Downloads.h"
#include "shell/FolderPickerCaptions.h"
#include "shell/PartialFolderMove.h"
#include "shell/components/FolderDialog.h"
#include "transport/DialUp.h"

#include <algorithm>

namespace {

// Index i names page i of PageControl1 and node i of the tree; ShowPage, FormShow and the fixed
// page 1 ("Folders") used in PartialFolderChange all rely on this order.
constexpr const char* PageNames[TForm_Configuration::PageCount] = {
    "Integration", "Folders",        "Download List", "Connection", "Dialogs", "Scheduler",
    "Anti-Virus",  "Proxy/Firewall", "Performance",   "General",    "Language"};
// Index 0 is Sunday; the keys pair with CheckBox_Days by index in both FormShow and GatherWrites.
constexpr const char* DayKeys[7] = {
    "ScheduledWeekly_Sun", "ScheduledWeekly_Mon", "ScheduledWeekly_Tue", "ScheduledWeekly_Wed",
    "ScheduledWeekly_Thu", "ScheduledWeekly_Fri", "ScheduledWeekly_Sat"};
// Shown as it stands for the default language; for any other language it is the text handed to the
// preview translator.
constexpr const char* IntroText =
    "Choose the language of the program's windows. The new language is used after the program "
    "is started again.";
// FormShow reads the main window's saved place from here only when the owner is not a visible
// form.
constexpr const char* MainPositionSection = "Form_Main Position";
// What a combo box's frame and drop-down button take beside its text.
constexpr int ComboButtonRoom = 30;

// The combo as wide as its first text in its own font, with room for its button.
void FitToFirstText(TComboBox& Combo) {
    // A throwaway bitmap supplies a canvas on which to measure text in the combo's font.
    TBitmap measure;
    measure.Canvas().Font().Assign(Combo.Font());
    // Requires at least one item: only item 0 is measured.
    Combo.SetWidth(measure.Canvas().TextWidth(Combo.Items().Strings(0)) + ComboButtonRoom);
}
// The colours every colour box offers; a stored colour not among them is added.
constexpr TColor BoxColors[] = {clBlack, clMaroon,  clGreen,  clOlive, clNavy,   clPurple,
                                clTeal,  clGray,    clSilver, clRed,   clLime,   clYellow,
                                clBlue,  clFuchsia, clAqua,   clWhite, clWindow, clGrayText};

void Warn(const std::string& Text, UINT Icon = MB_ICONEXCLAMATION) {
    // Text is translated here, so callers pass the untranslated English text.
    Prompt().MessageBox(Translate(Text), ProductName, MB_OK | Icon);
}

bool DialogBool(const char* Key) {
    // A key whose readers differ: the dialog shows the other default (the clipboard monitor
    // is off here on a fresh profile).
    const TOptionKey* entry = FindOptionKey(Key);
    // A stored OtherDefault counts as true only when it is exactly "true"; any other text gives
    // false.
    const bool fallback = entry && entry->OtherDefault ? std::string(entry->OtherDefault) == "true"
                                                       : OptionDefaultBool(Key);
    // A stored value always wins over either default.
    return ReadBool(OptionsSection, Key, fallback);
}

void SetBoxColor(TColorBox* Box, TColor Color) {
    // Clearing the index first means ItemIndex can show whether SetSelected found the colour, so
    // an earlier selection is never mistaken for a match.
    Box->SetItemIndex(-1);
    Box->SetSelected(Color);
    if (Box->ItemIndex() < 0) {
        // Each colour not in the list adds one "Custom" entry; FormShow clears the items, so these
        // entries do not pile up across showings.
        Box->AddColor(Color, Translate("Custom"));
        Box->SetSelected(Color);
    }
}

void SetEditable(TEdit* Edit, bool On) {
    // The edit stays enabled but read-only, and the button-face colour marks it as not editable.
    Edit->SetReadOnly(!On);
    Edit->SetColor(On ? clWindow : clBtnFace);
}

} // namespace

void TForm_Configuration::ShowPage(int Index) {
    // Values out of range are clamped to the nearest page: a stored 15 opens page 10, and -3 opens
    // page 0.
    Index = std::clamp(Index, 0, PageCount - 1);
    PageControl1->SetActivePageIndex(Index);
    Panel_Head->SetCaption(" " + Translate(PageNames[Index]));
    // The tree may hold fewer nodes than pages, for example before FormShow fills it, so the node
    // lookup is guarded.
    TTreeNode* node = TreeView1->Items().Count() > Index ? TreeView1->Items().Item(Index) : nullptr;
    if (node && TreeView1->Selected() != node) TreeView1->SetSelected(node);
}

int TForm_Configuration::SelectedPage() const {
    return PageControl1->ActivePageIndex();
}

void TForm_Configuration::FormShow() {
    Guarded("procedure TForm_Configuration.FormShow", [&] {
        // FLoading makes ColorChange ignore the box changes made while loading; it is cleared at
        // the end of the load.
        FLoading = true;
        // 1-3: the tree, its width, the size and the place over the main window.
        TreeView1->Items().Clear();
        for (const char* name : PageNames)
            TreeView1->Items().AddChild(nullptr, Translate(name));
        TreeView1->SetWidth(ReadOptionInteger("Options_SectionsListWidth"));
        SetWidth(ReadInteger(OptionsSection, "ConfigurationFormWidth", 500));
        SetHeight(ReadInteger(OptionsSection, "ConfigurationFormHeight", 400));
        int mainLeft = ReadInteger(MainPositionSection, "Left", 100);
        int mainTop = ReadInteger(MainPositionSection, "Top", 100);
        int mainWidth = ReadInteger(MainPositionSection, "Width", 400);
        int mainHeight = ReadInteger(MainPositionSection, "Height", 250);
        // The live main window's place takes precedence, and the saved one is used only when it is
        // hidden or the owner is not a form.
        if (auto* owner = dynamic_cast<TForm*>(Owner()); owner && owner->Visible()) {
            mainLeft = owner->Left();
            mainTop = owner->Top();
            mainWidth = owner->Width();
            mainHeight = owner->Height();
        }
        // Centres the dialog over the main window: with main left 100, width 400 and dialog width
        // 500, the left is 100 + 200 - 250 = 50.
        SetLeft(mainLeft + mainWidth / 2 - Width() / 2);
        SetTop(mainTop + mainHeight / 2 - Height() / 2);

        // 4: languages.
        ComboBox_Language->Items().Clear();
        ComboBox_Language->Items().Add(DefaultLanguageName);
        // The translations come from the shared translator, or else from a fresh one over
        // TranslationsFolder; no result gives an empty list, which leaves only the default
        // language.
        FTranslations = (Translator ? Translator->GetTranslations()
                                    : TTranslator(TranslationsFolder).GetTranslations())
                            .value_or(std::vector<std::string>{});
        for (const std::string& entry : FTranslations)
            ComboBox_Language->Items().Add(entry.substr(0, entry.find('\t')));
        ComboBox_Language->SetDropDownCount(std::min(ComboBox_Language->Items().Count(), 15));
        // A stored language that is not listed gives IndexOf -1, which max raises to item 0, the
        // default language.
        ComboBox_Language->SetItemIndex(
            std::max(0, ComboBox_Language->Items().IndexOf(
                            ReadString(OptionsSection, "CurrentLanguage", DefaultLanguageName))));
        // Called explicitly so the preview labels match the loaded selection.
        LanguageChange();

        // 5: date folders.
        for (size_t i = 0; i < ComboBox_Date.size(); ++i) {
            TComboBox* combo = ComboBox_Date[i];
            combo->Items().Clear();
            // The blank item 0 means "no part", so indices 1 to 3 are Year, Month and Day; the
            // stored words are matched through DatePartIndex and written back through
            // DatePartWord.
            combo->Items().Add("");
            for (const char* part : {"Year", "Month", "Day"})
                combo->Items().Add(Translate(part));
            // Keys are numbered from 1: combo 0 reads "Date1".
            const std::string key = "Date" + std::to_string(i + 1);
            combo->SetItemIndex(DatePartIndex(ReadOptionString(key)));
        }
        for (size_t i = 0; i < ComboBox_Divider.size(); ++i) {
            TComboBox* combo = ComboBox_Divider[i];
            combo->Items().Clear();
            for (const char* divider : {"", "-", "_"})
                combo->Items().Add(divider);
            combo->SetItemIndex(
                DividerIndex(ReadOptionString("DateDivider" + std::to_string(i + 1))));
        }

        // 6: boxes and edits.
        for (const TBoolBox& box : FBoolBoxes)
            box.Box->SetChecked(DialogBool(box.Key));
        for (const TTextEdit& edit : FTextEdits)
            edit.Edit->SetText(FindOptionKey(edit.Key)->Protected
                                   ? ReadProtectedString(OptionsSection, edit.Key, "")
                                   : ReadOptionString(edit.Key));
        Memo_Extensions->SetText(LowerCase(ReadOptionString("Extensions")));
        Edit_PartialFolder->SetText(ReadOptionString("PartialDownloadsDirectory"));
        // The dependent controls are updated only after their check boxes are loaded, so their
        // enabled state matches the stored values.
        BrowserIntegrationClick();
        DateFoldersClick();

        // 7: colours.
        for (TColorBox* box : ColorBoxes) {
            // Every box is refilled with the fixed colours under blank labels; ThemeChange then
            // selects the stored colours and adds any that are missing.
            box->Items().Clear();
            for (const TColor color : BoxColors)
                box->AddColor(color, "");
        }
        ComboBox_Theme->SetItemIndex(
            static_cast<int>(ColorThemeOf(ReadInteger(OptionsSection, "ColorTheme", 0))));
        // Fills the colour boxes and sets the Reset button's state for the loaded theme.
        ThemeChange();

        // 8: connection.
        ComboBox_ConnectionType->SetItemIndex(
            ConnectionTypeIndex(ReadOptionString("ConnectionType")));
        // Fills the speed edit for the loaded type and sets whether it can be edited.
        ConnectionTypeChange();
        RadioButton_AlwaysConnected->SetChecked(ReadOptionBool("AlwaysConnect"));
        RadioButton_DialUp->SetChecked(ReadOptionBool("ConnectUsingDialUp"));
        ListBox_Entries->Items().Clear();
        TDialUp dialUp;
        // A result of 0 from ListEntries is taken as success; on any other result the list stays
        // empty, and IndexOf then leaves no entry selected.
        if (dialUp.ListEntries() == 0)
            for (int i = 0; i < dialUp.Entries().Count(); ++i)
                ListBox_Entries->Items().Add(dialUp.Entries()[i]);
        ListBox_Entries->SetItemIndex(
            ListBox_Entries->Items().IndexOf(ReadOptionString("ModemConnectionEntry")));
        DialUpClick();

        // 9: scheduler.
        for (TComboBox* combo : {ComboBox_StartTime, ComboBox_EndTime}) {
            combo->Items().Clear();
            for (int slot = 0; slot < TimeSlotCount; ++slot)
                combo->Items().Add(FormatDateTime("t", TimeSlotTime(slot)));
            FitToFirstText(*combo);
        }
        ComboBox_StartTime->SetItemIndex(ValidTimeSlot(ReadOptionInteger("ScheduledStartTime")));
        ComboBox_EndTime->SetItemIndex(ValidTimeSlot(ReadOptionInteger("ScheduledEndTime")));
        for (size_t i = 0; i < CheckBox_Days.size(); ++i)
            CheckBox_Days[i]->SetChecked(ReadOptionBool(DayKeys[i]));
        DateTimePicker_Start->SetDateTime(ReadOptionDateTime("ScheduledRecurrence_StartTime"));
        DateTimePicker_End->SetDateTime(ReadOptionDateTime("ScheduledRecurrence_EndTime"));
        RadioButton_NoEnd->SetChecked(ReadOptionBool("ScheduledRecurrence_NoEnd"));
        RadioButton_EndBy->SetChecked(ReadOptionBool("ScheduledRecurrence_EndBy"));
        EndByClick();
        ScheduleClick();

        // 10-11: proxies, anti-virus, numbers.
        ProxyClick();
        VirusCheckClick();
        for (const TNumberEdit& number : FNumbers)
            number.Edit->SetText(std::to_string(ReadOptionInteger(number.Key) / number.Factor));

        // Reopens the page last saved by SaveFormState, clamped by ShowPage.
        ShowPage(ReadInteger(OptionsSection, "Options_SelectedItem", 0));
        FLoading = false;
    });
}

void TForm_Configuration::BrowserIntegrationClick() {
    // The browser boxes keep their checked state while disabled, and GatherWrites still writes
    // them.
    for (TCheckBox* box : {CheckBox_IE, CheckBox_Netscape, CheckBox_Opera})
        box->SetEnabled(CheckBox_BrowserIntegration->Checked());
}

void TForm_Configuration::DateFoldersClick() {
    for (TComboBox* combo : ComboBox_Date)
        combo->SetEnabled(CheckBox_DateFolders->Checked());
    for (TComboBox* combo : ComboBox_Divider)
        combo->SetEnabled(CheckBox_DateFolders->Checked());
}

void TForm_Configuration::ThemeChange() {
    const TColorTheme theme = ColorThemeOf(ComboBox_Theme->ItemIndex());
    bool changed = false;
    for (size_t i = 0; i < ColorBoxes.size(); ++i) {
        const auto part = static_cast<TColorPart>(i);
        const int fallback = ColorKeyDefault(theme, part);
        // Reads the colours stored for the chosen theme, falling back to that theme's built-in
        // colours.
        const int stored = ReadInteger(OptionsSection, ColorKeyName(theme, part), fallback);
        // Becomes true once any stored colour differs from its default, and only then can Reset do
        // anything.
        changed = changed || stored != fallback;
        SetBoxColor(ColorBoxes[i], stored);
    }
    // Remembers the built-in theme that Reset restores; -1 stands for Custom, which has nothing to
    // restore.
    FResetTheme = theme == TColorTheme::Custom ? -1 : static_cast<int>(theme);
    Button_Reset->SetEnabled(theme != TColorTheme::Custom && changed);
}

void TForm_Configuration::ColorChange() {
    // Ignored while FormShow is loading the boxes.
    if (FLoading) return;
    if (ComboBox_Theme->ItemIndex() != static_cast<int>(TColorTheme::Custom))
        ComboBox_Theme->SetItemIndex(static_cast<int>(TColorTheme::Custom));
    // The combo now shows Custom, but FResetTheme is unchanged, so Reset returns to the theme the
    // user started from.
    Button_Reset->SetEnabled(FResetTheme >= 0);
}

void TForm_Configuration::ResetClick() {
    if (FResetTheme < 0) return;
    const auto theme = static_cast<TColorTheme>(FResetTheme);
    ComboBox_Theme->SetItemIndex(FResetTheme);
    // Only the boxes change; the stored colours are overwritten only if OK later writes them.
    for (size_t i = 0; i < ColorBoxes.size(); ++i)
        SetBoxColor(ColorBoxes[i], ColorKeyDefault(theme, static_cast<TColorPart>(i)));
    Button_Reset->SetEnabled(false);
}

void TForm_Configuration::ConnectionTypeChange() {
    // No selection (-1) is treated as type 0.
    const int type = std::max(0, ComboBox_ConnectionType->ItemIndex());
    const bool other = type == OtherConnectionType;
    SetEditable(Edit_Bps, other);
    // Only the free-entry type shows the stored speed and can be typed in; every other type shows
    // its fixed rate, replacing whatever was typed.
    Edit_Bps->SetText(
        std::to_string(other ? ReadOptionInteger("ConnectionSpeed") : ConnectionTypeBps(type)));
}

void TForm_Configuration::DialUpClick() {
    const bool dialUp = RadioButton_DialUp->Checked();
    ListBox_Entries->SetEnabled(dialUp);
    CheckBox_AutoDownload->SetEnabled(dialUp);
    CheckBox_Disconnect->SetEnabled(dialUp);
}

void TForm_Configuration::ScheduleClick() {
    // The panel is hidden rather than disabled, and its values are still written on OK.
    Panel_Schedule->SetVisible(CheckBox_UseSchedule->Checked());
}

void TForm_Configuration::EndByClick() {
    DateTimePicker_End->SetEnabled(RadioButton_EndBy->Checked());
}

void TForm_Configuration::ProxyClick() {
    for (TEdit* edit : {Edit_HTTPAddress, Edit_HTTPPort, Edit_HTTPUser, Edit_HTTPPass})
        SetEditable(edit, CheckBox_HTTPProxy->Checked());
    for (TEdit* edit : {Edit_FTPAddress, Edit_FTPPort})
        SetEditable(edit, CheckBox_FTPProxy->Checked());
}

void TForm_Configuration::VirusCheckClick() {
    SetEditable(Edit_AntivirusParameters, CheckBox_VirusCheck->Checked());
}

void TForm_Configuration::FindProxy(const std::string& Protocol, TCheckBox* Box, TEdit* Address,
                                    TEdit* Port) {
    const auto proxy = FindSystemProxy(ReadProxySettings(), Protocol);
    // When nothing is found, the message is put in the Address edit itself, and the check box and
    // Port are left as they were.
    if (!proxy) {
        Address->SetText(Translate("Could not detect proxy settings, please enter manually"));
        return;
    }
    Address->SetText(proxy->Address);
    Port->SetText(proxy->Port);
    // A proxy that is found turns its box on, and ProxyClick then makes the matching edits
    // editable.
    Box->SetChecked(true);
    ProxyClick();
}

void TForm_Configuration::LanguageChange() {
    // An empty list or no selection counts as the default language.
    const std::string name =
        ComboBox_Language->Items().Count() > 0 && ComboBox_Language->ItemIndex() >= 0
            ? ComboBox_Language->Items().Strings(ComboBox_Language->ItemIndex())
            : DefaultLanguageName;
    // Cleared before the lookup so that a language with no matching entry leaves FTranslationFile
    // empty, and GatherWrites then keeps the stored TranslationFile.
    FPreview.reset();
    FTranslationFile.clear();
    if (name == DefaultLanguageName) {
        for (TLabel* label : {Label_Date, Label_Email, Label_Comment})
            label->SetCaption("");
        Label_Author->SetCaption(ProductName);
        Label_Intro->SetCaption(IntroText);
        return;
    }
    const auto entry =
        std::find_if(FTranslations.begin(), FTranslations.end(), [&](const std::string& Entry) {
            // The first entry in which the shown name occurs anywhere wins, including the file
            // part after the tab.
            return Entry.find(name) != std::string::npos;
        });
    if (entry == FTranslations.end()) return;
    // The text after the tab names the translation file.
    FTranslationFile = entry->substr(entry->find('\t') + 1);
    auto preview = std::make_unique<TTranslator>(TranslationsFolder);
    if (!preview->LoadTranslation(FTranslationFile)) return;
    const TTranslation& translation = *preview->Translation;
    Label_Date->SetCaption(translation.Date);
    Label_Author->SetCaption(translation.Author);
    Label_Email->SetCaption(translation.Email);
    Label_Comment->SetCaption(translation.Comment);
    // Translated by the preview translator rather than the running one, so the chosen language is
    // shown before the program is restarted.
    Label_Intro->SetCaption(preview->Translate(IntroText));
    // Kept until the next change of language, which resets it.
    FPreview = std::move(preview);
}

void TForm_Configuration::AntivirusPathClick() {
    TOpenDialog dialog(this);
    dialog.SetTitle(Translate("Select program"));
    dialog.SetFilter("Executable files (*.exe;*.bat;*.com)|*.EXE;*.BAT;*.COM");
    dialog.SetDefaultExt(".exe");
    dialog.SetInitialDir("c:\\");
    if (!Prompt().Execute(dialog)) return;
    Edit_AntivirusPath->SetText(dialog.FileName());
    // Choosing a program also turns virus checking on and makes its parameters editable.
    CheckBox_VirusCheck->SetChecked(true);
    VirusCheckClick();
}

void TForm_Configuration::FolderClick(TEdit* Edit) {
    TFolderDialog dialog(this);
    SetFolderDialogCaptions(dialog);
    dialog.SetFolder(Edit->Text());
    // Cancelling leaves the edit as it was.
    if (Prompt().Execute(dialog)) Edit->SetText(dialog.Folder());
}

bool TForm_Configuration::CheckNumbers() {
    // Works on a copy, so the speed edit is added only when the free-entry type is chosen and a
    // fixed-rate speed is never refused.
    std::vector<TNumberEdit> numbers = FNumbers;
    if (ComboBox_ConnectionType->ItemIndex() == OtherConnectionType)
        numbers.push_back({Edit_Bps, "ConnectionSpeed", 3, 1, false});
    for (const TNumberEdit& number : numbers) {
        // Stops at the first refusal: its page is shown and the edit focused before the warning,
        // so the user lands on the field once the warning is dismissed.
        const std::optional<int> value = OptionNumber(Trim(number.Edit->Text()), number.Factor);
        const char* refusal = !value ? "You have to enter a number."
                              : number.AtLeastOne && *value < 1
                                  ? "You have to enter a number of at least 1."
                                  : nullptr;
        if (!refusal) continue;
        ShowPage(number.Page);
        if (number.Edit->CanFocus()) number.Edit->SetFocus();
        Warn(refusal);
        return false;
    }
    return true;
}

void TForm_Configuration::KeepANumberIn(TEdit* Edit) {
    // Remembers the text on entry so a blank exit can restore it; only blank text is caught here,
    // and other bad input is left for CheckNumbers on OK.
    Edit->OnEnter = [this, Edit](TComponent*) { FEnteredNumber = Edit->Text(); };
    // Raised once the focus has moved on: taking it back refuses the move.
    Edit->OnExit = [this, Edit](TComponent*) {
        if (!Trim(Edit->Text()).empty()) return;
        Warn("You have to enter a number.");
        Edit->SetText(FEnteredNumber);
        if (Edit->CanFocus()) Edit->SetFocus();
    };
}

// Only collects values; nothing is stored until Apply in SpeedButton_OKClick, so a later refusal
// leaves every setting untouched.
void TForm_Configuration::GatherWrites(TOptionWrites& Writes) {
    for (size_t i = 0; i < ComboBox_Date.size(); ++i)
        Writes.String("Date" + std::to_string(i + 1), DatePartWord(ComboBox_Date[i]->ItemIndex()));
    for (size_t i = 0; i < ComboBox_Divider.size(); ++i)
        Writes.String("DateDivider" + std::to_string(i + 1),
                      DividerWord(ComboBox_Divider[i]->ItemIndex()));
    for (const TBoolBox& box : FBoolBoxes)
        Writes.Bool(box.Key, box.Box->Checked());
    for (const TTextEdit& edit : FTextEdits)
        Writes.String(edit.Key, edit.Edit->Text());

    // The colours are written under the keys of the selected theme, so each theme, Custom
    // included, keeps its own set.
    const TColorTheme theme = ColorThemeOf(std::max(0, ComboBox_Theme->ItemIndex()));
    Writes.Integer("ColorTheme", static_cast<int>(theme));
    for (size_t i = 0; i < ColorBoxes.size(); ++i)
        Writes.Integer(ColorKeyName(theme, static_cast<TColorPart>(i)), ColorBoxes[i]->Selected());

    for (size_t i = 0; i < CheckBox_Days.size(); ++i)
        Writes.Bool(DayKeys[i], CheckBox_Days[i]->Checked());
    const int startSlot = std::max(0, ComboBox_StartTime->ItemIndex());
    const int endSlot = std::max(0, ComboBox_EndTime->ItemIndex());
    Writes.Integer("ScheduledStartTime", startSlot);
    Writes.Integer("ScheduledEndTime", endSlot);
    Writes.DateTime("ScheduledRecurrence_StartTime", DateTimePicker_Start->DateTime());
    Writes.DateTime("ScheduledRecurrence_EndTime", DateTimePicker_End->DateTime());
    // The slot times are stored alongside the slot indices.
    Writes.DateTime("StartTime", TimeSlotTime(startSlot));
    Writes.DateTime("EndTime", TimeSlotTime(endSlot));
    Writes.Bool("ScheduledRecurrence_NoEnd", RadioButton_NoEnd->Checked());
    Writes.Bool("ScheduledRecurrence_EndBy", RadioButton_EndBy->Checked());

    for (const TNumberEdit& number : FNumbers)
        Writes.Integer(number.Key, *OptionNumber(Trim(number.Edit->Text()), number.Factor));
    const int type = std::max(0, ComboBox_ConnectionType->ItemIndex());
    Writes.String("ConnectionType", ConnectionTypeName(type));
    // Written for every type; for a fixed type the edit holds that type's rate, and text that
    // cannot be read gives 0.
    Writes.Integer("ConnectionSpeed", OptionNumber(Trim(Edit_Bps->Text())).value_or(0));
    Writes.Bool("AlwaysConnect", RadioButton_AlwaysConnected->Checked());
    Writes.Bool("ConnectUsingDialUp", RadioButton_DialUp->Checked());
    const int entry = ListBox_Entries->ItemIndex();
    // No selected entry writes an empty string.
    Writes.String("ModemConnectionEntry",
                  entry >= 0 ? ListBox_Entries->Items().Strings(entry) : std::string());

    Writes.String("Extensions", NormaliseExtensions(Memo_Extensions->Text()));
    const std::string language =
        ComboBox_Language->Items().Strings(std::max(0, ComboBox_Language->ItemIndex()));
    Writes.String("CurrentLanguage", language);
    // Written only when a translation file was found; otherwise the stored value stays.
    if (!FTranslationFile.empty()) Writes.String("TranslationFile", FTranslationFile);
}

// Decides whether the new partial folder may be written; false aborts OK, so no setting is
// written.
bool TForm_Configuration::PartialFolderChange(TOptionWrites& Writes) {
    const std::string key = "PartialDownloadsDirectory";
    const std::string stored = ReadOptionString(key);
    const std::string wanted = ExcludeTrailingBackslash(Trim(Edit_PartialFolder->Text()));
    if (wanted.empty()) {
        ShowPage(1);
        Warn("Please enter a valid filepath.");
        return false;
    }
    // The comparison ignores case and trailing "\": "c:\temp" matches a stored "C:\Temp\", so the
    // folder is written without asking.
    if (SameText(wanted, ExcludeTrailingBackslash(stored))) {
        Writes.String(key, wanted);
        return true;
    }
    const std::string question =
        Translate("You have changed Partial Downloads Directory.") + "\r" +
        Translate("Do you want to move partially downloaded files to new directory (downloads "
                  "will be lost otherwise)?");
    // Answering No still accepts the new folder, without moving any files.
    if (Prompt().MessageBox(question, ProductName, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) !=
        IDYES) {
        Writes.String(key, wanted);
        return true;
    }
    // A null hook is treated as no download running; on refusal the edit is set back to the stored
    // folder.
    if (AnyDownloadRunning && AnyDownloadRunning()) {
        Prompt().MessageBox(Translate("You have downloads in progress. Pause them first!"),
                            ProductName, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        Edit_PartialFolder->SetText(stored);
        return false;
    }
    const TPartialMoveResult moved = MovePartialDownloads(
        stored, wanted, Records ? Records() : std::vector<TLocalDownloadinfo*>{});
    // On failure each path that could not be moved is listed, the new folder is not written, and
    // the edit keeps the new text.
    if (!moved.Moved) {
        std::string text = Translate("The partially downloaded files couldn't be moved:");
        for (const std::string& path : moved.Failed)
            text += "\r" + path;
        ShowPage(1);
        Prompt().MessageBox(text, ProductName, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        return false;
    }
    Writes.String(key, wanted);
    return true;
}

bool TForm_Configuration::SpeedButton_OKClick() {
    bool accepted = false;
    Guarded("procedure TForm_Configuration.SpeedButton_OKClick", [&] {
        // The order matters: numbers are checked first so GatherWrites' dereferences hold, the
        // partial folder comes last because it may move files, and Apply runs only after every
        // check passes.
        if (!CheckNumbers()) return;
        TOptionWrites writes;
        GatherWrites(writes);
        if (!PartialFolderChange(writes)) return;
        writes.Apply();
        // Applied directly rather than through writes, and only once the writes have been applied.
        SetLaunchOnStartup(CheckBox_Launch->Checked(), ProgramFileName);
        accepted = true;
        // The modal result is set only on success, and accepted reports the same outcome to the
        // caller.
        SetModalResult(mrOk);
    });
    return accepted;
}

void TForm_Configuration::SpeedButton_CancelClick() {
    SetModalResult(mrCancel);
}

void TForm_Configuration::SaveFormState() {
    // FormShow reads these values back on the next showing.
    WriteInteger(OptionsSection, "ConfigurationFormWidth", Width());
    WriteInteger(OptionsSection, "ConfigurationFormHeight", Height());
    WriteInteger(OptionsSection, "Options_SectionsListWidth", TreeView1->Width());
    WriteInteger(OptionsSection, "Options_SelectedItem", SelectedPage());
}
