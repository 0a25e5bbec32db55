#pragma once
// The base of every control: owner and parent, bounds and alignment, visibility, colour,
// font, cursor, popup menu, mouse and drag events, and the window procedure hook chain
// (WindowProc) through which every message to the control passes. Main thread only.
#include "gui/Component.h"
#include "gui/GraphicsObjects.h"
#include "gui/Messages.h"

#include <functional>
#include <memory>
#include <string>

class TWinControl;
class TPopupMenu;
class TDragObject;
class TForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TDragMode { dmManual, dmAutomatic };
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// The wParam of CM_DRAG; lParam points to a TDragRec.
enum class TDragMessage {
    dmDragEnter,
    dmDragLeave,
    dmDragMove,
    dmDragDrop,
    dmDragCancel,
    dmFindTarget
};
struct TDragRec {
    POINT Pos;           // screen coordinates
    TDragObject* Source; // the drag object
    void* Target;        // the control a drop or move is for
};

using TCursor = int;

// Cursor numbers of the screen's cursor table (Screen.Cursors); custom ones are positive.
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

class TControl : public TComponent {
  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The hook chain: every message goes through WindowProc, which starts as WndProc.
    // A component that takes over part of the messages saves the current value, installs
    // its own and passes the rest on to the saved one.
    TWndMethod WindowProc;
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* value);
    TForm* ParentForm();

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    virtual RECT ClientRect();
    int ClientWidth() { return ClientRect().right; }
    int ClientHeight() { return ClientRect().bottom; }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    virtual POINT ClientToScreen(POINT p);
    POINT ScreenToClient(POINT p);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign value);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    TFont& Font() { return *font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { cursor_ = value; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* value);
    // "short|long": the short part shows in the hint window, the long one becomes the
    // application's hint (gui/Hints.h).
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value) { hint_ = value; }
    // Whether the hint window shows this control's hints; follows the parent's setting
    // while ParentShowHint is on.
    bool ShowHint() const;
    void SetShowHint(bool value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value) { parentShowHint_ = value; }
    // The help topic for F1 on this control; 0 leaves it to the parent.
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    std::string Caption() { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    std::string Text() { return GetText(); }
    void SetText(const std::string& value);

    virtual void Invalidate() {}
    virtual void Update() {}
    void Repaint();
    virtual void Click();
    virtual void BringToFront() {}

    // The class library's drag protocol (not OLE).
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode value) { dragMode_ = value; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor value) { dragCursor_ = value; }
    // Immediate starts at once; otherwise after the mouse moved Threshold pixels
    // (Mouse.DragThreshold when negative).
    virtual void BeginDrag(bool Immediate, int Threshold = -1);
    void EndDrag(bool Drop);
    bool Dragging() const;

    TNotifyEvent OnClick;    // WM_LBUTTONUP after a press inside, or the control's own click
    TNotifyEvent OnDblClick; // WM_LBUTTONDBLCLK
    std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>
        OnMouseDown; // WM_xBUTTONDOWN
    std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>
        OnMouseUp; // WM_xBUTTONUP
    std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>
        OnMouseMove; // WM_MOUSEMOVE
    using TMouseWheelEvent = std::function<void(TComponent* Sender, TShiftState Shift,
                                                int WheelDelta, POINT MousePos, bool& Handled)>;
    TMouseWheelEvent OnMouseWheel;  // WM_MOUSEWHEEL
    TMouseWheelEvent OnMouseHWheel; // WM_MOUSEHWHEEL: a positive delta tilts to the right
    TNotifyEvent OnMouseEnter;      // first WM_MOUSEMOVE after leaving
    TNotifyEvent OnMouseLeave;      // WM_MOUSELEAVE
    TNotifyEvent OnResize;          // WM_SIZE
    std::function<void(TComponent* Sender, TComponent* Source, int X, int Y, TDragState State,
                       bool& Accept)>
        OnDragOver; // CM_DRAG enter/leave/move
    std::function<void(TComponent* Sender, TComponent* Source, int X, int Y)>
        OnDragDrop; // CM_DRAG drop
    std::function<void(TComponent* Sender, TDragObject*& DragObject)> OnStartDrag;
    std::function<void(TComponent* Sender, TComponent* Target, int X, int Y)> OnEndDrag;

    // A parent passes its colour and font on to children that follow it.
    void ParentColorChanged(TColor parentColor);
    void ParentFontChanged(const TFont& parentFont);

    // Called by the drag machinery.
    virtual void DragOver(TComponent* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TComponent* Source, int X, int Y);
    virtual void DoStartDrag(TDragObject*& DragObject);
    virtual void DoEndDrag(TComponent* Target, int X, int Y);

  protected:
    // The dispatcher: decodes each message once into a handler; the rest goes to
    // DefaultHandler, the one place that calls the default window procedure.
    virtual void WndProc(TMessage& message);
    virtual void DefaultHandler(TMessage& message);
    virtual std::string GetText() { return text_; }
    virtual void SetTextCore(const std::string& value) { text_ = value; }
    virtual void Resize();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void VisibleChanged();
    void RequestAlign();
    // The bounds that the window reports after the system moved or sized it.
    void UpdateBoundsFields(int left, int top, int width, int height);

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool clickOnMouseUp_ = false; // controls with no click notification of their own
    bool mouseDown_ = false;

  private:
    friend class TWinControl; // keeps parent_ in step with its list of children
    void HandleDrag(TMessage& message);

    TAlign align_ = TAlign::alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    TCursor cursor_ = crDefault;
    TPopupMenu* popupMenu_ = nullptr;
    std::string hint_;
    int helpContext_ = 0;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    std::string text_;
    TDragMode dragMode_ = TDragMode::dmManual;
    TCursor dragCursor_ = crDrag;
};
