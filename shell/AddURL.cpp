/*
 * Shows a resizable tool window with one combo box of recent URLs and OK and Cancel. Each show
 * reloads the list from the file named at creation and empties the text. OK stores the entry in
 * that file before closing with mrOk.
 */
#include "shell/AddURL.h"

#include "engine/Translator.h"
#include "runtime/Strings.h"
#include "shell/FormPosition.h"
#include "shell/UrlHistory.h"

namespace {

constexpr int DesignWidth = 420;
constexpr int DesignHeight = 92;
constexpr int Margin = 6;

} // namespace

TForm_AddURL::TForm_AddURL(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_AddURL");
    SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
    SetCaption(Translate("Enter URL to download:"));
    SetBounds(0, 0, DesignWidth, DesignHeight);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    Constraints().MinWidth = 200;
    Constraints().MinHeight = 85;
    {
        ComboBox_URL = new TComboBox(this);
        ComboBox_URL->SetStyle(TComboBoxStyle::csDropDown);
        ComboBox_URL->SetDropDownCount(9);
        ComboBox_URL->SetParent(this);
    }
    FButtons = MakeDialogButtons(*this, [this] { SpeedButton_OKClick(); });
    SpeedButton_OK = FButtons.OK;
    SpeedButton_Abort = FButtons.Cancel;
    OnShow = [this](TComponent*) { FormShow(); };
    OnResize = [this](TComponent*) { FormResize(); };
    OnClose = [this](TComponent*, TCloseAction&) { SavePosition(*this); };
    FRecentUrlsFile = RecentUrlsFile();
    LoadStoredPosition(*this);
    FormResize();
}

void TForm_AddURL::FormShow() {
    TListItems& items = ComboBox_URL->Items();
    // Cleared first, so that the list matches the file and keeps no items from an earlier show.
    items.Clear();
    for (const std::string& url : LoadRecentUrls(FRecentUrlsFile))
        items.Add(url);
    ComboBox_URL->SetText("");
    ComboBox_URL->SetFocus();
}

void TForm_AddURL::FormResize() {
    const int width = ClientWidth();
    // Only the width follows the window; the combo box keeps its own height.
    ComboBox_URL->SetBounds(Margin, Margin, width - 2 * Margin, ComboBox_URL->Height());
    FButtons.Place(*this);
}

void TForm_AddURL::SpeedButton_OKClick() {
    const std::string text = Trim(URL());
    // The trimmed text is written back, so the caller reading URL gets it trimmed too.
    SetURL(text);
    // A file that cannot be written keeps the window open, without a message.
    if (!RecordRecentUrl(FRecentUrlsFile, text)) return;
    SetModalResult(mrOk);
}
