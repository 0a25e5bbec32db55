// The main window's part of the program's life: the two halves of start-up, the first show,
// the command-line URL and the texts handed over by later starts, minimising to the
// notification area, and the one way out.
#include "engine/CombineParts.h"
#include "engine/Constants.h"
#include "engine/GeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "gui/Hints.h"
#include "gui/Prompt.h"
#include "runtime/Application.h"
#include "runtime/Exception.h"
#include "runtime/IdleWork.h"
#include "runtime/Timer.h"
#include "shell/BrowserIntegration.h"
#include "shell/Downloads.h"
#include "shell/FormPosition.h"
#include "shell/HandOff.h"
#include "shell/InstanceManager.h"
#include "shell/PartialFolderCleanUp.h"
#include "shell/main.h"
#include "shell/mainServices.h"

#include <functional>
#include <memory>
#include <utility>

// These start in English. FormCreate replaces ReadyStatusText with its translation and fills
// DefaultExtensions. FirstShow turns true in FormCreate and false after the first FormShow.
std::string ReadyStatusText = "Ready";
std::string DefaultExtensions;
bool FirstShow = false;

namespace {

// When "CurrentLanguage" equals this text, no translation file is loaded.
constexpr const char* DefaultLanguage = "English <default>";
// Timer1 fires once, 250 ms after start-up. The status bar's rate and time refresh every 200 ms.
// Time-outs are checked every second.
constexpr uint32_t CommandLineDelayMs = 250;
constexpr uint32_t StatusBarRefreshMs = 200;
constexpr uint32_t TimeOutCheckMs = 1000;

// The timer is disabled first, so the interval and the handler are both in place before it can
// tick. It is enabled only at the end, if asked.
std::unique_ptr<TTimer> MakeTimer(uint32_t Interval, bool Enabled, std::function<void()> Work) {
    auto timer = std::make_unique<TTimer>();
    timer->SetEnabled(false);
    timer->SetInterval(Interval);
    timer->OnTimer = [work = std::move(Work)](TTimer*) { work(); };
    timer->SetEnabled(Enabled);
    return timer;
}

} // namespace

void TMainForm::FormCreate(const std::string& Argument, TInstanceManager* Instance,
                           TRecordPrefetch* Prefetch) {
    // This is the first half of start-up. It stores the argument, the instance manager and the
    // prefetch, loads the translation before the menus, constants and buttons are translated, and
    // ends by running WMMYMSG directly.
    Guarded("procedure TForm_Main.FormCreate", [&] {
        FCommandLineArgument = Argument;
        FInstance = Instance;
        FPrefetch = Prefetch;
        ListReady = false;
        CreateDropTarget();
        SetCaption(std::string(ProductName) + " 1.4");
        FirstShow = true;
        LoadPosition(*this, Left(), Top(), Height(), Width());

        // The translator lives for the whole process. SwitchTranslation in the options code
        // reloads or resets its translation.
        Translator = new TTranslator(TranslationsFolder);
        if (ReadString(OptionsSection, "CurrentLanguage", DefaultLanguage) != DefaultLanguage)
            Translator->LoadTranslation(ReadString(OptionsSection, "TranslationFile", ""));
        SetDialogTranslation([](const std::string& Text) { return Translate(Text); });
        TranslateConstants();
        TranslateMenus();
        TranslateButtons();
        ReadyStatusText = Translate("Ready");
        DefaultExtensions = BuiltInExtensions;

        const std::string program = GetProgramFileName();
        SetProgramPath(program);
        SetDllPath(ProgramFolder);
        CreateIERightClickEntry(ProgramFolder);
        TBrowserIntegration(ProgramFolder).RegisterExtDll();
        UpdateBrowserIntegrationSettings();
        CreateTrayIcon();

        // Reset to false at every start.
        WriteBool(OptionsSection, "AfterDownloadsCompleted", false);
        DrawProgressBars = ReadBool(OptionsSection, "DrawProgressBars", true);
        CheckForNewVersionWhenDue();

        OnShow = [this](TComponent*) { FormShow(); };
        OnResize = [this](TComponent*) { UpdateStatusBar(); };
        // Both exit entries lead to Exit2Click, the only path to Application().Terminate.
        for (TMenuItem* item : {Exit1, Exit2}) {
            item->OnClick = [this](TComponent*) { Exit2Click(); };
            item->SetEnabled(true);
        }
        MainWindow1->OnClick = [this](TComponent*) { TrayIconClick(); };
        MainWindow1->SetEnabled(true);
        for (TSpeedButton* button : {LargeButtons[btHangUp], SmallButtons[btHangUp]}) {
            button->OnClick = [this](TComponent*) { SpeedButton_HangUpClick(); };
            button->SetEnabled(true);
        }
        OnCloseQuery = [this](TComponent*, bool& CanClose) { FormCloseQuery(CanClose); };
        StatusBar1->OnMouseDown = [this](TComponent*, TMouseButton, TShiftState, int X, int) {
            StatusBarClick(X);
        };
        ApplicationHints().OnHint = [this](TComponent*) { ShowHintInStatusBar(); };
        // Timer1 is enabled at once. When it fires, the synchronous WMMYMSG call below has already
        // made the coordinator, so the command-line argument can be added.
        Timer1 = MakeTimer(CommandLineDelayMs, true, [this] { Timer1Timer(); });
        Timer_DestroyUnusedObjects = MakeTimer(TimeOutCheckMs, true, [] {
            if (DownloadSystem) DownloadSystem->CheckTimeOuts();
        });
        // This timer is made disabled. The first FormShow enables it.
        Timer_UpdateStatusBar =
            MakeTimer(StatusBarRefreshMs, false, [this] { UpdateStatusBarFast(); });

        WMMYMSG();
        SetStartCategoriesWidth();
    });
}

