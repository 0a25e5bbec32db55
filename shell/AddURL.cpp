#include "shell/AddURL.h"

#include "engine/Translator.h"
#include "runtime/Strings.h"
#include "shell/FormPosition.h"
#include "shell/UrlHistory.h"

namespace {

constexpr int DesignWidth = 420;
constexpr int DesignHeight = 92;
constexpr int Margin = 6;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;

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
    {
        SpeedButton_OK = new TButton(this);
        SpeedButton_OK->SetCaption(Translate("OK"));
        SpeedButton_OK->SetDefault(true);
        SpeedButton_OK->OnClick = [this](TComponent*) { SpeedButton_OKClick(); };
        SpeedButton_OK->SetParent(this);
    }
    {
        SpeedButton_Abort = new TButton(this);
        SpeedButton_Abort->SetCaption(Translate("Cancel"));
        SpeedButton_Abort->SetCancel(true);
        SpeedButton_Abort->SetModalResult(mrCancel);
        SpeedButton_Abort->SetParent(this);
    }
    OnShow = [this](TComponent*) { FormShow(); };
    OnResize = [this](TComponent*) { FormResize(); };
    OnClose = [this](TComponent*, TCloseAction&) { SavePosition(*this); };
    FRecentUrlsFile = RecentUrlsFile();
    LoadStoredPosition(*this);
    FormResize();
}

void TForm_AddURL::FormShow() {
    TListItems& items = ComboBox_URL->Items();
    items.Clear();
    for (const std::string& url : LoadRecentUrls(FRecentUrlsFile))
        items.Add(url);
    ComboBox_URL->SetText("");
    ComboBox_URL->SetFocus();
}

void TForm_AddURL::FormResize() {
    const int width = ClientWidth();
    const int height = ClientHeight();
    ComboBox_URL->SetBounds(Margin, Margin, width - 2 * Margin, ComboBox_URL->Height());
    const int top = height - Margin - ButtonHeight;
    const int cancelLeft = width - Margin - ButtonWidth;
    SpeedButton_Abort->SetBounds(cancelLeft, top, ButtonWidth, ButtonHeight);
    SpeedButton_OK->SetBounds(cancelLeft - ButtonGap - ButtonWidth, top, ButtonWidth, ButtonHeight);
}

void TForm_AddURL::SpeedButton_OKClick() {
    const std::string text = Trim(URL());
    SetURL(text);
    // A file that cannot be written keeps the window open, without a message.
    if (!RecordRecentUrl(FRecentUrlsFile, text)) return;
    SetModalResult(mrOk);
}
