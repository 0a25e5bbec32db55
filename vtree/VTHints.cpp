// The tree's hints: which hint a point of the tree shows (CM_HINTSHOW), how long the
// application waits before it (CM_HINTSHOWPAUSE), and the texts and owner-drawn pictures the
// hint window asks for. Every hint the tree decides on shows in TVirtualTreeHintWindow with
// the tree's TVTHintData.
#include "gui/Messages.h"
#include "runtime/WideText.h"
#include "vtree/VirtualDrawTree.h"

std::wstring TCustomVirtualDrawTree::DoGetNodeHint(PVirtualNode, TColumnIndex) {
    return AnsiToWide(GetShortHint(Hint()));
}

std::wstring TCustomVirtualDrawTree::DoGetNodeTooltip(PVirtualNode, TColumnIndex) {
    return AnsiToWide(GetShortHint(Hint()));
}

void TCustomVirtualDrawTree::PrepareCellFont(TCanvas& Canvas, PVirtualNode, TColumnIndex) {
    Canvas.Font().Assign(Font());
}

void TCustomVirtualDrawTree::GetTextInfo(PVirtualNode, TColumnIndex, TFont& CellFont, TVTRect& R,
                                         std::wstring& Text) {
    CellFont.Assign(Font());
    R = {};
    Text.clear();
}

void TCustomVirtualDrawTree::DoGetNodeHintSize(PVirtualNode Node, TColumnIndex Column, RECT& R) {
    if (OnGetHintSize) OnGetHintSize(this, Node, Column, R);
}

void TCustomVirtualDrawTree::DoDrawHint(TCanvas& Canvas, PVirtualNode Node, const RECT& R,
                                        TColumnIndex Column) {
    if (OnDrawHint) OnDrawHint(this, Canvas, Node, R, Column);
}

THintAnimationType TCustomVirtualDrawTree::GetHintAnimation() const {
    if (hintAnimation_ != THintAnimationType::hatSystemDefault) return hintAnimation_;
    BOOL animated = FALSE, fade = FALSE;
    SystemParametersInfoA(SPI_GETTOOLTIPANIMATION, 0, &animated, 0);
    if (!animated) return THintAnimationType::hatNone;
    SystemParametersInfoA(SPI_GETTOOLTIPFADE, 0, &fade, 0);
    return fade ? THintAnimationType::hatFade : THintAnimationType::hatSlide;
}

TVTRect TCustomVirtualDrawTree::FullTextRect(PVirtualNode Node, TColumnIndex Column) {
    TVTRect r = GetDisplayRect(Node, Column, true, true);
    const int32_t width = DoGetNodeWidth(Node, Column);
    const TVirtualTreeColumns& columns = Header().Columns();
    switch (columns.IsValidColumn(Column) ? columns[Column].Alignment() : Alignment()) {
    case TVTAlignment::taLeftJustify:
        r.Right = r.Left + width;
        break;
    case TVTAlignment::taRightJustify:
        r.Left = r.Right - width;
        break;
    case TVTAlignment::taCenter:
        r.Left = (r.Left + r.Right - width) / 2;
        r.Right = r.Left + width;
        break;
    }
    return r;
}

bool TCustomVirtualDrawTree::HintAllowed() {
    // Only in the application in use, and not while the mouse is busy with something else.
    const bool active = Focused() || GetActiveWindow() != nullptr || IsEditing();
    return active && !GetCapture() && !Dragging() && !Has(tsEditPending) &&
           !BandSelectionPending() && !BandSelecting() && !Has(tsScrolling) && HeaderIdle();
}

bool TCustomVirtualDrawTree::NonClientHints() {
    return Header().Options().Contains(TVTHeaderOption::hoShowHint);
}

LRESULT TCustomVirtualDrawTree::HeaderHintShow(THintInfo& Info) {
    // The header lies above the client area: its points have negative client y.
    const int32_t height = static_cast<int32_t>(Header().Height());
    const RECT header = HeaderRect();
    Info.CursorRect = {0, -height, header.right - header.left, 0};
    const TColumnIndex column =
        HeaderColumnAt({Info.CursorPos.x, Info.CursorPos.y + static_cast<LONG>(height)});
    if (!Header().Columns().IsValidColumn(column)) return 1;
    hintData_.Column = column;
    hintData_.DefaultHint = Header().Columns()[column].Hint();
    Info.HintStr = WideToAnsi(hintData_.DefaultHint);
    return Info.HintStr.empty() ? 1 : 0;
}