void TMainForm::WMMYMSG() {
    // This is the second half of start-up. It builds the coordinator's links, makes the
    // coordinator, mirrors it in the global DownloadSystem, and only then selects a view, starts
    // the services and accepts hand-offs.
    Guarded("procedure TForm_Main.WMMYMSG", [&] {
        LoadColorSettingsFromRegistry();
        // Made with the window, the columns took their titles before the translation was
        // loaded.
        LoadListConfiguration();
        FCombiner = CreateThreadCombiner();
        TDownloadSystemLinks links;
        links.Rows = DownloadList.get();
        links.Combiner = FCombiner.get();
        links.CloseMainWindow = [this] { Close(); };
        links.ShowMessage = [](const std::string& Text) { ShowMessage(Text); };
        // std::exchange leaves FPrefetch null, so the prefetch passes to the coordinator only
        // once.
        links.Prefetch = std::exchange(FPrefetch, nullptr);
        LinkDialogs(links);
        links.HangUp = HangUpDialUp;
        FDownloadSystem = std::make_unique<TDownloadSystem>(std::move(links));
        DownloadSystem = FDownloadSystem.get();
        DownloadList->SetSystem(DownloadSystem);

        LoadPanelCategories();
        TTreeNodes& views = TreeView_Categories->Items();
        // Saved by DoBeforeTerminate as the node's AbsoluteIndex. A stored 7 with five nodes, or a
        // negative value, selects the first node instead.
        const int chosen = ReadInteger(OptionsSection, "ChoosenCategory", 0);
        TTreeNode* selected =
            chosen >= 0 && chosen < views.Count() ? views.Item(chosen) : views.GetFirstNode();
        TreeView_Categories->SetSelected(selected);
        // FormCreate cleared ListReady. It turns true only here, after the coordinator and the
        // selected view exist.
        ListReady = true;
        TreeView_CategoriesChange(selected);

        // Housekeeping the first paint does not need: it lists the whole folder again.
        RunWhenIdle([] { CleanUpTempDirectory(); });
        UpdateStatusBar();
        UpdateStatusBarFast();
        // The services need the coordinator, which exists from this point.
        StartServices(*this);
        SetButtonSize();

        // Hand-offs that came while the coordinator did not exist waited for it.
        if (FInstance)
            FInstance->SetOnReceive([this](const std::string& Text) { CheckInstances(Text); });
        // The hook id is kept so DoBeforeTerminate can unhook it once and zero it.
        FHookId = Application().HookMainWindow(
            [this](UINT Message, WPARAM WParam, LPARAM, LRESULT& Result) {
                return HookWndProc(Message, WParam, Result);
            });

        // Minimised at start, the window is only hidden and lives in the notification area.
        if (ReadBool(OptionsSection, "StartMinimized", false)) {
            OnMinimizeApp();
        } else {
            Show();
        }
        if (VDT_Downloads->CanFocus()) VDT_Downloads->SetFocus();
    });
}

void TMainForm::FormShow() {
    Guarded("procedure TForm_Main.FormShow", [&] {
        // Only the first show sets up the bar, the toolbar and the on-screen check. Later shows,
        // such as restores from the tray, return here.
        if (!FirstShow) return;
        MakeStatusBarCaptionsFit();
        Buttons1->SetChecked(ReadBool(OptionsSection, "ButtonsVisible", true));
        Categories2->SetChecked(ReadBool(OptionsSection, "ShowCategories", true));
        Panel_Buttons->SetVisible(Buttons1->Checked());
        MakeSureFormIsOnScreen(*this);
        FirstShow = false;
        Timer_UpdateStatusBar->SetEnabled(true);
    });
}

void TMainForm::Timer1Timer() {
    Guarded("procedure TForm_Main.Timer1Timer", [&] {
        // The timer is disabled first, so the argument is handled only once.
        Timer1->SetEnabled(false);
        CheckInstances(FCommandLineArgument);
    });
}

