// The tree window's scroll bars and scrolling: WM_HSCROLL and WM_VSCROLL, the bars from the
// model's ranges and offsets, moving the client's pixels, the wheel, timer 4 (auto scroll and
// panning) and wheel panning (its anchor window, the capture and the panning cursor).
#include "vtree/VirtualDrawTree.h"

#include "gui/Scrolling.h"

#include <cstdlib>
#include <vector>

static_assert(int(TScrollCode::scLineUp) == SB_LINEUP && int(TScrollCode::scBottom) == SB_BOTTOM &&
              int(TScrollCode::scEndScroll) == SB_ENDSCROLL);

bool TCustomVirtualDrawTree::TreeScrollMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // A scroll bar control's messages are reflected to it; these are the window's own.
        if (Message.LParam) return false;
        bool horizontal = Message.Msg == WM_HSCROLL;
        int code = LOWORD(Message.WParam);
        if (code > SB_ENDSCROLL) return true;
        // The message carries 16 bits of the thumb's position; the bar has all 32.
        int track = TWindowScrollBar(handle_, horizontal ? SB_HORZ : SB_VERT).TrackPosition();
        HandleScrollRequest(horizontal, TScrollCode(code), track);
        return true;
    }
    case WM_TIMER:
        if (Message.WParam != ScrollTimer) return false;
        ScrollTimerTick();
        return true;
    default:
        return false;
    }
}

bool TCustomVirtualDrawTree::MouseWheel(TShiftState Shift, int WheelDelta, POINT ScreenPos) {
    StopWheelPanning();
    if (!TCustomControl::MouseWheel(Shift, WheelDelta, ScreenPos)) {
        int lines = WheelScrollLines();
        HandleMouseWheel(WheelDelta, (Shift & ssShift) != 0,
                         lines < 0 ? WheelPageScroll : uint32_t(lines));
    }
    POINT client = ScreenToClient(ScreenPos);
    RECT r = ClientRect();
    if (PtInRect(&r, client)) HandleHotTracking(client.x, client.y);
    return true;
}

bool TCustomVirtualDrawTree::MouseHWheel(TShiftState Shift, int WheelDelta, POINT ScreenPos) {
    StopWheelPanning();
    if (!TCustomControl::MouseHWheel(Shift, WheelDelta, ScreenPos)) {
        UINT chars = 3; // the system's default when it does not say
        SystemParametersInfoA(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0);
        HandleMouseHWheel(WheelDelta, chars);
    }
    POINT client = ScreenToClient(ScreenPos);
    RECT r = ClientRect();
    if (PtInRect(&r, client)) HandleHotTracking(client.x, client.y);
    return true;
}

// ---- Scroll bars ----

void TCustomVirtualDrawTree::UpdateScrollBar(bool Horizontal, bool DoRepaint) {
    TScrollBarInfo info = GetScrollBarInfo(Horizontal);
    TWindowScrollBar bar(handle_, Horizontal ? SB_HORZ : SB_VERT);
    if (!info.Show) {
        bar.SetInfo(0, 0, 0, 0, false, false);
        // Showing or hiding a bar that already is so still makes the frame again.
        if (bar.Visible()) bar.Show(false);
        // No bar to follow: the offset stays where it is as far as the content allows.
        DoSetOffsetXY({OffsetX(), OffsetY()});
        return;
    }
    // Drawing a bar costs as much as painting the rows under Wine: a bar that would show
    // the same is left alone.
    SCROLLINFO now = bar.Info();
    bool visible = bar.Visible();
    if (!visible || now.nMin != 0 || now.nMax != info.Range || int(now.nPage) != info.Page ||
        now.nPos != info.Position)
        bar.SetInfo(0, info.Range, info.Page, info.Position, info.DisableNoScroll, DoRepaint);
    if (!visible) bar.Show(true);
    // The system keeps the position inside the range; the offset follows the bar.
    int position = bar.Position();
    DoSetOffsetXY(Horizontal ? TVTPoint{-position, OffsetY()} : TVTPoint{OffsetX(), -position});
}

