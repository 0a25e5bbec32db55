// The tree window's component messages (colour, font, enabled, hints) and its window
// messages for focus, size, themes, the model's timers and the end of an in-place edit.
#include "gui/Messages.h"
#include "vtree/VirtualDrawTree.h"

namespace {

void RedrawWithFrame(HWND Window, UINT Extra = 0) {
    RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | Extra);
}

} // namespace

void TCustomVirtualDrawTree::UpdateThemes() {
    treeTheme_.Close();
    buttonTheme_.Close();
    useThemes_ = ThemeServices().Enabled() &&
                 TreeOptions().PaintOptions().Contains(TVTPaintOption::toThemeAware);
    if (useThemes_ && handle_) {
        treeTheme_.Open(handle_, L"treeview");
        buttonTheme_.Open(handle_, L"button");
    }
}

bool TCustomVirtualDrawTree::TreeControlMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_TIMER:
        if (Message.WParam != ChangeTimer && Message.WParam != StructureChangeTimer) return false;
        HandleTimer(int(Message.WParam));
        return true;
    case CM_HINTSHOW:
        Message.Result = HintShow(*reinterpret_cast<THintInfo*>(Message.LParam));
        return true;
    case CM_HINTSHOWPAUSE:
        HintShowPause(*reinterpret_cast<int*>(Message.LParam));
        return true;
    case WM_VTFINISHEDIT:
        if (!DoEndEdit()) SetEditLink(nullptr, nullptr, NoColumn);
        return true;
    case WM_THEMECHANGED:
        // Taken here, not by the class library, whose ThemeChanged hook this class uses to
        // send this message.
        DefaultHandler(Message);
        UpdateThemes();
        PrepareBitmaps(true, false);
        RedrawWithFrame(handle_);
        return true;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        TCustomControl::WndProc(Message);
        if (Message.Msg == CM_COLORCHANGED) {
            TVirtualTreeColumns& columns = Header().Columns();
            for (TColumnIndex i = 0; i < columns.Count(); ++i)
                columns[i].ParentColorChanged(Color());
        }
        PrepareBitmaps(true, false);
        Invalidate();
        return true;
    case CM_SYSCOLORCHANGE:
        // The check images are drawn in the system's colours.
        globals_->ReloadImages();
        TCustomControl::WndProc(Message);
        Message.Msg = WM_SYSCOLORCHANGE;
        DefaultHandler(Message);
        return true;
    case WM_ENABLE:
        TCustomControl::WndProc(Message);
        // At once: the greyed look must not wait for the queue.
        RedrawWithFrame(handle_, RDW_UPDATENOW);
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomControl::WndProc(Message);
        if (Message.Msg == WM_KILLFOCUS)
            for (int id : {ExpandTimer, EditTimer, HeaderTimer, ScrollTimer, SearchTimer})
                StopTimer(id);
        // The selection changes between the focused and the unfocused colours.
        if (SelectedCount() > 0)
            Invalidate();
        else
            InvalidateNode(FocusedNode());
        return true;
    case WM_SIZE:
        TCustomControl::WndProc(Message);
        if (handle_ && ClientHeight() > 0) {
            TBaseVirtualTree::UpdateScrollBars(true);
            // With columns the resize of a column moves the editor; without, the cell is the
            // client width.
            if (Header().Columns().Count() == 0) UpdateEditBounds();
        }
        return true;
    default:
        return false;
    }
}
