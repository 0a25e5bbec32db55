// The background services hooked into the main window's start-up and shut-down.
#include "shell/mainServices.h"

#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "gui/Clipboard.h"
#include "runtime/Exception.h"
#include "shell/Downloads.h"
#include "shell/DragAndDropBox.h"
#include "shell/ModemConnection.h"
#include "shell/MonitorClipboard.h"
#include "shell/ScheduledDownloads.h"
#include "shell/Scheduler.h"
#include "shell/SystemTrayProgress.h"
#include "shell/main.h"
#include "shell/mainZipCommands.h"

#include <memory>
#include <utility>

// Each raw pointer is set by Keep and cleared by Free below, so it is null whenever its owner in
// TServices is empty. Form_DragAndDropBox has no owner there: ToggleDropBox makes it with new and
// gives it up through Release.
TMonitorClipboard* ClipboardMonitor = nullptr;
TModemConnection* ModemWatcher = nullptr;
TSystemTrayProgress* SystemTrayProgress = nullptr;
TScheduler* Scheduler = nullptr;
TForm_DragAndDropBox* Form_DragAndDropBox = nullptr;

namespace {

// What the pointers above show.
struct TServices {
    std::unique_ptr<TMonitorClipboard> ClipboardMonitor;
    std::unique_ptr<TModemConnection> ModemWatcher;
    std::unique_ptr<TSystemTrayProgress> SystemTrayProgress;
    std::unique_ptr<TScheduler> Scheduler;
};

// A function-local static, made on first use. After StopServices its owners are empty, but the
// struct itself lasts until the process ends.
TServices& Owned() {
    static TServices services;
    return services;
}

// The global is set before the move, because after the move Object is empty and Object.get() would
// give null. The move assignment destroys any object that Owner held before.
template <class T> void Keep(std::unique_ptr<T> Object, std::unique_ptr<T>& Owner, T*& Global) {
    Global = Object.get();
    Owner = std::move(Object);
}

// The global is cleared before reset, so code that reaches the service through the global while
// its destructor runs finds null rather than a dying object. On an empty owner both steps do
// nothing.
template <class T> void Free(std::unique_ptr<T>& Owner, T*& Global) {
    Global = nullptr;
    Owner.reset();
}

// Handed to the clipboard monitor as its sink. A URL that arrives before the coordinator exists is
// dropped.
void AddUrl(const std::string& Url) {
    if (DownloadSystem)
        DownloadSystem->AddDownload(
            std::make_unique<TLocalDownloadinfo>(std::make_unique<TUrl>(Url), ""));
}

// Shows the drop box, or closes it; it frees itself after the message being handled, which
// may be one of its own (its right-click menu).
void ToggleDropBox(TMainForm& Form) {
    Guarded("procedure TForm_Main.DownloadBasket1Click(Sender: TObject)", [&] {
        // Only DownloadBasket1's check mark holds the state. DownloadBasket2 toggles through it,
        // and StopServices stores that same mark.
        const bool on = !Form.DownloadBasket1->Checked();
        Form.DownloadBasket1->SetChecked(on);
        if (on) {
            if (!Form_DragAndDropBox)
                Form_DragAndDropBox = new TForm_DragAndDropBox(nullptr, Form.PopupMenu_TrayIcon);
            Form_DragAndDropBox->Show();
        } else if (Form_DragAndDropBox) {
            Form_DragAndDropBox->Close();
            // std::exchange nulls the global before Release is called on the old box, so a later
            // toggle makes a new one.
            std::exchange(Form_DragAndDropBox, nullptr)->Release();
        }
    });
}

} // namespace