void TCustomVirtualDrawTree::UpdateScrollBars(bool DoRepaint) {
    if (!handle_) return;
    if (updatingScrollBars_) {
        scrollBarsAgain_ = true;
        return;
    }
    // Showing or hiding one bar changes the client area and so what the other must show:
    // again until nothing changes (a bar comes and goes at most once each way).
    updatingScrollBars_ = true;
    for (int pass = 0; pass < 3; ++pass) {
        scrollBarsAgain_ = false;
        UpdateScrollBar(true, DoRepaint);
        UpdateScrollBar(false, DoRepaint);
        if (!scrollBarsAgain_) break;
    }
    updatingScrollBars_ = false;
}

bool TCustomVirtualDrawTree::HorizontalScrollBarShown() const {
    return handle_ && (GetWindowLongA(handle_, GWL_STYLE) & WS_HSCROLL) != 0;
}

int32_t TCustomVirtualDrawTree::HorizontalScrollBarHeight() const {
    return GetSystemMetrics(SM_CYHSCROLL);
}

void TCustomVirtualDrawTree::ScrollContent(int32_t DeltaX, int32_t DeltaY,
                                           const TVTRect* ClipRect) {
    // Pixels moved under a running paint would be painted at their old place: repaint all.
    if (Has(tsPainting)) {
        Invalidate();
        return;
    }
    // The drag image is on the screen: it must not move with the pixels under it.
    const bool dragImage = treeDragImage_.IsVisible();
    if (dragImage) treeDragImage_.HideImage();
    if (ShowsBackground()) {
        // The tiled picture is painted whole, never scrolled; the children move on their own.
        MoveChildren(DeltaX, DeltaY);
        Invalidate();
    } else if (ClipRect) {
        const RECT clip{ClipRect->Left, ClipRect->Top, ClipRect->Right, ClipRect->Bottom};
        ScrollClient(DeltaX, DeltaY, &clip, &clip);
    } else {
        ScrollClient(DeltaX, DeltaY);
    }
    if (dragImage) treeDragImage_.ShowImage();
}

void TCustomVirtualDrawTree::MoveChildren(int32_t DeltaX, int32_t DeltaY) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(handle_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    if (children.empty()) return;
    HDWP positions = BeginDeferWindowPos(int(children.size()));
    for (HWND child : children) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(HWND_DESKTOP, handle_, reinterpret_cast<POINT*>(&r), 2);
        if (positions)
            positions = DeferWindowPos(positions, child, nullptr, r.left + DeltaX, r.top + DeltaY,
                                       0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (positions) EndDeferWindowPos(positions);
}

void TCustomVirtualDrawTree::HotTrackAtCursor() {
    POINT p = CursorClientPos();
    RECT client = ClientRect();
    if (PtInRect(&client, p) && WindowFromPoint(ClientToScreen(p)) == handle_)
        HandleHotTracking(p.x, p.y);
}

POINT TCustomVirtualDrawTree::CursorClientPos() {
    POINT p{};
    GetCursorPos(&p);
    return ScreenToClient(p);
}

// ---- Timer 4: auto scroll and panning ----

void TCustomVirtualDrawTree::ScrollTimerTick() {
    POINT p = CursorClientPos();
    if (Panning()) {
        TimedScrollStep({p.x, p.y});
        return;
    }
    ScrollTimerExpired({p.x, p.y});
    // The band's mouse corner stays under the mouse while the rows move.
    if (Has(tsDrawSelecting)) MoveBand(p.x, p.y);
}

// ---- Wheel panning ----

namespace {

const char PanningClassName[] = "VTPanningWindow";

LRESULT CALLBACK PanningWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_NCHITTEST:
        // Only a mark: the mouse goes to the tree beneath.
        return HTTRANSPARENT;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Window, &ps);
        auto cursor = reinterpret_cast<HCURSOR>(GetWindowLongPtrA(Window, GWLP_USERDATA));
        DrawIconEx(dc, 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL);
        EndPaint(Window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(Window, Msg, WParam, LParam);
    }
}

