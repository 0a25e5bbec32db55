// Bounds and alignment: a control's bounds follow its window; aligned children are laid out
// on every resize.
#include "gui/WinControl.h"

#include <algorithm>

void TWinControl::SetBounds(int left, int top, int width, int height) {
    if (!handle_) {
        TControl::SetBounds(left, top, width, height);
        return;
    }
    // The window reports its new bounds in WM_WINDOWPOSCHANGED and WM_SIZE.
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::UpdateBoundsFromWindow() {
    RECT rect;
    GetWindowRect(handle_, &rect);
    if (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
    UpdateBoundsFields(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

POINT TWinControl::ClientToScreen(POINT p) {
    if (!handle_) return TControl::ClientToScreen(p);
    ::ClientToScreen(handle_, &p);
    return p;
}

RECT TWinControl::ClientRect() {
    if (!handle_) return TControl::ClientRect();
    RECT rect;
    GetClientRect(handle_, &rect);
    return rect;
}

void TWinControl::BringToFront() {
    if (handle_) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TWinControl::EnableAlign() {
    if (--alignDisabled_ == 0 && alignPending_) Realign();
}

void TWinControl::Realign() {
    if (alignDisabled_ > 0 || aligning_) {
        alignPending_ = true;
        return;
    }
    aligning_ = true;
    alignPending_ = false;
    RECT rect = ClientRect();
    AdjustClientRect(rect);
    AlignControls(rect);
    aligning_ = false;
}

void TWinControl::AdjustClientRect(RECT&) {}

// Each alignment in turn takes its share from the edges of what is left: top, bottom, left,
// right, then client; controls of one alignment in the order they were added.
void TWinControl::AlignControls(RECT& rect) {
    static const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                                   TAlign::alClient};
    for (TAlign align : order) {
        for (TControl* c : controls_) {
            if (c->Align() != align || !c->Visible()) continue;
            int w = std::max(0L, rect.right - rect.left), h = std::max(0L, rect.bottom - rect.top);
            switch (align) {
            case TAlign::alTop:
                c->SetBounds(rect.left, rect.top, w, c->Height());
                rect.top += c->Height();
                break;
            case TAlign::alBottom:
                c->SetBounds(rect.left, rect.bottom - c->Height(), w, c->Height());
                rect.bottom -= c->Height();
                break;
            case TAlign::alLeft:
                c->SetBounds(rect.left, rect.top, c->Width(), h);
                rect.left += c->Width();
                break;
            case TAlign::alRight:
                c->SetBounds(rect.right - c->Width(), rect.top, c->Width(), h);
                rect.right -= c->Width();
                break;
            default:
                c->SetBounds(rect.left, rect.top, w, h);
                break;
            }
        }
    }
}

bool TWinControl::LayoutMessage(TMessage& message) {
    switch (message.Msg) {
    case WM_WINDOWPOSCHANGED:
        // The default handling sends WM_SIZE, whose handlers read the new bounds.
        UpdateBoundsFromWindow();
        DefaultHandler(message);
        return true;
    case WM_SIZE:
        UpdateBoundsFromWindow();
        DefaultHandler(message);
        Realign();
        Resize();
        return true;
    default:
        return false;
    }
}
