#include "gui/WinControl.h"

#include "gui/Drag.h"
#include "gui/Form.h"
#include "gui/Menus.h"
#include "gui/Screen.h"
#include "runtime/Exception.h"

#include <algorithm>

#include <commctrl.h>

namespace {

bool IsPrivateMessage(UINT msg) {
    return msg >= CM_BASE && msg < 0xC000;
}

POINT MessagePoint(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

} // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    brush_.SetColor(Color());
}

TWinControl::~TWinControl() {
    Destroying();
    DestroyComponents();
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    DestroyHandle();
    // Leaves the parent while still a windowed control, so the parent's tab list forgets it.
    if (parent_) parent_->RemoveControl(this);
}

TWinControl* TWinControl::FromHandle(HWND window) {
    if (!window) return nullptr;
    // Another instance of the program has windows of the same classes and procedure address,
    // but its pointers mean nothing here.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return nullptr;
    if (reinterpret_cast<WNDPROC>(GetClassLongPtrA(window, GCLP_WNDPROC)) != StaticWndProc)
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!control && msg == WM_NCCREATE) {
        control =
            static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        control->handle_ = window;
    }
    // A top-level window hears WM_GETMINMAXINFO before WM_NCCREATE.
    if (!control) return DefWindowProcA(window, msg, wParam, lParam);
    TMessage message{msg, wParam, lParam, 0};
    Guarded("procedure TWinControl.MainWndProc", [&] { control->WindowProc(message); });
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        control->handle_ = nullptr;
    }
    return message.Result;
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = TControl::GetText();
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible()) params.Style |= WS_VISIBLE;
    if (!Enabled()) params.Style |= WS_DISABLED;
    if (tabStop_) params.Style |= WS_TABSTOP;
    params.X = left_;
    params.Y = top_;
    params.Width = width_;
    params.Height = height_;
    params.WndParent = parent_ ? parent_->Handle() : nullptr;
    params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    params.WindowClass.lpfnWndProc = DefWindowProcA;
    params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    params.WindowClass.hInstance = GetModuleHandleA(nullptr);
    params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& params, const char* systemClass) {
    WNDCLASSA system{};
    if (!GetClassInfoA(nullptr, systemClass, &system)) {
        // The common controls and the rich edit register their classes when loaded.
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES | ICC_DATE_CLASSES |
                                                    ICC_USEREX_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&init);
        LoadLibraryA("riched20.dll");
    }
    if (!GetClassInfoA(nullptr, systemClass, &system))
        throw Exception(std::string("Window class not found: ") + systemClass);
    system.style &= ~CS_GLOBALCLASS;
    system.hInstance = params.WindowClass.hInstance;
    params.WindowClass = system;
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    defWndProc_ = params.WindowClass.lpfnWndProc;
    HINSTANCE instance = params.WindowClass.hInstance;
    WNDCLASSA existing{};
    if (!GetClassInfoA(instance, params.WinClassName.c_str(), &existing)) {
        WNDCLASSA wc = params.WindowClass;
        wc.lpfnWndProc = StaticWndProc;
        wc.lpszClassName = params.WinClassName.c_str();
        if (!RegisterClassA(&wc))
            throw Exception("Cannot register window class " + params.WinClassName);
    }
    // Child windows get an identifier so that WM_MEASUREITEM, which names only the
    // identifier, finds its control.
    static WORD nextId = 100;
    HMENU id = nullptr;
    if (params.Style & WS_CHILD) {
        if (++nextId < 100) nextId = 100;
        id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId));
    }
    HWND window = CreateWindowExA(
        params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style, params.X,
        params.Y, params.Width, params.Height, params.WndParent, id, instance, this);
    if (!window) throw Exception("Error creating window " + params.WinClassName);
    handle_ = window;
    AssignFont();
    UpdateBoundsFromWindow();
    for (TControl* child : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(child)) w->CreateHandle();
    Realign();
}

void TWinControl::CreateHandle() {
    if (!handle_) CreateWnd();
}

void TWinControl::DestroyWnd() {
    SetTextCore(GetText());
    DestroyWindow(handle_);
}

void TWinControl::DestroyHandle() {
    if (handle_) DestroyWnd();
    handle_ = nullptr;
}

HWND TWinControl::Handle() {
    if (!handle_) {
        if (parent_) parent_->HandleNeeded();
        CreateHandle();
    }
    return handle_;
}

void TWinControl::RecreateWnd() {
    if (!handle_) return;
    DestroyHandle();
    CreateHandle();
}

void TWinControl::AssignFont() {
    if (handle_) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        tabList_.push_back(w);
        if (handle_) w->CreateHandle();
    }
    Realign();
}

