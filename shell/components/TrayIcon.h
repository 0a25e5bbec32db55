#pragma once
// One icon in the taskbar's notification area: kept up to date (icon, tip), its mouse
// messages turned into events, a popup menu at the cursor, an optional cycle through an
// image list, and the main form taken off the taskbar when the program starts minimised or
// is minimised to the tray. The icon is added again when the taskbar is made anew (its
// "TaskbarCreated" broadcast), as the shell forgets every icon then.
//
// Configure it, then call Loaded once; the icon shows while IconVisible. With StartMinimized
// the program's start-up leaves the main form hidden. Main thread only; the application
// window must exist (TApplication::Initialize) for the broadcasts and minimising to reach it.
#include "gui/Component.h"
#include "gui/Icon.h"
#include "gui/Messages.h"
#include "runtime/MessageWindow.h"
#include "runtime/Timer.h"

#include <functional>
#include <string>

class TImageList;
class TPopupMenu;

class TTrayIcon : public TComponent {
  public:
    // The callback message of the icon: its mouse message comes in lParam.
    static constexpr UINT WM_TRAYNOTIFY = WM_USER + 1024;
    // The tip holds at most this many characters (the first layout's 64 bytes).
    static constexpr size_t MaxTipLength = 63;
    // The shell call, replaceable so tests see what goes to the shell.
    using TShellNotify = std::function<BOOL(DWORD message, NOTIFYICONDATAA& data)>;
    static TShellNotify SetShellNotify(TShellNotify notify);

    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;

    // Off: the mouse messages are ignored.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    TIcon& Icon() { return icon_; }
    // Copies the picture and refreshes the entry.
    void SetIcon(const TIcon& value);
    bool IconVisible() const { return iconVisible_; }
    void SetIconVisible(bool value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);
    // Not owned; forgotten when it is freed.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* value);
    // The left button opens the menu too.
    bool LeftPopup() const { return leftPopup_; }
    void SetLeftPopup(bool value) { leftPopup_ = value; }
    bool StartMinimized() const { return startMinimized_; }
    void SetStartMinimized(bool value) { startMinimized_ = value; }
    // Minimising the main form hides it and shows the icon.
    bool MinimizeToTray() const { return minimizeToTray_; }
    void SetMinimizeToTray(bool value) { minimizeToTray_ = value; }
    // The images of the cycle; not owned, forgotten when it is freed.
    TImageList* IconList() const { return iconList_; }
    void SetIconList(TImageList* value);
    bool CycleIcons() const { return cycleIcons_; }
    // On: the cycle starts again at image 0.
    void SetCycleIcons(bool value);
    UINT CycleInterval() const { return cycleTimer_.Interval(); }
    void SetCycleInterval(UINT milliseconds) { cycleTimer_.SetInterval(milliseconds); }

    // After configuration: hides the main form with StartMinimized, then shows or hides
    // the icon as IconVisible says.
    void Loaded();
    // Each returns whether the shell accepted.
    bool ShowIcon();
    bool HideIcon();
    bool ModifyIcon();
    // Hides the main form (and the application window): no taskbar button.
    void HideMainForm();
    void DoMinimizeToTray();
    // Opens PopupMenu (when it pops up automatically) at the cursor, owned by a window in
    // front so that a click elsewhere closes it.
    void PopupAtCursor();
    // The window the shell sends WM_TRAYNOTIFY to.
    HWND Handle() const { return window_.Handle(); }

    TNotifyEvent OnClick;    // WM_LBUTTONUP after a press on the icon
    TNotifyEvent OnDblClick; // WM_LBUTTONDBLCLK
    std::function<void(TComponent* Sender, int Current)> OnCycle; // each cycle step
    std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>
        OnMouseDown; // WM_xBUTTONDOWN on the icon; X, Y on the screen
    std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>
        OnMouseUp; // WM_xBUTTONUP
    std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>
        OnMouseMove; // WM_MOUSEMOVE

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void IconMessage(UINT mouseMessage);
    bool AppMessage(UINT message, WPARAM wParam);
    bool Notify(DWORD message);
    void CycleStep();

    bool enabled_ = true;
    TIcon icon_;
    bool iconVisible_ = true;
    std::string hint_;
    bool showHint_ = false;
    TPopupMenu* popupMenu_ = nullptr; // not owned
    bool leftPopup_ = false;
    bool startMinimized_ = false;
    bool minimizeToTray_ = false;
    bool clickPending_ = false;
    TImageList* iconList_ = nullptr; // not owned
    bool cycleIcons_ = false;
    int iconIndex_ = 0;
    bool added_ = false; // the shell holds the entry
    int hook_ = 0;       // the application window's hook
    TTimer cycleTimer_;
    TMessageWindow window_;
};
