#pragma once
// A control with a window of its own. The window is made on demand from CreateParams (the
// window class is named after the control's class, e.g. "TButton"; standard controls
// superclass their system class, under a name of their own when the control's class has
// none, e.g. "TWinControl.EDIT") and bound to the object on WM_NCCREATE through
// GWLP_USERDATA. One static procedure hands every message to WindowProc; WndProc decodes it
// once, handing it to the file of its concern (WinControl<Concern>.cpp); DefaultHandler is
// the one place that calls the class's default procedure. WM_COMMAND, WM_NOTIFY,
// WM_DRAWITEM, WM_MEASUREITEM and WM_CTLCOLOR* are reflected to the child that raised them as
// CN_* messages. Children are laid out by Align on every resize. Main thread only.
//
// The paths of input, the same in every message loop (the application's, a modal form's, a
// message box's), since all of them start at the window procedure:
// - A key: StaticWndProc of the focused window (or InnerWndProc of a system window inside a
//   control, such as a combo box's edit) -> WindowProc -> WndProc -> KeyMessage. A press
//   (WM_KEYDOWN, WM_SYSKEYDOWN) then stops at the first step that takes it: Esc cancels a
//   drag; the form's menu shortcuts; the form's OnKeyDown when it has KeyPreview, then the
//   control's (DoKeyDown); Shift+F10 opens the control's popup menu; Tab, Enter and Esc that
//   the window does not want (WM_GETDLGCODE) go to the form as CM_DIALOGKEY (focus moves,
//   default and cancel buttons); else the window's own handling. A taken press leaves no WM_CHAR behind. WM_CHAR passes the
//   OnKeyPress handlers the same way, WM_KEYUP OnKeyUp.
// - A mouse event: StaticWndProc -> WindowProc -> WndProc -> the drag machinery while this
//   control is a drag's source -> MouseMessage -> HandleMouse -> the virtual MouseDown,
//   MouseUp, MouseMove, Click and DblClick -> OnMouseDown, OnMouseUp, OnMouseMove, OnClick,
//   OnDblClick. The wheel, cursor, enter and leave and the context menu stop in MouseMessage.
//   A non-client mouse event goes to NonClientMessage -> NCMouseDown, NCMouseUp,
//   NCMouseMove, its moves feeding the application's hints first when NonClientHints.
// - A paint: WM_PAINT of a TCustomControl -> its WndProc takes the paint context into the
//   control's Canvas -> the virtual Paint (a form's raises OnPaint). System controls paint
//   themselves through DefaultHandler, asking their parent for colours (reflected
//   CN_CTLCOLOR*) or their owner to draw items (reflected CN_DRAWITEM).
#include "gui/Control.h"

#include <string>
#include <vector>

class TCanvas;
class TBasicAction;
struct IDropTarget;

struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    WNDCLASSA WindowClass{};
    std::string WinClassName;
    std::string SystemClassName; // the system class superclassed, if any
};