void TMainForm::CheckInstances(const std::string& Text) {
    Guarded("procedure TForm_Main.CheckInstances", [&] {
        // Text that is not a download URL, or that arrives with no coordinator, is ignored. The
        // command line, hand-offs and the version checker all come through here.
        if (!DownloadSystem || !IsDownloadUrl(Text)) return;
        DownloadSystem->AddDownload(
            std::make_unique<TLocalDownloadinfo>(std::make_unique<TUrl>(Text), ""));
    });
}

// Returning true means the message was handled and Result is its answer. Returning false lets
// normal handling go on.
bool TMainForm::HookWndProc(UINT Message, WPARAM WParam, LRESULT& Result) {
    switch (Message) {
    case WM_SIZE:
        // Other size codes, such as those sent when another window is maximised, are ignored.
        if (WParam != SIZE_RESTORED && WParam != SIZE_MAXIMIZED && WParam != SIZE_MINIMIZED)
            return false;
        // Minimised, only the state is stored: the last normal place stays.
        SavePosition(*this);
        // A minimised main window lives only in the notification area. Hidden as a form, so
        // that Visible says so: a close that finds it visible would call it back.
        if (WParam == SIZE_MINIMIZED) Hide();
        return false;
    // Exit2Click may ask the user. If they decline, or a prompt is already open, FExiting stays
    // false and Result refuses the session's end.
    case WM_QUERYENDSESSION:
        // The session may end only when the program does.
        Exit2Click();
        Result = FExiting ? TRUE : FALSE;
        return true;
    default:
        return false;
    }
}

// The window lives only in the notification area until it is called back.
void TMainForm::OnMinimizeApp() {
    Hide();
}

void TMainForm::TrayIconClick() {
    Guarded("procedure TForm_Main.TrayIconClick", [&] {
        // A hidden window and a minimised one are both brought back.
        if (!Visible() || WindowState() == TWindowState::wsMinimized) {
            // Shown normal first: a minimised window cannot take its stored place.
            SetWindowState(TWindowState::wsNormal);
            Show();
            LoadPosition(*this, Left(), Top(), Height(), Width());
            SetForegroundWindow(Handle());
        } else {
            // Minimised, the hook sends it to the notification area.
            SetWindowState(TWindowState::wsMinimized);
        }
    });
}

void TMainForm::Exit2Click() {
    Guarded("procedure TForm_Main.Exit2Click", [&] {
        // FExiting is cleared first, so a declined or re-entered call reports false to
        // WM_QUERYENDSESSION and FormCloseQuery.
        FExiting = false;
        // A second request while the question is open, for example from a session end, returns at
        // once instead of asking twice.
        if (FAskingToExit) return;
        const bool running = DownloadSystem && !DownloadSystem->Downloaders.empty();
        if (running) {
            FAskingToExit = true;
            const int answer =
                Prompt().MessageBox(Translate("Download(s) in progress. Exit anyway?"), ProductName,
                                    MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
            FAskingToExit = false;
            if (answer != IDYES) return;
        }
        FExiting = true;
        DoBeforeTerminate();
        Application().Terminate();
    });
}

void TMainForm::FormCloseQuery(bool& CanClose) {
    // Closing the window never closes it by itself. The program ends only through Exit2Click's
    // Terminate, and CanClose stays false if the guarded part does not finish.
    CanClose = false;
    Guarded("procedure TForm_Main.FormCloseQuery", [&] {
        // With "MinimizeToTray", a close sends a visible window to the tray instead.
        if (ReadBool(OptionsSection, "MinimizeToTray", false)) {
            if (Visible()) TrayIconClick();
            return;
        }
        Exit2Click();
        CanClose = FExiting;
    });
}

void TMainForm::DoBeforeTerminate() {
    // The order is: stop the refresh, unhook, stop receiving hand-offs, save the layout and the
    // chosen view, then stop the services and finish deletions.
    Guarded("procedure TForm_Main.DoBeforeTerminate", [&] {
        Timer_UpdateStatusBar->SetEnabled(false);
        if (FHookId) Application().UnhookMainWindow(std::exchange(FHookId, 0));
        if (FInstance) FInstance->SetOnReceive(nullptr);
        SaveVDTConfiguration();
        SavePosition(*this);
        if (TTreeNode* selected = SelectedViewNode())
            WriteInteger(OptionsSection, "ChoosenCategory", selected->AbsoluteIndex());
        WriteBool(OptionsSection, "ShowCategories", TreeView_Categories->Visible());
        StopServices(*this);
        // Records deleted a moment ago must not come back at the next start.
        if (DownloadSystem) DownloadSystem->FinishDeletions();
    });
}

void TMainForm::FormDestroy() {
    Guarded("procedure TForm_Main.FormDestroy", [&] {
        // This makes one last time-out check before the window goes.
        if (DownloadSystem) DownloadSystem->CheckTimeOuts();
    });
}
