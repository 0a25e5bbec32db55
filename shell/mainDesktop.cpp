// The main window on the desktop: where it stands (its "Form_Main Position" section, saved
// whenever it is restored, maximised or minimised and at the end, brought back onto the
// screen when it first shows), the URLs dropped on it, its icon in the notification area,
// whose click shows the window or sends it there, and the browsers handing it their
// downloads, which the tray menu switches.
#include "engine/Constants.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Url.h"
#include "gui/ImageList.h"
#include "runtime/Exception.h"
#include "shell/BrowserIntegration.h"
#include "shell/Downloads.h"
#include "shell/FormPosition.h"
#include "shell/HandOff.h"
#include "shell/components/DropURLTarget.h"
#include "shell/components/TrayIcon.h"
#include "shell/main.h"

namespace {

// The tray image list: the program's icon, and the same greyed while the browsers are not
// handed their downloads.
enum TTrayImage { TrayImageEnabled, TrayImageDisabled };
constexpr int TrayIconSize = 16;

} // namespace

void TMainForm::CreateDropTarget() {
    DropURLTarget1 = new TDropURLTarget(this);
    DropURLTarget1->SetDragtypes(dtLink);
    DropURLTarget1->SetShowImage(true);
    DropURLTarget1->SetGetDataOnEnter(true);
    DropURLTarget1->OnDrop = [this](TComponent*, TShiftState, POINT, DWORD&) {
        DropURLTarget1Drop();
    };
    // Without OLE's consent the program still runs; it only takes no drops.
    Guarded("procedure TForm_Main.FormCreate", [&] { DropURLTarget1->Register(this); });
}

void TMainForm::DropURLTarget1Drop() {
    Guarded("procedure TForm_Main.DropURLTarget1Drop", [&] {
        const std::string& url = DropURLTarget1->URL();
        if (!DownloadSystem || !IsDownloadUrl(url)) return;
        auto parsed = std::make_unique<TUrl>(url);
        if (parsed->FFileName.empty()) return;
        DownloadSystem->AddDownload(std::make_unique<TLocalDownloadinfo>(std::move(parsed), ""));
    });
}

void TMainForm::CreateTrayIcon() {
    ImageList_Tray = new TImageList(this, TrayIconSize, TrayIconSize);
    for (const char* name : {"MAINICON", "TRAY_DISABLED"}) {
        TIcon icon;
        if (icon.LoadFromResourceName(GetModuleHandleA(nullptr), name, TrayIconSize))
            ImageList_Tray->AddIcon(&icon);
    }
    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->SetShowHint(false);
    TrayIcon1->SetPopupMenu(PopupMenu_TrayIcon);
    TrayIcon1->OnClick = [this](TComponent*) { TrayIconClick(); };
    SetTrayIconImage();
    TrayIcon1->Loaded();
}

void TMainForm::SetTrayIconImage() {
    // A window that never started up (the tests' own) has no tray icon to change.
    if (!TrayIcon1) return;
    const bool integrated = ReadBool(OptionsSection, "EnableBrowserIntegration", true);
    const bool showDisabled = ReadBool(OptionsSection, "ShowDisabledIcon", true);
    const int image = !integrated && showDisabled ? TrayImageDisabled : TrayImageEnabled;
    if (image >= ImageList_Tray->Count()) return;
    TIcon icon;
    ImageList_Tray->GetIcon(image, icon);
    TrayIcon1->SetIcon(icon);
}

void TMainForm::UpdateBrowserIntegrationSettings() {
    Guarded("procedure TForm_Main.UpdateBrowserIntegrationSettings", [&] {
        // The clipboard monitor watches these; an emptied list means the defaults.
        if (ReadString(OptionsSection, "Extensions", "").empty())
            WriteString(OptionsSection, "Extensions", DefaultExtensions);
        TBrowserIntegration(ProgramFolder).UpdateBrowserIntegrationSettings();
        SetTrayIconImage();
    });
}

void TMainForm::BrowserIntegration1Click() {
    Guarded("procedure TForm_Main.BrowserIntegration1Click", [&] {
        BrowserIntegration1->SetChecked(!BrowserIntegration1->Checked());
        WriteBool(OptionsSection, "EnableBrowserIntegration", BrowserIntegration1->Checked());
        UpdateBrowserIntegrationSettings();
    });
}
