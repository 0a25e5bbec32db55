#pragma once
// A top-level window built in code: border styles, position, size constraints, key preview,
// modeless and modal showing, closing with a close action, and deferred freeing (Release).
// Forms are made and used on the main thread.
#include "gui/CustomControl.h"

#include <functional>

class TMainMenu;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition {
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 1;
constexpr TBorderIcons biMinimize = 2;
constexpr TBorderIcons biMaximize = 4;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;

struct TSizeConstraints {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0; // 0: no limit
};

class TForm : public TCustomControl {
  public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    std::string ClassName() const override { return "TForm"; }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    TSizeConstraints& Constraints() { return constraints_; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle value);
    // Layered window with this opacity (0..255) while AlphaBlend is on.
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool value);
    BYTE AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(BYTE value);
    // A window region, taken over by the window (and re-applied when it is re-created).
    void SetWindowRegion(HRGN region);
    // False: no button of its own on the taskbar (owned by the first form).
    bool ShowInTaskbar() const { return showInTaskbar_; }
    void SetShowInTaskbar(bool value) { showInTaskbar_ = value; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* value);
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* value);

    void Show();
    // Shows the form in front of the others, leaving the activation and the focus with the
    // window the user types in; its controls take the focus once the user activates it.
    void ShowNoActivate();
    void Hide();
    // Disables the program's other windows, shows the form owned by the active form and runs
    // the message loop until ModalResult is set; returns it. Everything is restored on the
    // way out, also when a handler throws.
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    void Close();
    bool CloseQuery();
    // Frees the form after the message now being handled.
    void Release();
    // Moves the focus to the next control of the tab order.
    void SelectNext(TWinControl* current, bool forward);

    TNotifyEvent OnCreate; // DoCreate, at the end of the derived form's construction
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;                                                   // WM_SHOWWINDOW, or Show
    TNotifyEvent OnHide;                                                   // WM_SHOWWINDOW, hidden
    TNotifyEvent OnPaint;                                                  // WM_PAINT
    TNotifyEvent OnActivate;                                               // WM_ACTIVATE
    TNotifyEvent OnDeactivate;                                             // WM_ACTIVATE
    std::function<void(TComponent* Sender, TCloseAction& Action)> OnClose; // WM_CLOSE, Close
    std::function<void(TComponent* Sender, bool& CanClose)> OnCloseQuery;

    // Called by controls and the message loop.
    // The focus came to control: a move from another control of the form raises its OnExit
    // and control's OnEnter.
    void FocusChanged(TWinControl* control);
    // Forgets control and what it holds as the focused and active control, without OnExit.
    void DefocusControl(TWinControl* control);
    bool IsShortCut(WORD key, TShiftState shift);
    // Before the window exists: its size less the frame its style will give it, so that a
    // layout made then still holds when the window comes.
    RECT ClientRect() override;

  protected:
    // A freed main menu leaves the window's bar.
    void Notification(TComponent* component, TOperation operation) override;
    void DoCreate();
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    void Paint() override;
    void VisibleChanged() override;

  private:
    void PlaceOnFirstShow();
    // OnShow for a show that no WM_SHOWWINDOW announced.
    void AnnounceShow();
    void RunModalLoop();
    void DialogKey(TMessage& message);

    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = TPosition::poDesigned;
    TSizeConstraints constraints_;
    bool keyPreview_ = false;
    TWindowState windowState_ = TWindowState::wsNormal;
    TFormStyle formStyle_ = TFormStyle::fsNormal;
    bool alphaBlend_ = false;
    BYTE alphaBlendValue_ = 255;
    HRGN region_ = nullptr;
    bool showInTaskbar_ = true;
    TMainMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focused_ = nullptr; // the control OnEnter was last raised for
    bool modal_ = false;
    bool showingNoActivate_ = false; // within ShowNoActivate
    TModalResult modalResult_ = mrNone;
    bool placed_ = false;
    // A WM_SHOWWINDOW announced the show now under way.
    bool showAnnounced_ = false;
    bool released_ = false;
};

// The application's main form, named by the program (none by default): closing it ends the
// program, its window is the application's main window (Minimize, Restore), and its
// messages pass the application's hooks first (runtime/Application.h).
TForm* MainForm();
void SetMainForm(TForm* form);
