#pragma once
// The application's hints. When the mouse rests HintPause ms on a control whose ShowHint is
// on and that (or a parent) has a Hint, a hint window shows the hint's short part (before a
// "|") below the cursor; it goes after HintHidePause ms, when the mouse leaves the cursor
// rectangle or the control, on a key or button press, or on CancelHint. A hint following
// another within a moment waits only HintShortPause. The long part (after the "|", else the
// whole text) of the hint under the mouse, or of a menu item being selected, is the
// application's Hint, which OnHint reports as it changes (the status bar shows it).
// A control may change or refuse its hint: CM_HINTSHOW carries a THintInfo* in lParam and
// answers non-zero for no hint; CM_HINTSHOWPAUSE carries the pause as int* in lParam
// (wParam: a hint was showing). Main thread only.
#include "gui/Component.h"
#include "gui/CustomControl.h"

#include <functional>
#include <memory>
#include <string>

// A pop-up that shows a hint without taking the focus or the mouse. It paints the text in
// Screen.HintFont on clInfoBk; a control with hints of its own look derives from it and
// draws them itself (Paint, CalcHintRect).
class THintWindow : public TCustomControl {
  public:
    explicit THintWindow(TComponent* AOwner);
    std::string ClassName() const override { return "THintWindow"; }

    // The size the hint needs, placed at (0, 0): the text wrapped at MaxWidth, with margins
    // and border. Data is what CM_HINTSHOW put into THintInfo::HintData.
    virtual RECT CalcHintRect(int MaxWidth, const std::string& Hint, void* Data);
    // Shows Hint at Rect (screen), topmost, without activation.
    virtual void ActivateHint(RECT Rect, const std::string& Hint);
    // Whether message ends the hint shown: keys, mouse buttons and the wheel, in the client
    // and the non-client area, and non-client mouse moves.
    virtual bool IsHintMsg(const TMessage& message);

  protected:
    void CreateParams(TCreateParams& params) override;
    void VisibleChanged() override;
    void Paint() override;
    void WndProc(TMessage& message) override;
};

// Makes the hint window a hint shows in; a control picks its own class in CM_HINTSHOW.
using THintWindowClass = std::function<std::unique_ptr<THintWindow>()>;

struct THintInfo {
    TControl* HintControl = nullptr;
    THintWindowClass HintWindowClass;
    POINT HintPos{};      // screen: the window's top-left corner
    int HintMaxWidth = 0; // pixels the text may take before it wraps
    TColor HintColor = clInfoBk;
    RECT CursorRect{};        // client coordinates: the hint stays while the mouse is inside
    POINT CursorPos{};        // client coordinates of the mouse
    int HideTimeout = 0;      // ms until the hint goes
    std::string HintStr;      // the text shown; empty shows nothing
    void* HintData = nullptr; // handed to CalcHintRect
};

// The hint text before the "|", or all of it.
std::string GetShortHint(const std::string& hint);
// The hint text after the "|", or all of it.
std::string GetLongHint(const std::string& hint);

class TApplicationHints : public TComponent {
  public:
    TApplicationHints();
    ~TApplicationHints() override;

    int HintPause() const { return hintPause_; }
    void SetHintPause(int value) { hintPause_ = value; }
    int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int value) { hintShortPause_ = value; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int value) { hintHidePause_ = value; }
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor value) { hintColor_ = value; }
    // Off: no hint window shows anywhere (the application's Hint still follows the mouse).
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);
    // The class of the hint windows that controls do not choose themselves.
    THintWindowClass HintWindowClass;

    // The long hint under the mouse or of the selected menu item.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    TNotifyEvent OnHint;

    // Hides the hint shown and forgets the pending one; the next mouse move starts again.
    void CancelHint();
    // The window of the hint shown, or nullptr.
    THintWindow* HintWindow() const { return shown_ ? window_.get() : nullptr; }

    // Fed by the controls' mouse and key path.
    void MouseMoved(TControl* control, POINT screen);
    void MouseLeft(TControl* control);
    void InputMessage(const TMessage& message);

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    void SetHintControl(TControl* control);
    void Arm(int ms);
    void Disarm();
    int Pause(TControl* control);
    void TimerExpired();
    void ShowNow();
    void HideNow();

    int hintPause_ = 500;
    int hintShortPause_ = 50;
    int hintHidePause_ = 2500;
    TColor hintColor_ = clInfoBk;
    bool showHint_ = true;
    std::string hint_;
    TControl* hintControl_ = nullptr; // not owned; cleared by its free notification
    POINT lastPos_{};                 // screen
    RECT cursorRect_{};               // screen
    bool shown_ = false;
    bool waitForLeave_ = false; // the hint of this control timed out: none until it is left
    ULONGLONG hiddenAt_ = 0;    // when the last hint went, for HintShortPause
    std::unique_ptr<THintWindow> window_; // made for each hint, freed when it goes
    // A thread timer (no window), so that it needs nothing that static destruction ends.
    UINT_PTR timer_ = 0;
};

// The program's hints, made by the first call on the main thread.
TApplicationHints& ApplicationHints();
