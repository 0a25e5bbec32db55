#pragma once
// Placed on a form, takes over part of the form's message handling: while the user drags
// the form it snaps to the screen's edges and the taskbar and can be kept on the screen; a
// borderless form can be dragged by any point of its client area and sized at the bands
// along its client edges; a corner drag can keep the aspect ratio. The rules are in
// Snapping.h; the edges are those of the primary screen. Main thread only.
#include "gui/Component.h"
#include "gui/Control.h"
#include "shell/components/Snapping.h"

#include <functional>

class TForm;

class TSnapForm : public TComponent {
  public:
    // Form owns the component; its message handling is taken over until the component goes.
    explicit TSnapForm(TForm* Form);
    ~TSnapForm() override;

    TMargin& Margin() { return options_.Margin; }
    void SetMargin(const TMargin& value) { options_.Margin = value; }
    TResize& Resize() { return resize_; }
    void SetResize(const TResize& value) { resize_ = value; }
    // A form dragged partly off the screen is put back on it.
    bool AlwaysOnScreen() const { return options_.AlwaysOnScreen; }
    void SetAlwaysOnScreen(bool value) { options_.AlwaysOnScreen = value; }
    // The client area drags the form (on for a form without border).
    bool AlwaysMoveable() const { return alwaysMoveable_; }
    void SetAlwaysMoveable(bool value) { alwaysMoveable_ = value; }
    // The form snaps to the taskbar's edge instead of the screen's on the taskbar's side.
    bool DetectTaskbar() const { return options_.DetectTaskbar; }
    void SetDetectTaskbar(bool value) { options_.DetectTaskbar = value; }

    // WM_MOVING: when assigned, decides the rectangle (screen) in place of the snapping.
    std::function<void(TComponent* Sender, RECT& Rect)> OnMoving;

    // The taskbar's ("Shell_TrayWnd") screen rectangle and window; false without a taskbar
    // window.
    static bool GetTaskbarRect(RECT& rect, HWND* window = nullptr);

  private:
    void SnapWndProc(TMessage& message);

    TForm* form_; // the owner
    TWndMethod oldWindowProc_;
    TSnapOptions options_;
    TResize resize_;
    bool alwaysMoveable_ = false;
};