void TWinControl::RemoveControl(TControl* control) {
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        w->DestroyHandle();
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    }
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    control->parent_ = nullptr;
    if (!(ComponentState() & csDestroying)) Realign();
}

void TWinControl::SetTabStop(bool value) {
    tabStop_ = value;
    if (handle_) {
        LONG_PTR style = GetWindowLongPtrA(handle_, GWL_STYLE);
        style = value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        SetWindowLongPtrA(handle_, GWL_STYLE, style);
    }
}

int TWinControl::TabOrder() const {
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    if (!parent_) return;
    auto& list = parent_->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    value = std::clamp(value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + value, this);
}

bool TWinControl::Focused() const {
    return handle_ && GetFocus() == handle_;
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    ::SetFocus(Handle());
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward) {
    std::vector<TWinControl*> order;
    std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
        for (TWinControl* child : parent->tabList_) {
            if (!child->Visible() || !child->Enabled()) continue;
            if (child->tabStop_) order.push_back(child);
            collect(child);
        }
    };
    collect(this);
    if (order.empty()) return nullptr;
    auto at = std::find(order.begin(), order.end(), current);
    int count = static_cast<int>(order.size());
    int index = at == order.end() ? (forward ? -1 : count) : static_cast<int>(at - order.begin());
    index = ((forward ? index + 1 : index - 1) % count + count) % count;
    return order[index];
}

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

std::string TWinControl::GetText() {
    if (!handle_) return TControl::GetText();
    int length = GetWindowTextLengthA(handle_);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(handle_, text.data(), length + 1)));
    return text;
}

void TWinControl::SetTextCore(const std::string& value) {
    TControl::SetTextCore(value);
    if (handle_) SetWindowTextA(handle_, value.c_str());
}

void TWinControl::VisibleChanged() {
    if (handle_) ShowWindow(handle_, Visible() ? SW_SHOW : SW_HIDE);
}

