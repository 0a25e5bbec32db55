/*
 * Paints owner-drawn windowed controls. WndProc answers WM_PAINT and WM_PRINTCLIENT by pointing
 * the control's canvas at the given device context, calling Paint and then detaching the canvas.
 * Outside painting, the canvas takes a window DC of its own through CreateHandle, and
 * ReleaseHandle returns it. BeginPaint releases that DC first, so the canvas never holds both.
 */
#include "gui/CustomControl.h"

void TControlCanvas::CreateHandle() {
    ownDC_ = GetDC(control_.Handle());
    SetHandle(ownDC_);
}

void TControlCanvas::ReleaseHandle() {
    if (!ownDC_) return;
    DeselectTools();
    SetHandle(nullptr);
    // Passes the window handle only while the window still exists.
    ReleaseDC(control_.HandleAllocated() ? control_.Handle() : nullptr, ownDC_);
    ownDC_ = nullptr;
}

void TControlCanvas::BeginPaint(HDC dc) {
    ReleaseHandle();
    Font().Assign(control_.Font());
    Brush().SetBitmap(nullptr);
    Brush().SetStyle(TBrushStyle::bsSolid);
    Brush().SetColor(control_.Color());
    SetHandle(dc);
}

void TControlCanvas::EndPaint() {
    DeselectTools();
    SetHandle(nullptr);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(*this) {
    clickOnMouseUp_ = true;
}

TCustomControl::~TCustomControl() {
    canvas_.ReleaseHandle();
}

void TCustomControl::DestroyingWnd() {
    // The canvas's own DC belongs to this window, so it is returned before the window is
    // destroyed.
    canvas_.ReleaseHandle();
    TWinControl::DestroyingWnd();
}

void TCustomControl::WndProc(TMessage& message) {
    if (message.Msg == WM_PRINTCLIENT) {
        // A child that draws its parent's background under itself asks for it this way.
        canvas_.BeginPaint(reinterpret_cast<HDC>(message.WParam));
        Paint();
        canvas_.EndPaint();
        return;
    }
    if (message.Msg != WM_PAINT) {
        TWinControl::WndProc(message);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle_, &ps);
    canvas_.BeginPaint(dc);
    try {
        Paint();
    } catch (...) {
        canvas_.EndPaint();
        ::EndPaint(handle_, &ps);
        throw;
    }
    canvas_.EndPaint();
    ::EndPaint(handle_, &ps);
}
