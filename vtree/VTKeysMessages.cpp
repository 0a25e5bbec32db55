// The tree window's keyboard. A key press takes the class library's key path (the form's
// key preview, OnKeyDown, menu shortcuts) and then reaches the tree in KeyDown; WM_KEYUP
// completes a check toggle begun with the space bar; WM_CHAR feeds an armed incremental
// search (VTSearch.cpp) and timer 7 ends it; WM_GETDLGCODE asks for the arrows and characters (and
// Tab with WantTabs). A context menu asked for from the keyboard opens at the focused cell, as in a
// Windows list.
#include "gui/Menus.h"
#include "runtime/Application.h"
#include "runtime/WideText.h"
#include "vtree/VirtualDrawTree.h"

namespace {
// WM_CONTEXTMENU's point when the keyboard asked for the menu.
bool FromKeyboard(LPARAM LParam) {
    return LOWORD(LParam) == 0xFFFF && HIWORD(LParam) == 0xFFFF;
}
} // namespace

void TCustomVirtualDrawTree::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    appsKeyDown_ = Key == VK_APPS;
    HandleKeyDown(Key, TVTShiftState::FromBits(Shift & (ssShift | ssAlt | ssCtrl)));
}

bool TCustomVirtualDrawTree::TreeKeyMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (wantTabs_ ? DLGC_WANTTAB : 0);
        return true;
    case WM_KEYUP:
        // The default handling of the applications key's release asks for the context menu
        // (WM_CONTEXTMENU) that its press opened already.
        TCustomControl::WndProc(Message);
        HandleKeyUp(static_cast<uint16_t>(Message.WParam));
        if (Message.WParam == VK_APPS) appsKeyDown_ = false;
        return true;
    case WM_CHAR:
        // Searched before OnKeyPress, which the class library's path fires after this.
        if (IncrementalSearchPending()) {
            const char ansi = static_cast<char>(Message.WParam);
            const std::wstring wide = AnsiToWide(std::string_view(&ansi, 1));
            if (!wide.empty()) HandleIncrementalSearch(wide[0]);
            ClearIncrementalSearchPending();
        }
        return false;
    case WM_TIMER:
        if (Message.WParam != SearchTimer) return false;
        SearchTimerExpired();
        return true;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(Message.WParam) != handle_ || !FromKeyboard(Message.LParam))
            return false;
        if (appsKeyDown_) return true;
        // Shift+F10.
        if (!FocusedNode()) return false;
        DoPopupMenu(FocusedNode(), FocusedColumn(), KeyContextMenuPoint());
        return true;
    default:
        return false;
    }
}

TPopupMenu* TCustomVirtualDrawTree::DoGetPopupMenu(PVirtualNode Node, TColumnIndex Column,
                                                   POINT Position) {
    TPopupMenu* menu = nullptr;
    if (!OnGetPopupMenu) return nullptr;
    for (PVirtualNode n = Node; n && n != RootNode(); n = n->Parent) {
        bool askParent = true;
        OnGetPopupMenu(this, n, Column, Position, askParent, menu);
        if (menu || !askParent) break;
    }
    return menu;
}

void TCustomVirtualDrawTree::DoPopupMenu(PVirtualNode Node, TColumnIndex Column,
                                         TVTPoint Position) {
    POINT p{Position.X, Position.Y};
    // The control's own menu wins; only without one are the rows asked for theirs.
    TPopupMenu* menu = PopupMenu();
    if (!menu) menu = DoGetPopupMenu(Node, Column, p);
    if (!menu) return;
    POINT screen = ClientToScreen(p);
    menu->SetPopupComponent(this);
    menu->Popup(screen.x, screen.y);
}

int32_t TCustomVirtualDrawTree::ControlHelpContext() {
    for (TControl* control = this; control; control = control->Parent())
        if (control->HelpContext() != 0) return control->HelpContext();
    return 0;
}

void TCustomVirtualDrawTree::ShowHelp(int32_t Context) {
    Application().HelpContext(Context);
}