class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The control of one of our windows, or nullptr for any other window.
    static TWinControl* FromHandle(HWND window);
    // The window class name; each control class names itself.
    virtual std::string ClassName() const { return "TWinControl"; }

    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { Handle(); }
    // Destroys the window and makes it again from the current properties.
    void RecreateWnd();

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_[index]; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // The place among the siblings that have one, -1 for a control without a place.
    int TabOrder() const;
    void SetTabOrder(int value);
    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();
    // The next (or previous) control of the tab order after current, among this control's
    // descendants; nullptr when there is none that can take the focus.
    TWinControl* FindNextControl(TWinControl* current, bool forward);

    void SetBounds(int left, int top, int width, int height) override;
    RECT ClientRect() override;
    // Through the window when there is one: its client area may start below a caption, a
    // border or a band of the control's own.
    POINT ClientToScreen(POINT p) override;
    void Invalidate() override {
        if (handle_) InvalidateRect(handle_, nullptr, TRUE);
    }
    void Update() override {
        if (handle_) UpdateWindow(handle_);
    }
    void BringToFront() override;
    // Lays the aligned children out again (delayed while DisableAlign is in force).
    void Realign();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    TBrush& Brush() { return brush_; }

    // All mouse input goes to this control while set (SetCapture).
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Timers of the control's own window, by id; each expiry reaches Timer(id). Starting a
    // running id restarts it. They end with the window.
    void StartTimer(UINT_PTR id, UINT milliseconds);
    void StopTimer(UINT_PTR id);

    // Makes the window an OLE drop target (nullptr: no more). The target is registered again
    // whenever the window is made again, and revoked when it goes; it is not owned, and
    // the caller sets nullptr before it goes. The window is made if need be; the result is
    // that of the registration (or revocation).
    HRESULT SetOleDropTarget(IDropTarget* target);
    IDropTarget* OleDropTarget() const { return oleDropTarget_; }

    // Moves the client area's pixels by (dx, dy) (ScrollWindowEx): only what is uncovered is
    // repainted; child windows move along. scroll and clip default to the client area.
    void ScrollClient(int dx, int dy, const RECT* scroll = nullptr, const RECT* clip = nullptr);
    // Makes the system ask NCCalcSize again and repaint the non-client area
    // (SWP_FRAMECHANGED), after what it depends on changed.
    void FrameChanged();

    std::function<void(TComponent* Sender, WORD& Key, TShiftState Shift)>
        OnKeyDown; // WM_KEYDOWN, before the control's own handling
    std::function<void(TComponent* Sender, WORD& Key, TShiftState Shift)> OnKeyUp; // WM_KEYUP
    std::function<void(TComponent* Sender, char& Key)> OnKeyPress;                 // WM_CHAR
    // WM_SETFOCUS, when the focus moves from another control of the same form (or first
    // comes to the form): never on a return from another window, a hide or a free.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Key handling, the form's preview first: true when the key was taken.
    bool DoKeyDown(WORD& key, TShiftState shift);
    bool DoKeyPress(char& key);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);

    // An action offered to this control (the focused one): true when it ran it (or, for
    // an update, set its state). By default the action acts on the control itself when it
    // can.
    virtual bool ExecuteAction(TBasicAction& action);
    virtual bool UpdateAction(TBasicAction& action);

  protected:
    // Controls that only show something (labels, images, speed buttons, splitters) never take
    // the focus and have no place in the tab order: counted, they would shift the places
    // that SetTabOrder gives. Their constructors clear it, before they get a parent.
    bool tabOrdered_ = true;

    virtual void CreateParams(TCreateParams& params);
    // Makes the window, then its children's; derived classes fill the new window after
    // calling this.
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // The window is going (WM_DESTROY), through DestroyWnd or with its parent's window: keeps
    // in the object what the window holds (text, checks, selections) for the next window, and
    // lets go of what refers to the window. Derived classes call this last.
    virtual void DestroyingWnd();
    // Superclasses a system window class (e.g. "BUTTON") for a standard control.
    void CreateSubClass(TCreateParams& params, const char* systemClass);
    // The part of the client area that aligned children fill.
    virtual void AdjustClientRect(RECT& rect);
    virtual void AlignControls(RECT& rect);

    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    std::string GetText() override;
    void SetTextCore(const std::string& value) override;
    void VisibleChanged() override;
    // A reflected CN_CTLCOLOR*: text colour from the font, background from Color.
    virtual void CtlColor(TMessage& message);

    // Typed handlers of scrolling, timers, themes and the non-client area. Handlers that
    // return bool take the message when they return true; otherwise the default window
    // procedure gets it. The others adjust what the default procedure answered.
    // WM_HSCROLL / WM_VSCROLL of the window's own bar (SB_HORZ or SB_VERT) with its SB_* code;
    // trackPosition is the 32-bit thumb position (SIF_TRACKPOS), not the message's 16 bits.
    // Those of a scroll bar child are reflected to it as CN_HSCROLL / CN_VSCROLL.
    virtual bool ScrollBarMessage(int bar, int code, int trackPosition);
    // WM_MOUSEWHEEL: the default fires OnMouseWheel. wheelDelta comes in fractions of
    // WHEEL_DELTA from fine wheels: sum them with a TWheelAccumulator (gui/Scrolling.h).
    virtual bool MouseWheel(TShiftState shift, int wheelDelta, POINT screenPos);
    // WM_MOUSEHWHEEL, the horizontal wheel (or tilt), alike: the default fires
    // OnMouseHWheel; a positive delta scrolls to the right.
    virtual bool MouseHWheel(TShiftState shift, int wheelDelta, POINT screenPos);
    // WM_TIMER of a timer started with StartTimer.
    virtual void Timer(UINT_PTR) {}
    // WM_THEMECHANGED: theme data opened for the window is to be closed and opened again.
    virtual void ThemeChanged() {}
    // WM_NCCALCSIZE: client comes as the client rectangle the system leaves (parent
    // coordinates) and may shrink further, making room for a band of the control's own.
    virtual void NCCalcSize(RECT&) {}
    // WM_NCHITTEST: may change the HT* code the system found for the screen point.
    virtual void NCHitTest(POINT, LRESULT&) {}
    // Paints the non-client area in window coordinates, over the system's frame: on
    // WM_NCPAINT through a canvas over the window DC, on WM_PRINT (PRF_NONCLIENT) over the
    // caller's DC.
    virtual void PaintNonClient(TCanvas&) {}
    // WM_NC*BUTTONDOWN / WM_NC*BUTTONDBLCLK, WM_NC*BUTTONUP and WM_NCMOUSEMOVE with the
    // hit-test code and the screen point.
    virtual bool NCMouseDown(TMouseButton, int, POINT, bool /*doubleClick*/) { return false; }
    virtual bool NCMouseUp(TMouseButton, int, POINT) { return false; }
    virtual bool NCMouseMove(int, POINT) { return false; }
    // Whether the non-client area (a header of the control's own) shows hints: its mouse
    // moves then feed the application's hints as the client area's do, until
    // WM_NCMOUSELEAVE, and CM_HINTSHOW gets a point outside the client rectangle.
    virtual bool NonClientHints() { return false; }
    // The automatic drag start of a left press with DragMode dmAutomatic; a control that
    // starts its drags itself overrides it and does nothing here.
    virtual void BeginAutoDrag() { BeginDrag(false); }

    HWND handle_ = nullptr;
    WNDPROC defWndProc_ = nullptr;

  private:
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static bool RegisterWindowClass(const std::string& name, const WNDCLASSA& windowClass);
    void CreateHandle();
    void DestroyHandle();
    // WndProc hands each message to the handler of its concern, each in a file of its own
    // (WinControl<Concern>.cpp); each returns true when it took the message.
    bool ReflectionMessage(TMessage& message);
    bool MouseMessage(TMessage& message);
    bool KeyMessage(TMessage& message);
    bool FocusMessage(TMessage& message);
    bool LayoutMessage(TMessage& message);
    bool ColorMessage(TMessage& message);
    // The key path for window, this control's or an inner one's: true when a step took the
    // message, else the window's own handling follows.
    bool KeyTaken(HWND window, TMessage& message);
    bool KeyDownTaken(HWND window, const TMessage& message);
    // Puts InnerWndProc in front of the system's windows inside this control's window, so
    // their key messages take the control's key path.
    void HookInnerWindows();
    static LRESULT CALLBACK InnerWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    bool ScrollMessage(TMessage& message);
    bool TimerMessage(TMessage& message);
    bool NonClientMessage(TMessage& message);
    void PrintWithNonClient(HDC dc, LPARAM flags);
    void Reflect(TMessage& message, HWND child, UINT reflected);
    void HandleMouse(TMessage& message);
    void UpdateBoundsFromWindow();
    // Makes the form forget this control as its focused one: it is going or hiding.
    void Defocus();
    void AssignFont();

    std::vector<TControl*> controls_;   // children, not owned
    std::vector<TWinControl*> tabList_; // children in tab order
    bool tabStop_ = false;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool alignPending_ = false;
    bool mouseInside_ = false;
    bool nonClientMouseInside_ = false; // WM_NCMOUSELEAVE asked for
    std::vector<UINT_PTR> timers_; // ids started by StartTimer; the rest are the class's own
    TBrush brush_;
    IDropTarget* oleDropTarget_ = nullptr; // not owned
};
