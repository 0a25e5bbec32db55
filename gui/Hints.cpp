/*
 * Runs the application's hints. THintWindow measures, places and paints one hint, and
 * TApplicationHints decides when a hint shows. The controls feed MouseMoved, MouseLeft and
 * InputMessage, which set hintControl_, the Hint text and a single thread timer that TimerProc
 * routes to TimerExpired. That one timer serves both as the pause before a hint and as its hide
 * timeout, so TimerExpired tells the two apart by shown_. ShowNow makes a fresh window for each
 * hint, and HideNow frees it and stamps hiddenAt_ for the short pause.
 */
#include "gui/Hints.h"

#include "gui/Screen.h"
#include "runtime/Exception.h"

#include <algorithm>

namespace {

// Text inset from the window's border, in pixels.
constexpr int kMarginX = 2;
constexpr int kMarginY = 1;
constexpr int kBorder = 1; // WS_BORDER

bool IsButtonOrKey(UINT msg) {
    // Covers keys, every client mouse message after WM_MOUSEMOVE up to WM_MOUSELAST (buttons and
    // wheel), and the non-client button messages; plain moves are left out so they do not count as
    // a press.
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg > WM_MOUSEMOVE && msg <= WM_MOUSELAST) ||
           (msg >= WM_NCLBUTTONDOWN && msg <= WM_NCMBUTTONDBLCLK);
}

// The hint of control, or of the nearest parent that has one.
std::string HintTextOf(TControl* control) {
    // Walks up Parent(), so a control without a hint of its own shows its container's; a null
    // control gives an empty string.
    for (TControl* c = control; c; c = c->Parent())
        if (!c->Hint().empty()) return c->Hint();
    return {};
}

} // namespace

std::string GetShortHint(const std::string& hint) {
    // Without a bar, find gives npos and substr takes everything; "Open|Opens a file" gives
    // "Open".
    return hint.substr(0, hint.find('|'));
}

std::string GetLongHint(const std::string& hint) {
    // "Open|Opens a file" gives "Opens a file"; "Open|" gives an empty string.
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetColor(clInfoBk);
}

void THintWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    // No owner window: the pop-up is top-level, so no form clips it.
    params.WndParent = nullptr;
}