void StartServices(TMainForm& Form) {
    Guarded("procedure TForm_Main.StartServices", [&] {
        TServices& owned = Owned();
        // The monitor is always made, but it is enabled only when "MonitorClipboard" is set, which
        // defaults to true here.
        Keep(std::make_unique<TMonitorClipboard>(
                 [](size_t MaxLength) { return Clipboard().TryAsText(MaxLength); }, AddUrl),
             owned.ClipboardMonitor, ClipboardMonitor);
        if (ReadBool(OptionsSection, "MonitorClipboard", true)) ClipboardMonitor->Enable();

        // The callback holds Form by reference, so the form must outlive the watcher. StopServices
        // frees the watcher.
        Keep(std::make_unique<TModemConnection>([&Form] { Form.ResumeAll1->Click(); }),
             owned.ModemWatcher, ModemWatcher);

        // The tray icons are made here only if the option is on and DownloadSystem already exists.
        UpdateSystemTrayProgress();

        Keep(std::make_unique<TScheduler>(), owned.Scheduler, Scheduler);
        // Both handlers check DownloadSystem each time they fire, so a tick while the coordinator
        // is missing does nothing.
        Scheduler->OnStart = [](TScheduler&) {
            if (DownloadSystem) DoOnSchedulerTime(*DownloadSystem);
        };
        Scheduler->OnStop = [](TScheduler&) {
            if (DownloadSystem) DoOnSchedulerTimeOut(*DownloadSystem);
        };
        LoadSchedulerSettingsFromRegistry(*Scheduler);

        ConnectZipCommands(Form);
        // Both menu entries share one toggle. They stay disabled until this point.
        for (TMenuItem* item : {Form.DownloadBasket1, Form.DownloadBasket2}) {
            item->OnClick = [&Form](TComponent*) { ToggleDropBox(Form); };
            item->SetEnabled(true);
        }
        // This restores the box if it was shown at the last shut-down, which StopServices records.
        if (ReadBool(OptionsSection, "DownloadBasket", false)) ToggleDropBox(Form);
    });
}

void StopServices(TMainForm& Form) {
    Guarded("procedure TForm_Main.StopServices", [&] {
        WriteBool(OptionsSection, "DownloadBasket", Form.DownloadBasket1->Checked());
        if (Form_DragAndDropBox) {
            Form_DragAndDropBox->Close();
            std::exchange(Form_DragAndDropBox, nullptr)->Release();
        }
    });
    TServices& owned = Owned();
    // The services are freed in the reverse of the order StartServices made them: scheduler, tray,
    // modem, then clipboard.
    Free(owned.Scheduler, Scheduler);
    Free(owned.SystemTrayProgress, SystemTrayProgress);
    Free(owned.ModemWatcher, ModemWatcher);
    Free(owned.ClipboardMonitor, ClipboardMonitor);
}

void ReloadSchedulerSettings() {
    if (Scheduler) LoadSchedulerSettingsFromRegistry(*Scheduler);
}

// If the option is off, the icons are freed, or nothing happens when none exist. If it is on, they
// are made only when missing and the coordinator exists. Otherwise the existing icons stay.
void UpdateSystemTrayProgress() {
    Guarded("procedure TForm_Main.UpdateSystemTrayProgress", [&] {
        TServices& owned = Owned();
        if (!ReadBool(OptionsSection, "ShowSystemTrayIcons", false))
            Free(owned.SystemTrayProgress, SystemTrayProgress);
        else if (!SystemTrayProgress && DownloadSystem)
            Keep(std::make_unique<TSystemTrayProgress>(
                     *DownloadSystem, Form_Main ? Form_Main->ImageList_Popup : nullptr),
                 owned.SystemTrayProgress, SystemTrayProgress);
    });
}

void ApplyServiceOptions() {
    // With no monitor yet, the option is read only at the next StartServices.
    if (ClipboardMonitor) {
        if (ReadBool(OptionsSection, "MonitorClipboard", false))
            ClipboardMonitor->Enable();
        else
            ClipboardMonitor->Disable();
    }
    ReloadSchedulerSettings();
    UpdateSystemTrayProgress();
}

void HangUpDialUp() {
    if (ModemWatcher) ModemWatcher->Disconnect();
}