LRESULT TCustomVirtualDrawTree::HintShow(THintInfo& Info) {
    Reset(tsHintShowing);
    if (!HintAllowed()) return 1;
    hintData_ = {};
    hintData_.Tree = this;
    LRESULT result = 1;
    const TVTHeader& header = Header();
    const POINT p = Info.CursorPos;
    if (header.Columns().Count() > 0 && header.Options().Contains(TVTHeaderOption::hoShowHint) &&
        header.Visible() && p.y < 0 && p.y >= -static_cast<LONG>(header.Height())) {
        result = HeaderHintShow(Info);
    } else if (hintMode_ == TVTHintMode::hmDefault) {
        hintData_.DefaultHint = AnsiToWide(Info.HintStr);
        result = Info.HintStr.empty() ? 1 : 0;
    } else {
        THitInfo hit;
        GetHitTestInfoAt(p.x, p.y, true, hit);
        if (!hit.HitNode || hit.HitColumn < NoColumn) {
            // Off the nodes only hmHintAndDefault shows the control's hint.
            hintData_.DefaultHint = AnsiToWide(Info.HintStr);
            result = hintMode_ == TVTHintMode::hmHintAndDefault && !Info.HintStr.empty() ? 0 : 1;
        } else {
            hintData_.Node = hit.HitNode;
            hintData_.Column = hit.HitColumn;
            result = NodeHintShow(Info);
        }
    }
    if (result != 0) return 1;
    Info.HintWindowClass = [] { return std::make_unique<TVirtualTreeHintWindow>(nullptr); };
    Info.HintData = &hintData_;
    Set(tsHintShowing);
    return 0;
}

LRESULT TCustomVirtualDrawTree::NodeHintShow(THintInfo& Info) {
    PVirtualNode node = hintData_.Node;
    const TColumnIndex column = hintData_.Column;
    const TVTRect cell = GetDisplayRect(node, column, false);
    if (hintMode_ == TVTHintMode::hmTooltip) {
        // Only a text its cell cuts off, and only while the mouse is on that text.
        const TVTRect text = FullTextRect(node, column);
        const POINT p = Info.CursorPos;
        const bool onText =
            p.x >= text.Left && p.x < text.Right && p.y >= text.Top && p.y < text.Bottom;
        if (!onText || (text.Right <= cell.Right && text.Left >= cell.Left)) return 1;
        Info.HintPos = ClientToScreen({text.Left, text.Top});
        Info.CursorRect = {text.Left, text.Top, text.Right, text.Bottom};
        Info.HintStr = WideToAnsi(DoGetNodeTooltip(node, column));
    } else {
        Info.CursorRect = {cell.Left, cell.Top, cell.Right, cell.Bottom};
        Info.HintStr = WideToAnsi(DoGetNodeHint(node, column));
    }
    if (!OwnerDrawsHints()) return Info.HintStr.empty() ? 1 : 0;
    // The owner's size decides; the application shows no hint without a text, though the
    // owner draws this one.
    DoGetNodeHintSize(node, column, hintData_.HintRect);
    if (IsRectEmpty(&hintData_.HintRect)) return 1;
    if (Info.HintStr.empty()) Info.HintStr.assign(1, ' ');
    return 0;
}

void TCustomVirtualDrawTree::HintShowPause(int& Pause) {
    // Tooltips follow the mouse from cell to cell at once; so does a first hint. Once a hint
    // of the tree has shown, other hints, and column hints over the header, take the
    // application's pause.
    const TVTHeader& header = Header();
    bool overHeaderHints = false;
    if (header.Columns().Count() > 0 && header.Options().Contains(TVTHeaderOption::hoShowHint)) {
        POINT cursor;
        GetCursorPos(&cursor);
        const POINT p = HeaderPoint(cursor);
        overHeaderHints = InHeader(p);
    }
    if (!Has(tsHintShowing) || (!overHeaderHints && hintMode_ == TVTHintMode::hmTooltip)) Pause = 0;
}