void RegisterPanningClass() {
    WNDCLASSA existing{};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // A class of that name with another procedure (another module's) is replaced.
    if (GetClassInfoA(instance, PanningClassName, &existing)) {
        if (existing.lpfnWndProc == PanningWindowProc) return;
        UnregisterClassA(PanningClassName, instance);
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = PanningWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = PanningClassName;
    RegisterClassA(&wc);
}

// The opaque pixels of a cursor (its AND mask is 0 there) as a window region.
HRGN CursorRegion(HCURSOR Cursor, SIZE& Size) {
    ICONINFO icon{};
    if (!GetIconInfo(Cursor, &icon)) return nullptr;
    BITMAP bm{};
    GetObject(icon.hbmMask, sizeof(bm), &bm);
    // A monochrome cursor keeps its AND and XOR masks one above the other in one bitmap.
    int height = icon.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    Size = {bm.bmWidth, height};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, icon.hbmMask);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < bm.bmWidth) {
            while (x < bm.bmWidth && GetPixel(dc, x, y) != 0)
                ++x;
            int start = x;
            while (x < bm.bmWidth && GetPixel(dc, x, y) == 0)
                ++x;
            if (x > start) {
                HRGN run = CreateRectRgn(start, y, x, y + 1);
                CombineRgn(region, region, run, RGN_OR);
                DeleteObject(run);
            }
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(icon.hbmMask);
    if (icon.hbmColor) DeleteObject(icon.hbmColor);
    return region;
}

// The cursor resource for panning from the anchor by (DX, DY) when the content can scroll
// Horizontal(ly) and/or Vertical(ly).
const char* PanningCursorName(bool Horizontal, bool Vertical, int32_t DX, int32_t DY) {
    bool nearX = std::abs(DX) <= PanningDeadZone, nearY = std::abs(DY) <= PanningDeadZone;
    if (nearX && nearY) {
        if (Horizontal && Vertical) return "VT_MOVEALL";
        return Horizontal ? "VT_MOVEEW" : "VT_MOVENS";
    }
    const char* vertical = DY < 0 ? "VT_MOVEN" : "VT_MOVES";
    const char* horizontal = DX < 0 ? "VT_MOVEW" : "VT_MOVEE";
    // A diagonal only when both axes scroll and the mouse is off the anchor on both.
    if (Horizontal && Vertical && !nearX && !nearY) {
        if (DY < 0) return DX < 0 ? "VT_MOVENW" : "VT_MOVENE";
        return DX < 0 ? "VT_MOVESW" : "VT_MOVESE";
    }
    if (Horizontal && Vertical) return nearX ? vertical : horizontal;
    return Horizontal ? horizontal : vertical;
}

} // namespace

void TCustomVirtualDrawTree::StartWheelPanning(TVTPoint Position) {
    BeginPanning(Position);
    bool horizontal = ClientWidth() < RangeX(), vertical = ClientHeight() < RangeY();
    const char* name = !horizontal ? "VT_MOVENS" : !vertical ? "VT_MOVEEW" : "VT_MOVEALL";
    HCURSOR image = LoadCursorA(GetModuleHandleA(nullptr), name);
    SIZE size{};
    HRGN region = image ? CursorRegion(image, size) : nullptr;
    if (region) {
        RegisterPanningClass();
        POINT at = ClientToScreen({Position.X - size.cx / 2, Position.Y - size.cy / 2});
        panningWindow_ = CreateWindowExA(
            WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, PanningClassName, "", WS_POPUP,
            at.x, at.y, size.cx, size.cy, handle_, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (panningWindow_) {
            SetWindowLongPtrA(panningWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(image));
            // The window owns the region from here on.
            SetWindowRgn(panningWindow_, region, FALSE);
            ShowWindow(panningWindow_, SW_SHOWNOACTIVATE);
        } else {
            DeleteObject(region);
        }
    }
    SetMouseCapture(true);
    panningCursor_ = nullptr;
    UpdatePanningCursor(Position.X, Position.Y);
    StartTimer(ScrollTimer, PanningInterval);
}

void TCustomVirtualDrawTree::StopWheelPanning() {
    if (!Panning()) return;
    StopTimer(ScrollTimer);
    EndPanning();
    if (MouseCapture()) SetMouseCapture(false);
    if (panningWindow_) DestroyWindow(panningWindow_);
    panningWindow_ = nullptr;
    panningCursor_ = nullptr;
}

void TCustomVirtualDrawTree::UpdatePanningCursor(int32_t X, int32_t Y) {
    TVTPoint anchor = PanningAnchor();
    const char* name = PanningCursorName(ClientWidth() < RangeX(), ClientHeight() < RangeY(),
                                         X - anchor.X, Y - anchor.Y);
    // Cursors from the resources are shared by the system: nothing to free.
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), name);
    if (!cursor) cursor = LoadCursor(nullptr, IDC_SIZEALL);
    if (cursor == panningCursor_) return;
    panningCursor_ = cursor;
    ::SetCursor(cursor);
}
