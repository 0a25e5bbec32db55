#include "vtree/VTStringEditor.h"

#include "runtime/WideText.h"
#include "vtree/VTStringTree.h"

#include <algorithm>

namespace {
// The editor stays usable however narrow the cell is.
constexpr int MinEditWidth = 30;
} // namespace

TVTEdit::TVTEdit(TComponent* AOwner, TStringEditLink& Link) : TWinControl(AOwner), link_(Link) {
    SetVisible(false);
    SetShowHint(false);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
}

void TVTEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
    Params.Style |= ES_MULTILINE | ES_AUTOHSCROLL;
    // The text sits in the editor where it sits in the cell.
    switch (link_.Alignment()) {
    case TVTAlignment::taRightJustify:
        Params.Style |= ES_RIGHT;
        break;
    case TVTAlignment::taCenter:
        Params.Style |= ES_CENTER;
        break;
    default:
        break;
    }
    // A frame drawn by the window in the classic look, a client edge under themes.
    TCustomVirtualStringTree* tree = link_.Tree();
    if (tree && tree->UseThemes()) {
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
        Params.ExStyle &= ~WS_EX_CLIENTEDGE;
        Params.Style |= WS_BORDER;
    }
}

void TVTEdit::WndProc(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        // Enter, Esc and Tab belong to the edit, not to a dialog around the tree.
        Message.Result = DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTARROWS | DLGC_HASSETSEL;
        return;
    }
    TWinControl::WndProc(Message);
    // EN_UPDATE, reflected by the tree: the text changed and is about to show.
    if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == EN_UPDATE) AutoAdjustSize();
}

void TVTEdit::AutoAdjustSize() {
    TCustomVirtualStringTree* tree = link_.Tree();
    if (!tree || link_.Stopped() || !HandleAllocated() ||
        !tree->TreeOptions().StringOptions().Contains(TVTStringOption::toAutoGrowEditor))
        return;
    const int length = GetWindowTextLengthW(Handle());
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(Handle(), text.data(), length + 1)));
    SIZE extent{};
    if (HDC dc = GetDC(Handle())) {
        HGDIOBJ old = SelectObject(dc, Font().Handle());
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(Handle(), dc);
    }
    const int wanted = extent.cx + 2 * tree->TextMargin();
    if (wanted <= Width()) return;
    if (link_.Alignment() == TVTAlignment::taRightJustify)
        SetBounds(Left() + Width() - wanted, Top(), wanted, Height());
    else
        SetWidth(wanted);
    tree->InvalidateNode(link_.Node());
}

void TVTEdit::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomVirtualStringTree* tree = link_.Tree();
    switch (Key) {
    case VK_RETURN:
        Key = 0;
        if (tree && !link_.Stopped()) tree->DoEndEdit();
        return;
    case VK_ESCAPE:
        Key = 0;
        if (tree && !link_.Stopped()) tree->DoCancelEdit();
        return;
    case VK_UP:
        Key = VK_LEFT; // one line: up and down move the caret like left and right
        break;
    case VK_DOWN:
        Key = VK_RIGHT;
        break;
    default:
        break;
    }
    TWinControl::KeyDown(Key, Shift);
}

void TVTEdit::KeyPress(char& Key) {
    // No beep for the keys the edit took already, and no line breaks in a cell.
    if (Key == VK_TAB || Key == VK_ESCAPE || Key == VK_RETURN || Key == '\n') {
        Key = 0;
        return;
    }
    TWinControl::KeyPress(Key);
}

TStringEditLink::~TStringEditLink() = default;

bool TStringEditLink::PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) {
    tree_ = dynamic_cast<TCustomVirtualStringTree*>(Tree);
    if (!tree_ || !Node) return false;
    node_ = Node;
    column_ = Column;
    const TVirtualTreeColumns& columns = tree_->Header().Columns();
    alignment_ = columns.IsValidColumn(Column) ? columns[Column].Alignment() : tree_->Alignment();
    // A right-to-left cell paints its text mirrored; the editor shows it on the same side.
    if (tree_->CellReadsRightToLeft(Column)) alignment_ = MirroredAlignment(alignment_);
    // The window takes its alignment style when it is created, on joining the tree.
    edit_ = std::make_unique<TVTEdit>(nullptr, *this);
    edit_->SetParent(tree_);
    edit_->Font().Assign(tree_->Font());
    edit_->HandleNeeded();
    SetWindowTextW(edit_->Handle(), tree_->Text(Node, Column).c_str());
    SendMessageW(edit_->Handle(), EM_SETMODIFY, FALSE, 0);
    stopped_ = false;
    return true;
}

bool TStringEditLink::BeginEdit() {
    if (stopped_ || !edit_) return false;
    edit_->Show();
    SendMessageW(edit_->Handle(), EM_SETSEL, 0, -1);
    edit_->SetFocus();
    return true;
}

bool TStringEditLink::EndEdit() {
    if (stopped_) return true;
    stopped_ = true;
    if (edit_ && SendMessageW(edit_->Handle(), EM_GETMODIFY, 0, 0)) {
        const int length = GetWindowTextLengthW(edit_->Handle());
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(
            static_cast<std::size_t>(GetWindowTextW(edit_->Handle(), text.data(), length + 1)));
        tree_->SetText(node_, column_, text);
    }
    if (edit_) edit_->Hide();
    if (tree_->CanFocus()) tree_->SetFocus();
    return true;
}

bool TStringEditLink::CancelEdit() {
    if (stopped_) return true;
    stopped_ = true;
    if (edit_) edit_->Hide();
    return true;
}

TVTRect TStringEditLink::GetBounds() {
    if (!edit_) return {};
    return {edit_->Left(), edit_->Top(), edit_->Left() + edit_->Width(),
            edit_->Top() + edit_->Height()};
}

void TStringEditLink::ProcessMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    if (edit_ && edit_->HandleAllocated())
        SendMessageW(edit_->Handle(), Msg, static_cast<WPARAM>(WParam),
                     static_cast<LPARAM>(LParam));
}

void TStringEditLink::SetBounds(const TVTRect& R) {
    if (!edit_) return;
    TVTRect r = R;
    // At least MinEditWidth wide, growing away from the side the text is aligned to.
    if (r.Right - r.Left < MinEditWidth) {
        if (alignment_ == TVTAlignment::taRightJustify)
            r.Left = r.Right - MinEditWidth;
        else
            r.Right = r.Left + MinEditWidth;
    }
    edit_->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
