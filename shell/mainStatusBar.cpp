// The main window's status bar: the hint or "Ready", the hang-up and scheduler switches
// (a click on their panel toggles them), the total rate and the longest time left.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "gui/Hints.h"
#include "gui/Prompt.h"
#include "runtime/Exception.h"
#include "shell/Downloads.h"
#include "shell/StatusBarTexts.h"
#include "shell/main.h"
#include "shell/mainServices.h"

#include <algorithm>
#include <initializer_list>

namespace {

enum TStatusPanelIndex { PanelHint, PanelHangUp, PanelScheduler, PanelRate, PanelTimeLeft };

// Room for the panel's bevel and the text's margins.
constexpr int PanelTextMargin = 16;
// The window's border on both sides.
constexpr int FrameAllowance = 8;

bool HangUpEnabled() {
    return ReadBool(OptionsSection, "DisconnectAfterDownload", false) &&
           ReadBool(OptionsSection, "ConnectUsingDialUp", false);
}

// The longer of two translated texts, in characters.
const std::string& Longer(const std::string& A, const std::string& B) {
    return A.size() >= B.size() ? A : B;
}

} // namespace

void TMainForm::UpdateStatusBar() {
    Guarded("procedure TForm_Main.UpdateStatusBar", [&] {
        SetHintPanel(ReadyStatusText);
        StatusBar1->SetPanelText(PanelHangUp, HangUpEnabled() ? Translate("Hang Up Enabled")
                                                              : Translate("Hang Up Disabled"));
        StatusBar1->SetPanelText(PanelScheduler, ReadBool(OptionsSection, "UseSchedule", false)
                                                     ? Translate("Scheduler Enabled")
                                                     : Translate("Scheduler Disabled"));
    });
}

void TMainForm::ConnectStatusBarRefresh() {
    // Leaving a button for the toolbar's ground, the list or the tree takes its hint away.
    for (TControl* control :
         std::initializer_list<TControl*>{Panel_Buttons, Panel_Arrows, Panel_LargeButtons,
                                          Panel_SmallButtons, VDT_Downloads, TreeView_Categories})
        control->OnMouseMove = [this, own = control->OnMouseMove](TComponent* Sender,
                                                                  TShiftState Shift, int X, int Y) {
            UpdateStatusBar();
            if (own) own(Sender, Shift, X, Y);
        };
}

void TMainForm::ShowHintInStatusBar() {
    const std::string& hint = ApplicationHints().Hint();
    SetHintPanel(hint.empty() ? ReadyStatusText : hint);
}

// A hint longer than the room left of the other panels is shown whole: the panels after it
// move right while it shows.
void TMainForm::SetHintPanel(const std::string& Text) {
    int others = 0;
    for (int i = PanelHangUp; i < StatusBar1->PanelCount(); ++i)
        others += StatusBar1->Panels(i).Width;
    const int rest = std::max(0, Width() - others - FrameAllowance);
    StatusBar1->SetPanelWidth(
        PanelHint, std::max(rest, StatusBar1->Canvas().TextWidth(Text) + PanelTextMargin));
    StatusBar1->SetPanelText(PanelHint, Text);
}

void TMainForm::UpdateStatusBarFast() {
    Guarded("procedure TForm_Main.UpdateStatusBarFast", [&] {
        const auto samples =
            DownloadSystem ? RateSamples(DownloadSystem->Downloaders) : std::vector<TRateSample>{};
        StatusBar1->SetPanelText(PanelRate, TransferRateText(TotalTransferRate(samples)));
        StatusBar1->SetPanelText(PanelTimeLeft, TotalTimeLeft(samples));
    });
}

void TMainForm::MakeStatusBarCaptionsFit() {
    Guarded("procedure TForm_Main.MakeStatusBarCaptionsFit", [&] {
        TCanvas& canvas = StatusBar1->Canvas();
        auto fit = [&](int Panel, const std::string& Text) {
            StatusBar1->SetPanelWidth(Panel, canvas.TextWidth(Text) + PanelTextMargin);
        };
        fit(PanelHangUp, Longer(Translate("Hang Up Disabled"), Translate("Hang Up Enabled")));
        fit(PanelScheduler,
            Longer(Translate("Scheduler Disabled"), Translate("Scheduler Enabled")));
        fit(PanelRate, "9999,9" + Translate("kB/s"));
        fit(PanelTimeLeft, "00:00:00");
        UpdateStatusBar();
    });
}

void TMainForm::StatusBarClick(int X) {
    Guarded("procedure TForm_Main.StatusBar1Click", [&] {
        switch (StatusBar1->PanelAt(X)) {
        case PanelHangUp:
            // Toggled whatever the connection; the panel says "Enabled" only with dial-up.
            WriteBool(OptionsSection, "DisconnectAfterDownload",
                      !ReadBool(OptionsSection, "DisconnectAfterDownload", false));
            break;
        case PanelScheduler:
            WriteBool(OptionsSection, "UseSchedule",
                      !ReadBool(OptionsSection, "UseSchedule", false));
            ReloadSchedulerSettings();
            break;
        default:
            break;
        }
        UpdateStatusBar();
    });
}

void TMainForm::SpeedButton_HangUpClick() {
    Guarded("procedure TForm_Main.SpeedButton_HangUpClick", [&] {
        if (!ReadBool(OptionsSection, "ConnectUsingDialUp", false)) {
            ShowMessage(Translate("This feature is only available for non permanent connections.") +
                        "\r" + Translate("You can change you connection in the options section."));
            return;
        }
        WriteBool(OptionsSection, "DisconnectAfterDownload",
                  !ReadBool(OptionsSection, "DisconnectAfterDownload", false));
        UpdateStatusBar();
    });
}