bool TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
    TForm* form = ParentForm();
    if (form && form != this && form->KeyPreview()) {
        form->KeyDown(key, shift);
        if (key == 0) return true;
    }
    KeyDown(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(char& key) {
    TForm* form = ParentForm();
    if (form && form != this && form->KeyPreview()) {
        form->KeyPress(key);
        if (key == 0) return true;
    }
    KeyPress(key);
    return key == 0;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::Reflect(TMessage& message, HWND child, UINT reflected) {
    if (TWinControl* control = FromHandle(child); control && control != this) {
        message.Result = control->Perform(reflected, message.WParam, message.LParam);
        return;
    }
    DefaultHandler(message);
}

void TWinControl::CtlColor(TMessage& message) {
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    SetTextColor(dc, ColorToRGB(Font().Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    message.Result = reinterpret_cast<LRESULT>(brush_.Handle());
}

void TWinControl::HandleMouse(TMessage& message) {
    POINT p = MessagePoint(message.LParam);
    TShiftState shift = MouseShiftState(message.WParam);
    UINT msg = message.Msg;
    TMouseButton button = (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)   ? TMouseButton::mbRight
                          : (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP) ? TMouseButton::mbMiddle
                                                                           : TMouseButton::mbLeft;
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        DefaultHandler(message);
        if (button == TMouseButton::mbLeft) mouseDown_ = true;
        MouseDown(button, shift, p.x, p.y);
        if (button == TMouseButton::mbLeft && DragMode() == TDragMode::dmAutomatic)
            BeginDrag(false);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        DefaultHandler(message);
        bool click = button == TMouseButton::mbLeft && mouseDown_ && clickOnMouseUp_;
        if (button == TMouseButton::mbLeft) mouseDown_ = false;
        MouseUp(button, shift, p.x, p.y);
        RECT client = ClientRect();
        if (click && PtInRect(&client, p)) Click();
        break;
    }
    case WM_LBUTTONDBLCLK:
        DefaultHandler(message);
        MouseDown(TMouseButton::mbLeft, shift | ssDouble, p.x, p.y);
        DblClick();
        break;
    case WM_MOUSEMOVE:
        if (!mouseInside_) {
            mouseInside_ = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
            TrackMouseEvent(&track);
            Perform(CM_MOUSEENTER);
        }
        DefaultHandler(message);
        MouseMove(shift, p.x, p.y);
        break;
    default:
        break;
    }
}

void TWinControl::WndProc(TMessage& message) {
    if (DragSourceControl() == this && DragHandleMouse(this, message)) return;
    switch (message.Msg) {
    case WM_COMMAND:
        if (message.LParam) {
            Reflect(message, reinterpret_cast<HWND>(message.LParam), CN_COMMAND);
        } else if (HIWORD(message.WParam) == 0 && MenuCommand(LOWORD(message.WParam))) {
            message.Result = 0;
        } else {
            DefaultHandler(message);
        }
        return;
    case WM_NOTIFY:
        Reflect(message, reinterpret_cast<NMHDR*>(message.LParam)->hwndFrom, CN_NOTIFY);
        return;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
        if (item->CtlType == ODT_MENU) {
            message.Result = MenuDrawItem(*item);
            return;
        }
        Reflect(message, item->hwndItem, CN_DRAWITEM);
        return;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        if (item->CtlType == ODT_MENU) {
            message.Result = MenuMeasureItem(*item);
            return;
        }
        Reflect(message, GetDlgItem(handle_, static_cast<int>(item->CtlID)), CN_MEASUREITEM);
        return;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        Reflect(message, reinterpret_cast<HWND>(message.LParam), CN_BASE + message.Msg);
        return;
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORSCROLLBAR:
        CtlColor(message);
        return;
    case WM_ERASEBKGND:
        if (defWndProc_ == DefWindowProcA) {
            RECT rect;
            GetClientRect(handle_, &rect);
            FillRect(reinterpret_cast<HDC>(message.WParam), &rect, brush_.Handle());
            message.Result = 1;
            return;
        }
        break;
    case WM_SETCURSOR:
        if (LOWORD(message.LParam) == HTCLIENT) {
            TCursor cursor = Screen.Cursor() != crDefault ? Screen.Cursor() : Cursor();
            if (cursor != crDefault) {
                ::SetCursor(Screen.Cursors(cursor));
                message.Result = TRUE;
                return;
            }
        }
        break;
    case WM_WINDOWPOSCHANGED:
        DefaultHandler(message);
        UpdateBoundsFromWindow();
        return;
    case WM_SIZE:
        DefaultHandler(message);
        Realign();
        Resize();
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        HandleMouse(message);
        return;
    case WM_MOUSELEAVE:
        mouseInside_ = false;
        Perform(CM_MOUSELEAVE);
        return;
    case CM_MOUSEENTER:
        if (OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        if (OnMouseLeave) OnMouseLeave(this);
        return;
    case CM_SYSCOLORCHANGE:
        for (TControl* c : controls_)
            c->Perform(CM_SYSCOLORCHANGE);
        return;
    case WM_MOUSEWHEEL: {
        bool handled = false;
        if (OnMouseWheel)
            OnMouseWheel(this, MouseShiftState(LOWORD(message.WParam)),
                         static_cast<short>(HIWORD(message.WParam)), MessagePoint(message.LParam),
                         handled);
        if (!handled) DefaultHandler(message);
        return;
    }
    case WM_CONTEXTMENU:
        if (PopupMenu() && reinterpret_cast<HWND>(message.WParam) == handle_) {
            POINT p = MessagePoint(message.LParam);
            // A menu asked for from the keyboard (both coordinates -1) opens at the control's
            // centre.
            if (p.x == -1 && p.y == -1) p = ClientToScreen({width_ / 2, height_ / 2});
            PopupMenu()->SetPopupComponent(this);
            PopupMenu()->Popup(p.x, p.y);
            return;
        }
        break;
    case WM_SETFOCUS:
        DefaultHandler(message);
        if (TForm* form = ParentForm()) form->FocusChanged(this);
        if (OnEnter) OnEnter(this);
        return;
    case WM_KILLFOCUS:
        DefaultHandler(message);
        if (OnExit) OnExit(this);
        return;
    case CN_KEYDOWN: {
        WORD key = static_cast<WORD>(message.WParam);
        message.Result = DoKeyDown(key, KeyboardShiftState()) ? 1 : 0;
        return;
    }
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(message.WParam);
        if (OnKeyUp) OnKeyUp(this, key, KeyboardShiftState());
        if (key != 0) DefaultHandler(message);
        return;
    }
    case WM_CHAR: {
        char key = static_cast<char>(message.WParam);
        if (DoKeyPress(key)) return;
        message.WParam = static_cast<unsigned char>(key);
        DefaultHandler(message);
        return;
    }
    case CM_ENABLEDCHANGED:
        if (handle_) EnableWindow(handle_, Enabled());
        return;
    case CM_FONTCHANGED:
        AssignFont();
        for (TControl* c : controls_)
            c->ParentFontChanged(Font());
        return;
    case CM_COLORCHANGED:
        brush_.SetColor(Color());
        for (TControl* c : controls_)
            c->ParentColorChanged(Color());
        return;
    default:
        break;
    }
    TControl::WndProc(message);
}

void TWinControl::DefaultHandler(TMessage& message) {
    if (!handle_ || IsPrivateMessage(message.Msg)) return;
    message.Result =
        CallWindowProcA(defWndProc_, handle_, message.Msg, message.WParam, message.LParam);
}
