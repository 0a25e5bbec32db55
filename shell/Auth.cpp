/*
 * Builds the login window in code at a fixed client size: realm and host as read-only labels, then
 * the user and password edits, then OK and Cancel. OK passes the typed login to the download
 * system for this request and Cancel passes the refusal, and both then close. Closing only hides
 * the window and raises OnClosed for the owner.
 */
#include "shell/Auth.h"

#include "engine/Translator.h"
#include "shell/Downloads.h"
#include "shell/TextFit.h"

namespace {

constexpr int ClientW = 246;
constexpr int ClientH = 131;
constexpr int Margin = 8;
constexpr int TitleWidth = 56;
// Values start after the 56-pixel titles: 8 + 56 + 6 = 70, which leaves 246 - 70 - 8 = 168 for
// them.
constexpr int ValueLeft = Margin + TitleWidth + 6;
constexpr int ValueWidth = ClientW - ValueLeft - Margin;
constexpr int ButtonWidth = 89;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 8;

} // namespace

TForm_Auth::TForm_Auth(TComponent* AOwner, TLoginRequest Request)
    : TForm(AOwner), FRequest(std::move(Request)) {
    SetName("Form_Auth");
    SetCaption(Translate("Authorization Required"));
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(TPosition::poScreenCenter);
    SetKeyPreview(true);
    // The client size counts only once the window with its frame exists.
    HandleNeeded();
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    const auto title = [this](TLabel*& Label, const char* Text, int Top) {
        Label = new TLabel(this);
        Label->SetAutoSize(false);
        // Right-aligned, so each title ends next to its value.
        Label->SetAlignment(TAlignment::taRightJustify);
        Label->SetCaption(Translate(Text));
        Label->SetBounds(Margin, Top, TitleWidth, 13);
        Label->SetParent(this);
    };
    const auto edit = [this](TEdit*& Edit, int Top) {
        Edit = new TEdit(this);
        Edit->SetBounds(ValueLeft, Top, ValueWidth, 21);
        Edit->SetParent(this);
    };
    const auto value = [this](TLabel*& Label, const std::string& Text, int Top) {
        Label = new TLabel(this);
        Label->SetAutoSize(false);
        Label->SetCaption(Text);
        Label->SetBounds(ValueLeft, Top, ValueWidth, 13);
        Label->SetParent(this);
    };
    // Each title sits 3 pixels below its edit so that the two texts line up.
    title(lblUser, "User:", 53);
    edit(Edit_User, 50);
    title(lblPassword, "Pass:", 78);
    const int buttonTop = ClientH - Margin - ButtonHeight;
    // The two buttons are centred as a pair: (246 - 178 - 8) / 2 = 30, so OK is at 30 and Cancel
    // at 127, both at 131 - 8 - 23 = 100 down.
    const int buttonLeft = (ClientW - 2 * ButtonWidth - ButtonGap) / 2;
    {
        SpeedButton_OK = new TButton(this);
        SpeedButton_OK->SetCaption(Translate("OK"));
        SpeedButton_OK->SetDefault(true);
        SpeedButton_OK->SetBounds(buttonLeft, buttonTop, ButtonWidth, ButtonHeight);
        FitCaption(*SpeedButton_OK, Translate("OK"), ButtonCaptionRoom);
        SpeedButton_OK->OnClick = [this](TComponent*) { SpeedButton_OKClick(); };
        SpeedButton_OK->SetParent(this);
    }
    {
        SpeedButton_Cancel = new TButton(this);
        SpeedButton_Cancel->SetCaption(Translate("Cancel"));
        SpeedButton_Cancel->SetCancel(true);
        SpeedButton_Cancel->SetBounds(buttonLeft + ButtonWidth + ButtonGap, buttonTop, ButtonWidth,
                                      ButtonHeight);
        FitCaption(*SpeedButton_Cancel, Translate("Cancel"), ButtonCaptionRoom);
        SpeedButton_Cancel->OnClick = [this](TComponent*) { SpeedButton_CancelClick(); };
        SpeedButton_Cancel->SetParent(this);
    }
    title(lblRealmTitle, "Realm:", Margin);
    title(lblHostTitle, "Host:", Margin + 18);
    value(lblRealm, FRequest.Realm, Margin);
    value(lblHost, FRequest.Url.FHost, Margin + 18);
    // The password edit is made after the buttons, so by order of creation it would follow them in
    // the tab order.
    edit(Edit_Pass, 75);
    Edit_Pass->SetPasswordChar('*');
    // The tab order follows the fields from top to bottom.
    Edit_Pass->SetTabOrder(1);
    SetActiveControl(Edit_User);
    OnClose = [this](TComponent*, TCloseAction& Action) {
        // Hidden, not freed, while its own handler runs; OnClosed lets the owner free it later.
        Action = TCloseAction::caHide;
        if (OnClosed) OnClosed(this);
    };
}

void TForm_Auth::SpeedButton_OKClick() {
    // Without a download system the login is dropped and the window only closes.
    if (DownloadSystem)
        ConfirmLogin(*DownloadSystem, FRequest, Edit_User->Text(), Edit_Pass->Text());
    Close();
}

void TForm_Auth::SpeedButton_CancelClick() {
    if (DownloadSystem) CancelLogin(*DownloadSystem, FRequest);
    Close();
}
