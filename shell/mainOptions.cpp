// The main window's File commands that reach the settings: the options dialog, whose
// settings the window applies after OK, and the check for a newer version (also at
// start-up).
#include "engine/Constants.h"
#include "engine/GeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "runtime/Exception.h"
#include "shell/BrowserIntegration.h"
#include "shell/Configuration.h"
#include "shell/Downloads.h"
#include "shell/OptionsRules.h"
#include "shell/VersionCheck.h"
#include "shell/main.h"
#include "shell/mainServices.h"

#include <memory>

namespace {

// The page of the options dialog that the Scheduler button opens.
constexpr int SchedulerPage = 5;

// The Internet Explorer menu entry's key is named in the language loaded: it goes while the
// old translation is loaded and comes back under the new one's name.
void SwitchTranslation() {
    RemoveIERightClickEntry();
    if (Translator) {
        if (ReadString(OptionsSection, "CurrentLanguage", DefaultLanguageName) ==
            DefaultLanguageName)
            Translator->Translation.reset();
        else
            Translator->LoadTranslation(ReadString(OptionsSection, "TranslationFile", ""));
    }
    CreateIERightClickEntry(ProgramFolder);
}

} // namespace

void TMainForm::ShowOptions() {
    Guarded("procedure TForm_Main.Options1Click", [&] {
        TForm_Configuration dialog(this);
        dialog.ProgramFileName = GetProgramFileName();
        dialog.AnyDownloadRunning = [] {
            return DownloadSystem && !DownloadSystem->Downloaders.empty();
        };
        // Asked right before the records' files move: those of records deleted a moment ago
        // go first, or they would move along and come back at the next start.
        dialog.Records = []() -> std::vector<TLocalDownloadinfo*> {
            if (!DownloadSystem) return {};
            DownloadSystem->FinishDeletions();
            return DownloadSystem->Downloads.FItems;
        };
        const std::string language =
            ReadString(OptionsSection, "CurrentLanguage", DefaultLanguageName);
        if (dialog.ShowModal() != mrOk) return;
        UpdateBrowserIntegrationSettings();
        DrawGridLines(ReadBool(OptionsSection, "GridLines", false));
        DrawProgressBars = ReadBool(OptionsSection, "DrawProgressBars", true);
        LoadColorSettingsFromRegistry();
        ApplyServiceOptions();
        // A raised limit fills its new places now: the queue goes on by itself only when a
        // download ends, pauses or fails.
        if (DownloadSystem) DownloadSystem->DownloadNextInQueue();
        VDT_Downloads->Invalidate();
        UpdateStatusBar();
        if (ReadString(OptionsSection, "CurrentLanguage", DefaultLanguageName) == language) return;
        SwitchTranslation();
        // The windows already made keep their texts until the next start.
        if (Ask(Translate("You have changed the language and") + " " + ProductName + " " +
                    Translate("needs to be restarted for the new settings to work. Exit now?"),
                false))
            Exit2Click();
    });
}

void TMainForm::SpeedButton_ScheduleClick() {
    WriteInteger(OptionsSection, "Options_SelectedItem", SchedulerPage);
    // OK applies what changed, the schedule included, as from the File menu.
    ShowOptions();
}

void TMainForm::CheckForNewVersion() {
    Guarded("procedure TForm_Main.Checkfornewversion1Click",
            [&] { TheVersionChecker().CheckNewVersions(); });
}

void TMainForm::CheckForNewVersionWhenDue() {
    CheckNewVersionsWhenDue(TheVersionChecker());
}

TVersionChecker& TMainForm::TheVersionChecker() {
    if (!FVersionChecker) {
        FVersionChecker = std::make_unique<TVersionChecker>();
        VersionChecker = FVersionChecker.get();
        FVersionChecker->OnStatusText = [this](const std::string& Text) {
            StatusBar1->SetPanelText(0, Text);
        };
        FVersionChecker->OnDownload = [this](const std::string& Url) { CheckInstances(Url); };
    }
    return *FVersionChecker;
}
