#pragma once
// The main window's background services: the clipboard monitor, the modem watcher, the tray
// progress icons, the scheduler and the drop box, made at the end of start-up and freed at
// shut-down. The
// objects are the process's; each pointer is null while its service does not exist. GUI
// thread only.
class TForm_DragAndDropBox;
class TMainForm;
class TModemConnection;
class TMonitorClipboard;
class TScheduler;
class TSystemTrayProgress;

extern TMonitorClipboard* ClipboardMonitor;
extern TModemConnection* ModemWatcher;
extern TSystemTrayProgress* SystemTrayProgress;
extern TScheduler* Scheduler;
// The drop box while shown (View > Download Basket).
extern TForm_DragAndDropBox* Form_DragAndDropBox;

// Makes the services once the coordinator exists, each as its settings say.
void StartServices(TMainForm& Form);
// Stores whether the drop box is shown and frees them all (DoBeforeTerminate).
void StopServices(TMainForm& Form);
// The schedule from the settings again (the options' OK, the status bar's switch).
void ReloadSchedulerSettings();
// Makes or frees the tray progress icons as "ShowSystemTrayIcons" says (the options' OK).
void UpdateSystemTrayProgress();
// The services as the options now say (the options' OK): the clipboard monitor on or off,
// the schedule reloaded, the tray progress icons made or freed.
void ApplyServiceOptions();
// The coordinator's hang-up after the last download: the modem watcher's.
void HangUpDialUp();
