// The header's messages: it lives in the non-client band above the client area, so presses,
// double clicks and moves over it come as WM_NC* messages (hit code HTBORDER); a divider
// drag or a column drag captures the mouse, after which moves and the release come as
// client messages. The header sees every message before the tree's other concerns and
// takes only those of its own interactions.
#include "vtree/VirtualDrawTree.h"

#include "gui/Menus.h"
#include "gui/Screen.h"

namespace {

// The period passed to StartTimer for HeaderTimer, which checks whether the mouse is still over
// the hot button.
constexpr UINT HoverInterval = 50;

bool IsNonClientDown(UINT Msg) {
    return Msg == WM_NCLBUTTONDOWN || Msg == WM_NCRBUTTONDOWN || Msg == WM_NCMBUTTONDOWN;
}
bool IsNonClientDouble(UINT Msg) {
    return Msg == WM_NCLBUTTONDBLCLK || Msg == WM_NCRBUTTONDBLCLK || Msg == WM_NCMBUTTONDBLCLK;
}
// Client releases are included because a captured interaction receives its release as a client
// message.
bool IsButtonUp(UINT Msg) {
    return Msg == WM_NCLBUTTONUP || Msg == WM_NCRBUTTONUP || Msg == WM_NCMBUTTONUP ||
           Msg == WM_LBUTTONUP || Msg == WM_RBUTTONUP || Msg == WM_MBUTTONUP;
}

// Any message that is not a right or middle button message, the left button ones included, maps to
// mbLeft.
TMouseButton ButtonOf(UINT Msg) {
    switch (Msg) {
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
    case WM_RBUTTONUP:
        return TMouseButton::mbRight;
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMBUTTONDBLCLK:
    case WM_MBUTTONUP:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

} // namespace

// ---- The band ----

RECT TCustomVirtualDrawTree::HeaderRect() {
    // The result is in window coordinates, not client ones. It is empty when there is no window
    // handle or the header is hidden.
    if (!handle_ || !Header().Visible()) return {};
    RECT window;
    GetWindowRect(handle_, &window);
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    // This is the client origin's offset inside the window rectangle. For example, an origin at
    // (2,30) with a header 24 high gives a band from top 6 to 30.
    const int left = origin.x - window.left, top = origin.y - window.top;
    // Across the client width and the vertical scroll bar beside it, so the corner above
    // the bar belongs to the header and is painted with it. A bar on the left (right-to-left)
    // lies before the client's origin, where the columns start: its corner is painted apart.
    RECT client;
    GetClientRect(handle_, &client);
    const bool barOnTheRight = (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_VSCROLL) &&
                               !(GetWindowLongPtrA(handle_, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR);
    const int right = left + client.right + (barOnTheRight ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    return {left, top - static_cast<int>(Header().Height()), right, top};
}

RECT TCustomVirtualDrawTree::LeftScrollBarCorner() {
    // There is a separate corner only when the vertical scroll bar is on the left. That corner is
    // one scroll bar wide, ends at the client origin, and is as tall as the band.
    if (!handle_ || !Header().Visible()) return {};
    if (!(GetWindowLongPtrA(handle_, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) ||
        !(GetWindowLongPtrA(handle_, GWL_STYLE) & WS_VSCROLL))
        return {};
    RECT window;
    GetWindowRect(handle_, &window);
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    const int left = origin.x - window.left, top = origin.y - window.top;
    return {left - GetSystemMetrics(SM_CXVSCROLL), top - static_cast<int>(Header().Height()), left,
            top};
}

void TCustomVirtualDrawTree::RecalculateHeader() {
    FrameChanged();
}

void TCustomVirtualDrawTree::InvalidateHeader() {
    // RDW_FRAME makes the non-client band repaint, because an invalidation of the client area
    // alone would not reach it.
    if (handle_)
        RedrawWindow(handle_, nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

// This is the same window-coordinate rectangle as HeaderRect, converted to TVTRect.
TVTRect TCustomVirtualDrawTree::HeaderArea() {
    const RECT r = HeaderRect();
    return {r.left, r.top, r.right, r.bottom};
}

void TCustomVirtualDrawTree::InvalidateHeaderArea(const TVTRect& R) {
    if (!handle_) return;
    // RedrawWindow takes client coordinates, where the band lies above the origin; RDW_FRAME
    // lets the part over the non-client area reach WM_NCPAINT.
    RECT window;
    GetWindowRect(handle_, &window);
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    RECT r{R.Left, R.Top, R.Right, R.Bottom};
    // R is in window coordinates, as HeaderArea returns it. For example, with the client origin at
    // (2,30) the offset is (-2,-30), so a band top of 6 becomes -24.
    OffsetRect(&r, window.left - origin.x, window.top - origin.y);
    RedrawWindow(handle_, &r, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

void TCustomVirtualDrawTree::NCCalcSize(RECT& Client) {
    // The frame lies outside the scroll bars, which the system places beside the client.
    const RECT insets = FrameInsets();
    // Each edge is clamped against the opposite one, so the client rectangle can shrink to nothing
    // but never becomes inverted.
    Client.left = std::min(Client.right, Client.left + insets.left);
    Client.right = std::max(Client.left, Client.right - insets.right);
    Client.top = std::min(Client.bottom, Client.top + insets.top);
    Client.bottom = std::max(Client.top, Client.bottom - insets.bottom);
    // The header's height is taken off the top after the frame insets, which leaves the band just
    // above the client origin, where HeaderRect expects it.
    if (Header().Visible())
        Client.top = std::min(Client.bottom, Client.top + static_cast<LONG>(Header().Height()));
}

void TCustomVirtualDrawTree::NCHitTest(POINT P, LRESULT& Result) {
    // In design mode, or when the header is hidden, the hit code Result already holds is kept.
    if (!Header().Visible() || ComponentState() & csDesigning) return;
    RECT window;
    GetWindowRect(handle_, &window);
    RECT header = HeaderRect();
    POINT w{P.x - window.left, P.y - window.top};
    // The screen point is converted to window coordinates so it can be compared with HeaderRect.
    // HTBORDER is the hit code that TreeHeaderMessage later requires before it treats a non-client
    // press as the header's.
    if (PtInRect(&header, w)) Result = HTBORDER;
}

void TCustomVirtualDrawTree::PaintNonClient(TCanvas& Canvas) {
    HDC dc = Canvas.Handle();
    if (Header().Visible()) {
        RECT r = HeaderRect();
        int saved = SaveDC(dc);
        // Moving the viewport lets PaintHeader draw from (0,0). RestoreDC then undoes the move
        // before the corner and the border are painted in window coordinates.
        OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
        PaintHeader(dc, {0, 0, r.right - r.left, r.bottom - r.top}, OffsetX());
        RestoreDC(dc, saved);
        const RECT corner = LeftScrollBarCorner();
        if (corner.right > corner.left) {
            FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
            RECT edge = corner;
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
        }
    }
    PaintBorder(dc);
}

void TCustomVirtualDrawTree::PaintHeader(HDC DC, const RECT& R, int HOffset) {
    // The theme is opened lazily the first time it is needed and closed when themes are switched
    // off. WM_THEMECHANGED also closes it, so the next paint opens it again.
    if (UseThemes() && !headerTheme_ && handle_) headerTheme_.Open(handle_, L"header");
    if (!UseThemes()) headerTheme_.Close();
    TVTHeaderPaintContext context;
    context.Font = &headerFont_;
    context.Theme = headerTheme_.Handle();
    context.Utilities = &globals_->UtilityImages();
    if (Header().Has(TVTHeaderOption::hoShowImages)) context.Images = headerImages_;
    if (Header().Has(TVTHeaderOption::hoOwnerDraw) && OnHeaderDraw &&
        !(ComponentState() & csDesigning))
        context.OwnerDraw = [this](TCanvas& Canvas, const TVirtualTreeColumn& Column,
                                   const RECT& Button, bool Hot, bool Pressed,
                                   TVTDropMarkMode DropMark) {
            DoHeaderDraw(Canvas, Column, Button, Hot, Pressed, DropMark);
        };
    context.Enabled = Enabled();
    context.Bevel = BevelKind() != TBevelKind::bkNone;
    // The painter is rebuilt when there is none yet or when it was made for a different header
    // object.
    if (!headerPainter_ || &headerPainter_->Header() != &Header())
        headerPainter_ = std::make_unique<TVTHeaderPainter>(Header());
    headerPainter_->PaintHeader(DC, R, HOffset, context);
}

void TCustomVirtualDrawTree::AssignHeader(TCustomVirtualDrawTree& Source) {
    Header().Assign(Source.Header());
    headerFont_.Assign(Source.headerFont_);
    // The menu is set through SetHeaderPopupMenu so that the free notification moves to the
    // source's menu.
    SetHeaderPopupMenu(Source.headerPopupMenu_);
}

void TCustomVirtualDrawTree::SetHeaderImages(TImageList* Value) {
    if (Value == headerImages_) return;
    HookImageList(headerImages_, headerImagesLink_, Value);
    InvalidateHeader();
}

// ---- Interaction ----

POINT TCustomVirtualDrawTree::HeaderPoint(POINT Screen) {
    ::ScreenToClient(handle_, &Screen);
    // Adding the height makes y relative to the top of the band. For example, a point 10 pixels
    // above the client top with a header 24 high gives y=14.
    Screen.y += static_cast<LONG>(Header().Height());
    return Screen;
}

bool TCustomVirtualDrawTree::InHeader(POINT P) {
    // The width also covers the scroll bar corner on the right, because HeaderRect includes it.
    return Header().Visible() && P.y >= 0 && P.y < static_cast<LONG>(Header().Height()) &&
           P.x >= 0 && P.x < HeaderRect().right - HeaderRect().left;
}

TColumnIndex TCustomVirtualDrawTree::HeaderColumnAt(POINT P) {
    return Header().Columns().ColumnFromPosition({P.x, P.y});
}

// Any mark field of the columns can be passed by reference. The early return avoids redrawing a
// button when the mark does not change.
void TCustomVirtualDrawTree::SetHeaderMark(TColumnIndex& Mark, TColumnIndex Value) {
    if (Mark == Value) return;
    const TColumnIndex old = Mark;
    Mark = Value;
    // Only the two buttons change; a mark of no column leaves nothing to redraw for it.
    for (TColumnIndex column : {old, Value})
        if (Header().Columns().IsValidColumn(column)) Header().Invalidate(column, false);
}

// The pressed mark goes only to a column that is enabled and allows clicks. A point over any other
// column, or over no column, clears the mark.
void TCustomVirtualDrawTree::AdjustDownColumn(POINT P) {
    TVirtualTreeColumns& columns = Header().Columns();
    TColumnIndex column = HeaderColumnAt(P);
    if (columns.IsValidColumn(column)) {
        const TVTColumnOptions o = columns[column].Options();
        if (!o.Contains(TVTColumnOption::coAllowClick) || !o.Contains(TVTColumnOption::coEnabled))
            column = NoColumn;
    } else {
        column = NoColumn;
    }
    SetHeaderMark(columns.Marks.PressedColumn, column);
}

bool TCustomVirtualDrawTree::HeaderPressHeld() {
    // A plain press holds no capture, so its release off the window never comes here: the
    // button's state says whether it still holds.
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (headerPressed_ && !(GetAsyncKeyState(button) & 0x8000)) headerPressed_ = false;
    return headerPressed_;
}

bool TCustomVirtualDrawTree::TreeHeaderMessage(TMessage& Message) {
    TVTHeader& header = Header();
    TVTHeaderStates& states = header.States;
    // busy means any header state is set: a pending or active resize, a pending or active drag, or
    // a right-button capture.
    const bool busy = !states.Empty();
    switch (Message.Msg) {
    case WM_SIZE:
        // The auto-size column follows the window; the message goes on to the others.
        if (handle_ && header.Has(TVTHeaderOption::hoAutoResize) &&
            !states.Contains(TVTHeaderState::hsTracking))
            header.AdjustAutoSize();
        return false;
    case WM_THEMECHANGED:
        headerTheme_.Close();
        return false;
    case WM_TIMER:
        // Timers other than HeaderTimer are passed on to the rest of the tree.
        if (Message.WParam != HeaderTimer) return false;
        HeaderHoverTimer();
        return true;
    case WM_SETCURSOR:
        return HeaderSetCursor(Message);
    case WM_NCMOUSEMOVE:
        // A non-client move is not consumed, so the tree's other concerns also see it.
        HeaderMouseMove(HeaderPoint(MessagePoint(Message.LParam)), false);
        return false;
    case WM_MOUSEMOVE:
        // Client moves belong to the header only while it holds a state, which is when it has
        // captured the mouse.
        if (!busy) return false;
        HeaderMouseMove(
            {static_cast<short>(LOWORD(Message.LParam)),
             static_cast<short>(HIWORD(Message.LParam)) + static_cast<LONG>(header.Height())},
            true);
        return true;
    case WM_KEYDOWN:
        if (Message.WParam != VK_ESCAPE || !busy) return false;
        CancelHeaderInteraction();
        return true;
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        if (busy) CancelHeaderInteraction();
        return false;
    case WM_CAPTURECHANGED:
        // Someone else took the mouse: whatever the header was doing ends here.
        if (busy && reinterpret_cast<HWND>(Message.LParam) != handle_) CancelHeaderInteraction();
        return false;
    default:
        break;
    }
    if (IsNonClientDown(Message.Msg) || IsNonClientDouble(Message.Msg)) {
        // Only presses whose hit code is HTBORDER are taken, and NCHitTest returns that code only
        // over the band.
        if (Message.WParam != HTBORDER) return false;
        POINT p = HeaderPoint(MessagePoint(Message.LParam));
        if (!InHeader(p)) return false;
        if (IsNonClientDouble(Message.Msg))
            HeaderDoubleClick(ButtonOf(Message.Msg), p);
        else
            HeaderButtonDown(ButtonOf(Message.Msg), p);
        return true;
    }
    if (IsButtonUp(Message.Msg)) {
        bool client = Message.Msg == WM_LBUTTONUP || Message.Msg == WM_RBUTTONUP ||
                      Message.Msg == WM_MBUTTONUP;
        POINT p;
        if (client) {
            // A client release belongs to the header only during a captured interaction.
            if (!busy) return false;
            p = {static_cast<short>(LOWORD(Message.LParam)),
                 static_cast<short>(HIWORD(Message.LParam)) + static_cast<LONG>(header.Height())};
        } else {
            p = HeaderPoint(MessagePoint(Message.LParam));
            // A non-client release over the header is taken even with no state set, because that
            // is how a plain left press ends.
            if (!busy && !InHeader(p)) return false;
        }
        HeaderButtonUp(ButtonOf(Message.Msg), p);
        return true;
    }
    return false;
}

void TCustomVirtualDrawTree::HeaderButtonDown(TMouseButton Button, POINT P) {
    TVTHeader& header = Header();
    TVirtualTreeColumns& columns = header.Columns();
    const TShiftState shift = KeyboardShiftState();
    // All pending timers stop before the press is handled, so that a scroll, an edit or a hover
    // check cannot fire during the header interaction.
    StopTimer(ScrollTimer);
    StopTimer(EditTimer);
    StopTimer(HeaderTimer);
    if (Button == TMouseButton::mbLeft) {
        CancelHint();
        // A press the rows were still waiting on ends here.
        Reset(tsScrollPending | tsScrolling | tsEditPending | tsLeftButtonDown |
              tsMiddleButtonDown | tsRightButtonDown);
    }
    // The mouse-down event fires before any state is set, for every button and even over no
    // column.
    DoHeaderMouseDown(HeaderColumnAt(P), Button, shift, P.x, P.y);
    if (Button == TMouseButton::mbRight) {
        // The right button captures the mouse, so its release always comes back to HeaderButtonUp,
        // where the popup menu opens.
        header.States.Include(TVTHeaderState::hsRightCapture);
        SetMouseCapture(true);
        return;
    }
    // DragStart is used both for the drag threshold and to pick the column that gets dragged.
    header.DragStart = {P.x, P.y};
    if (Button == TMouseButton::mbLeft && header.Has(TVTHeaderOption::hoColumnResize) &&
        header.DetermineSplitterIndex({P.x, P.y})) {
        header.States.Include(TVTHeaderState::hsTrackPending);
        SetMouseCapture(true);
        return;
    }
    TColumnIndex column = HeaderColumnAt(P);
    if (!columns.IsValidColumn(column)) return;
    AdjustDownColumn(P);
    // A middle press marks the column as pressed but does not set headerPressed_, and it never
    // starts a drag.
    if (Button != TMouseButton::mbLeft) return;
    headerPressed_ = true;
    // Only a drag needs the moves and the release off the header; a plain press ends with the
    // non-client release over the header. Its pressed mark follows the mouse over the header.
    if (header.Has(TVTHeaderOption::hoDrag) &&
        columns[column].Options().Contains(TVTColumnOption::coDraggable)) {
        header.States.Include(TVTHeaderState::hsDragPending);
        SetMouseCapture(true);
    }
}

void TCustomVirtualDrawTree::HeaderDoubleClick(TMouseButton Button, POINT P) {
    TVTHeader& header = Header();
    TColumnIndex column = HeaderColumnAt(P);
    const TShiftState shift = KeyboardShiftState() | ssDouble;
    // On a divider the double click belongs to the column the divider sizes (the owner fits
    // it there) and is no click on a button.
    if (Button == TMouseButton::mbLeft && header.Has(TVTHeaderOption::hoColumnResize) &&
        header.DetermineSplitterIndex({P.x, P.y})) {
        // Shift carries ssDouble, so a handler can tell a double click from a single one.
        DoHeaderDblClick(header.Columns().Marks.SplitColumn, Button, shift, P.x, P.y);
        return;
    }
    // The first press of the pair has given the one click; the release after this fires
    // nothing, as no column is pressed.
    DoHeaderDblClick(column, Button, shift, P.x, P.y);
}

void TCustomVirtualDrawTree::HeaderHandleClick(TMouseButton Button, POINT P) {
    TVTHeader& header = Header();
    TVirtualTreeColumns& columns = header.Columns();
    TColumnIndex column = HeaderColumnAt(P);
    // A click fires only when the release is over the same column that holds the pressed mark.
    // Otherwise ClickedColumn is cleared, so it never refers to a stale click.
    bool clickable = columns.IsValidColumn(column) &&
                     columns[column].Options().Contains(TVTColumnOption::coAllowClick) &&
                     column == columns.Marks.PressedColumn;
    if (!clickable) {
        columns.Marks.ClickedColumn = NoColumn;
        return;
    }
    columns.Marks.ClickedColumn = column;
    DoHeaderClick(column, Button, KeyboardShiftState(), P.x, P.y);
    header.Invalidate(column, false);
}

void TCustomVirtualDrawTree::HeaderButtonUp(TMouseButton Button, POINT P) {
    TVTHeader& header = Header();
    TVirtualTreeColumns& columns = header.Columns();
    // The states are copied and cleared before any event fires, so handlers and the popup see an
    // idle header.
    TVTHeaderStates states = header.States;
    header.States = {};
    if (MouseCapture()) SetMouseCapture(false);
    if (Button == TMouseButton::mbLeft) {
        headerPressed_ = false;
        // A left release ends a drag, or makes a click if no resize was armed or running. A
        // finished resize fires nothing more.
        if (states.Contains(TVTHeaderState::hsDragging))
            EndHeaderDrag(P);
        else if (!states.Contains(TVTHeaderState::hsTracking) &&
                 !states.Contains(TVTHeaderState::hsTrackPending))
            HeaderHandleClick(Button, P);
        SetHeaderMark(columns.Marks.PressedColumn, NoColumn);
    } else if (Button == TMouseButton::mbMiddle) {
        HeaderHandleClick(Button, P);
        SetHeaderMark(columns.Marks.PressedColumn, NoColumn);
    } else if (Button == TMouseButton::mbRight) {
        // The right button clears both the hot and the pressed marks, so no button is left
        // highlighted under the popup.
        SetHeaderMark(columns.Marks.HotColumn, NoColumn);
        SetHeaderMark(columns.Marks.PressedColumn, NoColumn);
    }
    DoHeaderMouseUp(HeaderColumnAt(P), Button, KeyboardShiftState(), P.x, P.y);
    if (Button == TMouseButton::mbRight && headerPopupMenu_) {
        StopTimer(ScrollTimer);
        StopTimer(HeaderTimer);
        // Subtracting the height turns the header-relative point back into client coordinates
        // before the screen conversion.
        POINT screen{P.x, P.y - static_cast<LONG>(header.Height())};
        ::ClientToScreen(handle_, &screen);
        headerPopupMenu_->SetPopupComponent(this);
        headerPopupMenu_->Popup(screen.x, screen.y);
    }
}

void TCustomVirtualDrawTree::SetHeaderPopupMenu(TPopupMenu* Value) {
    // The free notification moves from the old menu to the new one, so the tree only hears about
    // the destruction of the menu it holds.
    if (headerPopupMenu_) RemoveFreeNotification(headerPopupMenu_);
    headerPopupMenu_ = Value;
    if (Value) FreeNotification(Value);
}

void TCustomVirtualDrawTree::HeaderMouseMove(POINT P, bool Captured) {
    TVTHeader& header = Header();
    TVirtualTreeColumns& columns = header.Columns();
    TVTHeaderStates& states = header.States;
    if (!Captured) {
        DoHeaderMouseMove(KeyboardShiftState(), P.x, P.y);
        // While a resize or a drag runs, or when the mouse is outside the band, an uncaptured move
        // changes no marks.
        if (!states.Empty() || !InHeader(P)) return;
        if (HeaderPressHeld()) AdjustDownColumn(P);
        // Hot tracking ends without a leave message: the hover timer checks the mouse.
        TColumnIndex column = HeaderColumnAt(P);
        // A negative index from HeaderColumnAt is normalised to NoColumn.
        SetHeaderMark(columns.Marks.HotColumn, column < 0 ? NoColumn : column);
        if (columns.Marks.HotColumn >= 0) StartTimer(HeaderTimer, HoverInterval);
        return;
    }
    if (states.Contains(TVTHeaderState::hsTrackPending)) {
        // The first captured move turns an armed resize into tracking and stops the hover check.
        states.Exclude(TVTHeaderState::hsTrackPending).Include(TVTHeaderState::hsTracking);
        StopTimer(HeaderTimer);
    }
    if (states.Contains(TVTHeaderState::hsTracking)) {
        TColumnIndex split = columns.Marks.SplitColumn;
        // The new width is the distance from TrackOrigin to the mouse.
        if (columns.IsValidColumn(split)) columns[split].SetWidth(P.x - header.TrackOrigin());
        return;
    }
    if (states.Contains(TVTHeaderState::hsDragPending)) {
        const int threshold = Mouse.DragThreshold();
        // The drag stays pending while the move is within the threshold on both axes. For example,
        // with a threshold of 5, a move of (3,4) starts nothing.
        if (std::abs(P.x - header.DragStart.X) <= threshold &&
            std::abs(P.y - header.DragStart.Y) <= threshold)
            return;
        // The column is taken from where the press began, not from where the mouse is now.
        TColumnIndex column = HeaderColumnAt({header.DragStart.X, header.DragStart.Y});
        const bool allowed = columns.IsValidColumn(column) && DoHeaderDragging(column);
        states.Exclude(TVTHeaderState::hsDragPending);
        if (!allowed) {
            // A refused drag ends the press: the next clicks are the rows' again.
            headerPressed_ = false;
            SetHeaderMark(columns.Marks.PressedColumn, NoColumn);
            SetMouseCapture(false);
            return;
        }
        SetHeaderMark(columns.Marks.PressedColumn, NoColumn);
        SetHeaderMark(columns.Marks.HotColumn, NoColumn);
        StopTimer(HeaderTimer);
        // Once the drag is accepted, the picture is built and the state is set, and control falls
        // through so that this same move already positions the image.
        HeaderPrepareDrag(column);
        states.Include(TVTHeaderState::hsDragging);
    }
    if (states.Contains(TVTHeaderState::hsDragging)) {
        POINT screen{P.x, P.y - static_cast<LONG>(header.Height())};
        ::ClientToScreen(handle_, &screen);
        HeaderDragTo(P, screen);
    }
}

void TCustomVirtualDrawTree::HeaderHoverTimer() {
    TVirtualTreeColumns& columns = Header().Columns();
    POINT p = HeaderPoint(Mouse.CursorPos());
    // InvalidColumn outside the band fails the >= 0 test, so the marks get cleared.
    TColumnIndex column = InHeader(p) ? HeaderColumnAt(p) : InvalidColumn;
    if (column >= 0 && column == columns.Marks.HotColumn) return;
    StopTimer(HeaderTimer);
    // The marks are cleared only when the header is idle. A drag or a resize manages its own
    // marks.
    if (!Header().States.Empty()) return;
    // A held press shows its button raised while the mouse is away, pressed again on return.
    columns.Marks.HotColumn = columns.Marks.PressedColumn = columns.Marks.DropColumn = NoColumn;
    InvalidateHeader();
    // The pressed mark returns only while the primary button is still down and the mouse is back
    // over the header.
    if (HeaderPressHeld() && InHeader(p)) AdjustDownColumn(p);
}

bool TCustomVirtualDrawTree::HeaderSetCursor(TMessage& Message) {
    TVTHeader& header = Header();
    // The low word of WM_SETCURSOR's LParam is the hit code, and the cursor is handled only over
    // the band.
    if (LOWORD(Message.LParam) != HTBORDER || !header.Visible()) return false;
    POINT p = HeaderPoint(Mouse.CursorPos());
    if (!InHeader(p)) return false;
    // Setting Result to TRUE tells the default handling not to set a cursor of its own.
    Message.Result = TRUE;
    // While a drag or a resize runs the cursor stays as it is.
    if (!header.States.Empty()) return true;
    HCURSOR cursor = Screen.Cursors(crDefault);
    if (header.Has(TVTHeaderOption::hoColumnResize) && header.DetermineSplitterIndex({p.x, p.y}))
        cursor = HeaderSplitCursor();
    // The owner gets the last word on the cursor.
    DoGetHeaderCursor(cursor);
    ::SetCursor(cursor);
    return true;
}

HCURSOR TCustomVirtualDrawTree::HeaderSplitCursor() {
    return Screen.Cursors(crHeaderSplit);
}

void TCustomVirtualDrawTree::CancelHeaderInteraction() {
    TVTHeader& header = Header();
    // The states are copied before they are cleared, so the drag image can still be stopped. The
    // hot mark is left for the hover timer to clear.
    TVTHeaderStates states = header.States;
    header.States = {};
    if (states.Contains(TVTHeaderState::hsDragging)) CancelHeaderDrag();
    TVTColumnMarks& marks = header.Columns().Marks;
    marks.PressedColumn = NoColumn;
    headerPressed_ = false;
    if (MouseCapture()) SetMouseCapture(false);
    InvalidateHeader();
}

// ---- Column drag ----

void TCustomVirtualDrawTree::HeaderPrepareDrag(TColumnIndex Column) {
    TVTHeader& header = Header();
    TVirtualTreeColumns& columns = header.Columns();
    columns.Marks.DropColumn = NoColumn;
    columns.Marks.DraggedColumn = Column;
    const TVirtualTreeColumn& c = columns[Column];
    TBitmap picture;
    // The picture is one column wide and as tall as the band, and it is filled first so that areas
    // the painter leaves alone show the button face colour.
    picture.SetSize(c.Width(), static_cast<int>(header.Height()));
    picture.Canvas().Brush().SetColor(clBtnFace);
    picture.Canvas().FillRect({0, 0, picture.Width(), picture.Height()});
    // The whole header, moved so that the dragged button lies at the picture's left edge.
    PaintHeader(picture.Canvas().Handle(), {0, 0, picture.Width(), picture.Height()}, -c.Left());
    TVTDragImage& image = headerDragImage_;
    image.SetWindow(handle_);
    image.Opacity = 140;
    image.ImageBias = -50;
    image.ResultBias = 0;
    image.FadeEdges = false;
    image.Restriction = header.Has(TVTHeaderOption::hoRestrictDrag)
                            ? TVTDragMoveRestriction::HorizontalOnly
                            : TVTDragMoveRestriction::NoRestriction;
    // The picture's corner is the column's left edge at the top of the band, converted from client
    // coordinates to screen coordinates.
    POINT corner{c.GetLeft(), -static_cast<LONG>(header.Height())};
    ::ClientToScreen(handle_, &corner);
    // The hot spot is the press point, so the image keeps the same offset under the cursor.
    POINT hotSpot{header.DragStart.X, header.DragStart.Y - static_cast<LONG>(header.Height())};
    ::ClientToScreen(handle_, &hotSpot);
    image.PrepareDrag(picture, corner, hotSpot);
    image.ShowImage();
}

bool TCustomVirtualDrawTree::HeaderDragTo(POINT P, POINT Screen) {
    TVirtualTreeColumns& columns = Header().Columns();
    TVTColumnMarks& marks = columns.Marks;
    int32_t left = 0, right = 0;
    // y is clamped to 0 so that moves above the band still find the column under x.
    TColumnIndex column = columns.GetColumnAndBounds({P.x, std::max<LONG>(P.y, 0)}, left, right);
    bool repaint = columns.IsValidColumn(column) && column != marks.DropColumn;
    if (columns.IsValidColumn(column)) {
        // The button's midpoint picks the side. For example, with left=100 and right=180 the
        // midpoint is 140, so x=120 drops on the left side.
        bool leftSide = P.x < (left + right) / 2;
        if (leftSide != marks.DropLeftSide) {
            marks.DropLeftSide = leftSide;
            repaint = true;
        }
    }
    if (repaint) {
        if (columns.IsValidColumn(column)) marks.DropColumn = column;
        InvalidateHeader();
    }
    // repaint tells the drag image that the header under it has been redrawn.
    return headerDragImage_.DragTo(Screen, repaint);
}

TColumnIndex TCustomVirtualDrawTree::CancelHeaderDrag() {
    TVTColumnMarks& marks = Header().Columns().Marks;
    headerDragImage_.StopDrag();
    // The column is returned so that callers can use it after the marks are cleared.
    const TColumnIndex dragged = marks.DraggedColumn;
    marks.DraggedColumn = marks.DropColumn = NoColumn;
    InvalidateHeader();
    return dragged;
}

void TCustomVirtualDrawTree::EndHeaderDrag(POINT P) {
    TVirtualTreeColumns& columns = Header().Columns();
    TVTColumnMarks& marks = columns.Marks;
    // The drop column is read before CancelHeaderDrag clears it.
    const TColumnIndex drop = marks.DropColumn;
    const TColumnIndex dragged = CancelHeaderDrag();
    if (!InHeader(P)) {
        // Released off the header: the column stays where it was; the owner may act on it.
        POINT screen{P.x, P.y - static_cast<LONG>(Header().Height())};
        ::ClientToScreen(handle_, &screen);
        if (columns.IsValidColumn(dragged)) DoHeaderDraggedOut(dragged, screen);
        return;
    }
    if (!columns.IsValidColumn(dragged) || !columns.IsValidColumn(drop) || drop == dragged) return;
    const int32_t old = columns[dragged].Position();
    int32_t target = columns[drop].Position() + (marks.DropLeftSide ? 0 : 1);
    // Taking the dragged column out shifts the later positions down by one. For example, position
    // 1 dropped on the right side of position 4 gives 5-1=4, while position 4 dropped on the left
    // side of position 1 gives 1.
    if (target > old) --target;
    columns[dragged].SetPosition(target);
    DoHeaderDragged(dragged, old);
}
