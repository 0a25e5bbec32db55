// The non-client area: its size, hit test, painting and mouse input, and printing a window
// with it (WM_PRINT).
#include "gui/WinControl.h"

#include "gui/Canvas.h"
#include "gui/Hints.h"

namespace {

TMouseButton NonClientButton(UINT msg) {
    switch (msg) {
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
        return TMouseButton::mbRight;
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMBUTTONDBLCLK:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

// Where the client area starts in window coordinates.
POINT ClientOrigin(HWND window) {
    RECT bounds;
    GetWindowRect(window, &bounds);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return {origin.x - bounds.left, origin.y - bounds.top};
}

} // namespace

void TWinControl::FrameChanged() {
    if (handle_)
        SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system's WM_PRINT leaves out what PaintNonClient draws, and Wine's puts the client
// picture at the context's origin; so a print with the non-client area is done here: the
// frame, our part of it, then the client area and the children each at its place.
void TWinControl::PrintWithNonClient(HDC dc, LPARAM flags) {
    TMessage frame{WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT, 0};
    DefaultHandler(frame);
    {
        TCanvas canvas;
        canvas.SetHandle(dc);
        PaintNonClient(canvas);
    }
    POINT origin = ClientOrigin(handle_);
    RECT client;
    GetClientRect(handle_, &client);
    int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    if (flags & PRF_ERASEBKGND)
        SendMessageA(handle_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (flags & PRF_CLIENT)
        SendMessageA(handle_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    if (flags & PRF_CHILDREN) {
        // Bottom of the z-order first, so the top child ends up on top.
        for (HWND child = GetWindow(GetWindow(handle_, GW_CHILD), GW_HWNDLAST); child;
             child = GetWindow(child, GW_HWNDPREV)) {
            if (!IsWindowVisible(child)) continue;
            RECT at;
            GetWindowRect(child, &at);
            MapWindowPoints(HWND_DESKTOP, handle_, reinterpret_cast<POINT*>(&at), 2);
            int inner = SaveDC(dc);
            OffsetViewportOrgEx(dc, at.left, at.top, nullptr);
            SendMessageA(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
            RestoreDC(dc, inner);
        }
    }
    RestoreDC(dc, saved);
}

bool TWinControl::NonClientMessage(TMessage& message) {
    switch (message.Msg) {
    case WM_NCCALCSIZE: {
        DefaultHandler(message);
        // With wParam set the rectangles come in NCCALCSIZE_PARAMS, the first being the one
        // that becomes the client area; else lParam is that rectangle.
        RECT* client = message.WParam
                           ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0]
                           : reinterpret_cast<RECT*>(message.LParam);
        NCCalcSize(*client);
        return true;
    }
    case WM_NCHITTEST:
        DefaultHandler(message);
        NCHitTest(MessagePoint(message.LParam), message.Result);
        return true;
    case WM_NCPAINT: {
        DefaultHandler(message);
        HDC dc = GetWindowDC(handle_);
        // The update region (1 for the whole window) is in screen coordinates.
        if (message.WParam > 1) {
            RECT bounds;
            GetWindowRect(handle_, &bounds);
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(region, reinterpret_cast<HRGN>(message.WParam), nullptr, RGN_COPY);
            OffsetRgn(region, -bounds.left, -bounds.top);
            ExtSelectClipRgn(dc, region, RGN_AND);
            DeleteObject(region);
        }
        {
            TCanvas canvas;
            canvas.SetHandle(dc);
            PaintNonClient(canvas);
        }
        ReleaseDC(handle_, dc);
        message.Result = 0;
        return true;
    }
    case WM_PRINT:
        if (!(message.LParam & PRF_NONCLIENT)) return false;
        if ((message.LParam & PRF_CHECKVISIBLE) && !IsWindowVisible(handle_)) return true;
        PrintWithNonClient(reinterpret_cast<HDC>(message.WParam), message.LParam);
        return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK: {
        bool doubleClick = message.Msg == WM_NCLBUTTONDBLCLK || message.Msg == WM_NCRBUTTONDBLCLK ||
                           message.Msg == WM_NCMBUTTONDBLCLK;
        if (!NCMouseDown(NonClientButton(message.Msg), static_cast<int>(message.WParam),
                         MessagePoint(message.LParam), doubleClick))
            DefaultHandler(message);
        return true;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
        if (!NCMouseUp(NonClientButton(message.Msg), static_cast<int>(message.WParam),
                       MessagePoint(message.LParam)))
            DefaultHandler(message);
        return true;
    case WM_NCMOUSEMOVE:
        if (NonClientHints()) {
            // The system reports leaving the non-client area only when asked each time.
            if (!nonClientMouseInside_) {
                nonClientMouseInside_ = true;
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, handle_, 0};
                TrackMouseEvent(&track);
            }
            ApplicationHints().MouseMoved(this, MessagePoint(message.LParam));
        }
        if (!NCMouseMove(static_cast<int>(message.WParam), MessagePoint(message.LParam)))
            DefaultHandler(message);
        return true;
    case WM_NCMOUSELEAVE:
        if (!nonClientMouseInside_) return false;
        nonClientMouseInside_ = false;
        if (!mouseInside_) ApplicationHints().MouseLeft(this);
        return true;
    default:
        return false;
    }
}