void THintWindow::VisibleChanged() {
    // SW_SHOWNOACTIVATE leaves the focus where it is; before the handle exists there is nothing to
    // show or hide.
    if (HandleAllocated()) ShowWindow(handle_, Visible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

RECT THintWindow::CalcHintRect(int MaxWidth, const std::string& Hint, void*) {
    // Measured on the screen: the window is made only when it shows, at its size.
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, Screen.HintFont().Handle());
    RECT rect{0, 0, MaxWidth, 0};
    DrawTextA(screen, Hint.c_str(), -1, &rect, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // Example: text measured at 100 by 13 gives 0,0,106,17, since margin and border are added on
    // both sides: 2*(2+1) across and 2*(1+1) down.
    rect.right += 2 * (kMarginX + kBorder);
    rect.bottom += 2 * (kMarginY + kBorder);
    return rect;
}

void THintWindow::ActivateHint(RECT Rect, const std::string& Hint) {
    SetCaption(Hint);
    // Kept on the virtual screen, moved left or up when it would pass its right or bottom.
    RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    int width = Rect.right - Rect.left, height = Rect.bottom - Rect.top;
    // Example: on a virtual screen 0..1920, a hint 106 wide asked at 1850 gets min 1814 and ends
    // at the edge; a hint wider than the screen is held at the left edge by max.
    int x = std::max<int>(std::min<int>(Rect.left, screen.right - width), screen.left);
    int y = std::max<int>(std::min<int>(Rect.top, screen.bottom - height), screen.top);
    SetBounds(x, y, width, height);
    // Raised to the top of the topmost band again, without moving, sizing or activating it.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetVisible(true);
    // Painted at once instead of on a later WM_PAINT, so the text is there as soon as the window
    // shows.
    Invalidate();
    Update();
}

bool THintWindow::IsHintMsg(const TMessage& message) {
    return IsButtonOrKey(message.Msg) || message.Msg == WM_NCMOUSEMOVE;
}

void THintWindow::Paint() {
    TCanvas& canvas = Canvas();
    RECT rect = ClientRect();
    canvas.FillRect(rect);
    canvas.Font().Assign(Screen.HintFont());
    canvas.Font().SetColor(clInfoText);
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    // These are the same margins CalcHintRect added; the border lies outside the client rectangle.
    InflateRect(&rect, -kMarginX, -kMarginY);
    std::string text = Caption();
    DrawTextA(canvas.Handle(), text.c_str(), -1, &rect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void THintWindow::WndProc(TMessage& message) {
    // The mouse goes through to what lies under the hint.
    if (message.Msg == WM_NCHITTEST) {
        // HTTRANSPARENT passes the mouse to the window beneath, so the control keeps getting the
        // moves that end the hint.
        message.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::WndProc(message);
}

TApplicationHints::TApplicationHints() : TComponent(nullptr) {}

TApplicationHints::~TApplicationHints() {
    Disarm();
    SetHintControl(nullptr);
}

void TApplicationHints::SetShowHint(bool value) {
    showHint_ = value;
    if (!value) CancelHint();
}

void TApplicationHints::SetHint(const std::string& value) {
    if (value == hint_) return;
    hint_ = value;
    // OnHint fires only when the text really changes.
    if (OnHint) OnHint(this);
}

void TApplicationHints::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == hintControl_) {
        // The control is being freed, so the pointer is dropped first and any pending or shown
        // hint for it goes.
        hintControl_ = nullptr;
        Disarm();
        HideNow();
    }
}

void TApplicationHints::SetHintControl(TControl* control) {
    if (control == hintControl_) return;
    // The free notification follows the tracked control, so Notification clears hintControl_ if
    // that control is destroyed.
    if (hintControl_) RemoveFreeNotification(hintControl_);
    hintControl_ = control;
    if (control) FreeNotification(control);
}

void CALLBACK TApplicationHints::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    TApplicationHints& hints = ApplicationHints();
    // A killed timer may still deliver a queued WM_TIMER; only the current id is acted on.
    if (id != hints.timer_) return;
    Guarded("procedure TApplicationHints.TimerProc", [&] { hints.TimerExpired(); });
}

void TApplicationHints::Arm(int ms) {
    Disarm();
    // Disarm comes first so that only one timer exists. The delay is at least USER_TIMER_MINIMUM,
    // so a pause of 0 still goes through the timer.
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(std::max(ms, USER_TIMER_MINIMUM)), TimerProc);
}

void TApplicationHints::Disarm() {
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
}

int TApplicationHints::Pause(TControl* control) {
    // A hint that follows another one at once waits only the short pause.
    constexpr ULONGLONG kFollowMs = 100;
    // Example: a hint hidden 60 ms ago, or one still shown, counts as following and takes
    // hintShortPause_ (50) instead of hintPause_ (500).
    bool following = shown_ || GetTickCount64() - hiddenAt_ < kFollowMs;
    int pause = following ? hintShortPause_ : hintPause_;
    // The control may rewrite the pause through the int pointer; wParam says whether this hint
    // follows another.
    control->Perform(CM_HINTSHOWPAUSE, following, reinterpret_cast<LPARAM>(&pause));
    return pause;
}

void TApplicationHints::MouseMoved(TControl* control, POINT screen) {
    // A window appearing or going under a resting cursor makes the system repeat the move.
    if (control == hintControl_ && screen.x == lastPos_.x && screen.y == lastPos_.y) return;
    lastPos_ = screen;
    // The application's Hint follows the mouse even when no window will show.
    SetHint(GetLongHint(HintTextOf(control)));
    bool wanted = showHint_ && control->ShowHint();
    if (control != hintControl_) {
        // Pause reads shown_, so it runs before HideNow; a hint moving straight over from another
        // control gets the short pause.
        int pause = wanted ? Pause(control) : 0;
        HideNow();
        Disarm();
        // The control is tracked even when no hint is wanted, so its MouseLeft is still
        // recognised.
        SetHintControl(control);
        waitForLeave_ = false;
        if (wanted) Arm(pause);
        return;
    }
    if (!wanted) return;
    bool inside = PtInRect(&cursorRect_, screen) != 0;
    if (shown_) {
        if (inside) return;
        // Another part of the control (a cell, a header column) may have a hint of its own.
        int pause = Pause(control);
        // Pause is read before HideNow, so the hint of the next part follows after the short
        // pause.
        HideNow();
        Arm(pause);
        return;
    }
    // A timed-out or cancelled hint stays away while the mouse remains in the cursor rectangle.
    if (waitForLeave_ && inside) return;
    waitForLeave_ = false;
    // Each move restarts the timer, so the hint comes only once the mouse has rested for the whole
    // pause.
    Arm(Pause(control));
}

void TApplicationHints::MouseLeft(TControl* control) {
    // A leave from a control that is no longer tracked changes nothing, for example when the mouse
    // has already reached another control.
    if (control != hintControl_) return;
    Disarm();
    HideNow();
    SetHintControl(nullptr);
    waitForLeave_ = false;
    SetHint("");
}

void TApplicationHints::InputMessage(const TMessage& message) {
    // For a shown hint, the window's class decides; a pending hint is ended by keys and buttons.
    bool ends = shown_ ? window_->IsHintMsg(message) : IsButtonOrKey(message.Msg);
    if (!ends || (!shown_ && !timer_)) return;
    Disarm();
    HideNow();
    // Blocks a new hint while the mouse stays inside the cursor rectangle.
    waitForLeave_ = true;
}

void TApplicationHints::CancelHint() {
    Disarm();
    HideNow();
    SetHintControl(nullptr);
    waitForLeave_ = false;
}

void TApplicationHints::TimerExpired() {
    Disarm();
    // When a hint is shown the timer was its hide timeout; otherwise it was the show pause.
    if (shown_) {
        HideNow();
        waitForLeave_ = true;
        return;
    }
    ShowNow();
}

void TApplicationHints::ShowNow() {
    TControl* control = hintControl_;
    if (!control || !showHint_) return;
    POINT cursor;
    GetCursorPos(&cursor);
    THintInfo info;
    info.HintControl = control;
    info.HintWindowClass = HintWindowClass;
    // Placed below the cursor by one cursor height, so the hint does not sit under the pointer.
    info.HintPos = {cursor.x, cursor.y + GetSystemMetrics(SM_CYCURSOR)};
    info.HintMaxWidth = Screen.Width();
    info.HintColor = hintColor_;
    // Defaults to the whole client area; CM_HINTSHOW may narrow it to a cell or a column.
    info.CursorRect = control->ClientRect();
    info.CursorPos = control->ScreenToClient(cursor);
    info.HideTimeout = hintHidePause_;
    info.HintStr = GetShortHint(HintTextOf(control));
    // A non-zero answer or empty text shows nothing; shown_ stays false and the next move starts
    // again.
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 ||
        info.HintStr.empty())
        return;
    // Uses the class left in info (the application's default unless the control chose one), else
    // plain THintWindow.
    window_ =
        info.HintWindowClass ? info.HintWindowClass() : std::make_unique<THintWindow>(nullptr);
    window_->SetColor(info.HintColor);
    RECT rect = window_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    OffsetRect(&rect, info.HintPos.x, info.HintPos.y);
    window_->ActivateHint(rect, info.HintStr);
    shown_ = true;
    // The cursor rectangle is kept in screen coordinates, so MouseMoved can test screen points
    // against it.
    POINT corner = control->ClientToScreen({info.CursorRect.left, info.CursorRect.top});
    cursorRect_ = {corner.x, corner.y, corner.x + info.CursorRect.right - info.CursorRect.left,
                   corner.y + info.CursorRect.bottom - info.CursorRect.top};
    // A timeout of zero or less keeps the hint until the mouse or input ends it.
    if (info.HideTimeout > 0) Arm(info.HideTimeout);
}

void TApplicationHints::HideNow() {
    if (!shown_) return;
    shown_ = false;
    // Stamped for Pause, which treats a hint that comes within 100 ms as following.
    hiddenAt_ = GetTickCount64();
    window_.reset();
}

TApplicationHints& ApplicationHints() {
    // Made on the first call and destroyed at static destruction.
    static TApplicationHints hints;
    return hints;
}
