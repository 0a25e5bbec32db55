// Window classes and the making and unmaking of a control's window.
#include "gui/WinControl.h"

#include "gui/OleDragDrop.h"
#include "runtime/Exception.h"

#include <map>

#include <commctrl.h>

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
    params.SystemClassName = systemClass;
}

// A class keeps the procedure, styles and extra bytes it was first registered with, and a
// system class's procedure needs its own extra bytes: a name is only used again for the same
// class. False when the name stands for another one.
bool TWinControl::RegisterWindowClass(const std::string& name, const WNDCLASSA& windowClass) {
    struct TRegistered {
        WNDPROC defaultProcedure;
        UINT style;
        int extraBytes;
    };
    static std::map<std::string, TRegistered> registered;
    auto found = registered.find(name);
    if (found != registered.end())
        return found->second.defaultProcedure == windowClass.lpfnWndProc &&
               found->second.style == windowClass.style &&
               found->second.extraBytes == windowClass.cbWndExtra;
    WNDCLASSA wc = windowClass;
    wc.lpfnWndProc = StaticWndProc;
    wc.lpszClassName = name.c_str();
    if (!RegisterClassA(&wc)) throw Exception("Cannot register window class " + name);
    registered[name] = {windowClass.lpfnWndProc, windowClass.style, windowClass.cbWndExtra};
    return true;
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    defWndProc_ = params.WindowClass.lpfnWndProc;
    HINSTANCE instance = params.WindowClass.hInstance;
    std::string className = params.WinClassName;
    if (!RegisterWindowClass(className, params.WindowClass)) {
        // The name stands for another class already (a control class without a name of its
        // own): this one gets its system class added to the name.
        className +=
            "." + (params.SystemClassName.empty() ? std::string("Window") : params.SystemClassName);
        if (!RegisterWindowClass(className, params.WindowClass))
            throw Exception("Window class " + className + " exists with other class styles");
    }
    // Child windows get an identifier so that WM_MEASUREITEM, which names only the
    // identifier, finds its control.
    static WORD nextId = 100;
    HMENU id = nullptr;
    if (params.Style & WS_CHILD) {
        if (++nextId < 100) nextId = 100;
        id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId));
    }
    HWND window = CreateWindowExA(params.ExStyle, className.c_str(), params.Caption.c_str(),
                                  params.Style, params.X, params.Y, params.Width, params.Height,
                                  params.WndParent, id, instance, this);
    if (!window) throw Exception("Error creating window " + className);
    handle_ = window;
    // A system class may make windows of its own inside (the edit of a combo box).
    if (defWndProc_ != DefWindowProcA) HookInnerWindows();
    AssignFont();
    UpdateBoundsFromWindow();
    // A new window is a new registration: OLE knows windows, not controls.
    if (oleDropTarget_) RegisterDropTarget(handle_, oleDropTarget_);
    for (TControl* child : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(child)) w->CreateHandle();
    Realign();
}

void TWinControl::CreateHandle() {
    if (!handle_) CreateWnd();
}

void TWinControl::DestroyWnd() {
    DestroyWindow(handle_);
}

void TWinControl::DestroyingWnd() {
    TControl::SetTextCore(GetText());
    // OLE holds a reference to the target until the window is revoked.
    if (oleDropTarget_) RevokeDropTarget(handle_);
}

HRESULT TWinControl::SetOleDropTarget(IDropTarget* target) {
    if (target == oleDropTarget_) return S_OK;
    HRESULT result = S_OK;
    if (oleDropTarget_ && handle_) result = RevokeDropTarget(handle_);
    oleDropTarget_ = nullptr;
    if (target && SUCCEEDED(result)) {
        result = RegisterDropTarget(Handle(), target);
        if (SUCCEEDED(result)) oleDropTarget_ = target;
    }
    return result;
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
