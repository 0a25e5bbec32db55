#pragma once
// A control with a window of its own. The window is made on demand from CreateParams (the
// window class is named after the control's class, e.g. "TButton"; standard controls are
// superclassed from their system class) and bound to the object on WM_NCCREATE through
// GWLP_USERDATA. One static procedure hands every message to WindowProc; WndProc decodes it
// once; DefaultHandler is the one place that calls the class's default procedure.
// WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM and WM_CTLCOLOR* are reflected to the
// child that raised them as CN_* messages. Children are laid out by Align on every resize.
#include "gui/Control.h"

#include <string>
#include <vector>

struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    WNDCLASSA WindowClass{};
    std::string WinClassName;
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

    std::function<void(TComponent* Sender, WORD& Key, TShiftState Shift)>
        OnKeyDown; // WM_KEYDOWN, before the control's own handling
    std::function<void(TComponent* Sender, WORD& Key, TShiftState Shift)> OnKeyUp; // WM_KEYUP
    std::function<void(TComponent* Sender, char& Key)> OnKeyPress;                 // WM_CHAR
    TNotifyEvent OnEnter;                                                          // WM_SETFOCUS
    TNotifyEvent OnExit;                                                           // WM_KILLFOCUS

    // Key handling, the form's preview first: true when the key was taken.
    bool DoKeyDown(WORD& key, TShiftState shift);
    bool DoKeyPress(char& key);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);

  protected:
    virtual void CreateParams(TCreateParams& params);
    // Makes the window, then its children's; derived classes fill the new window after
    // calling this.
    virtual void CreateWnd();
    // Saves what the window holds into the object, then destroys it.
    virtual void DestroyWnd();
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

    HWND handle_ = nullptr;
    WNDPROC defWndProc_ = nullptr;

  private:
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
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
    void Reflect(TMessage& message, HWND child, UINT reflected);
    void HandleMouse(TMessage& message);
    void UpdateBoundsFromWindow();
    void AssignFont();

    std::vector<TControl*> controls_;   // children, not owned
    std::vector<TWinControl*> tabList_; // children in tab order
    bool tabStop_ = false;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool alignPending_ = false;
    bool mouseInside_ = false;
    TBrush brush_;
};
