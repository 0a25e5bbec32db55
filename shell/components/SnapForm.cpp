/*
 * Hooks the form's window procedure and runs three messages through the Snapping rules. Every
 * other message goes unchanged to the procedure it replaced. The constructor saves and replaces
 * the form's WindowProc, and the destructor puts it back.
 */
#include "shell/components/SnapForm.h"

#include "gui/Form.h"

namespace {

TSnapRect ToSnap(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

TSnapForm::TSnapForm(TForm* Form) : TComponent(Form), form_(Form) {
    oldWindowProc_ = form_->WindowProc;
    form_->WindowProc = [this](TMessage& message) { SnapWndProc(message); };
    // The ratio starts as the form's own width to height at creation.
    resize_.Ratio.SetWidth(form_->Width());
    resize_.Ratio.SetHeight(form_->Height());
    // A borderless form has no caption to drag it by, so its client area acts as the drag handle
    // from the start.
    alwaysMoveable_ = form_->BorderStyle() == TFormBorderStyle::bsNone;
}

TSnapForm::~TSnapForm() {
    form_->WindowProc = oldWindowProc_;
}

bool TSnapForm::GetTaskbarRect(RECT& rect, HWND* window) {
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (window) *window = taskbar;
    // Zeroed first so that a missing taskbar leaves no stale coordinates in the caller's
    // rectangle.
    rect = {};
    return taskbar && GetWindowRect(taskbar, &rect);
}

void TSnapForm::SnapWndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_NCHITTEST: {
        // The old procedure answers first and SnapHitTest only overrides that answer. SnapHitTest
        // needs client coordinates, while the message carries screen ones.
        oldWindowProc_(message);
        POINT p = MessagePoint(message.LParam);
        ScreenToClient(form_->Handle(), &p);
        RECT client{};
        GetClientRect(form_->Handle(), &client);
        message.Result = SnapHitTest(p.x, p.y, client.right, client.bottom, resize_,
                                     alwaysMoveable_, static_cast<int>(message.Result));
        return;
    }
    case WM_SIZING: {
        auto* rect = reinterpret_cast<RECT*>(message.LParam);
        if (resize_.Ratio.Enabled) {
            TSnapRect r = ToSnap(*rect);
            KeepAspectRatio(r, static_cast<int>(message.WParam), resize_.Ratio.AspectRatio());
            *rect = {r.Left, r.Top, r.Right, r.Bottom};
        }
        // The old procedure is not called here; TRUE reports the rectangle as handled.
        message.Result = TRUE;
        return;
    }
    case WM_MOVING: {
        auto* rect = reinterpret_cast<RECT*>(message.LParam);
        RECT taskbarRect;
        const bool hasTaskbar = GetTaskbarRect(taskbarRect);
        const TSnapRect taskbar = ToSnap(taskbarRect);
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        // Writes into options_.Margin, so the widened maxima stay for later moves too.
        WidenTaskbarMargins(options_.Margin, hasTaskbar ? &taskbar : nullptr, screenWidth,
                            screenHeight);
        if (OnMoving) {
            OnMoving(this, *rect);
        } else {
            TSnapRect r = ToSnap(*rect);
            SnapMovingRect(r, options_, hasTaskbar ? &taskbar : nullptr, screenWidth, screenHeight);
            *rect = {r.Left, r.Top, r.Right, r.Bottom};
        }
        // Called after the rectangle is changed, so the old procedure sees the snapped position.
        oldWindowProc_(message);
        return;
    }
    default:
        oldWindowProc_(message);
    }
}
